// Smooth glyphs on the screen from a coverage mask per character, made once
// from the character's cached polygons and blended at its reference pixel on
// every redraw. A mask sits in a discardable block beside the outline cache,
// first in line whenever memory is short; a lost mask is simply made again.
// Since a mask depends only on the cached polygons, a glyph shows the same
// pixels wherever and however much of it is repainted.
#pragma once

#include "platform/wintypes.h"

// Blends the glyph whose cache points block is hPoints into hdc (MM_TEXT, the
// drawing window's paint context) with its first mask pixel placed relative to
// the reference pixel ref (logical). points are the cached points (pairs of
// 16-bit outline units), counts the contours. dpiX and dpiY are the
// context's pixels per inch. Answers 1 when drawn (or wholly outside box, a
// device rectangle), 0 when no mask could be made (the caller fills the
// polygons instead).
int drawGlyphCoverage(HDC hdc, HGLOBAL hPoints, const int16_t *points, const int *counts, int n,
                      int contours, POINT ref, COLORREF colour, int dpiX, int dpiY, const RECT *box);

// Forgets the mask of a cache points block that is about to be freed.
void dropGlyphCoverage(HGLOBAL hPoints);

// Masks held at present, for tests.
int glyphCoverageCount(void);
