// The freehand tool (tool 9): records the mouse while the button is down,
// draws the scribble on the window, and on release fits a smooth open Bezier
// path with few nodes that becomes a new PATH_OPEN element.
//
// Fitting in three stages: thinning the raw points by direction and spacing
// (window pixels), the smoothing rule with divisor 8 through what remains,
// and greedy merging of neighbouring segments where one cubic still passes
// within 20 points of the node between them.
#pragma once

#include "core/fixedat.h"
#include "model/node.h"
#include "platform/wintypes.h"

// Stroke limits: raw points (the buffer holds one more), stroke length in
// points (50 inches), nodes of the fitted path.
enum { FREEHAND_MAX_POINTS = 999, FREEHAND_BUFFER_POINTS = 1000, FREEHAND_MAX_NODES = 250 };
#define FREEHAND_MAX_LENGTH (3600 << 16)
// Thinning thresholds, window pixels and radians; merging tolerance, points.
enum { FREEHAND_MIN_SPACING = 20, FREEHAND_MERGE_TOLERANCE = 20 };
constexpr double FREEHAND_SAME_DIRECTION = 0.27925268;  // 16 degrees

// ---- the tool, as the drawing window's dispatch calls it; point is the
// mouse position in buffer pixels, keys the MK_ flags ----

// Starts a stroke: 1, or 0 when the point's page position (whole points)
// lies outside 0..1584 or the point buffer cannot be allocated. A start
// while a stroke is still open drops that stroke.
int startFreehand(HWND hwnd, UINT keys, POINT point);
// Records the point and draws a line to it from the previous one with the
// window DC's current pen. Ignored when no stroke is open, once the stroke
// has passed 3600 points of length (the point that passed it is still
// recorded), with 999 points stored, or outside the canvas. Never snapped.
void drawFreehand(HWND hwnd, UINT keys, POINT point);
// Ends the stroke (the release point itself is not recorded): invalidates
// the scribble's area without erasing, fits the path and calls
// createElement(hwnd, nodes, n, PATH_OPEN). Fewer than two points after
// thinning (a click) create nothing. Always frees the point buffer.
void endFreehand(HWND hwnd, UINT keys, int x, int y);

// The open stroke: copies up to max recorded points (buffer pixels) to out
// (may be null), sets *length (may be null) to the stroke length in points
// and answers the number recorded; 0 when no stroke is open.
int getFreehandStroke(POINT *out, int max, Fixed *length);

// ---- the fitting stages, on their own for tests ----

// Thins points[0..count-1] (window pixels) in place and answers the count
// left: a middle point goes when the direction onward from it is within 16
// degrees of the reference direction or when it lies less than 20 pixels
// (integer part of getLength) from the point before it; afterwards, with
// more than two points left, a last point that close to the one before it
// goes too. The first point always stays.
int thinFreehandPoints(POINT *points, int count);

// The shape test for the two segments A-B and B-C around node i + 1 of
// nodes: 1 when neither segment bends both ways and neither end handle
// points away from the far end (whole points, 32-bit products). i + 2 must
// be a node of the array.
int freehandShapeFits(const cwNode *nodes, int i);

// Merges segments greedily in place (points and control vectors; the segment
// caches are left stale) and answers the new node count. nodes holds count
// records built by createCurve.
int mergeFreehandSegments(cwNode *nodes, int count);

// The whole fit after thinning: at most 250 of the count points are turned
// into a node array in page points (convertBufferToGlobal), smoothed with
// divisor 8, merged, and every segment cache rebuilt. Answers the handle of
// a block of nodeCount cwNode records (the caller owns it) and *nodeCount;
// 0 when count < 2 or the block cannot be allocated.
HGLOBAL fitFreehandPoints(HWND hwnd, const POINT *points, int count, int *nodeCount);
