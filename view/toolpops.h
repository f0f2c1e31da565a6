// The tool pop-up strip ("CWpoptoolsClass", child id 7 of the main window):
// the row of alternatives the toolbox shows for the path and zoom cells while
// the button is held on them. Created hidden at start-up, shown only by
// trackPopMenu.
#pragma once

#include "platform/wintypes.h"

// Each item is a cell of 32 x 24 pixels with a black line after it: 33 wide
// in a strip 25 high.
enum { POPTOOL_ITEM_WIDTH = 33, POPTOOL_HEIGHT = 25, POPTOOL_MAX_ITEMS = 4 };

// The strip's record: a zero-filled moveable block whose handle is in window
// word 0, made on WM_CREATE and freed on WM_DESTROY.
struct PoptoolsData {
    HWND hwndMain;
    HINSTANCE hInstance;
    HWND hwndToolboxOwner;  // set by setupPoptools
    int16_t buttonDown;     // the left button is down while the strip is tracked
    int16_t tracking;       // 1 from trackPopMenu until the release
    HBITMAP itemBitmaps[POPTOOL_MAX_ITEMS];  // owned by the caller of trackPopMenu
    int16_t itemCount;      // 2 or 4
    int16_t hotItem;        // index under the mouse, -1 none
};

LRESULT ToolPopsWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Tells the strip which toolbox it serves (start-up).
void setupPoptools(HWND hwndPoptools, HWND hwndToolbox);

// Shows the strip at (x, y) in the main window's client area with count
// items (the bitmaps stay the caller's), captures the mouse and runs the
// local loop until the left button is released. Answers the item under the
// mouse at the release (0 when it never moved), -1 outside every item or
// when there is no strip.
int trackPopMenu(HWND hwndMain, int x, int y, int count, HBITMAP bitmap1, HBITMAP bitmap2,
                 HBITMAP bitmap3, HBITMAP bitmap4);

// The strip's record fields for tests: hotItem, tracking; -1 without a record.
int getPoptoolsHotItem(HWND hwndPoptools);
int getPoptoolsTracking(HWND hwndPoptools);
