// Characters on the screen and on other contexts: each character's bent
// outline is cached as integer polygons relative to its reference point on
// the baseline, in 1/14 point shifted by the drawing scale, in discardable
// memory; moving or scrolling redraws from the cache, a stale or discarded
// cache is rebuilt at the next draw. Imaging draws on a metafile or bitmap
// without the cache. The text band's region belongs here too.
#pragma once

#include <vector>

#include "core/fixedat.h"
#include "core/geom.h"
#include "model/element.h"
#include "platform/wintypes.h"
#include "type/charrec.h"

// Draws a polygon set on hdc with its pen and brush: nothing for n <= 0; in
// draft mode one Polyline through all n points; contours as a Polyline each
// (outlineOnly); otherwise all contours as one PolyPolygon (a Polygon for
// one) filled by the non-zero rule, the rule font outlines are made for, so
// the overlaps that bending and rounding make stay ink and a counter that
// touches its outer contour stays open. touching is kept with the cache for
// outputs that cannot fill a polygon set as one; the fill here does not need
// it. The context's fill mode is as it was afterwards.
void drawCharPolygon(HDC hdc, const POINT *points, const int *counts, int n, int contours,
                     int draft, int outlineOnly, int touching);

// Draws a flattened outline (flattenOutline's points and counts) at once:
// rounded, duplicates dropped, the touching test applied, then
// drawCharPolygon with draft 0. The form imaging and printing use.
void drawOutlineNow(HDC hdc, const std::vector<FPOINT> &points, const std::vector<int> &counts,
                    int outlineOnly);

// Builds the cache of record from the placed outline in the segment buffer
// (already in outline units): the drawing-scale shift, flattening, the
// points block (discardable) and the counts block. Answers 1 with
// outlineState 1, or 0 on an allocation failure (state unchanged).
int buildCharCache(HWND hwnd, const cwElement *element, cwChar *record, int drawScale, int draft);

// Draws character index of element on hdc, the drawing window's paint
// context, from its cache, building it first when it is missing, stale or
// discarded. Spaces draw nothing.
void drawChar(HWND hwnd, cwElement *element, int index, HDC hdc);

// Builds, as the next draw would, the cache of every character of element
// whose cache is missing, stale or discarded, and records where the screen
// will show it (cwChar::inkBox at the current zoom and scroll); draws
// nothing. hdc: a context of the drawing window, for the fonts. So that an
// edit knows before the repaint where the glyphs it moved will land.
void buildTextCaches(HWND hwnd, cwElement *element, HDC hdc);

// Lays the text out on hdc and draws every character (drawChar).
void drawText(HWND hwnd, cwElement *element, HDC hdc);

// Draws character index on another context without the cache: offset (whole
// points) is subtracted from page coordinates; with useColour the points are
// in thousandths of an inch and drawn in the character's colour, else in
// points filled with the stock black brush; outlineOnly draws the contours
// as lines.
void imageChar(HWND hwnd, cwElement *element, int index, HDC hdc, POINT offset, int useColour,
               int outlineOnly);
// Lays the text out on a window context and images every character.
void imageText(HWND hwnd, cwElement *element, HDC hdc, POINT offset, int useColour,
               int outlineOnly);

// A new region (winding) covering the text band between caret positions from
// and to (either order; with middles the boundaries are at character
// middles), in whole page points when inPoints, else window pixels. 0 when
// from == to, the element has no text, or memory is short. The caller
// deletes it.
HRGN getTextRegion(HWND hwnd, cwElement *element, int from, int to, int middles, int inPoints);

// How many character caches have been built since the program started: what
// tests and benchmarks read to see which draws asked the font manager.
unsigned long cwCharCacheBuildCount(void);
// How many times where a glyph shows (cwChar::inkBox) has been recorded: an
// element's known area grows only when this moves.
unsigned long cwInkBoxCount(void);
