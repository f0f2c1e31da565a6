// Rulers along the drawing window's top and left edges, and their corner box.
//
// A ruler's pixels along its length are the drawing window's client pixels
// along the same axis (the main window lays them out edge to edge), so page
// positions reach the ruler through the drawing window's conversions.
#pragma once

#include "core/fixedat.h"
#include "core/geom.h"
#include "platform/wintypes.h"

// The child ids of the three ruler windows, which are also their kind.
enum { RULER_VERTICAL = 1, RULER_HORIZONTAL = 2, RULER_CORNER = 3 };

// Window word 0 of every ruler window: a zero-filled moveable block made on
// WM_CREATE and freed on WM_DESTROY.
struct RulerData {
    HWND hwndMain;         // parent (main) window
    HWND hwndSelf;         // the ruler
    int16_t kind;          // RULER_VERTICAL, RULER_HORIZONTAL or RULER_CORNER
    WORD mouseEventMsg;    // the registered "CurvewiseMouseEvent" message
    HFONT hFont;           // made at the first WM_SIZE
    HPEN hMarkPen;         // the pointer mark and the zero-point guide
    WORD colorBits;        // BITSPIXEL x PLANES of the display
    int16_t dragging;      // corner box: the zero point is being dragged
    int16_t dragPoint[2];  // last guide position, drawing-window client pixels
    Fixed zeroOffset;      // zero point from the page's left (H) or top (V) edge, points
    int16_t height, width; // client size at the first WM_SIZE
    int16_t markPos;       // pointer mark along the ruler in pixels; -1: none
};

// The window procedure of "CWrulerClass" (one window word, double clicks).
LRESULT RulrWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The ruler's zero offset in Fixed points; 0 for a window without a record
// (no rulers, or the corner box, whose offset is never set).
Fixed getRulrOffset(HWND hwndRuler);
// The ruler's font (owned by the ruler); 0 before its first WM_SIZE.
HFONT getRulrFont(HWND hwndRuler);
// Repaints (with erase) both rulers and the corner box for a new scale or unit.
void readyRulrUnit(HWND hwndMain);
// Sets both rulers' zero point to the page point under drawClient (a
// drawing-window client position). A point left of and above the drawing
// window (both coordinates negative: the corner box) changes nothing and
// answers 0; otherwise 1.
int dropZeroPoint(HWND hwndMain, POINT drawClient);

// ---- the arithmetic of the scale (no window needed) ----
// Points between labels before doubling: 72, 100, 120 or 28.3464 (Fixed
// 1857713); 0 for a unit outside 1 to 4.
Fixed rulerBaseStep(int units);
// How many digits the label room is measured for: 2, 4, 3, 2; 0 when unknown.
int rulerLabelDigits(int units);
// The subdivision level for g pixels between labels when the step was
// doubled until multiplier m (1: not doubled). 0 means no minor ticks.
int rulerSubdivisionLevel(int units, int g, int m);
// Minor ticks per labelled interval at that level (the interval is cut into
// this many parts; 1 or less: none).
int rulerTickParts(int units, int level);
// Where tick k (1 .. parts - 1) starts across a ruler of thickness T pixels:
// the smaller, the longer the tick (it runs on to T).
int rulerTickDepth(int units, int level, int k, int thickness);
// The label for a distance from the zero point in points: the magnitude in
// the unit rounded to a whole number. Answers 1 for a negative distance (the
// label then carries a dash drawn apart), 0 otherwise.
int formatRulerLabel(Fixed points, int units, char *out, int size);
