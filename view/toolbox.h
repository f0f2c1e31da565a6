// The toolbox ("CWtoolboxClass"): a captioned child window of the main
// window with eight cells, one per tool, the current tool, what happens when
// a tool becomes current, the drawing window's cursors, and the camera
// tool's entry into and exit from camera mode.
//
// The path cell (cell 2) holds one of four path tools, the last one chosen;
// the zoom cell holds a direction. Holding the button 300 ms on either opens
// the pop-up strip of alternatives (view/toolpops.h); a double click steps
// through them.
#pragma once

#include "platform/wintypes.h"
#include "view/toolpops.h"

enum {
    selectTool = 0,
    textTool = 1,
    lineTool = 2,
    zoomTool = 3,
    cameraTool = 4,
    rotateTool = 5,
    kernInTool = 6,
    kernOutTool = 7,
    ovalOutTool = 8,
    freehandTool = 9,
    ovalInTool = 10
};

// The image: eight cells of 32 x 24 pixels in a 34 x 202 bitmap; the window
// is 34 wide and the caption height plus 203 high.
enum {
    TOOLBOX_CELLS = 8,
    TOOL_CELL_WIDTH = 32,
    TOOL_CELL_HEIGHT = 24,
    TOOLBOX_IMAGE_WIDTH = 34,
    TOOLBOX_IMAGE_HEIGHT = 202,
    TOOLBOX_WINDOW_HEIGHT = 203  // plus the caption
};
// Milliseconds the button must stay down on the path or zoom cell before the
// pop-up strip opens.
enum { TOOL_HOLD_MS = 300 };
// zoomDirection values.
enum { ZOOM_IN = 1, ZOOM_OUT = 2 };

// Cursor kinds of wChangeCursor.
enum {
    CURSOR_ARROW = 0,
    CURSOR_TEXT = 1,      // "textcur"
    CURSOR_CROSS = 2,     // "crosscur"
    CURSOR_ROTATE = 3,    // "rotatecur"
    CURSOR_ZOOM_IN = 4,   // "zoomincur", "nozoomcur" at drawScale > 2
    CURSOR_ZOOM_OUT = 5,  // "zoomoutcur", "nozoomcur" at drawScale < -2
    CURSOR_SELECT = 6,    // "selectcur"
    CURSOR_WAIT = 7,      // the system hourglass
    CURSOR_CAMERA = 8     // "camera", for the drawing and the main window
};

// Window word 0 of the toolbox: a zero-filled moveable block made on
// WM_CREATE and freed (with the image, its DC and the mark) on WM_DESTROY.
struct ToolboxData {
    HWND hwndMain;         // parent (main) window
    int16_t cellsWidth;    // TOOLBOX_IMAGE_WIDTH
    int16_t cellsHeight;   // TOOLBOX_IMAGE_HEIGHT
    int16_t pressed;       // 1 while the left button is down on the toolbox
    int16_t hotTool;       // tool whose cell is drawn pressed; -1 none
    int16_t currentTool;   // 2 stands for whichever path tool pathTool holds
    int16_t previousTool;  // the tool current before
    HINSTANCE hInstance;
    HWND hwndSelf;
    HDC hdcImage;          // memory DC holding hbmImage
    HBITMAP hbmOld;        // what hdcImage held before
    HBITMAP hbmImage;      // the toolbox image
    int16_t zoomDirection; // ZOOM_IN or ZOOM_OUT; ZOOM_IN at creation
    int16_t pathTool;      // 2, 8, 9 or 10; 2 at creation
    DWORD pressTime;       // tick count (ms) of the last press or cell redraw
    HBITMAP hbmMoreArrows; // the "morearrw" mark, 0 when it could not be loaded
};

LRESULT ToolWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The current tool with 2 replaced by the path tool. window is the toolbox
// or any other window of the program (the toolbox is then MainED's). -1 when
// there is no toolbox or it has no record.
int nWhatTool(HWND window);
// nWhatTool of the toolbox the MainED of hwnd (any window of the program)
// names; selectTool when there is no MainED.
int currentTool(HWND hwnd);

// Makes tool current: the old cell is drawn normal, previousTool takes the
// old tool, every selection outline is hidden, the new cell is drawn pressed
// and, unless tool is a kerning tool (6, 7), readyToolAction runs. A path
// tool (8, 9, 10) also becomes the path cell's tool. Answers the previous
// tool; -1 (nothing done) without a record or for a number that is no tool.
int wChangeTool(HWND toolbox, int tool);

// Prepares the drawing window for tool (cursor, outlines, caret, status,
// rotation centre). The text and rotate tools fall back to the tool before
// (select when that was text or rotate) in an empty document; the kerning
// tools kern the selected text once when the text tool was current and
// always return to the tool before; the camera tool enters camera mode, or
// clears an existing snapshot and returns to the tool before.
void readyToolAction(HWND toolbox, int tool);

// The cursor of the drawing window for kind (CURSOR_ above): set at once
// and made the drawing window's class cursor; the main window's class cursor
// goes back to the arrow, except for CURSOR_CAMERA which both windows take.
// Nothing for a missing window or a kind outside 0..8.
void wChangeCursor(HWND hwndDraw, int kind);

// 1 when the zoom direction is in; 0 (and for no toolbox) otherwise.
// window: the toolbox or any window of the program.
int isZoomIn(HWND window);
// Toggles the zoom direction and draws the zoom cell pressed; answers the
// old direction, 0 without a toolbox.
int changeZoomDirection(HWND window);
// The path cell's tool (2, 8, 9 or 10); 0 without a toolbox.
int getPathTool(HWND window);
// Redraws the camera cell normal, showing "cleartool" while a snapshot
// exists and "camrtool" otherwise.
void changeCameraBitmap(HWND window);
// pressTime of the toolbox; 0 without a record.
DWORD getMouseDownTime(HWND toolbox);
// Cell i's rectangle in the toolbox image (and client area); empty for a
// number outside 0..7. The cell of a tool is the tool (2 for every path tool).
void getToolCellRect(int cell, RECT *rect);
// The cell under a client point of the toolbox, -1 none.
int toolCellAt(POINT client);

// One step of the program's local loops (press-and-hold, the pop-up strip).
// Answers 0 once timeout (ms, 0 none) has passed since pressTime of
// MainED's toolbox; otherwise takes one mouse message from the queue without
// waiting (none: answers 1), lets the accelerators have it, forwards mouse
// moves over the main window to both rulers, dispatches it and answers 0
// when it was WM_LBUTTONUP, 1 otherwise. message is not used.
int doMsgLoop(HWND hwndMain, UINT message, HACCEL hAccel, DWORD timeout);

// Makes every window on the screen finish its pending paint.
void updateAllWindows(HWND hwndMain);

// The click in camera mode (the main window's WM_LBUTTONDOWN): the picture
// is taken, the select tool becomes current and the windows hidden for the
// camera come back.
void snapPicture(HWND hwndMain);

// Draws one cell into dc at cell (the cell's rectangle in dc): picture
// copied in, and when pressed the inverted, pushed-in look; mark (0: none),
// the "morearrw" bitmap, is then painted in blue over the cell's origin.
// Shared by the toolbox and the pop-up strip.
void drawToolCell(HDC dc, const RECT *cell, HBITMAP picture, int pressed, HBITMAP mark);
// The picture a tool's cell shows (zoom by direction, camera by snapshot
// state): a bitmap loaded from the resources that the caller deletes; 0 when
// it cannot be loaded.
HBITMAP loadToolPicture(HWND window, int tool);
