// The drawing window procedure, the zoom step and window origin, the grid and
// snap, the page frames and the clip to the canvas.
#include "view/draw.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/docview.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "view/dispatch.h"
#include "view/rulr.h"
#include "view/toolbox.h"

namespace {

// The help page of the drawing window.
enum : DWORD { DRAW_HELP_CONTEXT = 1100 };

// Gives 0 for a window that no longer exists; a lock on 0 then tests false, which is how the
// functions below notice a missing record.
HGLOBAL drawBlock(HWND hwnd) { return hwnd && IsWindow(hwnd) ? (HGLOBAL)GetWindowWord(hwnd, 0) : 0; }


// The rulers' zero point as an offset from the page corner, in Fixed points
// (0 without rulers: the page corner itself).
Fixed rulerZeroOffset(HWND ruler) { return getRulrOffset(ruler); }

// The grid's anchor: the page corner moved by the rulers' zero offsets.
FPOINT gridOrigin(HWND hwnd) {
    FPOINT o = {0, 0};
    HWND rulerH = 0, rulerV = 0;
    {
        // The ruler handles are copied out so that the rulers are asked only after this lock has
        // ended.
        MainEDLock ed(hwnd);
        if (!ed)
            return o;
        o.x = ed->pageRect[0];
        o.y = ed->pageRect[1];
        rulerH = ed->hwndRulerH;
        rulerV = ed->hwndRulerV;
    }
    o.x += rulerZeroOffset(rulerH);
    o.y += rulerZeroOffset(rulerV);
    return o;
}

// One axis is enough: a window wider than the canvas counts even if it is less tall.
int canvasSmallerThanWindow(HWND hwnd) {
    RECT v;
    getVisibleRect(hwnd, &v);
    return v.right - v.left > CANVAS_POINTS || v.bottom - v.top > CANVAS_POINTS;
}

BYTE viewFlagsOf(HWND hwnd) {
    MainEDLock ed(hwnd);
    return ed ? ed->viewFlags : 0;
}

// An answer of 0 turns into -1 for WM_CREATE, which makes the creation of the window fail.
int createDrawData(HWND hwnd, const CREATESTRUCT *cs) {
    HGLOBAL h = allocWindowRecord(hwnd, sizeof(DrawData));
    if (!h)
        return 0;
    // These values stay in force when no device context can be had.
    int dpiX = 96, dpiY = 96, colorBits = 24;
    if (HDC ic = CreateCompatibleDC(0)) {
        dpiX = GetDeviceCaps(ic, LOGPIXELSX);
        dpiY = GetDeviceCaps(ic, LOGPIXELSY);
        // Both factors are needed: a display with 1 bit per pixel in 4 planes has 4 colour bits.
        colorBits = GetDeviceCaps(ic, BITSPIXEL) * GetDeviceCaps(ic, PLANES);
        DeleteDC(ic);
    }
    {
        BlockLock<DrawData> d(h);
        if (!d)
            return 0;
        d->hwndMain = cs ? cs->hwndParent : GetParent(hwnd);
        d->hwndSelf = hwnd;
        // A point is 1/72 inch, so 96 dots per inch give 96 / 72 = 1.3333 pixels per point.
        d->pixelsPerPointX = fixdiv(wholeFixed(dpiX), wholeFixed(72));
        d->pixelsPerPointY = fixdiv(wholeFixed(dpiY), wholeFixed(72));
        d->colorBits = (WORD)colorBits;
    }
    // Called after the lock's block has ended and the resolution is filled in.
    initializeWindowScrollers(hwnd);
    return 1;
}

}  // namespace

namespace {
// One handler serves the whole program; while it is null, right-button releases take the ordinary
// path.
CWDrawPopupHandler drawPopupHandler = nullptr;
}  // namespace

void setDrawPopupHandler(CWDrawPopupHandler handler) { drawPopupHandler = handler; }

// A case that returns ends the message here; one that breaks passes it to dispatchDrawInput and,
// if that declines, to DefWindowProc. Help mode therefore sees keys and presses before any tool.
LRESULT DrawWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return createDrawData(hwnd, reinterpret_cast<const CREATESTRUCT *>(lParam)) ? 0 : -1;
    case WM_DESTROY:
        freeWindowRecord(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even when nothing is drawn: they validate the update region,
        // without which Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(hwnd, &ps);
        // The snapshot tool photographs what lies behind the window: nothing is painted.
        if (dc && currentTool(hwnd) != cameraTool) {
            applyDrawOrigin(hwnd, dc);
            POINT origin;
            getDrawOrigin(hwnd, &origin);
            // ps.rcPaint is in client pixels while the DC now works in buffer pixels, so the
            // rectangle is shifted by the same origin: left 0 with origin -120 becomes -120.
            RECT update = ps.rcPaint;
            OffsetRect(&update, origin.x, origin.y);
            showDocument(hwnd, dc, &update);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        if (showHelpCursor(hwnd))
            return TRUE;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_F1) {
            if (GetKeyState(VK_SHIFT) < 0) {
                startHelpMode(hwnd);
                break;
            }
            showHelpIndex(hwnd);
            return 0;
        }
        // Escape is consumed only when it really ended help mode; otherwise the tool receives it.
        if (wParam == VK_ESCAPE && endHelpMode(hwnd))
            return 0;
        break;
    case WM_LBUTTONDOWN:
        // The click that picks a help topic never reaches a tool. As mouseDown stays clear, its
        // release is ignored as well.
        if (endHelpMode(hwnd)) {
            showHelpContext(hwnd, DRAW_HELP_CONTEXT);
            return 0;
        }
        break;
    case WM_RBUTTONUP: {
        int pressing = 0;
        {
            // The lock ends before the handler is called, so the record is not held while a menu
            // is up.
            BlockLock<DrawData> d(drawBlock(hwnd));
            pressing = d && d->mouseDown;
        }
        RECT client;
        GetClientRect(hwnd, &client);
        POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!pressing && drawPopupHandler && PtInRect(&client, p)) {
            drawPopupHandler(hwnd, p.x, p.y);
            return 0;
        }
        break;
    }
    }
    // Presses, moves, releases, keys and characters go to the current tool.
    LRESULT handled;
    if (dispatchDrawInput(hwnd, msg, wParam, lParam, &handled))
        return handled;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- zoom ----

int getDrawScale(HWND hwnd) {
    // The scale is a power of two: 0 shows 100 percent, 1 shows 200, -1 shows 50. A missing record
    // also reads as 0.
    BlockLock<DrawData> d(drawBlock(hwnd));
    return d ? d->drawScale : 0;
}

// A delta of 0 resets to 100 percent; a step beyond the limits leaves the scale as it was. The
// answer is 0 once the scale stands at either limit: from one below DRAW_SCALE_MAX, delta 1 is
// applied and still answers 0.
int changeDrawScale(HWND hwnd, int delta) {
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (!d)
        return 0;
    if (delta == 0) {
        d->drawScale = 0;
        return 1;
    }
    int s = d->drawScale + delta;
    if (s >= DRAW_SCALE_MIN && s <= DRAW_SCALE_MAX)
        d->drawScale = (int16_t)s;
    return d->drawScale != DRAW_SCALE_MIN && d->drawScale != DRAW_SCALE_MAX;
}

// The origin stays (0, 0) until the window shows more than the canvas on some axis. Then half of
// the excess, converted to pixels, becomes a negative origin that centres the canvas on that axis.
void getDrawOrigin(HWND hwnd, POINT *origin) {
    if (!origin)
        return;
    *origin = POINT{0, 0};
    RECT v;
    getVisibleRect(hwnd, &v);
    int ext[2] = {v.right - v.left, v.bottom - v.top};
    if (ext[0] <= CANVAS_POINTS && ext[1] <= CANVAS_POINTS)
        return;
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (!d)
        return;
    Fixed ppp[2] = {d->pixelsPerPointX, d->pixelsPerPointY};
    int off[2];
    for (int axis = 0; axis < 2; ++axis) {
        // Worked at scale 0 and 96 dots per inch: 180 points of excess leave 90 on each side, 120
        // pixels, so the origin is -120. An axis without excess keeps 0.
        int points = ext[axis] > CANVAS_POINTS ? (ext[axis] - CANVAS_POINTS) / 2 : 0;
        Fixed f = wholeFixed(points);
        f = d->drawScale >= 0 ? f << d->drawScale : f >> -d->drawScale;
        off[axis] = roundFixed(fixmul(f, ppp[axis]));
    }
    *origin = POINT{-off[0], -off[1]};
}

// Drawing on dc is in buffer pixels from here on: with origin -120, buffer x 0 appears at client x
// 120.
void applyDrawOrigin(HWND hwnd, HDC dc) {
    POINT o;
    getDrawOrigin(hwnd, &o);
    SetWindowOrg(dc, o.x, o.y);
}

void changeDrawOrigin(HWND hwnd) {
    if (!drawBlock(hwnd))
        return;
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    applyDrawOrigin(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

// Answers the length of the text without its terminator, or 0 on failure. Once text and size are
// accepted, text is emptied first, so an early failure leaves an empty string.
int getMagnificationStatus(HWND hwnd, HINSTANCE inst, char *text, int size) {
    if (!text || size <= 0)
        return 0;
    text[0] = 0;
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (!d)
        return 0;
    int scale = d->drawScale;
    d.unlock();
    Fixed percent = wholeFixed(100);
    // Scale 1 gives 200 and scale -3 gives 12.5. A Fixed holds this up to scale 8 (25600); scale 9
    // would exceed its range.
    percent = scale >= 0 ? percent << scale : percent >> -scale;
    char number[CW_NUMBER_TEXT];
    fixedToString(percent, number, 2, sizeof number);
    // Two decimals and the separator go: the line shows whole percent (12, not 12.50).
    size_t n = strlen(number);
    number[n > 3 ? n - 3 : 0] = 0;
    char format[128];
    // The loaded string is the format for the call below and number its only argument, so the
    // resource may hold a single %s and no other conversion.
    if (LoadString(inst ? inst : cwProgramInstance(), 144, format, sizeof format) <= 0)
        return 0;
    int written = snprintf(text, (size_t)size, format, number);
    if (written < 0)
        return 0;
    // snprintf answers the length the full text would have had; for a cut text the stored length
    // is size - 1.
    return written < size ? written : size - 1;
}

// ---- grid and page ----

Fixed getGridSpacing(HWND hwnd) {
    // A missing record reads as 0, which drawGrid and snapToGrid both take as no grid.
    BlockLock<DrawData> d(drawBlock(hwnd));
    return d ? d->gridPoints : 0;
}

// Stored in points: 0.25 inch becomes 18.
void setGridSpacing(HWND hwnd, double inches) {
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (d)
        d->gridPoints = doubleToFixed(72.0 * inches);
}

void drawGrid(HWND hwnd, HDC dc) {
    Fixed s = getGridSpacing(hwnd);
    // No spacing, no grid: a loop stepping by nothing would never end.
    if (s <= 0 || !dc)
        return;
    FPOINT o = gridOrigin(hwnd);
    RECT vr;
    getVisibleRect(hwnd, &vr);
    // The visible area is in whole points; right and bottom are limited to the canvas, so no grid
    // line runs into the blank margin.
    Fixed vLeft = wholeFixed(vr.left), vTop = wholeFixed(vr.top);
    Fixed vRight = wholeFixed(vr.right < CANVAS_POINTS ? vr.right : CANVAS_POINTS);
    Fixed vBottom = wholeFixed(vr.bottom < CANVAS_POINTS ? vr.bottom : CANVAS_POINTS);

    // The first line at or before the visible edge, a whole number of
    // spacings from the anchor (the quotient's floor from its high word).
    int64_t fx = (int64_t)(fixdiv(vLeft - o.x, s) >> 16) * s;
    // The shift rounds down for negative quotients too. With the anchor at 36, the top at 5 and a
    // spacing of 18, -31 / 18 = -1.72 becomes -2, so the first line lies at 36 - 36 = 0, just
    // before the edge.
    int64_t fy = (int64_t)(fixdiv(vTop - o.y, s) >> 16) * s;

    // Two neighbouring grid crossings are converted to pixels to learn how far apart the lines
    // fall at the current zoom.
    FPOINT probe[2] = {{(Fixed)(o.x + fx), (Fixed)(o.y + fy)},
                       {(Fixed)(o.x + fx + s), (Fixed)(o.y + fy + s)}};
    POINT px[2];
    convertGlobalToBuffer(hwnd, probe, px, 2);
    // Lines closer than 3 pixels would paint the canvas solid.
    if (px[1].x - px[0].x < 3 || px[1].y - px[0].y < 3)
        return;

    // Displays with fewer than 4 colour bits get a dotted blue line instead of light grey. Width 0
    // draws one pixel wide.
    HPEN pen = getNumColorBits(hwnd) < 4 ? CreatePen(PS_DOT, 0, RGB(0, 0, 255))
                                         : CreatePen(PS_SOLID, 0, RGB(192, 192, 192));
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // t is the distance from the anchor in 64 bits, so the step past the last line cannot wrap
    // around as a Fixed could.
    for (int64_t t = fx; (int64_t)vRight - o.x >= t; t += s) {
        FPOINT ends[2] = {{(Fixed)(o.x + t), vTop}, {(Fixed)(o.x + t), vBottom}};
        POINT p[2];
        convertGlobalToBuffer(hwnd, ends, p, 2);
        MoveTo(dc, p[0].x, p[0].y);
        LineTo(dc, p[1].x, p[1].y);
    }
    for (int64_t t = fy; (int64_t)vBottom - o.y >= t; t += s) {
        FPOINT ends[2] = {{vLeft, (Fixed)(o.y + t)}, {vRight, (Fixed)(o.y + t)}};
        POINT p[2];
        convertGlobalToBuffer(hwnd, ends, p, 2);
        MoveTo(dc, p[0].x, p[0].y);
        LineTo(dc, p[1].x, p[1].y);
    }
    SelectObject(dc, oldBrush);
    // The pen must be out of the DC before it is deleted.
    if (pen) {
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}

void snapToGrid(HWND hwnd, FPOINT *point) {
    if (!point || !(viewFlagsOf(hwnd) & VIEW_SNAP))
        return;
    Fixed s = getGridSpacing(hwnd);
    if (s <= 0)
        return;
    FPOINT o = gridOrigin(hwnd);
    // Adding half a spacing before rounding down picks the nearest line. With the anchor at 0 and
    // a spacing of 18, x = 25 gives 34 / 18, so 1 and 18; x = 27, exactly between, gives 2 and 36.
    Fixed half = s >> 1;
    int64_t kx = fixdiv(point->x - o.x + half, s) >> 16;
    int64_t ky = fixdiv(point->y - o.y + half, s) >> 16;
    point->x = (Fixed)(o.x + kx * s);
    point->y = (Fixed)(o.y + ky * s);
}

void drawPageEdges(HWND hwnd, HDC dc) {
    FPOINT page[2];
    Fixed ox, oy;
    {
        MainEDLock ed(hwnd);
        if (!ed || !dc)
            return;
        page[0] = FPOINT{ed->pageRect[0], ed->pageRect[1]};
        page[1] = FPOINT{ed->pageRect[2], ed->pageRect[3]};
        ox = ed->printOffset[0];
        oy = ed->printOffset[1];
    }
    // The print offset is taken off all four sides, the right and bottom margins being assumed
    // equal to the left and top ones: a page 612 wide with offset 18 prints from 18 to 594.
    FPOINT printable[2] = {{page[0].x + ox, page[0].y + oy}, {page[1].x - ox, page[1].y - oy}};
    POINT p[2], q[2];
    convertGlobalToBuffer(hwnd, page, p, 2);
    convertGlobalToBuffer(hwnd, printable, q, 2);

    // Rectangle fills its inside with the current brush; the null brush keeps the document under
    // the frames visible.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, p[0].x, p[0].y, p[1].x, p[1].y);
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    if (dotted) {
        HGDIOBJ oldPen = SelectObject(dc, dotted);
        Rectangle(dc, q[0].x, q[0].y, q[1].x, q[1].y);
        SelectObject(dc, oldPen);
        DeleteObject(dotted);
    }
    SelectObject(dc, oldBrush);
}

// Gives the printable area, not the whole page, in whole points; without a main record the
// rectangle is all zeros.
void getPageRectangle(HWND hwnd, int ignored, RECT *rect) {
    if (!rect)
        return;
    *rect = RECT{0, 0, 0, 0};
    MainEDLock ed(hwnd);
    if (!ed)
        return;
    Fixed ox = ed->printOffset[0], oy = ed->printOffset[1];
    rect->left = roundFixed(ed->pageRect[0] + ox);
    rect->top = roundFixed(ed->pageRect[1] + oy);
    rect->right = roundFixed(ed->pageRect[2] - ox);
    rect->bottom = roundFixed(ed->pageRect[3] - oy);
}

// ---- clip ----

int getDrawClipRegion(HWND hwnd, HDC dc, RECT *rect) {
    // dc must already carry the draw origin: the clamping below is done in its logical
    // coordinates, where the canvas begins at 0.
    if (!drawBlock(hwnd) || !dc)
        return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    POINT limit = {client.right, client.bottom};
    // When the window shows more than the canvas, the limit is the canvas's far corner in buffer
    // pixels instead of the client size.
    if (canvasSmallerThanWindow(hwnd)) {
        FPOINT corner = {wholeFixed(CANVAS_POINTS), wholeFixed(CANVAS_POINTS)};
        convertGlobalToBuffer(hwnd, &corner, &limit, 1);
    }
    POINT c[2] = {{client.left, client.top}, {client.right, client.bottom}};
    // For a client 1000 wide, origin -120 and a canvas 760 pixels wide, the logical span -120 to
    // 880 is cut to 0 to 760 and converted back to client pixels 120 to 880.
    DPtoLP(dc, c, 2);
    if (c[0].x < 0)
        c[0].x = 0;
    if (c[0].y < 0)
        c[0].y = 0;
    if (c[1].x > limit.x)
        c[1].x = limit.x;
    if (c[1].y > limit.y)
        c[1].y = limit.y;
    LPtoDP(dc, c, 2);
    if (rect)
        *rect = RECT{c[0].x, c[0].y, c[1].x, c[1].y};
    return 1;
}

int setDrawClipRegion(HWND hwnd, HDC dc, RECT *rect) {
    RECT r;
    if (!getDrawClipRegion(hwnd, dc, &r))
        return 0;
    if (rect)
        *rect = r;
    HRGN rgn = CreateRectRgnIndirect(&r);
    if (!rgn)
        return 0;
    // SelectClipRgn expects device coordinates, which is why the rectangle was converted back. It
    // copies the region, so the handle can be deleted at once.
    SelectClipRgn(dc, rgn);
    DeleteObject(rgn);
    return 1;
}

// A non-zero answer makes DrawWndProc return TRUE for WM_SETCURSOR, which stops the default
// handling from putting the class cursor back.
int showHelpCursor(HWND hwnd) {
    HCURSOR help = 0;
    {
        MainEDLock ed(hwnd);
        if (ed && ed->helpMode)
            help = ed->hHelpCursor;
    }
    if (!help)
        return 0;
    SetCursor(help);
    return 1;
}

// Also serves as the test for help mode: it answers 1 only when the mode was on, so it can be
// called on every press and Escape.
int endHelpMode(HWND hwnd) {
    {
        MainEDLock ed(hwnd);
        if (!ed || !ed->helpMode)
            return 0;
        ed->helpMode = 0;
    }
    // Sets the cursor straight away, as no WM_SETCURSOR need come until the mouse moves.
    SetCursor((HCURSOR)GetClassWord(hwnd, GCW_HCURSOR));
    return 1;
}

// The mode starts even when there is no help cursor to show; only a missing main record answers 0.
int startHelpMode(HWND hwnd) {
    HCURSOR help = 0;
    {
        MainEDLock ed(hwnd);
        if (!ed)
            return 0;
        ed->helpMode = 1;
        help = ed->hHelpCursor;
    }
    if (help)
        SetCursor(help);
    return 1;
}

namespace {

// The help window may show a message and run its own loop: the record is not
// kept locked meanwhile.
int askHelp(HWND hwnd, UINT command, DWORD context) {
    std::string path;
    HWND main = 0;
    {
        MainEDLock ed(hwnd);
        if (!ed)
            return 0;
        // The path is copied because the record is unlocked by the time WinHelp reads it.
        path = ed->helpPath;
        main = ed->hwndMain;
    }
    return WinHelp(main, path.c_str(), command, context);
}

}  // namespace

int showHelpContext(HWND hwnd, DWORD context) { return askHelp(hwnd, HELP_CONTEXT, context); }

int showHelpIndex(HWND hwnd) { return askHelp(hwnd, HELP_INDEX, 0); }
