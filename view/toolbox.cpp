/*
 * Runs the tool palette: it keeps the cells drawn in an off-screen image, follows the mouse over
 * them and switches the program to the chosen tool. pressToolbox stays in a loop around doMsgLoop,
 * whose dispatched messages come back to ToolWndProc and move the hot cell or end the press;
 * takeHotTool or holdForPopup then sets the current tool, and readyToolAction prepares the drawing
 * window for it. The state lives in ToolboxData and is locked for short stretches, since most
 * calls in between can lead back into this code. The camera tool turns the main window into a
 * frame, which snapPicture undoes.
 */
#include "view/toolbox.h"

#include "core/mained.h"
#include "core/memory.h"
#include "model/document.h"
#include "model/textcalls.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "type/caret.h"
#include "type/text.h"
#include "view/draw.h"
#include "view/grabber.h"
#include "view/select.h"
#include "view/status.h"
#include "view/toolpops.h"

namespace {

// The help page of the toolbox as a whole (its caption strip in help mode).
enum : DWORD { TOOLBOX_HELP_CONTEXT = 1300 };

// Messages and commands the toolbox reads that the window layer has no name for.
enum : UINT { WM_CHILDACTIVATE_MSG = 0x0022 };
enum : WPARAM { SC_MOVE_CMD = 0xF010 };

// The window procedure identifies the toolbox, so callers can pass some other window and toolboxOf
// will look the toolbox up through MainED.
bool isToolbox(HWND hwnd) { return hwnd && IsWindow(hwnd) && GetWindowProc(hwnd) == ToolWndProc; }

// The toolbox a caller means: the window itself, or MainED's toolbox.
HWND toolboxOf(HWND window) {
    if (isToolbox(window))
        return window;
    if (!window || !IsWindow(window))
        return 0;
    MainEDLock ed(window);
    HWND t = ed ? ed->hwndToolbox : 0;
    // The handle from MainED is checked as well, because it may be 0 or belong to a window that is
    // gone.
    return isToolbox(t) ? t : 0;
}

HGLOBAL toolboxBlock(HWND window) {
    HWND t = toolboxOf(window);
    return t ? (HGLOBAL)GetWindowWord(t, 0) : 0;
}

// These four tools share the cell of lineTool. ToolboxData keeps the cell in currentTool and the
// chosen variant in pathTool.
bool isPathTool(int tool) {
    return tool == lineTool || tool == ovalOutTool || tool == freehandTool || tool == ovalInTool;
}

// Relies on the tool values running without a break from selectTool to ovalInTool.
bool isTool(int tool) { return tool >= selectTool && tool <= ovalInTool; }

int cellOfTool(int tool) {
    // Tested before the range check, since a path tool's own value need not be a cell number. The
    // answer is -1 for a value without a cell.
    if (isPathTool(tool))
        return lineTool;
    return tool >= 0 && tool < TOOLBOX_CELLS ? tool : -1;
}

// The path tools' cycle: line, freehand, clockwise oval, counter-clockwise oval.
int nextPathTool(int tool) {
    switch (tool) {
    case lineTool: return freehandTool;
    case freehandTool: return ovalOutTool;
    case ovalOutTool: return ovalInTool;
    // Closes the cycle after ovalInTool and also brings an unexpected value back to a valid path
    // tool.
    default: return lineTool;
    }
}

bool hasPopup(int tool) { return isPathTool(tool) || tool == zoomTool; }

HWND drawWindowOf(HWND window) {
    MainEDLock ed(window);
    return ed ? ed->hwndDraw : 0;
}

int snapshotExists(HWND window) {
    MainEDLock ed(window);
    return ed && ed->hbmSnapshot;
}

int documentHasElements(HWND window) {
    MainEDLock ed(window);
    // The count alone is not enough: the element block must exist too.
    return ed && ed->elementCount > 0 && ed->hElements;
}

// Gives the bitmap resource name for a tool, or null for a value without a picture. zoomDirection
// matters for zoomTool and snapshot for cameraTool; other tools ignore both.
const char *pictureName(int tool, int zoomDirection, int snapshot) {
    switch (tool) {
    case selectTool: return "seletool";
    case textTool: return "letrtool";
    case lineTool: return "srubtool";
    case freehandTool: return "snaktool";
    case ovalOutTool: return "arc2tool";
    case ovalInTool: return "arc1tool";
    case zoomTool: return zoomDirection == ZOOM_OUT ? "zoomouttool" : "zoomintool";
    case cameraTool: return snapshot ? "cleartool" : "camrtool";
    case rotateTool: return "rotetool";
    case kernInTool: return "krintool";
    case kernOutTool: return "krottool";
    default: return nullptr;
    }
}

// Draws cell for tool into the toolbox image (the path cell by pathTool) and,
// unless told not to, shows it in the window at once.
void drawCell(HWND toolbox, int tool, int pressed, int invalidate) {
    int cell = cellOfTool(tool);
    if (cell < 0)
        return;
    HDC image;
    HBITMAP mark;
    int shown;
    {
        // The handles are copied out and the lock dropped, because loadToolPicture locks the same
        // block for itself.
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (!d || !d->hdcImage)
            return;
        image = d->hdcImage;
        mark = hasPopup(cell) ? d->hbmMoreArrows : 0;
        // The path cell shows the stored pathTool, so pathTool has to be updated before the cell
        // is drawn.
        shown = cell == lineTool ? d->pathTool : cell;
    }
    HBITMAP picture = loadToolPicture(toolbox, shown);
    RECT r;
    getToolCellRect(cell, &r);
    drawToolCell(image, &r, picture, pressed, mark);
    if (picture)
        DeleteObject(picture);
    {
        // Drawing a cell restarts the hold time that doMsgLoop measures. Sliding onto the zoom
        // cell thus gives a full TOOL_HOLD_MS there before its strip opens.
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (d)
            d->pressTime = GetTickCount();
    }
    // createToolbox passes 0 while it builds the image; later changes must show up at once, even
    // while the press loop handles nothing but mouse messages.
    if (invalidate) {
        InvalidateRect(toolbox, &r, FALSE);
        UpdateWindow(toolbox);
    }
}

int createToolbox(HWND hwnd, const CREATESTRUCT *cs) {
    HGLOBAL h = allocWindowRecord(hwnd, sizeof(ToolboxData));
    if (!h)
        return 0;
    HINSTANCE inst = cs && cs->hInstance ? cs->hInstance : GetWindowInstance(hwnd);
    HBITMAP mark = LoadBitmap(inst, "morearrw");
    HDC image = CreateCompatibleDC(0);
    HBITMAP bm = image ? CreateCompatibleBitmap(0, TOOLBOX_IMAGE_WIDTH, TOOLBOX_IMAGE_HEIGHT) : 0;
    // The bitmap the DC came with is kept, so that destroyToolbox can select it back before
    // deleting its own.
    HBITMAP old = bm ? (HBITMAP)SelectObject(image, bm) : 0;
    {
        BlockLock<ToolboxData> d(h);
        if (!d)
            return 0;
        d->hwndMain = cs ? cs->hwndParent : GetParent(hwnd);
        d->cellsWidth = TOOLBOX_IMAGE_WIDTH;
        d->cellsHeight = TOOLBOX_IMAGE_HEIGHT;
        d->hotTool = d->currentTool = d->previousTool = selectTool;
        d->hInstance = inst;
        d->hwndSelf = hwnd;
        // Stored as 0 without a bitmap. drawCell and paintToolbox then do nothing, and
        // destroyToolbox does not delete the DC a second time.
        d->hdcImage = bm ? image : 0;
        d->hbmOld = old;
        d->hbmImage = bm;
        d->zoomDirection = ZOOM_IN;
        d->pathTool = lineTool;
        d->hbmMoreArrows = mark;
    }
    if (!bm) {
        if (image)
            DeleteDC(image);
        return 1;  // the toolbox still works; it just shows nothing
    }
    RECT all = {0, 0, TOOLBOX_IMAGE_WIDTH, TOOLBOX_IMAGE_HEIGHT};
    // A new bitmap's contents are undefined, so the parts that no cell covers need a colour of
    // their own.
    FillRect(image, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // Separators below each cell; four lines set the kerning cells apart.
    static const int kLines[] = {24, 49, 74, 99, 124, 149, 150, 151, 152, 177};
    HGDIOBJ oldPen = SelectObject(image, GetStockObject(BLACK_PEN));
    for (int y : kLines) {
        MoveTo(image, 0, y);
        // LineTo leaves out its end point, so the line covers x from 0 to TOOL_CELL_WIDTH - 1.
        LineTo(image, TOOL_CELL_WIDTH, y);
    }
    SelectObject(image, oldPen);
    for (int cell = 0; cell < TOOLBOX_CELLS; ++cell)
        drawCell(hwnd, cell, 0, 0);
    // Drawn once more as pressed, to match the selectTool stored above as the hot and current
    // tool.
    drawCell(hwnd, selectTool, 1, 0);
    return 1;
}

void destroyToolbox(HWND hwnd) {
    HGLOBAL h = (HGLOBAL)GetWindowWord(hwnd, 0);
    {
        BlockLock<ToolboxData> d(h);
        if (d) {
            if (d->hdcImage) {
                // A bitmap cannot be deleted while it is selected into a DC, so the old one goes
                // back in first.
                SelectObject(d->hdcImage, d->hbmOld);
                DeleteDC(d->hdcImage);
            }
            if (d->hbmImage)
                DeleteObject(d->hbmImage);
            if (d->hbmMoreArrows)
                DeleteObject(d->hbmMoreArrows);
        }
    }
    // Comes after the inner scope, so the record is no longer locked when it is freed.
    freeWindowRecord(hwnd);
}

// A copy of the toolbox state to work from without holding the lock. It goes stale as soon as
// messages are handled, which is why pressToolbox fetches a new one after each wait.
struct ToolState {
    int pressed, hotTool, currentTool, previousTool, zoomDirection, pathTool;
    HWND hwndMain;
};

// Answers 0 and leaves s untouched when there is no toolbox data, so s may be read just after a
// nonzero answer.
int toolState(HWND toolbox, ToolState *s) {
    BlockLock<ToolboxData> d(toolboxBlock(toolbox));
    if (!d)
        return 0;
    *s = ToolState{d->pressed, d->hotTool, d->currentTool, d->previousTool, d->zoomDirection,
                   d->pathTool, d->hwndMain};
    return 1;
}

// Makes the hot cell the current tool: outlines hidden, previousTool, ready.
// The outlines come off while the old tool is still current: they are drawn
// by inversion in that tool's style (the text tools show the baseline only),
// and hiding them in the new tool's style would leave both on the screen.
void takeHotTool(HWND toolbox) {
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (!d || d->hotTool < 0)
            return;
    }
    hideAllOutlines(drawWindowOf(toolbox));
    int tool;
    {
        // Locked and tested again, because hiding the outlines ran other code while the block was
        // unlocked.
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (!d || d->hotTool < 0)
            return;
        // The old tool is saved before it is overwritten; readyToolAction reads it to clean up
        // after that tool. Clicking the current cell again makes both values equal.
        d->previousTool = d->currentTool;
        d->currentTool = d->hotTool;
        tool = d->currentTool;
    }
    readyToolAction(toolbox, tool);
}

void setHot(HWND toolbox, int cell) {
    int old;
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        // An unchanged cell is not redrawn. Besides saving work this lets the hold time run out,
        // since a redraw at each mouse move would restart it. A cell of -1 means that no cell is
        // hot.
        if (!d || d->hotTool == cell)
            return;
        old = d->hotTool;
        d->hotTool = (int16_t)cell;
    }
    if (old >= 0)
        drawCell(toolbox, old, 0, 1);
    if (cell >= 0)
        drawCell(toolbox, cell, 1, 1);
}

// The help page of a cell: the path cell's by the path tool it shows, the
// zoom cell's by its direction.
DWORD toolHelpContext(HWND toolbox, int cell) {
    ToolState s{};
    if (!toolState(toolbox, &s))
        return 0;
    switch (cell) {
    case selectTool: return 901;
    case textTool: return 902;
    case lineTool:
        switch (s.pathTool) {
        case freehandTool: return 904;
        case ovalOutTool: return 905;
        case ovalInTool: return 906;
        default: return 903;
        }
    case zoomTool: return s.zoomDirection == ZOOM_OUT ? 908 : 907;
    case cameraTool: return 909;
    case rotateTool: return 910;
    case kernInTool: return 911;
    case kernOutTool: return 912;
    default: return 0;
    }
}

void releaseToolbox(HWND toolbox, POINT at) {
    int cell = toolCellAt(at);
    int current;
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        // A button-up without a press is ignored, such as the one after a double click or after
        // holdForPopup has ended the press.
        if (!d || !d->pressed)
            return;
        // Clearing pressed is also what tells the loop in pressToolbox that the release has been
        // handled.
        d->pressed = 0;
        d->pressTime = 0;
        current = d->currentTool;
    }
    if (GetCapture() == toolbox)
        ReleaseCapture();
    if (cell < 0) {
        // Released off the cells: the hot cell is raised, and then the current tool is made hot
        // and drawn pressed again, so the press changes nothing.
        setHot(toolbox, -1);
        {
            BlockLock<ToolboxData> d(toolboxBlock(toolbox));
            if (d)
                d->hotTool = (int16_t)current;
        }
        drawCell(toolbox, current, 1, 1);
        readyToolAction(toolbox, current);
        return;
    }
    setHot(toolbox, cell);
    takeHotTool(toolbox);
}

// The button was held on the path or zoom cell: the strip of alternatives.
void holdForPopup(HWND toolbox) {
    ToolState s;
    // The other cells have no alternatives, and a press that has already ended opens no strip.
    if (!toolState(toolbox, &s) || !s.pressed || (s.hotTool != lineTool && s.hotTool != zoomTool))
        return;
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        d->pressed = 0;
    }
    // The toolbox gives up the mouse before trackPopMenu starts following it for the main window.
    if (GetCapture() == toolbox)
        ReleaseCapture();
    int tools[4];
    int count;
    if (s.hotTool == zoomTool) {
        count = 2;
        tools[0] = s.zoomDirection;
        tools[1] = s.zoomDirection == ZOOM_IN ? ZOOM_OUT : ZOOM_IN;
    } else {
        count = 4;
        // The present choice comes first and the rest follow in cycle order. With freehandTool
        // stored the strip reads freehandTool, ovalOutTool, ovalInTool, lineTool.
        tools[0] = s.pathTool;
        for (int i = 1; i < 4; ++i)
            tools[i] = nextPathTool(tools[i - 1]);
    }
    HBITMAP pics[4] = {0, 0, 0, 0};
    HINSTANCE inst = GetWindowInstance(toolbox);
    for (int i = 0; i < count; ++i) {
        // For the zoom cell tools[] holds directions rather than tool values, so the entry goes in
        // as the direction argument.
        const char *name = s.hotTool == zoomTool ? pictureName(zoomTool, tools[i], 0)
                                                 : pictureName(tools[i], 0, 0);
        pics[i] = LoadBitmap(inst, name);
    }
    RECT cell;
    getToolCellRect(s.hotTool, &cell);
    // The strip starts at the top left of the held cell. The point goes by way of screen
    // coordinates because trackPopMenu gets it relative to the main window.
    POINT at = {0, cell.top};
    ClientToScreen(toolbox, &at);
    ScreenToClient(s.hwndMain, &at);
    int answer = trackPopMenu(s.hwndMain, at.x, at.y, count, pics[0], pics[1], pics[2], pics[3]);
    for (HBITMAP b : pics)
        if (b)
            DeleteObject(b);
    if (answer < 0 || answer >= count) {
        // Released outside the strip: the tool that was current stays.
        setHot(toolbox, -1);
        {
            BlockLock<ToolboxData> d(toolboxBlock(toolbox));
            if (d)
                d->hotTool = d->currentTool;
        }
        drawCell(toolbox, s.currentTool, 1, 1);
        return;
    }
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (!d)
            return;
        if (s.hotTool == zoomTool)
            d->zoomDirection = (int16_t)tools[answer];
        else
            d->pathTool = (int16_t)tools[answer];
    }
    // First drawn raised with the picture just chosen; it is drawn pressed further down, when the
    // cell has become the current tool.
    drawCell(toolbox, s.hotTool, 0, 1);
    // Hidden in the style of the tool that drew them (see takeHotTool).
    hideAllOutlines(drawWindowOf(toolbox));
    int tool;
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (!d)
            return;
        // From here on this does what takeHotTool does, with the held cell as the new tool.
        d->previousTool = d->currentTool;
        d->currentTool = d->hotTool = (int16_t)s.hotTool;
        tool = d->currentTool;
    }
    drawCell(toolbox, tool, 1, 1);
    readyToolAction(toolbox, tool);
}

void pressToolbox(HWND toolbox, POINT at) {
    HWND main = 0;
    HACCEL accel = 0;
    int wasHelp = 0;
    {
        MainEDLock ed(toolbox);
        if (ed) {
            main = ed->hwndMain;
            accel = ed->hAccel;
            // Help mode ends with this press wherever it lands. A press off the cells then goes on
            // as an ordinary one.
            if (ed->helpMode) {
                ed->helpMode = 0;
                wasHelp = 1;
            }
        }
    }
    // In help mode a press on a cell asks for the tool's help and nothing else.
    if (wasHelp && toolCellAt(at) >= 0) {
        showHelpContext(toolbox, toolHelpContext(toolbox, toolCellAt(at)));
        return;
    }
    // Without a main window from MainED, the parent stored at creation serves for the message
    // loop.
    if (!main) {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (!d)
            return;
        main = d->hwndMain;
    }
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        // doMsgLoop dispatches mouse messages, so a second button-down can arrive while the first
        // press is still in its loop. It must not start another loop inside it.
        if (!d || d->pressed)
            return;
        d->pressed = 1;
    }
    // With the capture, moves and the release reach the toolbox even when the mouse has left it.
    SetCapture(toolbox);
    int cell = toolCellAt(at);
    if (cell >= 0)
        setHot(toolbox, cell);
    for (;;) {
        {
            BlockLock<ToolboxData> d(toolboxBlock(toolbox));
            if (!d)
                return;
            // The hold time starts afresh on each turn, because a press on a cell without a strip
            // goes on after the time has run out.
            d->pressTime = GetTickCount();
        }
        // doMsgLoop answers 0 after a button-up or when the hold time is over. The tests below
        // find out which it was.
        while (doMsgLoop(main, 0, accel, TOOL_HOLD_MS))
            ;
        ToolState s;
        if (!toolState(toolbox, &s) || !s.pressed)
            return;  // released: the release chose the tool
        if (s.hotTool == lineTool || s.hotTool == zoomTool) {
            holdForPopup(toolbox);
            return;
        }
        // GetKeyState sets the top bit while the button is down, which makes the value negative;
        // zero or more means that the button is up.
        if (GetKeyState(VK_LBUTTON) >= 0) {
            // The release went elsewhere: take it as a release where the mouse is now.
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(toolbox, &p);
            releaseToolbox(toolbox, p);
            return;
        }
    }
}

void doubleClickToolbox(HWND toolbox, POINT at) {
    // The first click has already made this cell current; the second one arrives as
    // WM_LBUTTONDBLCLK instead of a button-down, so it sets no press. It switches the variant:
    // zoom in becomes zoom out, lineTool becomes freehandTool. Other cells do nothing more.
    int cell = toolCellAt(at);
    int current;
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (!d)
            return;
        if (cell == zoomTool)
            d->zoomDirection = d->zoomDirection == ZOOM_IN ? ZOOM_OUT : ZOOM_IN;
        else if (cell == lineTool)
            d->pathTool = (int16_t)nextPathTool(d->pathTool);
        else
            return;
        current = d->currentTool;
    }
    drawCell(toolbox, current, 1, 1);
    readyToolAction(toolbox, current);
}

void paintToolbox(HWND hwnd) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when there is no image. They mark the window as painted,
    // and without them WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    HDC image = 0;
    {
        BlockLock<ToolboxData> d((HGLOBAL)GetWindowWord(hwnd, 0));
        if (d)
            image = d->hdcImage;
    }
    // The image uses the same coordinates as the client area, so the damaged rectangle is copied
    // from the same place.
    if (dc && image)
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, image, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    EndPaint(hwnd, &ps);
}

void showTextCaret(HWND draw) {
    showCaret(draw, 1);
}

// Camera mode: the main window becomes an empty frame over the screen behind it.
void enterCameraMode(HWND toolbox, HWND draw) {
    HWND main = 0, rulers[3] = {0, 0, 0};
    {
        MainEDLock ed(toolbox);
        if (!ed)
            return;
        main = ed->hwndMain;
        rulers[0] = ed->hwndRulerV;
        rulers[1] = ed->hwndRulerH;
        rulers[2] = ed->hwndRulerCorner;
    }
    wChangeCursor(draw, CURSOR_ARROW);
    ShowWindow(main, SW_HIDE);
    ShowWindow(toolbox, SW_HIDE);
    // The rulers are hidden without touching viewFlags, so snapPicture can tell from the flags
    // which windows to bring back.
    for (HWND r : rulers)
        if (r)
            ShowWindow(r, SW_HIDE);
    // The main window lays its children out again for its size (its WM_SIZE).
    RECT client;
    GetClientRect(main, &client);
    SendMessage(main, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    statusWaitSnapshot(draw);
    // This kind also sets the main window's class cursor, which is needed because the drawing
    // window is hidden next.
    wChangeCursor(draw, CURSOR_CAMERA);
    ShowWindow(draw, SW_HIDE);
    // Pending paints are finished before the client area is cut out.
    updateAllWindows(main);
    cutOutClientArea(main, 1);
    ShowWindow(main, SW_SHOWNA);
    // The cut-out area takes no input of its own: the press that takes the
    // picture must still reach the main window.
    SetCapture(main);
}

void cameraAction(HWND toolbox, HWND draw, int previous) {
    HBITMAP old = 0;
    {
        MainEDLock ed(toolbox);
        if (ed) {
            // The handle is taken out of MainED under the lock, so no other code finds it there
            // once the bitmap is deleted.
            old = ed->hbmSnapshot;
            ed->hbmSnapshot = 0;
        }
    }
    if (!old) {
        enterCameraMode(toolbox, draw);
        return;
    }
    // With a picture present the camera cell is a clear button.
    DeleteObject(old);
    if (draw)
        InvalidateRect(draw, nullptr, FALSE);
    // Going back to cameraTool would call this function again, now without a picture, and enter
    // camera mode. A previous value of cameraTool is therefore replaced by selectTool.
    wChangeTool(toolbox, previous == cameraTool ? selectTool : previous);
}

}  // namespace

// Cases that return have dealt with the message; those that break still get the default handling.
// The caret cases need that, as DefWindowProc does the actual moving of the window.
LRESULT ToolWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return createToolbox(hwnd, reinterpret_cast<const CREATESTRUCT *>(lParam)) ? 0 : -1;
    case WM_DESTROY:
        destroyToolbox(hwnd);
        return 0;
    case WM_PAINT:
        paintToolbox(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        pressToolbox(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE: {
        ToolState s;
        // Moves count while a press is on; plain hovering does not change the hot cell.
        if (toolState(hwnd, &s) && s.pressed)
            setHot(hwnd, toolCellAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        return 0;
    }
    case WM_LBUTTONUP:
        releaseToolbox(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONDBLCLK:
        doubleClickToolbox(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_CHILDACTIVATE_MSG:
        // This message also comes after the toolbox has been moved, and brings back the caret that
        // was hidden when the move began.
        if (nWhatTool(hwnd) == textTool)
            showTextCaret(drawWindowOf(hwnd));
        break;
    case WM_SYSCOMMAND:
        // The caret is hidden before the move, so that the window does not slide over a blinking
        // one.
        if ((wParam & 0xFFF0) == SC_MOVE_CMD && nWhatTool(hwnd) == textTool)
            hideCaret(drawWindowOf(hwnd), 1, 0);
        break;
    case WM_SETCURSOR:
        if (showHelpCursor(hwnd))
            return TRUE;
        break;
    case WM_NCLBUTTONDOWN:
        // In help mode the caption strip asks for the toolbox's own page
        // instead of moving it.
        if (wParam == HTCAPTION && endHelpMode(hwnd)) {
            showHelpContext(hwnd, TOOLBOX_HELP_CONTEXT);
            return 0;
        }
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int nWhatTool(HWND window) {
    BlockLock<ToolboxData> d(toolboxBlock(window));
    if (!d)
        return -1;
    // Names the path tool itself, not its cell: with lineTool current and freehandTool stored the
    // answer is freehandTool. Without a toolbox it is -1.
    return d->currentTool == lineTool ? d->pathTool : d->currentTool;
}

int currentTool(HWND hwnd) {
    HWND toolbox = 0;
    {
        MainEDLock ed(hwnd);
        // Without MainED the answer is selectTool, while a missing toolbox still gives the -1 of
        // nWhatTool.
        if (!ed)
            return selectTool;
        toolbox = ed->hwndToolbox;
    }
    return nWhatTool(toolbox);
}

// Switches tools from code instead of by a click. Answers the tool that was current, naming the
// path tool and not its cell, so the caller can pass the answer back later; -1 means that nothing
// was changed or that the toolbox went away.
int wChangeTool(HWND toolbox, int tool) {
    if (!isTool(tool))
        return -1;
    toolbox = toolboxOf(toolbox);
    int current, hot;
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (!d)
            return -1;
        current = d->currentTool;
        hot = d->hotTool;
    }
    int answer = current == lineTool ? getPathTool(toolbox) : current;
    drawCell(toolbox, current, 0, 1);
    // The hot cell can differ from the current one in the middle of a press, and would otherwise
    // stay drawn as pressed.
    if (hot >= 0 && cellOfTool(hot) != cellOfTool(current))
        drawCell(toolbox, hot, 0, 1);
    // Must run before currentTool changes, for the reason given at takeHotTool.
    hideAllOutlines(drawWindowOf(toolbox));
    int cell = cellOfTool(tool);
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (!d)
            return -1;
        d->previousTool = (int16_t)current;
        if (isPathTool(tool))
            d->pathTool = (int16_t)tool;
        d->currentTool = d->hotTool = (int16_t)cell;
    }
    drawCell(toolbox, cell, 1, 1);
    // The kerning tools are just made current here. readyToolAction could kern the text and would
    // switch to another tool at once.
    if (tool != kernInTool && tool != kernOutTool)
        readyToolAction(toolbox, cell);
    return answer;
}

void readyToolAction(HWND toolbox, int tool) {
    toolbox = toolboxOf(toolbox);
    int previous;
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (!d)
            return;
        // Both takeHotTool and wChangeTool store the outgoing tool before calling, so its caret or
        // rotation centre can be taken off below.
        previous = d->previousTool;
    }
    HWND draw = drawWindowOf(toolbox);
    // Also runs when the text tool is chosen again; its case below shows the caret anew.
    if (previous == textTool)
        hideCaret(draw, 1, 0);
    if (previous == rotateTool)
        hideRotateCenter(draw);
    // The path tools arrive here as their cell, lineTool, so larger values have nothing to
    // prepare.
    if (tool > kernOutTool)
        return;
    bool fallBack = false;
    switch (tool) {
    case selectTool:
        showAllOutlines(draw);
        statusMagnify(draw);
        wChangeCursor(draw, CURSOR_SELECT);
        break;
    case textTool:
        if (!documentHasElements(toolbox)) {
            fallBack = true;
            break;
        }
        deselectElementsExceptTop(draw);
        setCursorMoved(draw);
        moveCaret(draw);
        showTextCaret(draw);
        if (draw)
            SetFocus(draw);
        // The outlines were hidden while the old tool was current and now come back in the style
        // of the new one.
        showAllOutlines(draw);
        wChangeCursor(draw, CURSOR_TEXT);
        initializeTextCursor(draw);
        break;
    case lineTool:
        selectDocument(draw, 0);
        showAllOutlines(draw);
        statusMagnify(draw);
        wChangeCursor(draw, CURSOR_CROSS);
        break;
    case zoomTool:
        showAllOutlines(draw);
        statusMagnify(draw);
        wChangeCursor(draw, isZoomIn(toolbox) ? CURSOR_ZOOM_IN : CURSOR_ZOOM_OUT);
        break;
    case cameraTool:
        showAllOutlines(draw);
        statusMagnify(draw);
        // Comes last, as it may hide the windows or change the tool again through wChangeTool.
        cameraAction(toolbox, draw, previous);
        break;
    case rotateTool:
        if (!documentHasElements(toolbox)) {
            fallBack = true;
            break;
        }
        initializeRotateCenter(draw);
        showRotateCenter(draw);
        showAllOutlines(draw);
        statusMagnify(draw);
        wChangeCursor(draw, CURSOR_ROTATE);
        break;
    case kernInTool:
    case kernOutTool:
        // Kerning needs the text tool to have been current before the click. After kerning,
        // wChangeTool makes that tool current again; coming from a kerning cell it takes
        // selectTool, as going back there would leave a kerning cell current.
        if (previous == textTool) {
            kernSelectedText(draw, tool, 1);
        }
        // The kerning cells act once per click and never stay current.
        wChangeTool(toolbox, previous == kernInTool || previous == kernOutTool ? selectTool
                                                                               : previous);
        break;
    }
    if (fallBack) {
        int back = previous;
        // The text and rotate tools need elements too, so falling back to one of them would fail
        // in the same way and come back here. In an empty document, choosing text after rotate
        // therefore ends at selectTool.
        if (back == textTool || back == rotateTool || back == kernInTool ||
            back == kernOutTool || !isTool(back))
            back = selectTool;
        wChangeTool(toolbox, back);
    }
}

void wChangeCursor(HWND hwndDraw, int kind) {
    // The range test relies on CURSOR_ARROW being the lowest kind and CURSOR_CAMERA the highest.
    if (!hwndDraw || !IsWindow(hwndDraw) || kind < CURSOR_ARROW || kind > CURSOR_CAMERA)
        return;
    HINSTANCE inst = GetWindowInstance(hwndDraw);
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    HCURSOR c = 0;
    switch (kind) {
    case CURSOR_ARROW: c = arrow; break;
    case CURSOR_TEXT: c = LoadCursor(inst, "textcur"); break;
    case CURSOR_CROSS: c = LoadCursor(inst, "crosscur"); break;
    case CURSOR_ROTATE: c = LoadCursor(inst, "rotatecur"); break;
    case CURSOR_ZOOM_IN:
        // Beyond scale 2 the cursor shows that zooming in goes no further: 2 still gives
        // zoomincur, 3 gives nozoomcur. Zooming out mirrors this below -2.
        c = LoadCursor(inst, getDrawScale(hwndDraw) > 2 ? "nozoomcur" : "zoomincur");
        break;
    case CURSOR_ZOOM_OUT:
        c = LoadCursor(inst, getDrawScale(hwndDraw) < -2 ? "nozoomcur" : "zoomoutcur");
        break;
    case CURSOR_SELECT: c = LoadCursor(inst, "selectcur"); break;
    case CURSOR_WAIT: c = LoadCursor(0, IDC_WAIT); break;
    case CURSOR_CAMERA: c = LoadCursor(inst, "camera"); break;
    }
    if (!c)
        c = arrow;
    HWND main = mainWindowOf(hwndDraw);
    // The class cursor is what Windows puts back at each mouse move. SetCursor below makes the
    // change visible before the mouse moves.
    SetClassWord(hwndDraw, GCW_HCURSOR, (uintptr_t)c);
    // The main window keeps the arrow except in camera mode, where it stands in for the hidden
    // drawing window.
    if (main && main != hwndDraw)
        SetClassWord(main, GCW_HCURSOR, (uintptr_t)(kind == CURSOR_CAMERA ? c : arrow));
    SetCursor(c);
}

int isZoomIn(HWND window) {
    BlockLock<ToolboxData> d(toolboxBlock(window));
    return d && d->zoomDirection == ZOOM_IN;
}

int changeZoomDirection(HWND window) {
    HWND toolbox = toolboxOf(window);
    int old;
    {
        BlockLock<ToolboxData> d(toolboxBlock(toolbox));
        if (!d)
            return 0;
        // The old direction is answered, so the caller can tell what to go back to.
        old = d->zoomDirection;
        d->zoomDirection = old == ZOOM_IN ? ZOOM_OUT : ZOOM_IN;
    }
    // Drawn as pressed without looking at currentTool, so zoomTool should be current when this is
    // called.
    drawCell(toolbox, zoomTool, 1, 1);
    return old;
}

int getPathTool(HWND window) {
    BlockLock<ToolboxData> d(toolboxBlock(window));
    return d ? d->pathTool : 0;
}

// loadToolPicture picks the clear or the camera picture by whether MainED holds a snapshot, so the
// snapshot must be set or removed before this call. The cell is drawn raised.
void changeCameraBitmap(HWND window) { drawCell(toolboxOf(window), cameraTool, 0, 1); }

// Not strictly the time of the press: drawCell and the loop in pressToolbox renew it. It is the
// moment from which doMsgLoop counts its timeout, and 0 without a toolbox.
DWORD getMouseDownTime(HWND toolbox) {
    BlockLock<ToolboxData> d(toolboxBlock(toolbox));
    return d ? d->pressTime : 0;
}

void getToolCellRect(int cell, RECT *rect) {
    if (!rect)
        return;
    if (cell < 0 || cell >= TOOLBOX_CELLS) {
        // An empty rectangle contains no point, so an invalid cell can never be hit.
        SetRectEmpty(rect);
        return;
    }
    // The kerning cells sit 3 pixels lower, below the four-line separator.
    int y = 25 * cell + (cell >= kernInTool ? 3 : 0);
    // Cell 1 starts at y = 25, and the first kerning cell at 25 * 6 + 3 = 153, right below the
    // separator line at 152.
    SetRect(rect, 0, y, TOOL_CELL_WIDTH, y + TOOL_CELL_HEIGHT);
}

// Uses the same rectangles as the drawing code. A point on the wide separator, such as y = 151,
// lies in no cell and gives -1.
int toolCellAt(POINT client) {
    for (int cell = 0; cell < TOOLBOX_CELLS; ++cell) {
        RECT r;
        getToolCellRect(cell, &r);
        if (PtInRect(&r, client))
            return cell;
    }
    return -1;
}

// Does one step of a mouse wait: 1 means call again, 0 means that the button came up or the time
// ran out. A timeout of 0 sets no limit.
int doMsgLoop(HWND hwndMain, UINT message, HACCEL hAccel, DWORD timeout) {
    (void)message;
    HWND main = mainWindowOf(hwndMain);
    if (!main)
        main = hwndMain;
    HWND toolbox = 0, rulers[2] = {0, 0};
    UINT mouseEvent = 0;
    {
        MainEDLock ed(main);
        if (ed) {
            toolbox = ed->hwndToolbox;
            rulers[0] = ed->hwndRulerH;
            rulers[1] = ed->hwndRulerV;
            mouseEvent = ed->mouseEventMsg;
        }
    }
    if (timeout) {
        DWORD due = getMouseDownTime(toolbox) + timeout;
        // The signed difference stays right when the tick count wraps. With due at 16 and the
        // count still at 0xFFFFFFF0, the difference is -32, so the time is not up yet.
        if ((int32_t)(GetTickCount() - due) >= 0)
            return 0;
    }
    MSG m;
    // Takes mouse messages out of the queue and leaves the rest there. With none waiting it
    // answers 1 at once, so the caller polls.
    if (!PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD))
        return 1;
    if (!hAccel || !TranslateAccelerator(main, hAccel, &m)) {
        // The captured window gets the move itself, so the rulers are told separately, each in its
        // own client coordinates, as long as the mouse is over the main window.
        if (m.message == WM_MOUSEMOVE && mouseEvent) {
            POINT at;
            RECT frame;
            GetCursorPos(&at);
            GetWindowRect(main, &frame);
            if (PtInRect(&frame, at))
                for (HWND r : rulers)
                    if (r && IsWindow(r)) {
                        POINT p = at;
                        ScreenToClient(r, &p);
                        SendMessage(r, mouseEvent, 3, MAKELPARAM(p.x, p.y));
                    }
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // The button-up has been dispatched by now, so releaseToolbox has had its turn before the
    // caller sees the 0.
    return m.message == WM_LBUTTONUP ? 0 : 1;
}

void updateAllWindows(HWND hwndMain) {
    HWND windows[9] = {};
    {
        MainEDLock ed(hwndMain);
        if (!ed)
            return;
        // The handles are copied, so that MainED is not locked while UpdateWindow runs the
        // windows' paint code.
        HWND list[9] = {ed->hwndMain,   ed->hwndToolbox, ed->hwndPoptools,
                        ed->hwndRulerV, ed->hwndRulerH,  ed->hwndRulerCorner,
                        ed->hwndStatus, ed->hwndDraw,    ed->hwndFontList};
        for (int i = 0; i < 9; ++i)
            windows[i] = list[i];
    }
    for (HWND w : windows)
        if (w && IsWindow(w))
            UpdateWindow(w);
}

void snapPicture(HWND hwndMain) {
    HWND main = mainWindowOf(hwndMain);
    HWND toolbox = 0, draw = 0, rulers[3] = {0, 0, 0};
    BYTE flags = 0;
    {
        MainEDLock ed(main);
        if (!ed)
            return;
        toolbox = ed->hwndToolbox;
        draw = ed->hwndDraw;
        rulers[0] = ed->hwndRulerV;
        rulers[1] = ed->hwndRulerH;
        rulers[2] = ed->hwndRulerCorner;
        flags = ed->viewFlags;
    }
    if (GetCapture() == main)
        ReleaseCapture();
    // The picture is taken while the client area is still cut out; restoring the area first would
    // put the main window over the screen behind it.
    grabBackground(draw);
    cutOutClientArea(main, 0);
    // Leaves the camera tool, which also gives the main window its arrow cursor back.
    wChangeTool(toolbox, selectTool);
    if (draw)
        ShowWindow(draw, SW_SHOW);
    // Windows that were switched off in viewFlags stay hidden.
    if (toolbox && (flags & VIEW_TOOLBOX))
        ShowWindow(toolbox, SW_SHOW);
    if (flags & VIEW_RULERS)
        for (HWND r : rulers)
            if (r)
                ShowWindow(r, SW_SHOW);
    RECT client;
    GetClientRect(main, &client);
    // The main window lays out its children again now that the toolbox and rulers may be visible.
    SendMessage(main, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    if (draw)
        InvalidateRect(draw, nullptr, FALSE);
}

HBITMAP loadToolPicture(HWND window, int tool) {
    int direction = ZOOM_IN;
    {
        BlockLock<ToolboxData> d(toolboxBlock(window));
        if (d)
            direction = d->zoomDirection;
    }
    const char *name = pictureName(tool, direction, snapshotExists(window));
    // The bitmap is a new one that the caller must delete; 0 means that there is no picture for
    // this tool.
    return name ? LoadBitmap(GetWindowInstance(window), name) : 0;
}

void drawToolCell(HDC dc, const RECT *cell, HBITMAP picture, int pressed, HBITMAP mark) {
    if (!dc || !cell)
        return;
    int x = cell->left, y = cell->top;
    int w = cell->right - cell->left, h = cell->bottom - cell->top;
    HDC src = CreateCompatibleDC(0);
    if (!src)
        return;
    HGDIOBJ oldSrc = 0;
    if (picture) {
        oldSrc = SelectObject(src, picture);
        BitBlt(dc, x, y, w, h, src, 0, 0, SRCCOPY);
    } else {
        FillRect(dc, cell, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    if (pressed) {
        InvertRect(dc, cell);
        // Round the inverted cell's corners: bottom-left and top-right take the
        // colour just inside the top-left corner.
        COLORREF inner = GetPixel(dc, x + 2, y + 2);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                // Each block is 2 by 2 pixels. For a cell 24 high, the lower one covers rows 21
                // and 22, counted from the cell's top.
                SetPixel(dc, x + 2 + dx, y + h - 3 + dy, inner);
                SetPixel(dc, x + w - 3 + dx, y + 2 + dy, inner);
            }
        COLORREF corner = GetPixel(dc, x + 1, y + 1);
        SetPixel(dc, x + 1, y + h - 2, corner);
        SetPixel(dc, x + w - 2, y + 1, corner);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        // The black edge runs along the bottom and up the right side. LineTo omits its end point,
        // so the last call aims one row above the cell to include the top row.
        MoveTo(dc, x, y + h - 1);
        LineTo(dc, x + w - 1, y + h - 1);
        LineTo(dc, x + w - 1, y - 1);
        SelectObject(dc, oldPen);
        // The picture again, inverted and moved in by 2 pixels: pushed in.
        if (picture)
            BitBlt(dc, x + 4, y + 4, w - 5, h - 5, src, 2, 2, NOTSRCCOPY);
    }
    if (mark) {
        // The picture is no longer needed as a source, so it is taken out of the DC before the
        // mark goes in.
        if (oldSrc)
            SelectObject(src, oldSrc);
        oldSrc = SelectObject(src, mark);
        BITMAP info;
        int mw = w, mh = h;
        // The mark is copied at its own size, cut to the cell.
        if (GetObject(mark, sizeof info, &info)) {
            mw = info.bmWidth < w ? info.bmWidth : w;
            mh = info.bmHeight < h ? info.bmHeight : h;
        }
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        HGDIOBJ oldBrush = blue ? SelectObject(dc, blue) : 0;
        // The operation is P ^ (S & (D ^ P)): black mark pixels take the blue brush, white ones
        // leave the cell as it is.
        BitBlt(dc, x, y, mw, mh, src, 0, 0, ROP_PSDPXAX);
        if (blue) {
            // A brush must not be deleted while it is selected, so the old one goes back first.
            SelectObject(dc, oldBrush);
            DeleteObject(blue);
        }
    }
    // Frees the last bitmap from the DC, so the caller can delete it afterwards.
    if (oldSrc)
        SelectObject(src, oldSrc);
    DeleteDC(src);
}
