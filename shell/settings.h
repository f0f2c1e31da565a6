// CURVWISE.INI, section "Defaults": the view switches, grid spacing, units,
// zoom step, movement threshold and toolbox position kept between runs.
#pragma once

#include "platform/wintypes.h"

struct MainED;

// Reads the settings into ed over the defaults already there; values out of
// range keep the default.
void readSettings(MainED *ed);
// Writes every key in the fixed order; the zoom step comes from the drawing
// window and the toolbox position from the toolbox itself.
void writeSettings(HWND mainWindow, MainED *ed);
// The stored toolbox position when it is acceptable for a client area of
// width x height; 0 when the default place must be used.
int readToolboxPosition(int width, int height, int *x, int *y);
