// The rubber-band drag the two-point tools share (the line and oval tools):
// a press on the canvas starts it, each move inverts the band away and in
// again at the new end, the release removes it and hands over the two page
// points. Each tool keeps its own BandDrag and says how its band looks, how
// Shift constrains the end and which status fields it shows.
//
// Points are the mouse point in buffer pixels, taken in page coordinates and
// snapped to the grid; a point whose whole-point x or y lies outside
// 0..1584 is off the canvas.
#pragma once

#include "core/fixedat.h"
#include "core/geom.h"
#include "platform/wintypes.h"

// One drag, from a press that started until its release.
struct BandDrag {
    int dragging;
    FPOINT start, end;  // page points
};

// How a tool's band looks and behaves.
struct BandTool {
    // Draws the band between two buffer pixels on a context already set up
    // for inversion (origin, canvas clip, R2_NOTXORPEN).
    void (*shape)(HDC dc, const POINT px[2]);
    // Shift's constraint of end around start.
    void (*constrain)(FPOINT start, FPOINT *end);
    // The status fields of a drag in progress.
    void (*status)(HWND hwndDraw, FPOINT start, FPOINT end);
};

// Starts a drag at point: 1, or 0 (not dragging) when it is off the canvas.
int startBand(HWND hwnd, BandDrag *drag, const BandTool &tool, POINT point);
// Moves the end to point (constrained with MK_SHIFT in keys); a point off
// the canvas is ignored. Nothing happens without a drag in progress.
void moveBand(HWND hwnd, BandDrag *drag, const BandTool &tool, UINT keys, POINT point);
// Ends the drag: removes the band, goes back to the magnification status and
// shows the wait cursor, then takes the release point as the end (a release
// off the canvas keeps the last end). 1 when the tool is to make its
// element from drag->start to drag->end; 0 when there was no drag, or the
// release lies on the start point (the wait cursor is gone again).
int endBand(HWND hwnd, BandDrag *drag, const BandTool &tool, UINT keys, POINT point);
// Makes the new element of a band tool: a kind path through count page
// points, its curve built, handed to the document. Out of memory nothing is
// made and the wait cursor is gone again.
void createBandElement(HWND hwnd, const FPOINT *points, int count, int kind);
