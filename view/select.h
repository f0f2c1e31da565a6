// The select tool (tool 0) and the rotate tool (tool 5): picking elements,
// nodes and control handles under the pointer, the marquee, dragging
// elements, nodes and handles with snapping and the movement threshold,
// Ctrl-click to add or delete a node, double click to adjust a node,
// arrow-key nudges, and rotation about a movable centre.
//
// Every routine takes the drawing window first. Points are buffer pixels of
// the drawing window (client position plus the DC's window origin) unless
// they are FPOINTs, which are Fixed page points. keys are the MK_ flags of
// the mouse message. There is one set of drag state for the program; a
// routine given a window without MainED or with an empty document does
// nothing.
#pragma once

#include "core/fixedat.h"
#include "core/geom.h"
#include "platform/wintypes.h"

// selectMode values. The rotate tool uses SELECT_NODES (dragging the centre)
// and SELECT_ELEMENTS (rotating).
enum {
    SELECT_IDLE = 0,
    SELECT_NODES = 1,
    SELECT_ELEMENTS = 2,
    SELECT_CTRL_DONE = 3,  // a Ctrl-click, finished at the press
    SELECT_IN_HANDLE = 4,
    SELECT_OUT_HANDLE = 5,
    SELECT_MARQUEE = 6
};

// Answers of the hit test (besides a node index 0 .. 2n - 1: baseline nodes
// first, then n + k for top node k).
enum {
    HIT_NOTHING = -2,
    HIT_BODY = -1,
    HIT_OUT_HANDLE = -3,
    HIT_IN_HANDLE = -4
};

// The drag record of the module.
struct SelectDrag {
    int16_t dragRect[4];  // left, top, right, bottom buffer pixels: invalidated after a move or rotation
    FPOINT rotateCenter;  // page points
    double lastAngle;     // radians, page y downward
    FPOINT startPoint;    // page points
    FPOINT lastPoint;
};

// ---- select tool ----

// Press: Ctrl adds or deletes a node at once (undo snapshot first); otherwise
// the frontmost hit decides between a node drag, a handle drag, an element
// move and the marquee (which deselects everything). Answers 1: the press
// keeps the capture.
int startSelection(HWND hwnd, UINT keys, POINT point);
// Move with the button down: drag feedback by inversion, status dx/dy or the
// marquee's start and end. Ignored while idle or after a Ctrl-click.
void continueSelection(HWND hwnd, POINT point);
// Release at (x, y) (buffer pixels). With useThreshold, a move of at most
// MainED moveThreshold pixels on both axes changes nothing. A release whose
// snapped point equals the press point changes nothing. Ends with the
// magnification status.
void endSelection(HWND hwnd, int x, int y, int useThreshold);
// Double click: a node of a selected element under the point becomes the
// adjusting node (state 14, handles shown); otherwise nothing.
void doubleClickSelect(HWND hwnd, POINT point);
// Key down with no press in progress: the arrow keys nudge the selected
// elements by one pixel (four with Shift held), or with snapping on by one
// grid spacing (four with Shift) onto the grid. Other keys do nothing.
void handleSelectCursor(HWND hwnd, int virtualKey);

// The frontmost element whose hit answer at p (page points) is not
// HIT_NOTHING: answers its index with the answer in *answer (a node index,
// HIT_IN_HANDLE, HIT_OUT_HANDLE or HIT_BODY); -1 with HIT_NOTHING when
// nothing is hit. answer may be null.
int hitTestSelection(HWND hwnd, FPOINT p, int *answer);

// ---- rotate tool ----

// Press: on the centre mark starts dragging the centre; elsewhere takes the
// undo snapshot and starts a rotation of the selected elements. Answers 1.
int startRotation(HWND hwnd, UINT keys, POINT point);
// Move with the button down (and Shift changes during a press): moves the
// centre, or turns the selected outlines; with MK_SHIFT the turn is held to
// steps of 45 degrees.
void continueRotation(HWND hwnd, UINT keys, POINT point);
// Release: rotates the selected elements by the turn (nothing for a turn of
// 0) and shows the magnification status.
void endRotation(HWND hwnd, UINT keys, POINT point);
// Rotate tool move with no press: sets the select cursor on entering the
// centre's box and the rotate cursor on leaving it (only on the change).
void hoverRotateCenter(HWND hwnd, POINT point);

// 1 when pagePoint (whole points) lies in the 17 x 17 point box around the
// centre rounded to whole points (centre - 8 to centre + 9, exclusive end).
int inRotateCenter(HWND hwnd, FPOINT pagePoint);
// The centre becomes the midpoint of the union of the selected elements'
// regions (whole points); unchanged when nothing is selected.
void initializeRotateCenter(HWND hwnd);
// Centre = page point of the buffer point.
void setRotateCenter(HWND hwnd, POINT point);
// The current centre, page points.
FPOINT getRotateCenter(void);
// Nested show and hide of the centre mark: drawn when the count goes from 0
// to 1, erased when it goes from 1 to 0; never below 0.
void showRotateCenter(HWND hwnd);
void hideRotateCenter(HWND hwnd);
// How many shows are outstanding.
int getRotateCenterShown(void);

// The rotation status: magnification, "Center: x, y" and, with withAngle,
// "Angle: a" (angle in radians as the page sees it, y downward).
void showRotationStatus(HWND hwnd, double angle, int withAngle);

// ---- state, for the drawing window and tests ----

int getSelectMode(void);
// A copy of the drag record.
SelectDrag getSelectDrag(void);
// Back to idle: mode 0, hover flag and the centre-mark count cleared (the
// mark is not drawn). For a new drawing window.
void resetSelectState(void);
