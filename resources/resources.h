// The program's resource tables: strings, menus, accelerators, bitmaps and
// cursors. registerCurvewiseResources hands them to the platform once at start-up.
#pragma once

#include <cstdint>

#include "platform/resource.h"

// Registers every table; safe to call more than once.
void registerCurvewiseResources(void);

// The tables themselves (built on first use, alive for the run).
const CWStringResource *curvewiseStrings(int *count);
const CWMenuResource *curvewiseMenus(int *count);
const CWAccelTableResource *curvewiseAccelerators(int *count);
const CWPictureResource *curvewiseBitmaps(int *count);
const CWPictureResource *curvewiseCursors(int *count);

// The about box's two colour pictures ("cwlogo", "cwlogo2"), made by the program:
// 24-bit pixels, blue, green, red per pixel, rows top down padded to 16 bits
// (what CreateBitmap takes with 1 plane of 24 bits). nullptr for another name.
struct CWLogoPicture {
    const char *name;
    int width;
    int height;
    const uint8_t *bits;
};
const CWLogoPicture *curvewiseLogo(const char *name);
