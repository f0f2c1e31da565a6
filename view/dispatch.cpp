/*
 * Routes the drawing window's mouse, key, character, timer and focus messages to the routines of
 * the current tool, with dispatchDrawInput as the entry. A drag is held together by the mouseDown
 * flag in the window's DrawData record: a press sets it and captures the mouse, toolMove runs only
 * while it is set, and the release clears it before toolRelease finishes the work. Mouse positions
 * are turned into buffer pixels on the way.
 */
#include "view/dispatch.h"

#include "core/mained.h"
#include "core/memory.h"
#include "model/docview.h"
#include "model/document.h"
#include "model/element.h"
#include "paths/freehand.h"
#include "paths/line.h"
#include "paths/oval.h"
#include "platform/user.h"
#include "type/caret.h"
#include "type/text.h"
#include "view/draw.h"
#include "view/select.h"
#include "view/toolbox.h"

namespace {

// lParam bits of key messages: Alt held, and the key was already down (a repeat).
constexpr LPARAM KEY_CONTEXT_BIT = (LPARAM)1 << 29;
constexpr LPARAM KEY_PREVIOUS_BIT = (LPARAM)1 << 30;

int toolOf(HWND hwnd) { return nWhatTool(hwnd); }

// A missing window or record counts as no press, so callers need no check of their own.
int mouseIsDown(HWND hwnd) {
    BlockLock<DrawData> d(hwnd && IsWindow(hwnd) ? (HGLOBAL)GetWindowWord(hwnd, 0) : 0);
    return d && d->mouseDown;
}

void setMouseDown(HWND hwnd, int down) {
    BlockLock<DrawData> d(hwnd && IsWindow(hwnd) ? (HGLOBAL)GetWindowWord(hwnd, 0) : 0);
    if (d)
        d->mouseDown = (int16_t)down;
}

// The origin is zero or negative, so the sum moves the point back by the blank margin around a
// centred canvas: client x 300 with origin -120 gives 180.
POINT bufferPoint(HWND hwnd, int x, int y) {
    POINT origin;
    getDrawOrigin(hwnd, &origin);
    return POINT{x + origin.x, y + origin.y};
}

// The macros keep the sign: while the mouse is captured, a drag left of or above the client area
// gives negative coordinates.
POINT messagePoint(HWND hwnd, LPARAM lParam) {
    return bufferPoint(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

// Where the mouse is now, in buffer pixels: for key events that act as moves.
POINT cursorPoint(HWND hwnd) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    return bufferPoint(hwnd, p.x, p.y);
}

// Answers 1 when the tool keeps the capture for the drag.
int toolPress(HWND hwnd, int tool, UINT keys, POINT at) {
    switch (tool) {
    // The comma operator answers 1 whatever startSelection does, as for rotation below; line, oval
    // and freehand decide by their own result whether the drag goes on.
    case selectTool: return startSelection(hwnd, keys, at), 1;
    case textTool:
        startTextSelection(hwnd, keys, at);
        return 1;
    case lineTool: return startLine(hwnd, keys, at);
    case rotateTool: return startRotation(hwnd, keys, at), 1;
    case ovalOutTool:
    case ovalInTool: return startOval(hwnd, keys, at);
    case freehandTool: return startFreehand(hwnd, keys, at);
    // These tools do nothing at the press but keep the capture, so that the release comes here
    // too; of the four only zoomTool acts on it, in toolRelease.
    case zoomTool:
    case cameraTool:
    case kernInTool:
    case kernOutTool: return 1;
    default: return 0;
    }
}

void toolMove(HWND hwnd, int tool, UINT keys, POINT at) {
    switch (tool) {
    case selectTool: continueSelection(hwnd, at); break;
    case textTool:
        continueTextSelection(hwnd, at);
        break;
    case lineTool: drawLine(hwnd, keys, at); break;
    case rotateTool: continueRotation(hwnd, keys, at); break;
    case ovalOutTool:
    case ovalInTool: drawOval(hwnd, keys, at); break;
    case freehandTool: drawFreehand(hwnd, keys, at); break;
    default: break;
    }
}

void toolRelease(HWND hwnd, int tool, UINT keys, POINT at) {
    switch (tool) {
    case selectTool: endSelection(hwnd, at.x, at.y, 1); break;
    case textTool:
        endTextSelection(hwnd);
        break;
    case lineTool: endLine(hwnd, keys, at); break;
    case zoomTool: scaleDocument(hwnd, keys, at); break;
    case rotateTool: endRotation(hwnd, keys, at); break;
    case ovalOutTool:
    case ovalInTool: endOval(hwnd, keys, at, tool); break;
    case freehandTool: endFreehand(hwnd, keys, at.x, at.y); break;
    default: break;
    }
}

bool shiftConstrains(int tool) {
    return tool == lineTool || tool == rotateTool || tool == ovalOutTool || tool == ovalInTool;
}

void keyDown(HWND hwnd, WPARAM key, LPARAM lParam) {
    int tool = toolOf(hwnd);
    // Select and text take every key for themselves, so the Shift handling further down concerns
    // the shape tools only.
    if (tool == selectTool) {
        if (key == VK_BACK || key == VK_DELETE)
            deleteSelectedElements(hwnd);
        else if (!mouseIsDown(hwnd))
            handleSelectCursor(hwnd, (int)key);
        return;
    }
    if (tool == textTool) {
        handleTextCursor(hwnd, (int)key);
        return;
    }
    // Shift's constraint takes effect at once, without waiting for the mouse to move.
    if (key == VK_SHIFT && shiftConstrains(tool) && mouseIsDown(hwnd) &&
        !(lParam & KEY_PREVIOUS_BIT))
        toolMove(hwnd, tool, MK_LBUTTON | MK_SHIFT, cursorPoint(hwnd));
}

// Repeats the last move without MK_SHIFT, so the constraint ends as soon as Shift is let go, even
// if the mouse rests.
void keyUp(HWND hwnd, WPARAM key) {
    int tool = toolOf(hwnd);
    if (key == VK_SHIFT && shiftConstrains(tool) && mouseIsDown(hwnd))
        toolMove(hwnd, tool, MK_LBUTTON, cursorPoint(hwnd));
}

// A typed character goes into every selected element, in array order.
void typeCharacter(HWND hwnd, WPARAM code) {
    // Control characters such as Backspace (8) and Enter (13) stop here; their keys have already
    // come through keyDown.
    if (code < 32 || code > 255 || toolOf(hwnd) != textTool)
        return;
    int count;
    {
        // This lock ends with the block; each round of the loop takes its own, and a round whose
        // lock fails skips its element.
        ElementsLock els(hwnd);
        if (!els)
            return;
        count = els.count();
    }
    for (int i = 0; i < count; ++i) {
        // The element array stays put while a character goes in: addText
        // grows only the element's own characters.
        ElementsLock els(hwnd);
        cwElement *e = els ? els.at(i) : nullptr;
        if (e && e->selected == 1)
            addText(hwnd, e, (int)code);
    }
}

}  // namespace

// Answers 1 for a consumed message, and DrawWndProc then returns *result, which stays 0 in every
// case; 0 lets the message go on to DefWindowProc. A null result is replaced by a local.
int dispatchDrawInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT *result) {
    LRESULT dummy;
    if (!result)
        result = &dummy;
    *result = 0;
    switch (msg) {
    case WM_LBUTTONDOWN: {
        // A second press during a drag is swallowed, so a tool is not started twice.
        if (mouseIsDown(hwnd))
            return 1;
        setMouseDown(hwnd, 1);
        SetCapture(hwnd);
        // The tool draws its feedback by inversion: no paint may be pending under it.
        UpdateWindow(hwnd);
        if (!toolPress(hwnd, toolOf(hwnd), (UINT)wParam, messagePoint(hwnd, lParam))) {
            // The tool declined the drag: flag and capture are undone, or later moves would count
            // as dragging. The capture is released only if this window still has it.
            setMouseDown(hwnd, 0);
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        return 1;
    }
    case WM_MOUSEMOVE: {
        int tool = toolOf(hwnd);
        if (mouseIsDown(hwnd)) {
            // With the flag set but the button up, the move is swallowed and not treated as
            // dragging.
            if (wParam & MK_LBUTTON)
                toolMove(hwnd, tool, (UINT)wParam, messagePoint(hwnd, lParam));
        } else if (tool == rotateTool) {
            hoverRotateCenter(hwnd, messagePoint(hwnd, lParam));
        }
        return 1;
    }
    case WM_LBUTTONUP:
        if (mouseIsDown(hwnd)) {
            // Cleared before the tool finishes, so messages that arrive during toolRelease find no
            // drag in progress.
            setMouseDown(hwnd, 0);
            if (GetCapture() == hwnd)
                ReleaseCapture();
            toolRelease(hwnd, toolOf(hwnd), (UINT)wParam, messagePoint(hwnd, lParam));
        }
        return 1;
    // Windows sends this in place of the second press, so mouseDown stays clear and the release
    // that follows does nothing.
    case WM_LBUTTONDBLCLK: {
        int tool = toolOf(hwnd);
        if (tool == selectTool)
            doubleClickSelect(hwnd, messagePoint(hwnd, lParam));
        else if (tool == textTool)
            doubleClickText(hwnd);
        return 1;
    }
    case WM_KEYDOWN:
        keyDown(hwnd, wParam, lParam);
        return 1;
    case WM_KEYUP:
        keyUp(hwnd, wParam);
        return 1;
    case WM_CHAR:
        typeCharacter(hwnd, wParam);
        return 1;
    case WM_SYSKEYDOWN:
        if (wParam != VK_MENU)
            return 0;
        // Alt shows the other zoom direction while it is held.
        if (toolOf(hwnd) == zoomTool && (lParam & KEY_CONTEXT_BIT) &&
            !(lParam & KEY_PREVIOUS_BIT))
            wChangeCursor(hwnd, isZoomIn(hwnd) ? CURSOR_ZOOM_OUT : CURSOR_ZOOM_IN);
        // Alt alone must not open the menu bar from the drawing window.
        return 1;
    // Gives the zoom tool back its normal cursor. DefWindowProc would act on the release of Alt as
    // well, so this message is consumed like the press.
    case WM_SYSKEYUP:
        if (wParam != VK_MENU)
            return 0;
        if (toolOf(hwnd) == zoomTool)
            wChangeCursor(hwnd, isZoomIn(hwnd) ? CURSOR_ZOOM_IN : CURSOR_ZOOM_OUT);
        return 1;
    case WM_TIMER:
        if (wParam == CARET_TIMER_ID) {
            changeCaret(hwnd, 1);
            return 1;
        }
        return 0;
    case WM_SETFOCUS:
        showCaret(hwnd, 1);
        return 1;
    case WM_KILLFOCUS:
        hideCaret(hwnd, 0, 1);
        return 1;
    }
    return 0;
}
