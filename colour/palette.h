// Colour tables and the conversions between CMYK percentages and screen RGB.
//
// A colour table is a moveable block (GHND) of CW_COLOR_TABLE_BYTES: two
// 16-bit header words (0, then 16 once loaded), then 16 entries of cyan,
// magenta, yellow and black, each 0 to 100 percent. Its screen form is a
// logical-palette block (LOGPALETTE, version 0x300, 16 entries of red, green,
// blue and a zero flag byte) of CW_LOG_PALETTE_BYTES.
#pragma once

#include <cstdint>

#include "platform/gdi.h"
#include "platform/wintypes.h"

enum { CW_PALETTE_COLORS = 16 };
enum { CW_COLOR_TABLE_BYTES = 132, CW_LOG_PALETTE_BYTES = 72 };

// String ids: the Standard palette's name, and its 16 colours as "RRR GGG BBB".
enum : UINT { IDS_STANDARD_PALETTE = 131, IDS_STANDARD_COLOR_FIRST = 160 };

struct CWColorTable {
    WORD header[2];                       // 0 and CW_PALETTE_COLORS
    int16_t entry[CW_PALETTE_COLORS][4];  // cyan, magenta, yellow, black in percent
};
static_assert(sizeof(CWColorTable) == CW_COLOR_TABLE_BYTES, "colour table layout");

// One CMYK colour in percent.
struct CWCMYK {
    int16_t c, m, y, k;
};

// The screen colour of a CMYK colour (percentages; values outside 0..100 are
// held at the nearer end). Red in the low byte, then green, then blue.
COLORREF CMYKtoRGB(int c, int m, int y, int k);

// The cyan, magenta and yellow that give rgb on the screen when black is k
// percent; k is passed through. Answers a program-wide record, valid until the
// next call.
const CWCMYK *RGBtoCMYK(COLORREF rgb, int k);

// Fills a colour table block and/or a logical-palette block (either may be 0)
// with the Standard palette, read from strings 160 to 175; a string that is
// missing or unreadable gives that entry's built-in colour. The blocks must be
// at least CW_COLOR_TABLE_BYTES / CW_LOG_PALETTE_BYTES long. Non-zero on
// success, 0 when a block given could not be locked or is too small.
int fillStandardPalette(HGLOBAL hColorTable, HGLOBAL hLogPalette);

// Allocates a new colour table and logical-palette block holding the Standard
// palette; the caller owns both. 0 (and nothing allocated) on failure.
int makeStandardPalette(HGLOBAL *hColorTable, HGLOBAL *hLogPalette);

// Writes CMYKtoRGB of every entry of a colour table into a logical-palette
// block (version 0x300, 16 entries). Non-zero on success.
int colorTableToLogPalette(HGLOBAL hColorTable, HGLOBAL hLogPalette);
