// An element's outline: its baseline, top and descender paths taken
// together. Operations on all three at once, the on-screen selection outline
// (drawn by inversion, so that drawing it again removes it), the feedback
// drawn while nodes are dragged or text is typed, the band region between
// the top and descender paths, and the points of the band that belong to a
// length on the baseline.
#pragma once

#include <optional>
#include <vector>

#include "core/fixedat.h"
#include "core/geom.h"
#include "core/memory.h"
#include "model/element.h"
#include "paths/measure.h"
#include "platform/wintypes.h"

// The drawing window's own context, saved, with the window origin of the
// current view and clipped to the canvas: what every drawing outside a
// repaint uses. *saved receives the SaveDC level for releaseClippedWindowDC.
// 0 when the window has no context.
HDC getClippedWindowDC(HWND hwnd, int *saved);
void releaseClippedWindowDC(HWND hwnd, HDC hdc, int saved);

// Allocates the top and descender arrays (nodeCount nodes), sets ascent and
// descent from the current text defaults and builds both paths from the
// baseline. Answers 1, or 0 with nothing allocated when memory runs out.
int createOutline(HWND hwnd, cwElement *element);
// Gives destination three new arrays holding copies of source's nodes
// (destination's handles are overwritten, not freed). Answers 1, or 0 with
// no array left allocated and destination's node handles 0.
int duplicateOutline(HWND hwnd, cwElement *destination, const cwElement *source);
// Frees the three node arrays; the handles become 0.
void deleteOutline(HWND hwnd, cwElement *element);

// Translates all three paths by (dx, dy) Fixed points; sets boundsStale.
void moveOutline(HWND hwnd, cwElement *element, Fixed dx, Fixed dy);
// Moves the top path for newAscent, stores ascent and descent (whole points)
// and rebuilds the descender path; sets boundsStale.
void resizeOutline(HWND hwnd, cwElement *element, int newAscent, int newDescent);
// Rebuilds the segment caches of the baseline and top path; sets boundsStale.
// The descender path is left for the caller (reshapeElement).
void reshapeOutline(HWND hwnd, cwElement *element);
// Rotates all three paths about (cx, cy) by the Fixed sine and cosine.
void rotateOutline(HWND hwnd, cwElement *element, Fixed cx, Fixed cy, Fixed sine, Fixed cosine);
// Sets every node state of the baseline and top path to state.
void selectOutline(HWND hwnd, cwElement *element, int state);

// The selection outline of a selected element: the top path and baseline,
// the end connectors of an open path and the nodes (only the baseline while
// the text or a kerning tool is current), under NOT-XOR, shifted by (dx, dy)
// window pixels. showOutline draws it only when it is not shown and
// hideOutline removes it only when it is; each toggles outlineShown.
void showOutline(HWND hwnd, cwElement *element, HDC hdc, int dx, int dy);
void hideOutline(HWND hwnd, cwElement *element, HDC hdc, int dx, int dy);
// showOutline for count elements side by side (a repaint's, the whole
// selection's), drawn together where the order makes no difference: the
// view and the tool are asked once, and the outlines of neighbouring
// elements go in the same calls.
void showOutlines(HWND hwnd, cwElement *elements, int count, HDC hdc);
// hideOutline for count elements side by side, as showOutlines draws them.
void hideOutlines(HWND hwnd, cwElement *elements, int count, HDC hdc);
// Clears outlineShown without drawing: a repaint has wiped the outline.
void markOutlineAsHidden(HWND hwnd, cwElement *element);

// Drag feedback under NOT-XOR: the segments next to nodes whose state is not
// 0 (a segment between two such nodes once), the end connectors they touch,
// their squares and the handles of adjusting nodes. Drawn once before and
// once after each step of a drag. Nothing for an unselected element.
void showTempOutlineParts(HWND hwnd, cwElement *element, HDC hdc);
// Inverts the baseline segments holding the lengths l1 to l2 (Fixed points):
// taken out from under a newly typed glyph and put back afterwards.
void showTempBaselineParts(HWND hwnd, cwElement *element, Fixed l1, Fixed l2, HDC hdc);

// Region of the band between the descender and top paths over the baseline
// lengths from..to (Fixed points, either order; the ranges on the other two
// paths are in proportion to their lengths). Whole page points when inPoints,
// else window pixels. 0 for a closed path asked from beyond its length, or
// when memory is short. The caller deletes the region.
HRGN getOutlineRegion(HWND hwnd, cwElement *element, Fixed from, Fixed to, int inPoints);

// The points of the top side (*top) and the descender side (*descender) of
// the band that belong to baseline length len, by the element's tailoring
// (elementFlags bits 0-2): proportional along the top path, perpendicular to
// the baseline, or along the direction interpolated between the end
// connectors. Answers 1, or 0 (outputs untouched) when the paths cannot be
// read.
int getBoundsIntersects(HWND hwnd, cwElement *element, Fixed len, FPOINT *top,
                        FPOINT *descender);

// getBoundsIntersects for many lengths of one element: the paths locked and
// their lengths measured once, and each length found on them by stepping from
// the one before (lengths close together, as the caret positions of a text,
// are then found in constant rather than linear time). The element's paths
// must not change while it is in use.
class BandSides {
  public:
    explicit BandSides(cwElement *element);
    int at(Fixed len, FPOINT *top, FPOINT *descender);

  private:
    cwElement *element_;
    BlockLock<cwNode> base_, top_;
    bool ok_ = false;
    Fixed baseLength_ = 0, ratio_ = 0;
    // From the second length on (one length is found as fast by a walk):
    // the paths' cumulative lengths and a cursor on each.
    bool many_ = false;
    std::vector<Fixed> baseCum_, topCum_;
    std::optional<PathCursor> onBase_, onTop_;
};
