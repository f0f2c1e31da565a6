/*
 * Runs a press-and-hold strip of pictures and answers which one the mouse was on at release.
 * trackPopMenu fills the window's record, shows the strip and pumps messages itself; meanwhile the
 * window procedure moves hotItem with the mouse and clears tracking on button-up, which ends the
 * loop. The record is the only link between the two, so each helper locks it afresh through
 * stripBlock and lets go before drawing or dispatching. The window must exist before trackPopMenu
 * is called, since WM_CREATE makes the record.
 */
#include "view/toolpops.h"

#include "core/mained.h"
#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "view/toolbox.h"

namespace {

// Window word 0 holds a PoptoolsData handle only in windows run by ToolPopsWndProc, so a window
// with another procedure yields 0 instead of a foreign value. Callers test the lock to catch that.
HGLOBAL stripBlock(HWND hwnd) {
    return hwnd && IsWindow(hwnd) && GetWindowProc(hwnd) == ToolPopsWndProc
               ? (HGLOBAL)GetWindowWord(hwnd, 0)
               : 0;
}

// The right edge is exclusive and is also the x of the separating line: item 1 covers x 33 to 64
// and its line stands at 65.
void itemRect(int item, RECT *r) {
    SetRect(r, POPTOOL_ITEM_WIDTH * item, 0, POPTOOL_ITEM_WIDTH * item + TOOL_CELL_WIDTH,
            TOOL_CELL_HEIGHT);
}

// The item under a client point of the strip, -1 outside every item (the
// separating lines included).
int itemAt(int count, POINT p) {
    for (int i = 0; i < count; ++i) {
        RECT r;
        itemRect(i, &r);
        if (PtInRect(&r, p))
            return i;
    }
    return -1;
}

void drawItem(HWND hwnd, HDC dc, int item) {
    HBITMAP picture = 0;
    int hot = -1, count = 0;
    {
        BlockLock<PoptoolsData> d(stripBlock(hwnd));
        if (!d)
            return;
        count = d->itemCount;
        if (item < 0 || item >= count)
            return;
        // Copied out so that the record is not locked while GDI draws.
        picture = d->itemBitmaps[item];
        hot = d->hotItem;
    }
    RECT r;
    itemRect(item, &r);
    drawToolCell(dc, &r, picture, item == hot, 0);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveTo(dc, r.right, 0);
    // LineTo leaves out its end point, so this paints y 0 to 24, the full height of the strip.
    LineTo(dc, r.right, POPTOOL_HEIGHT);
    SelectObject(dc, oldPen);
}

// Either index may be -1, meaning there is no cell to redraw on that side of the move.
void redrawItems(HWND hwnd, int a, int b) {
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    if (a >= 0)
        drawItem(hwnd, dc, a);
    if (b >= 0 && b != a)
        drawItem(hwnd, dc, b);
    ReleaseDC(hwnd, dc);
}

void moveOverStrip(HWND hwnd, WPARAM keys, POINT p) {
    int old, now;
    {
        BlockLock<PoptoolsData> d(stripBlock(hwnd));
        if (!d || !d->tracking)
            return;
        // A move reporting the button down counts even when the button's state
        // was not known at the start.
        if (keys & MK_LBUTTON)
            d->buttonDown = 1;
        if (!d->buttonDown)
            return;
        old = d->hotItem;
        now = itemAt(d->itemCount, p);
        if (now == old)
            return;
        // Stored before the redraw because drawItem reads hotItem back to decide which cell looks
        // pressed. Off every item it becomes -1, and only the old cell is redrawn, as normal.
        d->hotItem = (int16_t)now;
    }
    redrawItems(hwnd, old, now);
}

// hotItem is left alone here: trackPopMenu reads it as the answer after its loop has ended.
void releaseStrip(HWND hwnd) {
    {
        BlockLock<PoptoolsData> d(stripBlock(hwnd));
        if (!d)
            return;
        d->buttonDown = 0;
        d->tracking = 0;
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    ShowWindow(hwnd, SW_HIDE);
}

}  // namespace

LRESULT ToolPopsWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        HGLOBAL h = allocWindowRecord(hwnd, sizeof(PoptoolsData));
        if (!h)
            return -1;
        const CREATESTRUCT *cs = reinterpret_cast<const CREATESTRUCT *>(lParam);
        BlockLock<PoptoolsData> d(h);
        if (!d)
            return -1;
        d->hwndMain = cs ? cs->hwndParent : GetParent(hwnd);
        d->hInstance = cs && cs->hInstance ? cs->hInstance : GetWindowInstance(hwnd);
        // The zero-filled record would otherwise name item 0 as hot.
        d->hotItem = -1;
        return 0;
    }
    case WM_DESTROY:
        freeWindowRecord(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even with no items; without them the update region would
        // stay and WM_PAINT would keep coming.
        HDC dc = BeginPaint(hwnd, &ps);
        int count = 0;
        {
            BlockLock<PoptoolsData> d(stripBlock(hwnd));
            if (d)
                count = d->itemCount;
        }
        if (dc)
            for (int i = 0; i < count; ++i)
                drawItem(hwnd, dc, i);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEMOVE:
        moveOverStrip(hwnd, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        releaseStrip(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void setupPoptools(HWND hwndPoptools, HWND hwndToolbox) {
    BlockLock<PoptoolsData> d(stripBlock(hwndPoptools));
    if (d)
        d->hwndToolboxOwner = hwndToolbox;
}

int trackPopMenu(HWND hwndMain, int x, int y, int count, HBITMAP bitmap1, HBITMAP bitmap2,
                 HBITMAP bitmap3, HBITMAP bitmap4) {
    HWND main = mainWindowOf(hwndMain);
    HWND strip = 0;
    HACCEL accel = 0;
    {
        MainEDLock ed(main);
        if (!ed)
            return -1;
        strip = ed->hwndPoptools;
        accel = ed->hAccel;
    }
    if (count < 1)
        return -1;
    if (count > POPTOOL_MAX_ITEMS)
        count = POPTOOL_MAX_ITEMS;
    {
        BlockLock<PoptoolsData> d(stripBlock(strip));
        if (!d)
            return -1;
        HBITMAP items[POPTOOL_MAX_ITEMS] = {bitmap1, bitmap2, bitmap3, bitmap4};
        // Slots past count are zeroed, so no handle from an earlier, longer strip remains.
        for (int i = 0; i < POPTOOL_MAX_ITEMS; ++i)
            d->itemBitmaps[i] = i < count ? items[i] : 0;
        d->itemCount = (int16_t)count;
        d->tracking = 1;
        // A negative GetKeyState result means the key is down.
        d->buttonDown = GetKeyState(VK_LBUTTON) < 0;
        // Item 0 starts hot, so a release without any move answers 0.
        d->hotItem = 0;
    }
    SetCapture(strip);
    // Four items give a window 132 by 25.
    SetWindowPos(strip, HWND_TOP, x, y, count * POPTOOL_ITEM_WIDTH, POPTOOL_HEIGHT,
                 SWP_SHOWWINDOW);
    BringWindowToTop(strip);
    ShowWindow(strip, SW_SHOW);
    InvalidateRect(strip, nullptr, FALSE);
    UpdateWindow(strip);
    for (;;) {
        {
            // Locked anew on each pass, because a dispatched message may have ended the tracking
            // or destroyed the window and its record.
            BlockLock<PoptoolsData> d(stripBlock(strip));
            if (!d || !d->tracking)
                break;
        }
        MSG peek;
        // Nothing for the strip yet: let the system deliver input instead of spinning.
        if (!PeekMessage(&peek, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE | PM_NOYIELD))
            WaitMessage();
        // A timeout of 0 sets no time limit; the answer 0 then means a button-up was dispatched,
        // to whichever window.
        if (!doMsgLoop(main, 0, accel, 0))
            break;
    }
    int answer = -1;
    {
        BlockLock<PoptoolsData> d(stripBlock(strip));
        if (d) {
            answer = d->hotItem;
            // The release may have gone to another window: the strip ends anyway.
            d->tracking = 0;
            d->buttonDown = 0;
            // The bitmaps are the caller's, who may delete them after the return, so the strip
            // keeps no handles to them.
            for (HBITMAP &b : d->itemBitmaps)
                b = 0;
        }
    }
    if (GetCapture() == strip)
        ReleaseCapture();
    if (IsWindow(strip))
        ShowWindow(strip, SW_HIDE);
    return answer;
}

// An answer of -1 can mean either no record or no item under the mouse.
int getPoptoolsHotItem(HWND hwndPoptools) {
    BlockLock<PoptoolsData> d(stripBlock(hwndPoptools));
    return d ? d->hotItem : -1;
}

int getPoptoolsTracking(HWND hwndPoptools) {
    BlockLock<PoptoolsData> d(stripBlock(hwndPoptools));
    return d ? d->tracking : -1;
}
