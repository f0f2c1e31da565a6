// The node record: one point of a path with its two control vectors and the
// cached flattening of the segment that ends at it.
#pragma once

#include "core/fixedat.h"
#include "core/geom.h"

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
