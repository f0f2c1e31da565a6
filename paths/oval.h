// The two oval tools: tool 8 (the path runs clockwise on the screen, text
// outside) and tool 10 (counter-clockwise, text inside). One drag spans the
// rectangle of the ellipse; the release makes a closed four-node PATH_OVAL
// element through its extreme points.
//
// Arguments as for the line tool (paths/line.h): MK_ key flags and buffer
// pixels; page points snapped to the grid; the canvas is 0..1584 whole
// points. The ovals keep their own start and end, apart from the line's.
#pragma once

#include "core/fixedat.h"
#include "core/geom.h"
#include "platform/wintypes.h"

// Starts a drag: 1, or 0 when the point is off the canvas. Shows "Point 1"
// and "Point 2" in the status bar.
int startOval(HWND hwnd, UINT keys, POINT point);
// Moves the corner (a circle's with MK_SHIFT): the rubber ellipse, inscribed
// in the rectangle of start and end, is removed and drawn again by
// inversion with the DC's pen and brush. A point off the canvas is ignored.
void drawOval(HWND hwnd, UINT keys, POINT point);
// Removes the rubber ellipse, goes back to the magnification status and
// creates the oval for tool (8 or 10). A release on the start point creates
// nothing and takes no undo snapshot.
void endOval(HWND hwnd, UINT keys, POINT point, int tool);

// Shift's constraint: the larger delta on both axes, each keeping its side.
void constrainOval(FPOINT start, FPOINT *end);
// The four node points for a drag from start to end: node 0 the middle of
// the edge where the drag began, node 2 the opposite edge, nodes 1 and 3 the
// sides in the order that makes the path run clockwise on the screen for
// tool 8 and counter-clockwise for tool 10 (y grows downward).
void setOvalPoints(FPOINT start, FPOINT end, int tool, FPOINT nodes[4]);
// 1 while a drag is in progress; start and end may be null.
int getOvalDrag(FPOINT *start, FPOINT *end);
