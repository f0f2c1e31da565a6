/*
 * Runs the main window from start to exit: WinMain starts the program and loops,
 * handleMainLoopMessage works on a queued message, CurvewiseWndProc answers those sent to the
 * frame, and dispatchCommand picks a manager by command number. Shared state sits in the window's
 * editor record, reached through MainEDLock and tested before use because the window may have
 * none. WM_CREATE makes the record; closing frees it before the window goes. Two modes change the
 * flow: with the snapshot tool current the frame acts as a viewfinder, and in help mode commands
 * show help instead of running.
 */
#include "shell/cw.h"

#include <strings.h>

#include <string>

#include "colour/palmenu.h"
#include "core/mained.h"
#include "core/misc.h"
#include "io/wd_open.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "shell/about.h"
#include "shell/commands.h"
#include "shell/help.h"
#include "shell/dlg_mgr.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "shell/typecmds.h"
#include "type/attrs.h"
#include "type/caret.h"
#include "view/draw.h"
#include "view/grabber.h"
#include "view/toolbox.h"

namespace {

// The handle is copied out, so it can be used after the lock has ended. 0 means either no record
// or no toolbox yet.
HWND toolboxOf(HWND mainWindow) {
    MainEDLock ed(mainWindow);
    return ed ? ed->hwndToolbox : 0;
}

HWND drawWindowOf(HWND mainWindow) {
    MainEDLock ed(mainWindow);
    return ed ? ed->hwndDraw : 0;
}

// The test for a toolbox comes first, so a window still being created, or one already freed,
// simply counts as not photographing.
int snapshotToolCurrent(HWND mainWindow) {
    HWND toolbox = toolboxOf(mainWindow);
    return toolbox && nWhatTool(toolbox) == cameraTool;
}

int helpModeOn(HWND mainWindow) {
    MainEDLock ed(mainWindow);
    return ed && ed->helpMode;
}

// Frame parts a click may not use while the frame is the snapshot tool's
// window: only the caption and the sizing borders still work.
bool refusedWhilePhotographing(int hit) {
    // Codes not listed, such as HTCAPTION and HTLEFT, answer false and go on to DefWindowProc,
    // which does the moving and sizing.
    switch (hit) {
    case HTSYSMENU:
    case HTSIZE:
    case HTMENU:
    case HTHSCROLL:
    case HTVSCROLL:
    case HTMINBUTTON:
    case HTMAXBUTTON:
        return true;
    default:
        return false;
    }
}

// WM_CLOSE and WM_QUERYENDSESSION: 1 when the window was destroyed.
int closeMainWindow(HWND hwnd) {
    // A zero answer abandons the close here, before anything has been released, so the window
    // stays fully usable.
    if (!doFile(hwnd, 4105))
        return 0;
    pleaseWait(hwnd);
    {
        // The path is copied so that the lock ends before WinHelp is called. This has to happen
        // before freeMainED, which takes the record away.
        std::string help;
        {
            MainEDLock ed(hwnd);
            if (ed)
                help = ed->helpPath;
        }
        WinHelp(hwnd, help.c_str(), HELP_QUIT, 0);
    }
    // DestroyWindow sends WM_DESTROY before it returns, and that handler calls freeMainED again.
    // The function must therefore accept a window whose record has already gone.
    freeMainED(hwnd);
    SetCursor(LoadCursor(0, IDC_ARROW));
    DestroyWindow(hwnd);
    return 1;
}

// WM_HSCROLL / WM_VSCROLL: the main window's bars scroll the drawing window
// by sixteenths of the view per line and by whole views per page.
void scrollDrawWindow(HWND hwnd, UINT msg, int code, int thumb) {
    HWND draw = 0, ruler = 0;
    {
        // Only handles leave this block: the scrolling and repainting below run without the lock.
        // Without a drawing window there is nothing to scroll.
        MainEDLock ed(hwnd);
        if (!ed || !ed->hwndDraw)
            return;
        draw = ed->hwndDraw;
        ruler = msg == WM_HSCROLL ? ed->hwndRulerH : ed->hwndRulerV;
    }
    HCURSOR previous = SetCursor(LoadCursor(0, IDC_ARROW));
    Fixed x, y;
    getScrollOffsets(draw, &x, &y);
    RECT v;
    getVisibleRect(draw, &v);
    int extent = msg == WM_HSCROLL ? v.right - v.left : v.bottom - v.top;
    // The minimum of 1 keeps a very small view scrollable. A view 400 wide gives a line of 25 and
    // a page of 400; one 20 wide gives 20 >> 4 = 1.
    int line = extent >> 4 > 1 ? extent >> 4 : 1;
    int page = extent > 1 ? extent : 1;
    // The reference selects the axis to change; the other offset goes back to setScrollOffsets
    // just as it was read.
    Fixed &offset = msg == WM_HSCROLL ? x : y;
    bool changed = true;
    switch (code) {
    // Offsets carry 16 fraction bits, so whole steps are shifted up: a line of 25 changes the
    // offset by 25 * 65536 = 1638400.
    case SB_LINEUP: offset -= line << 16; break;
    case SB_LINEDOWN: offset += line << 16; break;
    case SB_PAGEUP: offset -= page << 16; break;
    case SB_PAGEDOWN: offset += page << 16; break;
    // The int16_t cast keeps the sign of a thumb position, and the shift is done unsigned because
    // shifting a negative value left is not portable. A position of -2 becomes 0xFFFE0000.
    case SB_THUMBPOSITION: offset = (Fixed)((uint32_t)(int16_t)thumb << 16); break;
    default: changed = false; break;  // thumb tracking and the end of a scroll
    }
    if (changed) {
        // The bar takes whole units, hence the rounding, while the drawing window keeps the exact
        // offset. UpdateWindow comes last so that the drawing is repainted at the new offsets at
        // once; the ruler is only marked for painting.
        SetScrollPos(hwnd, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, roundFixed(offset), TRUE);
        setScrollOffsets(draw, x, y);
        if (ruler)
            InvalidateRect(ruler, nullptr, TRUE);
        UpdateWindow(draw);
    }
    // SetCursor answers 0 when there was no cursor before, and passing that back would leave the
    // pointer invisible.
    SetCursor(previous ? previous : LoadCursor(0, IDC_ARROW));
}

}  // namespace

void dispatchCommand(HWND mainWindow, UINT command) {
    // Single commands are matched before the ranges in the default branch, and that order matters:
    // 12299 lies inside the doView range 12289 to 12300 but must open a dialog.
    switch (command) {
    case 4097:
    case 4098:
    case 4099:
    case 4100:
    case 4101:
        doFile(mainWindow, command);
        break;
    case 4102:
    case 4103: {
        // The lock lasts for the whole modal dialog, because doDialog and the routines it runs
        // work through this record pointer.
        MainEDLock ed(mainWindow);
        if (ed)
            doDialog(command, mainWindow, ed.get());
        break;
    }
    case 4105:
        // Going through WM_CLOSE gives the menu command the same path as the window's own close
        // box; closeMainWindow then passes 4105 to doFile. The window may no longer exist when
        // SendMessage returns.
        SendMessage(mainWindow, WM_CLOSE, 0, 0);
        break;
    case 28673:
    case 28674:
    case 28675:
    case 28676:
    case 28677:
    case 28678:
        doHelp(mainWindow, command);
        break;
    case 12299:
    case 24575:
    case 25857:
    case 25860: {
        MainEDLock ed(mainWindow);
        if (ed)
            doDialog(command, mainWindow, ed.get());
        break;
    }
    case 28679: {
        MainEDLock ed(mainWindow);
        if (ed)
            doAbout(mainWindow, ed.get(), 0);
        break;
    }
    default:
        // Range ends are included. Colour commands become an index by subtraction, so 27136 gives
        // 0 and 27151 gives 15. Numbers that match no range are offered to the font face check
        // first, and reach the palette check only if that answers zero.
        if (command >= 8193 && command <= 8203)
            doEdit(mainWindow, command);
        else if (command >= 12289 && command <= 12300)
            doView(mainWindow, command);
        else if (command >= 16385 && command <= 16388)
            doArrange(mainWindow, command);
        else if (command >= 25089 && command <= 25093)
            doTypeStyle(mainWindow, command);
        else if (command >= 25345 && command <= 25358)
            doTypeSizes(mainWindow, command);
        else if (command >= 25601 && command <= 25604)
            doTypeJust(mainWindow, command);
        else if (command == 25858 || command == 25859)
            doTypeOther(mainWindow, command);
        else if ((command >= 26113 && command <= 26116) || command == 26369)
            doTypeChooseSkew(mainWindow, command);
        else if (command >= 27136 && command <= 27151)
            changedColor(drawWindowOf(mainWindow), (int)command - 27136);
        else if (command == PALETTE_OTHER_ITEM) {
            MainEDLock ed(mainWindow);
            if (ed)
                doDialog(command, mainWindow, ed.get());
        }
        else if (!doTypeFontFaceCheck(mainWindow, command))
            doPaletteCheck(mainWindow, command);
        break;
    }
}

// A case that returns has finished with the message; one that breaks lets DefWindowProc act on it
// as well.
LRESULT CurvewiseWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // Answering -1 makes the window's creation fail, so setPageSize runs only after
        // createMainED has succeeded.
        if (!createMainED(hwnd, reinterpret_cast<const CREATESTRUCT *>(lParam)))
            return -1;
        setPageSize(hwnd);
        return 0;
    case WM_DESTROY:
        // A main window destroyed without WM_CLOSE (start-up failing) still frees its record.
        freeMainED(hwnd);
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
            resizeChildren(hwnd, LOWORD(lParam), HIWORD(lParam));
        {
            HWND draw = 0;
            {
                MainEDLock ed(hwnd);
                if (ed)
                    draw = ed->hwndDraw;
            }
            if (draw) {
                // These follow resizeChildren so that the scroll bars and origin are worked out
                // after the new layout. They also run when the window is minimised, although the
                // children are not resized then.
                setWindowScrollers(draw);
                changeDrawOrigin(draw);
            }
        }
        // In camera mode the frame shows what lies behind it: bring that up to date.
        if (snapshotToolCurrent(hwnd)) {
            // The order matters: while the frame is hidden the windows behind it can paint the
            // part it covered, and the client area is cut out for the new size before the frame
            // returns.
            ShowWindow(hwnd, SW_HIDE);
            updateAllWindows(hwnd);
            cutOutClientArea(hwnd, 1);
            ShowWindow(hwnd, SW_SHOW);
            UpdateWindow(hwnd);
        }
        return 0;
    case WM_MOVE:
        if (snapshotToolCurrent(hwnd)) {
            // After a move something else lies behind the frame, so the camera tool is made ready
            // again for the new position.
            readyToolAction(toolboxOf(hwnd), cameraTool);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        if (snapshotToolCurrent(hwnd)) {
            // Camera mode holds the mouse (its client area is cut out): a
            // press beside the client area lets it go, so that the next one
            // reaches the frame, to move or size the window.
            RECT client;
            GetClientRect(hwnd, &client);
            // The signed macros are needed because a window holding the capture also gets presses
            // to the left of or above its client area, with negative coordinates.
            POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (PtInRect(&client, at))
                snapPicture(hwnd);
            else if (GetCapture() == hwnd)
                ReleaseCapture();
            return 0;
        }
        break;
    case WM_NCLBUTTONDOWN:
        if (snapshotToolCurrent(hwnd)) {
            // For this message wParam is the hit-test code. A part that is not refused breaks out
            // to DefWindowProc, which starts the move or resize.
            if (refusedWhilePhotographing((int)wParam)) {
                MessageBeep(0);
                return 0;
            }
        } else if (helpModeOn(hwnd) && helpForFramePart(hwnd, (int)wParam)) {
            return 0;
        }
        break;
    case WM_ENTERIDLE:
        // F1 on an open menu: help mode, and Return chooses the item under the
        // highlight, so that its command arrives in help mode and shows its page.
        if (wParam == MSGF_MENU && GetKeyState(VK_F1) < 0) {
            // GetKeyState is negative while the key is down. Return is posted, not sent, so that
            // the open menu's own message loop picks it up.
            startHelpMode(hwnd);
            PostMessage(hwnd, WM_KEYDOWN, VK_RETURN, 0);
        }
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // By default a double click on the caption maximises or restores the window, which the
        // viewfinder frame must not do.
        if (snapshotToolCurrent(hwnd)) {
            MessageBeep(0);
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // The high word of wParam tells whether the window is minimised, so only the low word is
        // compared. Focus goes to the drawing window so that typing reaches it and not the frame.
        if (LOWORD(wParam) != WA_INACTIVE) {
            MainEDLock ed(hwnd);
            if (ed && ed->hwndDraw)
                SetFocus(ed->hwndDraw);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even in camera mode, because an update region left standing
        // would bring WM_PAINT back endlessly. There fErase is set too, as WM_ERASEBKGND answered
        // 0, hence the separate tool test before filling.
        HDC dc = BeginPaint(hwnd, &ps);
        if (ps.fErase && !snapshotToolCurrent(hwnd))
            FillRect(dc, &ps.rcPaint, (HBRUSH)GetStockObject(WHITE_BRUSH));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        if (snapshotToolCurrent(hwnd))
            return 0;
        break;
    case WM_CLOSE:
        closeMainWindow(hwnd);
        return 0;
    case WM_QUERYENDSESSION:
        // Zero refuses the end of the session. With 1 the window has already been destroyed by the
        // time the system gets the answer.
        return closeMainWindow(hwnd);
    case WM_WININICHANGE:
    case WM_DEVMODECHANGE: {
        pleaseWait(hwnd);
        setPageSize(hwnd);
        // For WM_WININICHANGE this names the changed section and may be null. A change to
        // "devices" empties the three printer names, so the earlier choice is forgotten.
        const char *section = reinterpret_cast<const char *>(lParam);
        if (section && strcasecmp(section, "devices") == 0) {
            MainEDLock ed(hwnd);
            if (ed)
                ed->printerName[0] = ed->printerDriver[0] = ed->printerPort[0] = 0;
        }
        goAhead(hwnd);
        return 0;
    }
    case WM_SETCURSOR: {
        MainEDLock ed(hwnd);
        if (ed && ed->helpMode) {
            SetCursor(ed->hHelpCursor);
            return 0;
        }
        break;
    }
    case WM_INITMENUPOPUP:
        // A nonzero high word marks the system menu, which is left alone. The low word is the
        // position of the popup in its parent menu.
        if (!HIWORD((uintptr_t)lParam)) {
            setMenuItems(hwnd, (HMENU)wParam, LOWORD((uintptr_t)lParam));
            MainEDLock ed(hwnd);
            if (ed && ed->helpMode)
                SetCursor(ed->hHelpCursor);
        }
        return 0;
    case WM_MEASUREITEM:
        sizeMenuItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
        return 0;
    case WM_DRAWITEM:
        return HandleDrawItem(hwnd, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_FONTCHANGE:
        setupFontMenu(hwnd);
        return 0;
    case WM_INITMENU:
        // The caret is drawn by inversion: it stays off while a menu is open.
        if (nWhatTool(toolboxOf(hwnd)) == textTool)
            hideCaret(drawWindowOf(hwnd), 0, 1);
        break;
    case WM_MENUSELECT: {
        UINT flags = LOWORD((uintptr_t)lParam);
        // 0xFFFF reports that the menu has closed. It contains the MF_MOUSESELECT bit, 0x8000, so
        // the first test alone would miss it and the caret would stay hidden.
        if ((!(flags & MF_MOUSESELECT) || flags == 0xFFFF) &&
            nWhatTool(toolboxOf(hwnd)) == textTool)
            showCaret(drawWindowOf(hwnd), 1);
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The scroll code comes in wParam and the thumb position in the low word of lParam,
        // sign-extended so that negative positions survive.
        scrollDrawWindow(hwnd, msg, LOWORD(wParam), (int16_t)LOWORD((uintptr_t)lParam));
        return 0;
    case WM_COMMAND:
        // Notifications from child controls carry the control in lParam.
        if (LOWORD((uintptr_t)lParam) != 0)
            return 0;
        // In help mode the command is explained and not carried out, so this test must come before
        // dispatchCommand.
        if (helpModeOn(hwnd)) {
            helpForCommand(hwnd, LOWORD(wParam));
            return 0;
        }
        dispatchCommand(hwnd, LOWORD(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void handleMainLoopMessage(HWND mainWindow, HACCEL accel, MSG *msg) {
    // A nonzero answer means the key has already been turned into a command and delivered;
    // dispatching the message as well would handle it twice.
    if (accel && TranslateAccelerator(mainWindow, accel, msg))
        return;
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
        HWND draw = 0, rulerH = 0, rulerV = 0;
        UINT mouseEvent = 0;
        {
            // Pointer moves are caught here, before dispatch, so the rulers follow the pointer
            // whichever window the message belongs to. The values are copied so that the lock is
            // not held during the sends.
            MainEDLock ed(mainWindow);
            if (ed) {
                draw = ed->hwndDraw;
                rulerH = ed->hwndRulerH;
                rulerV = ed->hwndRulerV;
                mouseEvent = ed->mouseEventMsg;
            }
        }
        if (draw && mouseEvent) {
            RECT r;
            GetWindowRect(draw, &r);
            POINT p = msg->pt;
            // msg->pt is in screen coordinates, as is the window rectangle. Right and bottom are
            // excluded: edges 100 and 300 accept 100 to 299.
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
                ScreenToClient(draw, &p);
                LPARAM where = MAKELPARAM(p.x, p.y);
                if (rulerH)
                    SendMessage(rulerH, mouseEvent, 3, where);
                if (rulerV)
                    SendMessage(rulerV, mouseEvent, 3, where);
            }
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
}

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char *commandLine,
            int showCommand) {
    HACCEL accel = 0;
    HWND main = 0;
    if (!startupCurvewise(previousInstance, instance, &accel, &main, commandLine, showCommand))
        return 0;
    MSG msg;
    // GetMessage answers 0 for WM_QUIT, which WM_DESTROY posts. The exit code is the value given
    // to PostQuitMessage, 0 in this program's handler.
    while (GetMessage(&msg, 0, 0, 0))
        handleMainLoopMessage(main, accel, &msg);
    return (int)msg.wParam;
}
