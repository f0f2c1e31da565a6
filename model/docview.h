// The document's view operations: the repaint of the drawing window and the
// zoom entry points that walk the element list after a change of scale.
#pragma once

#include "platform/wintypes.h"

// Invalidates the whole drawing window without erasing: the repaint fills the
// canvas itself, so the window does not flash.
void eraseDocument(HWND hwnd);
// The repaint (WM_PAINT): the grey margins and drop shadow when the canvas is
// smaller than the window, the white canvas, then on dc clipped to the canvas
// the background snapshot, the grid, the page frames and every element whose
// bounds meet updateRect (buffer pixels), back to front, and the selection
// outlines last.
void showDocument(HWND hwnd, HDC dc, const RECT *updateRect);
// A zoom-tool release at point (buffer pixels): one step in or out (reversed
// by Alt), the view centred on the clicked page point. keys is not used.
void scaleDocument(HWND hwnd, WPARAM keys, POINT point);
// Changes the zoom by delta steps (0: actual size), recentres the canvas,
// reshapes the document and repaints. Start-up passes the saved step.
void setDocumentSize(HWND hwnd, int delta);
// The largest zoom at which the whole page fits the window (one step out when
// the page is exactly as wide as the view).
void fitDocumentInWindow(HWND hwnd);
// The zoom step fitDocumentInWindow would apply for a page of pw x ph whole
// points seen through a view of w x h whole points; 0 means no change.
int fitDocumentDelta(int pw, int ph, int w, int h);
