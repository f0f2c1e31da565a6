// The current palette and the Palette dialog's working copy, made at start-up
// from the Standard palette and released at exit.
#pragma once

#include "platform/wintypes.h"

struct MainED;

// Allocates both colour tables and logical-palette blocks, fills them with the
// Standard palette and makes the two GDI palettes. 0 (nothing left allocated)
// on failure.
int createPalettePopup(HWND hwnd, MainED *ed);
void destroyPalettePopup(HWND hwnd, MainED *ed);
