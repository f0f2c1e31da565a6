// CMYK to RGB and back in Fixed arithmetic, and the built-in Standard palette.
#include "colour/palette.h"

#include <cstddef>
#include <cstring>

#include "core/fixedat.h"
#include "platform/kernel.h"

namespace {

// The Standard palette's colours as the string table gives them, for the case
// where a string is missing: the palette must never come out as garbage.
const BYTE kStandardRGB[CW_PALETTE_COLORS][3] = {
    {0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {0, 255, 255},
    {255, 0, 255}, {255, 255, 0},   {128, 128, 128}, {192, 192, 192}, {128, 0, 0}, {0, 128, 0},
    {0, 0, 128},   {0, 128, 128},   {128, 0, 128}, {128, 128, 0}};

int clampPercent(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

Fixed clampUnit(Fixed v) { return v < 0 ? 0 : v > FIXED_ONE ? FIXED_ONE : v; }

// A non-negative Fixed to the nearest whole number, halves up.
int roundHalfUp(Fixed v) { return (int)(((int64_t)v + 0x8000) >> 16); }

// Three digits at offset `at` of an "RRR GGG BBB" string; false when they are not digits.
bool readChannel(const char *s, int length, int at, BYTE *out) {
    // length is the count LoadString gave, so a missing string (0) or a short one fails here
    // before anything past its end is read.
    if (at + 3 > length)
        return false;
    int v = 0;
    for (int i = at; i < at + 3; i++) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    // Three digits can reach 999. A value over 255 is refused because the cast would wrap it: 300
    // would become 44.
    if (v > 255)
        return false;
    *out = (BYTE)v;
    return true;
}

// The channels at offsets 0, 4 and 8 go into a scratch triple, and rgb is written once all three
// have parsed. One bad channel therefore gives the whole built-in colour, not a mix of both
// sources. i must be 0 to 15, as it indexes the built-in table.
void standardColor(int i, BYTE rgb[3]) {
    char text[16];
    int n = LoadString(nullptr, IDS_STANDARD_COLOR_FIRST + (UINT)i, text, sizeof text);
    BYTE got[3];
    if (readChannel(text, n, 0, &got[0]) && readChannel(text, n, 4, &got[1]) &&
        readChannel(text, n, 8, &got[2]))
        memcpy(rgb, got, 3);
    else
        memcpy(rgb, kStandardRGB[i], 3);
}

// The block holds 16 entries although the record declares one.
PALETTEENTRY *logPaletteEntries(LOGPALETTE *lp) {
    return (PALETTEENTRY *)((char *)lp + offsetof(LOGPALETTE, palPalEntry));
}

void setLogPaletteHeader(LOGPALETTE *lp) {
    lp->palVersion = 0x300;
    lp->palNumEntries = CW_PALETTE_COLORS;
}

}  // namespace

// Black is subtracted from each channel along with its ink, not multiplied in. For cyan 20 and
// black 30, red is 1 - 0.3 - 0.2 = 0.5, and 127.5 rounds up to 128. Ink and black that together
// pass 100 give a negative value, held at 0.
COLORREF CMYKtoRGB(int c, int m, int y, int k) {
    Fixed fk = fixdiv(clampPercent(k), 100);
    Fixed r = clampUnit(FIXED_ONE - fk - fixdiv(clampPercent(c), 100));
    Fixed g = clampUnit(FIXED_ONE - fk - fixdiv(clampPercent(m), 100));
    Fixed b = clampUnit(FIXED_ONE - fk - fixdiv(clampPercent(y), 100));
    const Fixed full = 255 * FIXED_ONE;
    return RGB(roundHalfUp(fixmul(r, full)), roundHalfUp(fixmul(g, full)),
               roundHalfUp(fixmul(b, full)));
}

// Solves the sum in CMYKtoRGB for the ink: with black 30 and red 128, 1 - 0.3 - 128/255 is about
// 0.198, so cyan is 20. A channel brighter than the black allows comes out negative and is held at
// 0; converting back then gives a darker colour.
const CWCMYK *RGBtoCMYK(COLORREF rgb, int k) {
    static CWCMYK result;
    Fixed fk = fixdiv(clampPercent(k), 100);
    const Fixed hundred = 100 * FIXED_ONE;
    auto component = [&](int channel) {
        return (int16_t)roundHalfUp(fixmul(clampUnit(FIXED_ONE - fk - fixdiv(channel, 255)), hundred));
    };
    result.c = component(GetRValue(rgb));
    result.m = component(GetGValue(rgb));
    result.y = component(GetBValue(rgb));
    result.k = (int16_t)k;
    return &result;
}

int fillStandardPalette(HGLOBAL hColorTable, HGLOBAL hLogPalette) {
    if ((hColorTable && GlobalSize(hColorTable) < CW_COLOR_TABLE_BYTES) ||
        (hLogPalette && GlobalSize(hLogPalette) < CW_LOG_PALETTE_BYTES))
        return 0;
    CWColorTable *table = hColorTable ? (CWColorTable *)GlobalLock(hColorTable) : nullptr;
    LOGPALETTE *lp = hLogPalette ? (LOGPALETTE *)GlobalLock(hLogPalette) : nullptr;
    // A handle of 0 means that form is not wanted and counts as success; a given handle whose lock
    // failed does not, and then neither block is written.
    int ok = (!hColorTable || table) && (!hLogPalette || lp);
    if (ok) {
        if (table) {
            table->header[0] = 0;
            table->header[1] = CW_PALETTE_COLORS;
        }
        if (lp)
            setLogPaletteHeader(lp);
        for (int i = 0; i < CW_PALETTE_COLORS; i++) {
            BYTE rgb[3];
            standardColor(i, rgb);
            if (table) {
                // With black at 0, pure black is stored as 100, 100, 100, 0. The screen form below
                // takes the RGB directly, since whole percentages lose precision: 192 is stored as
                // 25 percent, which CMYKtoRGB turns into 191.
                const CWCMYK *cmyk = RGBtoCMYK(RGB(rgb[0], rgb[1], rgb[2]), 0);
                table->entry[i][0] = cmyk->c;
                table->entry[i][1] = cmyk->m;
                table->entry[i][2] = cmyk->y;
                table->entry[i][3] = cmyk->k;
            }
            if (lp)
                logPaletteEntries(lp)[i] = PALETTEENTRY{rgb[0], rgb[1], rgb[2], 0};
        }
    }
    if (table)
        GlobalUnlock(hColorTable);
    if (lp)
        GlobalUnlock(hLogPalette);
    return ok;
}

int makeStandardPalette(HGLOBAL *hColorTable, HGLOBAL *hLogPalette) {
    if (!hColorTable || !hLogPalette)
        return 0;
    *hColorTable = 0;
    *hLogPalette = 0;
    HGLOBAL table = GlobalAlloc(GHND, CW_COLOR_TABLE_BYTES);
    HGLOBAL lp = table ? GlobalAlloc(GHND, CW_LOG_PALETTE_BYTES) : 0;
    // The second block is allocated only after the first, so a zero lp covers either failure. The
    // caller's handles stay 0 until both blocks are filled.
    if (!lp || !fillStandardPalette(table, lp)) {
        if (lp)
            GlobalFree(lp);
        if (table)
            GlobalFree(table);
        return 0;
    }
    *hColorTable = table;
    *hLogPalette = lp;
    return 1;
}

int colorTableToLogPalette(HGLOBAL hColorTable, HGLOBAL hLogPalette) {
    if (!hColorTable || !hLogPalette || GlobalSize(hColorTable) < CW_COLOR_TABLE_BYTES ||
        GlobalSize(hLogPalette) < CW_LOG_PALETTE_BYTES)
        return 0;
    const CWColorTable *table = (const CWColorTable *)GlobalLock(hColorTable);
    LOGPALETTE *lp = (LOGPALETTE *)GlobalLock(hLogPalette);
    if (table && lp) {
        setLogPaletteHeader(lp);
        for (int i = 0; i < CW_PALETTE_COLORS; i++) {
            const int16_t *e = table->entry[i];
            COLORREF rgb = CMYKtoRGB(e[0], e[1], e[2], e[3]);
            logPaletteEntries(lp)[i] = PALETTEENTRY{(BYTE)GetRValue(rgb), (BYTE)GetGValue(rgb),
                                              (BYTE)GetBValue(rgb), 0};
        }
    }
    int ok = table && lp;
    if (table)
        GlobalUnlock(hColorTable);
    if (lp)
        GlobalUnlock(hLogPalette);
    return ok;
}
