// Point records shared by the whole program.
#pragma once

#include "core/fixedat.h"
#include "platform/wintypes.h"

// A point on the page: Fixed points (1/72 inch) from the canvas's top-left
// corner, y growing downward. Integer points (whole page points or window
// pixels) use POINT from platform/wintypes.h.
struct FPOINT {
    Fixed x;
    Fixed y;
};
