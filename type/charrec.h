// The character record: one character of an element's text with its own
// font, size, style, colour and kern, and the cache of its bent outline.
#pragma once

#include "core/fixedat.h"
#include "platform/wintypes.h"

struct cwChar {
    BYTE code;               // character code, 32..255 from typing or pasting
    Fixed startLen;          // arc length of the origin on the baseline, points (layout)
    Fixed endLen;            // startLen plus the advance width
    HGLOBAL hOutlinePoints;  // cached outline polygon points, 0 when none
    HGLOBAL hOutlineCounts;  // cached points per contour, 0 when none
    int16_t outlinePointCount;
    int16_t outlineContourCount;
    int16_t outlineTouching;  // 1 when a contour shares a vertex with an earlier one
    int16_t outlineState;     // OUTLINE_ state below
    int16_t weight;           // 400 normal, 700 bold
    BYTE italic;              // 0 or 1
    int16_t styleBits;        // bits 0 and 1 toggled by commands; stored, never drawn
    int16_t styleExtra;       // stored and saved only
    int16_t faceAvailable;    // 1: faceName was available at the last font creation
    char faceName[32];
    int16_t size;             // whole points
    int16_t color[4];         // cyan, magenta, yellow, black in percent
    Fixed kern;               // extra space before this character, points
    // Where the drawing window shows the glyph, set when its cache is drawn:
    // buffer pixels [left, right) x [top, bottom) for the cache drawn with
    // its origin at inkLen, at zoom step inkScale, the view scrolled to
    // inkScroll (page x and y). Known only while the cache is valid and
    // startLen, the zoom and the scroll are still those; INK_UNKNOWN in
    // inkScale otherwise. Never saved.
    int16_t inkBox[4];
    Fixed inkLen;
    Fixed inkScroll[2];
    int16_t inkScale;
};

enum { INK_UNKNOWN = -32768 };

enum { OUTLINE_NONE = 0, OUTLINE_VALID = 1, OUTLINE_DISCARDED = 2, OUTLINE_STALE = 3 };

enum { JUST_LEFT = 0, JUST_RIGHT = 1, JUST_CENTER = 2, JUST_JUSTIFY = 3 };

// Tailoring in bits 0-2 of elementFlags, stretch to fit in bit 3.
enum : WORD {
    WARP_SKEW = 1,
    WARP_TOP = 2,
    WARP_NORMAL = 3,
    WARP_SIDES = 6,
    WARP_MASK = 7,
    STRETCH_TO_FIT = 8
};

// Advance widths plus kerns of one element's text, points.
#define MAX_TEXT_LENGTH (3600 << 16)
