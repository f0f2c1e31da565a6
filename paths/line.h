// The straight-line tool (tool 2): one drag in the drawing window becomes a
// new two-node PATH_LINE element.
//
// The drawing window's dispatch calls these with the MK_ key flags of the
// mouse message and the mouse point in buffer pixels (client position plus
// the DC's window origin). Points are taken in page coordinates and snapped
// to the grid; a point whose whole-point x or y lies outside 0..1584 is off
// the canvas. The start and end of the drag are kept here from the press to
// the release.
#pragma once

#include "core/fixedat.h"
#include "core/geom.h"
#include "platform/wintypes.h"

// Starts a drag: 1, or 0 (the tool stays idle) when the point is off the
// canvas. Shows "Start" and "End" in the status bar.
int startLine(HWND hwnd, UINT keys, POINT point);
// Moves the end (constrained with MK_SHIFT): the rubber band is removed and
// drawn again by inversion. A point off the canvas is ignored.
void drawLine(HWND hwnd, UINT keys, POINT point);
// Removes the rubber band, goes back to the magnification status and creates
// the element from start to end (a release off the canvas keeps the last
// end). A release on the start point creates nothing and takes no undo
// snapshot. Nothing happens without a drag in progress.
void endLine(HWND hwnd, UINT keys, POINT point);

// Shift's constraint: end moves to the nearest of the horizontal, vertical
// and 45-degree directions from start; where one delta is exactly twice the
// other the axis wins.
void constrainLine(FPOINT start, FPOINT *end);
// 1 while a drag is in progress; start and end (page points) may be null.
int getLineDrag(FPOINT *start, FPOINT *end);
