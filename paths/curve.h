// Bezier path construction: the smoothing rule that derives control vectors,
// the flattening of each segment into 16 chords cached in its end node, the
// top and descender paths of an element, re-flattening after an edit, and
// drawing a path in the drawing window.
//
// A path is an array of cwNode (model/node.h). Segment k (1 <= k <= n - 1)
// runs from node k - 1 to node k and is cached in node k; a closed path
// (PATH_OVAL, PATH_CLOSED) has the closing segment from node n - 1 to node 0,
// cached in node 0. All coordinates are Fixed page points, y downward.
#pragma once

#include "core/fixedat.h"
#include "model/element.h"
#include "model/node.h"
#include "platform/wintypes.h"

// Path selectors used by every element-level path routine.
enum { PATH_BASE = 0, PATH_TOP = 1, PATH_DESCEND = 2 };

// The handle of one of the element's three node arrays (path 0 baseline,
// 1 top, 2 descender); 0 for any other selector.
HGLOBAL getPathNodes(const cwElement *element, int path);

// The smoothing rule for one node. prev and next may be null (no neighbour).
// Divisor 3.0 for PATH_LINE, 3.5 for PATH_OVAL, 8.0 for the free kinds:
// inVec = (A - B) / d when there is a previous node, outVec = (B - A) / d when
// there is a next one (A, B the neighbours' points, the node's own point
// standing in for a missing one), else (0, 0). With a previous node the
// segment ending at node is flattened into its cache; without one segLen and
// pieceLen are zeroed.
void setNodeControls(cwNode *node, const cwNode *prev, const cwNode *next, int pathKind);

// Builds a whole path in place: the smoothing rule on node 0, nodes 1 to
// n - 2, the last node, then node 0 again on a closed path (so that the
// closing segment sees the last node's new outVec); every nodeState becomes 0.
// nodes points at nodeCount locked records (nodeCount >= 2). Answers 1; the
// value carries no meaning beyond that.
int createCurve(HWND hwnd, cwNode *nodes, int nodeCount, int pathKind);

// Flattens the segment from start to end into end->flat (flat[k] at parameter
// (k + 1) / 16 by midpoint subdivision, flat[15] == end->pt exactly) and
// end->pieceLen. Answers the segment length (sum of the 16 chords, Fixed
// points); the caller stores it in end->segLen.
Fixed getBezierPoints(const cwNode *start, cwNode *end);

// Builds the top path from the baseline: every top point lies ascent points
// to the left of the baseline's direction at that node. A PATH_OPEN element
// keeps the baseline's control vectors scaled per segment by the ratio of
// chord lengths; other kinds get the smoothing rule. Answers 1, or 0 when a
// node array cannot be locked (nothing changed then).
int createTopCurve(HWND hwnd, cwElement *element);

// Rebuilds the descender path (points, flat and piece caches only; its
// control vectors stay unset) from the baseline and the top path: each point
// is pushed away from the top path by descent (ascent when elementFlags bit 3
// is set) scaled by the local baseline-to-top distance over ascent.
// Answers 1, or 0 when a node array cannot be locked.
int createDescendCurve(HWND hwnd, cwElement *element);

// Rebuilds the segment caches of path 0 (baseline) or 1 (top) after its nodes
// changed: a PATH_LINE also gets its straight control vectors back; other
// kinds keep their vectors. Sets the element's boundsStale.
void reshapeCurve(HWND hwnd, cwElement *element, int which);

// Draws path 0 or 1 of the element in the drawing window hwnd with the
// context's current pen and raster operation, shifted by (dx, dy) window
// pixels. A line is clipped to the canvas part of the window first.
void showCurve(HWND hwnd, cwElement *element, int which, HDC hdc, int dx, int dy);

// One midpoint split of the cubic p0 p1 p2 p3 over the index range
// [lo, hi] of flat, recursing on both halves: the curve point at the middle
// of the range goes to flat[mid - 1], so [0, 16] fills flat[0] .. flat[14]
// and the end point is the caller's. Each halving rounds towards minus
// infinity, so a glyph edge and a path segment through the same points give
// the same chords.
void subdivideBezier(FPOINT p0, FPOINT p1, FPOINT p2, FPOINT p3, int lo, int hi, FPOINT *flat);

// The 16 chord ends of the segment from start to end as the screen draws it
// (four midpoint halvings, each rounded as subdivideBezier rounds; out[15] is
// end's point) into out.
void segmentChords(const cwNode *start, const cwNode *end, FPOINT *out);

// Draws the segment from start to end as 16 straight lines (midpoint
// subdivision to depth 4), in window pixels shifted by (dx, dy).
void drawSegment(HWND hwnd, HDC hdc, const cwNode *start, const cwNode *end, int dx, int dy);
