// The program's resource tables: strings, menus, accelerators, bitmaps and
// cursors. registerCurvewiseResources hands them to the platform once at start-up.
#pragma once

#include "platform/resource.h"

// Registers every table; safe to call more than once.
void registerCurvewiseResources(void);

// The tables themselves (built on first use, alive for the run).
const CWStringResource *curvewiseStrings(int *count);
const CWMenuResource *curvewiseMenus(int *count);
const CWAccelTableResource *curvewiseAccelerators(int *count);
const CWPictureResource *curvewiseBitmaps(int *count);
const CWPictureResource *curvewiseCursors(int *count);
