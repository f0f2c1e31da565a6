// Whole-path transformations on one of an element's three paths (0 baseline,
// 1 top, 2 descender): move, resize with the type size, Extend Path, rotate,
// select every node, and split a segment at a new node. Except where noted
// the caller rebuilds what is derived afterwards (reshapeElement: segment
// caches and the descender path).
#pragma once

#include "core/fixedat.h"
#include "model/element.h"
#include "model/node.h"
#include "platform/wintypes.h"

// Translates the path by (dx, dy) Fixed points, flattening caches included
// (they stay valid: lengths do not change). Sets boundsStale.
void moveCurve(HWND hwnd, cwElement *element, int path, Fixed dx, Fixed dy);

// Moves the top path (path 1) towards or away from the baseline in
// proportion newAscent / element->ascent (whole points; the element still
// holds the old ascent), scales free control vectors by the change of the
// path's extent (an axis of zero extent keeps its components), re-derives an
// oval's vectors, rebuilds the path's caches and sets boundsStale. The caller
// stores the new ascent and rebuilds the descender path. Does nothing when
// element->ascent is 0.
void resizeCurve(HWND hwnd, cwElement *element, int path, int newAscent);

// Extend Path on path 0 or 1: lengthens an open path at the ends its text
// overhangs. Answers 0 (closed path, nothing overhangs, or memory ran out),
// -1 when a line's end nodes were moved, or the number of nodes added to a
// PATH_OPEN path (1 or 2); the node array has grown then, and the caller
// grows the descender array and nodeCount to match once both paths are done.
// hdc is the context the text is measured on.
int extendCurve(HWND hwnd, cwElement *element, int path, HDC hdc);

// Rotates the path about (cx, cy) by the angle of the Fixed sine and cosine,
// control vectors included. Sets boundsStale; caches are rebuilt by the caller.
void rotateCurve(HWND hwnd, cwElement *element, int path, Fixed cx, Fixed cy, Fixed sine,
                 Fixed cosine);

// Sets nodeState of every node of the path to state.
void selectCurve(HWND hwnd, cwElement *element, int path, int state);

// Fits node index into its segment without changing the path's shape. Call
// after the node has been inserted into the path's array with its pt on the
// old segment and BEFORE element->nodeCount is incremented: the array then
// holds nodeCount + 1 nodes, and index == nodeCount means the node splits the
// closing segment (from the last node to node 0). Sets the control vectors of
// the new node and its two neighbours; the caller rebuilds the caches.
// Sets boundsStale.
void splitCurve(HWND hwnd, cwElement *element, int path, int index);
