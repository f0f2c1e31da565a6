// The node record: one point of a path with its two control vectors and the
// cached flattening of the segment that ends at it.
#pragma once

#include "core/fixedat.h"
#include "core/geom.h"

#include <vector>

enum { FLAT_POINTS = 16 };

struct cwNode {
    FPOINT pt;       // the node's point, page coordinates
    FPOINT outVec;   // next segment's first control point is pt + outVec
    FPOINT inVec;    // previous segment's second control point is pt + inVec
    Fixed segLen;    // length of the segment ending here (cache)
    FPOINT flat[FLAT_POINTS];     // flat[k] at parameter (k + 1) / 16; flat[15] == pt (cache)
    Fixed pieceLen[FLAT_POINTS];  // chord lengths of the segment's 16 pieces (cache)
    int16_t nodeState;            // selection state, below
};

// Selection states of nodeState.
enum {
    NODE_UNSELECTED = 0,
    NODE_SELECTED = 1,
    NODE_ADJUSTING = 2,    // any value of 2 or more: handles shown
    NODE_IN_SELECTED = 4,  // incoming handle selected
    NODE_OUT_SELECTED = 8  // outgoing handle selected
};

// A position along a path: nodeIndex in the low 16 bits, pieceIndex in the
// high 16 bits, both signed. pieceIndex -1: exactly at the node; 0..15: inside
// that piece of the segment ending at the node. nodeIndex -1 / -2 (piece 0):
// before the start / beyond the end of an open path.
typedef int32_t PathPos;
inline PathPos makePathPos(int nodeIndex, int pieceIndex) {
    return (PathPos)(((uint32_t)(uint16_t)pieceIndex << 16) | (uint16_t)nodeIndex);
}
inline int pathPosNode(PathPos p) { return (int16_t)(p & 0xFFFF); }
inline int pathPosPiece(PathPos p) { return (int16_t)((uint32_t)p >> 16); }

// ---- node editing (model/node.cpp) ----
// Node indices address one element's nodes: 0 .. n - 1 the baseline,
// n .. 2n - 1 the top path (n + k is the top node at position k), with
// n = nodeCount. Index values outside 0 .. 2n - 1 are ignored.
struct cwElement;

// Sets the nodeState of node index.
void selectNode(HWND hwnd, cwElement *element, int index, int state);

// The nodeState of node index; 0 for an index outside the element.
int getNodeSelect(const cwElement *element, int index);

// Every baseline and top node in an adjusting state (2 or more) becomes
// plainly selected (1). Sets boundsStale.
void unSuperSelectAllNodes(cwElement *element);

// A click on node nodeIndex of element elementIndex (in MainED's element
// array) with the mouse key flags keys (MK_SHIFT toggles): hides all
// outlines, deselects the other elements, updates node states and draws the
// element's outline again.
void choseNode(HWND hwnd, int elementIndex, int nodeIndex, UINT keys);

// A click on a control handle (bit 4 incoming, 8 outgoing) of the adjusting
// nodes of element elementIndex: with Shift toggles that handle, without it
// selects only that handle where it was not selected. Redraws the outline.
void choseControl(HWND hwnd, int elementIndex, int bit, UINT keys);

// Moves every baseline and top node whose state is exactly 1 by (dx, dy)
// window pixels (converted to points at the current zoom). An oval whose
// node moved becomes PATH_CLOSED. Sets boundsStale; the caller reshapes.
void moveSelectedNodes(HWND hwnd, cwElement *element, int dx, int dy);

// Drags the handle bit (4 incoming, 8 outgoing) of every adjusting node to
// the mouse point (window pixels of the drawing window). When the opposite
// handle is selected too it turns by the same angle, keeping its length (a
// smooth node). A line becomes PATH_OPEN, an oval PATH_CLOSED. Sets
// boundsStale; the caller reshapes.
void moveSelectedControls(HWND hwnd, cwElement *element, POINT mouse, int bit);

// Copies the first adjusting node (baseline first, then top) into *node and
// answers 1; answers 0 and leaves *node alone when there is none.
int getNodeBeingAdjusted(HWND hwnd, const cwElement *element, cwNode *node);

// Inserts a node at arc length offset along the segment that starts at node
// index mod n, on the baseline (index < n) or the top path, and the matching
// node at the same fraction of the other path's segment; all three arrays
// grow by one. The shape stays. A line becomes PATH_OPEN, an oval
// PATH_CLOSED; the element is reshaped. Answers 1, or 0 with nothing changed
// when the arrays cannot grow.
int addNode(HWND hwnd, cwElement *element, int index, Fixed offset);

// Removes position index mod n from all three paths and reshapes. With two
// nodes or fewer it beeps and changes nothing (answers 0). A PATH_OPEN path
// left with two nodes whose handles lie along the chord (within 2 points, on
// both baseline and top) becomes PATH_LINE again. Answers 1 when a node went.
int deleteNode(HWND hwnd, cwElement *element, int index);

// Draws the node squares (7 x 7 pixels, black when selected) and, for
// adjusting nodes, their handles (lines and 5 x 5 squares) of path 0 or 1, in
// window pixels shifted by (dx, dy), with the context's raster operation.
void showNodes(HWND hwnd, cwElement *element, int which, HDC hdc, int dx, int dy);
// What showNodes draws for the n nodes of one path, whose square centres are
// already the window pixels px (shifted); the handles are shifted by (dx, dy).
void drawNodeMarks(HWND hwnd, HDC hdc, const cwNode *nodes, int n, bool closed, const POINT *px,
                   int dx, int dy);
// drawNodeMarks for count paths of n nodes each (paths[k], their square
// centres px[k]) under a raster operation that only inverts, where the order
// of drawing makes no difference: the handles of every path, then the
// squares of all the paths, one call a brush.
void drawInvertedNodeMarks(HWND hwnd, HDC hdc, const cwNode *const *paths, const POINT *const *px,
                           int count, int n, bool closed, int dx, int dy,
                           const POINT *handleEnds = nullptr);
// The node squares and handles of any number of paths in page points,
// gathered for drawing under a raster operation that only inverts, where the
// order makes no difference (drawPageNodeMarks): every handle in one call and
// the squares in one call a brush, whatever the paths they came from.
struct PageNodeMarks {
    std::vector<FPOINT> handles;       // pairs: handle end, its node's point
    std::vector<unsigned char> black;  // of each pair: its handle is selected
    std::vector<FPOINT> squares[2];    // node points: [0] unselected, [1] others
    void clear() {
        handles.clear();
        black.clear();
        squares[0].clear();
        squares[1].clear();
    }
};
// The squares and handles drawNodeMarks draws for the n nodes of one path,
// appended to marks.
void appendNodeMarks(const cwNode *nodes, int n, bool closed, PageNodeMarks &marks);
// Converts marks to window pixels and draws them: the handles with the
// handle pen, then the node squares with the context's pen.
void drawPageNodeMarks(HWND hwnd, HDC hdc, const PageNodeMarks &marks);
// The page points of the handle ends drawInvertedNodeMarks draws for count
// paths of n nodes each, appended to pts: the incoming and the outgoing end
// of every adjusting node, path after path. Converted to window pixels and
// shifted as the centres are, they are its handleEnds, which spare it a
// conversion of its own.
void appendHandleEnds(const cwNode *const *paths, int count, int n, std::vector<FPOINT> &pts);

// The handles of one adjusting node, drawn under the context's NOT-XOR mode
// (drawing them twice removes them): a line from each existing handle point
// to the node and a 5 x 5 square on it, framed by the handle pen and filled
// black when that handle is selected, else white, everything shifted by
// (dx, dy) pixels. On displays with colour
// the pen changes the green of every pixel by half its range (azure on
// white, orange on black and on the baseline they may lie along, purple on
// the grey tracing picture), so that handles show on any background;
// otherwise it is dashed black.
void showNodeHandles(HWND hwnd, HDC hdc, const cwNode &node, bool hasIn, bool hasOut, int dx,
                     int dy);
