/*
 * Runs the about box as a modeless dialog with a message loop of its own, while the main window is
 * disabled. Clicks, timer ticks and keys that reach the box's window procedure all end up as
 * WM_LBUTTONDOWN in the dialog procedure, which turns the page or closes. Keys taken from the
 * queue by the loop close the box directly. The callbacks share one global state, which has to be
 * reset before the dialog is created because its initialisation already writes there. A cleared
 * box handle is what ends the loop.
 */
#include "shell/about.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "resources/resources.h"
#include "shell/dlg_mgr.h"

namespace {

// Ticks normally count double, so 40 counts are 20 ticks of 200 ms, or four seconds.
enum { TIMER_ABOUT = 1, TICK_MS = 200, TICKS_PER_PAGE = 40, PAGES = 3 };
enum { STR_VERSION = 31, STR_PAGES = 32, PAGE_STRINGS = 16 };

// The one box there is at a time.
struct About {
    // Nonzero only while the box is open; set after CreateDialog returns, so WM_INITDIALOG cannot
    // rely on it.
    HWND box = 0;
    HWND main = 0;
    int page = 0;       // pages shown so far
    int ticks = 0;
    bool startup = false;
    bool running = false;
    HFONT font = 0;
    WNDPROC savedProc = nullptr;
};
About gAbout;

void showPage(HWND box, int page) {
    char text[1200];
    aboutPageText(GetWindowInstance(box), page, text, sizeof text);
    SetDlgItemText(box, ID_ABOUT_CREDITS, text);
}

// Closing: the main window comes back first, then the box and its font go.
void closeAbout() {
    // Enabled before the box is destroyed, since Windows would otherwise have to activate some
    // other window, possibly another program's. Calling this twice does no harm.
    if (gAbout.main && IsWindow(gAbout.main))
        EnableWindow(gAbout.main, TRUE);
    if (gAbout.box && IsWindow(gAbout.box))
        DestroyWindow(gAbout.box);
    gAbout.box = 0;
    if (gAbout.font) {
        DeleteObject(gAbout.font);
        gAbout.font = 0;
    }
}

// One logo into its control: centred and cropped, or, when the picture is larger
// than the control by four pixels or more, stretched inside a one-pixel border.
void drawLogo(HWND box, int id, const char *name) {
    HWND ctl = GetDlgItem(box, id);
    const CWLogoPicture *pic = curvewiseLogo(name);
    if (!ctl || !pic)
        return;
    // Lets the control paint itself first, so that its own pending paint does not cover the logo.
    UpdateWindow(ctl);
    RECT r;
    GetClientRect(ctl, &r);
    HBITMAP bm = CreateBitmap(pic->width, pic->height, 1, 24, pic->bits);
    HDC dc = GetDC(ctl);
    HDC mem = dc ? CreateCompatibleDC(dc) : 0;
    if (bm && dc && mem) {
        HGDIOBJ old = SelectObject(mem, bm);
        int cw = r.right, ch = r.bottom, bw = pic->width, bh = pic->height;
        if (bw - cw >= 4 || bh - ch >= 4) {
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, 1, 1, cw - 2, ch - 2, mem, 0, 0, bw, bh, SRCCOPY);
        } else {
            int w = bw < cw ? bw : cw, h = bh < ch ? bh : ch;
            // A picture 90 wide in a control of 100 lands at dx 5; one 103 wide loses a column on
            // the left (sx 1) and two on the right.
            int dx = bw < cw ? (cw - bw) / 2 : 0, dy = bh < ch ? (ch - bh) / 2 : 0;
            int sx = bw > cw ? (bw - cw) / 2 : 0, sy = bh > ch ? (bh - ch) / 2 : 0;
            BitBlt(dc, dx, dy, w, h, mem, sx, sy, SRCCOPY);
        }
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(mem, old);
    }
    if (mem)
        DeleteDC(mem);
    if (dc)
        ReleaseDC(ctl, dc);
    if (bm)
        DeleteObject(bm);
}

bool shiftDown() { return GetAsyncKeyState(VK_SHIFT) < 0; }

bool isKeyMessage(const MSG &m) {
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return m.wParam != VK_SHIFT;
    case WM_CHAR:
    case WM_SYSCHAR:
        return true;
    default:
        return false;
    }
}

}  // namespace

void aboutPageText(HINSTANCE inst, int page, char *out, int size) {
    if (size <= 0)
        return;
    out[0] = 0;
    // Page 1 starts at 32 + 16 = 48, the string that holds its line count.
    UINT first = STR_PAGES + (UINT)(PAGE_STRINGS * page);
    char line[256];
    if (LoadString(inst, first, line, sizeof line) <= 0)
        return;
    int lines = atoi(line);
    size_t used = 0;
    // The second limit keeps a wrong count from reading into the next page's strings.
    for (int i = 1; i <= lines && i < PAGE_STRINGS; ++i) {
        if (LoadString(inst, first + (UINT)i, line, sizeof line) <= 0)
            continue;
        int n = snprintf(out + used, (size_t)size - used, "%s%s", used ? " " : "", line);
        // On overflow snprintf has already stored a cut, terminated line; the text ends there.
        if (n < 0 || used + (size_t)n >= (size_t)size)
            break;
        used += (size_t)n;
    }
}

BOOL aboutDlgFunc(HWND box, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        HDC screen = GetDC(0);
        int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen)
            ReleaseDC(0, screen);
        // Rounds up dpi / 9, which is 8 points: 11 pixels at 96 dpi, 14 at 120. The minus sign
        // asks for character height rather than cell height.
        gAbout.font = CreateFont(-((dpi + 8) / 9), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
        if (gAbout.font)
            SendDlgItemMessage(box, ID_ABOUT_CREDITS, WM_SETFONT, (WPARAM)gAbout.font, FALSE);
        showPage(box, 0);
        gAbout.page = 1;
        gAbout.ticks = 0;
        char version[64];
        if (LoadString(GetWindowInstance(box), STR_VERSION, version, sizeof version) > 0)
            SetDlgItemText(box, ID_ABOUT_VERSION, version);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Validates the box before the logos are drawn through the controls' own DCs; without it
        // WM_PAINT would keep coming.
        if (BeginPaint(box, &ps))
            EndPaint(box, &ps);
        drawLogo(box, ID_ABOUT_LOGO, "cwlogo");
        drawLogo(box, ID_ABOUT_LOGO2, "cwlogo2");
        return TRUE;
    }
    case WM_LBUTTONDOWN:
        // page counts pages shown, so from the Help menu two clicks show pages 1 and 2 and the
        // third closes.
        if (gAbout.startup || gAbout.page >= PAGES) {
            closeAbout();
        } else {
            showPage(box, gAbout.page);
            gAbout.page++;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

void aboutTickFunc(HWND box, UINT, UINT, DWORD) {
    if (box != gAbout.box || !IsWindow(box))
        return;
    if (gAbout.startup) {
        // Two counts a tick, one while Shift is held: about four seconds, or eight.
        gAbout.ticks++;
        // Tested between the two counts: without Shift the box closes on tick 21, with Shift held
        // on tick 40.
        if (gAbout.ticks >= TICKS_PER_PAGE) {
            SendMessage(box, WM_LBUTTONDOWN, 0, 0);
            return;
        }
        if (!shiftDown())
            gAbout.ticks++;
        return;
    }
    if (shiftDown())
        return;
    gAbout.ticks += 2;
    if (gAbout.ticks >= TICKS_PER_PAGE) {
        gAbout.ticks = 0;
        SendMessage(box, WM_LBUTTONDOWN, 0, 0);
    }
}

LRESULT KeyboardProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && wParam != VK_SHIFT) {
        message = WM_LBUTTONDOWN;
        wParam = 0;
        lParam = 0;
    }
    WNDPROC next = gAbout.savedProc ? gAbout.savedProc : DefDlgProc;
    return CallWindowProc(next, box, message, wParam, lParam);
}

int doAbout(HWND mainWindow, MainED *ed, int startup) {
    if (gAbout.running || !ed)
        return 1;
    HINSTANCE inst = ed->hInstance;
    FARPROC dlgProc = MakeProcInstance((FARPROC)aboutDlgFunc, inst);
    FARPROC tickProc = MakeProcInstance((FARPROC)aboutTickFunc, inst);
    FARPROC keyProc = MakeProcInstance((FARPROC)KeyboardProc, inst);
    gAbout = About{};
    gAbout.running = true;
    gAbout.startup = startup != 0;
    gAbout.main = mainWindow;
    EnableWindow(mainWindow, FALSE);
    HWND box = CreateDialog(inst, MAKEINTRESOURCE(4), mainWindow, (DLGPROC)dlgProc);
    if (box) {
        gAbout.box = box;
        gAbout.savedProc = (WNDPROC)SetWindowLong(box, GWL_WNDPROC, (uintptr_t)keyProc);
        SetTimer(box, TIMER_ABOUT, TICK_MS, (TIMERPROC)tickProc);
        cntrDlgBox(box, FALSE);
        ShowWindow(box, SW_SHOW);
        SetFocus(box);
        MSG m;
        while (gAbout.box && IsWindow(box)) {
            // Zero means WM_QUIT, which is posted again for the program's outer loop.
            if (!GetMessage(&m, 0, 0, 0)) {
                PostQuitMessage((int)m.wParam);
                break;
            }
            if (isKeyMessage(m)) {
                closeAbout();
                continue;
            }
            if (!IsDialogMessage(box, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
        // Still there only when WM_QUIT ended the loop; otherwise the timer went with its window.
        if (IsWindow(box))
            KillTimer(box, TIMER_ABOUT);
    }
    // Every way out, a box that could not be made included, gives the main window back.
    closeAbout();
    // Freed only after closeAbout, because the box uses these procedures until it is destroyed.
    FreeProcInstance(keyProc);
    FreeProcInstance(tickProc);
    FreeProcInstance(dlgProc);
    gAbout.running = false;
    if (IsWindow(mainWindow)) {
        EnableWindow(mainWindow, TRUE);
        BringWindowToTop(mainWindow);
        if (ed->hwndDraw)
            SetFocus(ed->hwndDraw);
    }
    // The handle is stale by now and only tells whether the box was ever made.
    return box ? 1 : 0;
}
