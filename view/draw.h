// The drawing window: the canvas at one of seven zoom steps.
#pragma once

#include "platform/wintypes.h"

// Per-window record kept in window word 0 of the drawing window.
struct DrawData {
    int16_t drawScale;  // zoom step, -3 (12.5 %) to 3 (800 %)
    double gridSpacing;
};

LRESULT DrawWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The current zoom step, 0 when the window has no record.
int getDrawScale(HWND drawWindow);
// Sets the zoom step (clamped to -3..3) and repaints.
void setDocumentSize(HWND drawWindow, int scale);
// Grid spacing in the ruler units' base measure.
void setGridSpacing(HWND drawWindow, double spacing);
