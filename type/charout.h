// Characters on paper and in PostScript: the same bent outlines as the
// screen, at full precision and without the screen's cache. GDI output fills
// the polygons on a printer context; PostScript output writes each character
// as a path in a small operator vocabulary whose definitions live in the
// prologs of printing and export.
#pragma once

#include <cstddef>

#include "core/geom.h"
#include "model/element.h"
#include "platform/wintypes.h"

// What PostScript is written for.
enum {
    PS_MODE_PRINTER = 0,  // device pixels of the printer, y downward from the page's top-left
    PS_MODE_EPS = 1,      // points, y upward from the rectangle's bottom-left; a group per character
    PS_MODE_VECTRIX = 2   // as EPS, a compound path of one filled and stroked group per contour
};

// Where the lines go: write answers non-zero when every byte of text went
// out (a short write is a failure). logPixelsX/Y are the printer's
// resolution, read in PS_MODE_PRINTER only.
struct cwPSOut {
    int (*write)(void *target, const char *text, size_t length);
    void *target;
    int logPixelsX;
    int logPixelsY;
};

// Writes one character of element, laid out already, as PostScript: a space,
// a face that cannot be made, or a glyph of which nothing was recorded
// writes nothing. rect (whole points) is the page rectangle when printing,
// the exported area when exporting; it may be 0 only in PS_MODE_PRINTER.
// Every line ends in CR LF; numbers carry "." and three decimals. Answers 1,
// or 0 when a line could not be written or the outline request failed.
int printPSChar(HWND hwnd, cwElement *element, int index, const cwPSOut *out, const RECT *rect,
                int mode);
// Lays the text out on a window context of hwnd, then printPSChar for each
// character, stopping at the first failure. 1 when all succeed or there is
// no text.
int printPSText(HWND hwnd, cwElement *element, const cwPSOut *out, const RECT *rect, int mode);

// The lines of the outline now in the segment buffer, placed already
// (relative to ref, Fixed points, rect's left and top taken off), from the
// group's start to its end, in the character's colour (percentages).
// printPSChar writes through it; exposed for glyphs no font gives.
int writePSOutline(const cwPSOut *out, FPOINT ref, const int16_t color[4], const RECT *rect,
                   int mode, int linesBend);

// Fills one character on the printer context hdc: pen and brush in the
// character's colour, 1/14 point per logical unit from pageRect's top-left
// (whole points). A space, a face that cannot be made, a failed request, or a
// character wholly outside pageRect prints nothing.
void printGDIChar(HWND hwnd, cwElement *element, int index, HDC hdc, const RECT *pageRect);
// Lays the text out on a window context of hwnd, then printGDIChar for each
// character.
void printGDIText(HWND hwnd, cwElement *element, HDC hdc, const RECT *pageRect);

// A PostScript number: optional "-", the integer part, "." and exactly three
// decimals, into out (at least 16 bytes).
void psNumber(double v, char *out, size_t size);
