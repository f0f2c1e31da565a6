// The drawing window: the view of the 1584-point canvas at one of seven zoom
// steps, its scrolling, the grid and snap, the page frames and the clip to
// the canvas.
//
// Spaces: page space is Fixed points from the canvas's top-left corner, y
// downward; buffer space is the 16-bit logical pixels of the window's own DC,
// where page point (scrollX, scrollY) is pixel (0, 0); client space is buffer
// space moved by the DC's window origin, non-zero only while the whole canvas
// is smaller than the window (changeDrawOrigin).
#pragma once

#include "core/fixedat.h"
#include "core/geom.h"
#include "platform/wintypes.h"

// The canvas edge in points: every scroll range and clip of the view ends here.
enum { CANVAS_POINTS = 1584 };
// Zoom steps: magnification 2^drawScale, 12.5 % to 800 %.
enum { DRAW_SCALE_MIN = -3, DRAW_SCALE_MAX = 3 };

// Window word 0 of the drawing window: a zero-filled moveable block made on
// WM_CREATE and freed on WM_DESTROY.
struct DrawData {
    HWND hwndMain;          // parent (main) window
    HWND hwndSelf;          // the drawing window
    int16_t mouseDown;      // 1 from a press a tool accepted until its release
    Fixed scrollX;          // page x of the visible top-left corner
    Fixed scrollY;          // page y of the visible top-left corner
    Fixed pixelsPerPointX;  // display LOGPIXELSX / 72
    Fixed pixelsPerPointY;  // display LOGPIXELSY / 72
    Fixed gridPoints;       // grid spacing in points
    int16_t drawScale;      // zoom step, DRAW_SCALE_MIN..DRAW_SCALE_MAX
    WORD colorBits;         // BITSPIXEL x PLANES of the display
};

// The window procedure of "CWdrawClass" (one window word, own DC).
LRESULT DrawWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- conversions ----
// Each axis: d = (page - scroll) x pixelsPerPoint, shifted by drawScale
// (left when >= 0, arithmetic right when < 0), rounded by roundFixed. Pixels
// are kept inside the 16-bit buffer range (-32768..32767). Nothing is written
// when the window has no record.
void convertGlobalToBuffer(HWND hwnd, const FPOINT *points, POINT *pixels, int count);
// The inverse: pixel as Fixed, shifted against drawScale, divided by
// pixelsPerPoint (not rounded), plus the scroll offset.
void convertBufferToGlobal(HWND hwnd, const POINT *pixels, FPOINT *points, int count);
// Lengths (no scroll offset): Fixed point lengths to pixel lengths.
void convertPointsToPixels(HWND hwnd, const FPOINT *points, POINT *pixels, int count);
// Lengths: pixel lengths to Fixed point lengths.
void convertPixelsToPoints(HWND hwnd, const POINT *pixels, FPOINT *points, int count);

// ---- view ----
// The visible part of the canvas in whole points: left/top = roundFixed of
// the scroll offsets, right/bottom = left/top + the client size in points at
// this zoom. All 0 without a record.
void getVisibleRect(HWND hwnd, RECT *rect);
void getScrollOffsets(HWND hwnd, Fixed *x, Fixed *y);
// Clamps each offset to 0 .. 1584 - visible extent (whole points at the far
// end, the request's fraction kept below it), stores them and invalidates the
// window without erasing.
void setScrollOffsets(HWND hwnd, Fixed x, Fixed y);
// Centres the canvas: each offset = (1584 - extent) / 2, half points kept, not
// clamped.
void initializeWindowScrollers(HWND hwnd);
// Sets the main window's scroll bars (range 0..1584 - extent, vertical first)
// from the view, then stores the offsets limited to those ranges.
void setWindowScrollers(HWND hwnd);
void getSizeMultiples(HWND hwnd, Fixed *ppx, Fixed *ppy);
int getNumColorBits(HWND hwnd);

// ---- zoom ----
// The zoom step; 0 without a record.
int getDrawScale(HWND hwnd);
// delta 0: back to 100 %, answers 1. Otherwise drawScale + delta is taken only
// when it stays within -3..3 (no clamping); answers 0 when the stored step is
// then at a limit (-3 or 3), else 1. Changes only the number: the caller
// recentres, reshapes and repaints (setDocumentSize, scaleDocument).
int changeDrawScale(HWND hwnd, int delta);
// Moves the window origin of the window's DC so that a canvas smaller than the
// client area is centred; (0, 0) otherwise.
void changeDrawOrigin(HWND hwnd);
// The window origin changeDrawOrigin gives for the current view (buffer pixel
// at the client's top-left corner: 0 or negative). Client positions become
// buffer positions by adding it.
void getDrawOrigin(HWND hwnd, POINT *origin);
// Sets that origin in dc (the window's own DC loses it when a paint starts).
void applyDrawOrigin(HWND hwnd, HDC dc);
// String 144 "Magnification: %s%%" filled with 12, 25, 50, 100, 200, 400 or
// 800 from inst's string table (0: the program's). Answers the length written
// to text (size bytes with the terminator), 0 without a record or string.
int getMagnificationStatus(HWND hwnd, HINSTANCE inst, char *text, int size = 64);

// ---- grid and page ----
Fixed getGridSpacing(HWND hwnd);
// gridPoints = Fixed(72.0 x inches), computed in double precision.
void setGridSpacing(HWND hwnd, double inches);
// Grid lines anchored on the rulers' zero point over the visible canvas; none
// when neighbouring lines would lie less than 3 pixels apart. Dotted blue on
// displays of fewer than 4 colour bits, light grey otherwise.
void drawGrid(HWND hwnd, HDC dc);
// The page frame with dc's current pen, then the printable area (page inset
// by the printing offset) with a dotted black pen.
void drawPageEdges(HWND hwnd, HDC dc);
// While snapping is on (viewFlags bit 4), moves point to the nearest grid
// crossing; otherwise leaves it.
void snapToGrid(HWND hwnd, FPOINT *point);
// The printable area in whole points (page inset by the printing offset, each
// edge by roundFixed). The second argument is not used.
void getPageRectangle(HWND hwnd, int ignored, RECT *rect);

// ---- clip ----
// Clips dc to the canvas part of the client area: the client rectangle in
// logical pixels limited to buffer (0, 0) .. the pixel of page (1584, 1584)
// when the canvas is smaller than the window. rect (may be null) receives
// that rectangle in device pixels. Answers 0 when no region could be made
// (dc is then left unclipped).
int setDrawClipRegion(HWND hwnd, HDC dc, RECT *rect);
// The same rectangle without touching dc's clip; answers 1, 0 without a record.
int getDrawClipRegion(HWND hwnd, HDC dc, RECT *rect);

// ---- help mode ----
// Help mode (MainED helpMode, entered with Shift+F1 in the drawing window):
// the next click asks for help instead of acting. hwnd is any window whose
// MainED lock finds the record.
// While help mode is on, sets the help cursor: answers 1 (WM_SETCURSOR is
// handled), 0 when help mode is off or there is no record.
int showHelpCursor(HWND hwnd);
// Ends help mode and puts back the window's class cursor: answers 1, or 0
// (nothing done) when help mode was off.
int endHelpMode(HWND hwnd);
// Turns help mode on and shows the help cursor: answers 1, 0 without a record.
int startHelpMode(HWND hwnd);
// Opens the help window at a page (WinHelp HELP_CONTEXT on MainED helpPath)
// or at the contents page (HELP_INDEX); the answers are WinHelp's.
int showHelpContext(HWND hwnd, DWORD context);
int showHelpIndex(HWND hwnd);

// The right-button context menu of the drawing window, shown by the shell:
// handler(drawWindow, x, y) with the release point in client pixels.
typedef void (*CWDrawPopupHandler)(HWND drawWindow, int x, int y);
void setDrawPopupHandler(CWDrawPopupHandler handler);
