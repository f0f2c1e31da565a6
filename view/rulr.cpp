// The rulers and their corner box: tick marks and labels in the current unit,
// the pointer mark, and the zero point dragged out of the corner box.
#include "view/rulr.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "view/draw.h"

namespace {

// The face CURVWISE.FON provides once start-up has added it to the font table.
const char kRulerFace[] = "DejaVu Sans Condensed";
// Only the corner box uses this face, for its unit name; sizeRuler gives the two rulers
// kRulerFace.
const char kCornerFace[] = "Helv";

enum { HELP_RULER_V = 1001, HELP_RULER_H = 1002, HELP_RULER_CORNER = 1003 };

// Answers 0 for a null or destroyed window, so callers lock the result and test the lock instead
// of checking the window first.
HGLOBAL rulerBlock(HWND hwnd) { return hwnd && IsWindow(hwnd) ? (HGLOBAL)GetWindowWord(hwnd, 0) : 0; }

// Mouse words are signed: while the corner box holds the capture, the pointer can be left of or
// above it, and 0xFFFB must read as -5, not 65531.
int16_t lowSigned(LPARAM lp) { return (int16_t)LOWORD(lp); }
int16_t highSigned(LPARAM lp) { return (int16_t)HIWORD(lp); }

// A copy of the MainED fields the rulers need. It lets painting and dragging call into other
// modules without holding the MainED lock.
struct MainView {
    HWND draw = 0, rulerH = 0, rulerV = 0, corner = 0;
    Fixed pageLeft = 0, pageTop = 0;
    int units = UNITS_INCHES;
    int gridShown = 0;
};

// Answers 0 and leaves *v at its defaults when there is no MainED. Handles are copied unchecked
// and may be 0, so callers test v.draw before using it.
int readMainView(HWND anyWindow, MainView *v) {
    MainEDLock ed(anyWindow);
    if (!ed)
        return 0;
    v->draw = ed->hwndDraw;
    v->rulerH = ed->hwndRulerH;
    v->rulerV = ed->hwndRulerV;
    v->corner = ed->hwndRulerCorner;
    v->pageLeft = ed->pageRect[0];
    v->pageTop = ed->pageRect[1];
    v->units = ed->rulerUnits;
    v->gridShown = (ed->viewFlags & VIEW_GRID) != 0;
    return 1;
}

// LineTo leaves out the end pixel, so a line from 0 to thickness covers pixels 0 to thickness - 1.
void line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
}

// A line across the ruler at position pos along it; vertical rulers run in y.
void crossLine(HDC dc, int vertical, int pos, int from, int to) {
    if (vertical)
        line(dc, from, pos, to, pos);
    else
        line(dc, pos, from, pos, to);
}

// The pointer mark: inverted, so drawing it twice restores the ruler.
void drawMark(HDC dc, const RulerData &r) {
    // A negative position draws nothing. The corner box keeps the -1 set at creation, because
    // moveRulerMark turns it away, so paintRulerWindow can call this for every kind.
    if (r.markPos < 0 || !r.hMarkPen)
        return;
    int vertical = r.kind == RULER_VERTICAL;
    int oldRop = SetROP2(dc, R2_NOTXORPEN);
    HGDIOBJ oldPen = SelectObject(dc, r.hMarkPen);
    crossLine(dc, vertical, r.markPos, 0, vertical ? r.width : r.height);
    SelectObject(dc, oldPen);
    SetROP2(dc, oldRop);
}

// The pixel along the ruler of a page position (x for the horizontal ruler).
int rulerPixel(HWND draw, int vertical, Fixed page) {
    // The same value goes into both coordinates, so one conversion serves either axis and the
    // other result is ignored.
    FPOINT p = {page, page};
    POINT px = {0, 0};
    convertGlobalToBuffer(draw, &p, &px, 1);
    return vertical ? px.y : px.x;
}

void paintCornerBox(HWND hwnd, HDC dc, const RulerData &r, int units) {
    char text[16];
    if (units < UNITS_INCHES || units > UNITS_CENTIMETERS)
        return;
    int n = getUnitShortName(hwnd, units, text, sizeof text);
    if (n <= 0)
        return;
    RECT c;
    GetClientRect(hwnd, &c);
    // With no font made yet, the text is measured and drawn in the font the DC already has.
    HGDIOBJ oldFont = r.hFont ? SelectObject(dc, r.hFont) : 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SIZE ext = {0, 0};
    GetTextExtentPoint(dc, text, n, &ext);
    TextOut(dc, (c.right - c.left - ext.cx) / 2, (c.bottom - c.top - ext.cy) / 2, text, n);
    if (oldFont)
        SelectObject(dc, oldFont);
}

// The minor ticks between labelled ticks at a and a + g along the ruler.
void drawMinorTicks(HDC dc, HPEN white, HPEN black, int vertical, int units, int level, int a,
                    int g, int thickness) {
    int parts = rulerTickParts(units, level);
    for (int k = 1; k < parts; k++) {
        // Each tick is computed from the whole interval so that rounding does not add up: with g
        // 75 and 8 parts, k = 7 falls at 525 / 8 = 65, while a fixed stride of 9 would put it at
        // 63. The product is taken in 32 bits.
        int pos = a + (int)((int32_t)g * k / parts);
        int depth = rulerTickDepth(units, level, k, thickness);
        SelectObject(dc, black);
        crossLine(dc, vertical, pos, depth, thickness);
        // The white line beside the black one gives the tick an engraved look. The white pen stays
        // selected on return, so the caller must select its own pen again.
        SelectObject(dc, white);
        crossLine(dc, vertical, pos + 1, depth, thickness);
    }
}

// Both rulers: the horizontal one runs in x, the vertical one is the same
// with x and y exchanged.
void paintRuler(HWND hwnd, HDC dc, const RECT &update, const RulerData &r, const MainView &v) {
    int vertical = r.kind == RULER_VERTICAL;
    // An unknown unit has step 0 and paints nothing; firstMultiple below divides by the step and
    // relies on this.
    Fixed base = rulerBaseStep(v.units);
    if (!v.draw || base <= 0)
        return;
    int thickness = vertical ? r.width : r.height;

    // Ruler pixels are client pixels of the drawing window; its conversions
    // give buffer pixels, which a centred canvas shifts by the window origin.
    POINT origin = {0, 0};
    getDrawOrigin(v.draw, &origin);
    FPOINT originPts = {0, 0};
    convertPixelsToPoints(v.draw, &origin, &originPts, 1);
    // The page edge plus the user's offset, less the window origin in points. With the origin
    // taken off here, rulerPixel(zero + t) gives a client pixel of the drawing window, which is
    // also the ruler pixel.
    Fixed zero = (vertical ? v.pageTop : v.pageLeft) + r.zeroOffset -
                 (vertical ? originPts.y : originPts.x);

    HGDIOBJ oldFont = r.hFont ? SelectObject(dc, r.hFont) : 0;
    int digits = rulerLabelDigits(v.units);
    SIZE room = {0, 0};
    // Measures only the first digits characters of the string, so inches reserve the width of two
    // zeros and points that of four.
    GetTextExtentPoint(dc, "0000", digits, &room);
    int labelRoom = room.cx;

    RECT visible;
    getVisibleRect(v.draw, &visible);
    // Whole points become Fixed through an unsigned shift, because the visible start can be
    // negative.
    Fixed visibleStart = (Fixed)((uint32_t)(vertical ? visible.top : visible.left) << 16);

    // The last multiple of step, counted from zero, at or before the visible start. Division
    // truncates towards 0, so a negative remainder lowers q: with the start at 0, zero at 100 and
    // step 72, num is -100, q goes from -1 to -2 and the answer is -144, page point -44. Without
    // that, the first label would be at 28 and the stretch before it bare.
    auto firstMultiple = [&](Fixed step) {
        int64_t num = (int64_t)visibleStart - zero;
        int64_t q = num / step;
        if (num % step != 0 && num < 0)
            q--;
        return (int64_t)q * step;
    };

    Fixed step = base;
    int m = 1;
    int64_t first = firstMultiple(step);
    // The pixel length of one step. Doubling goes on until it exceeds the label room: a 10 pixel
    // step with 14 pixels of room becomes 20 pixels with m = 2. The variables step, m and g must
    // change together, since the subdivision level is chosen from g and m.
    int g = rulerPixel(v.draw, vertical, (Fixed)(zero + first + step)) -
            rulerPixel(v.draw, vertical, (Fixed)(zero + first));
    // Twenty doublings reach any scale the view offers; the bound keeps a
    // damaged view from looping.
    for (int i = 0; g <= labelRoom && i < 20; i++) {
        step *= 2;
        m *= 2;
        g = rulerPixel(v.draw, vertical, (Fixed)(zero + first + step)) -
            rulerPixel(v.draw, vertical, (Fixed)(zero + first));
    }
    // Labels sit on multiples of the doubled step so that 0 stays labelled.
    first = firstMultiple(step);
    int level = rulerSubdivisionLevel(v.units, g, m);

    HPEN black = (HPEN)GetStockObject(BLACK_PEN);
    HPEN white = (HPEN)GetStockObject(WHITE_PEN);
    HGDIOBJ oldPen = SelectObject(dc, black);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    int updateStart = vertical ? update.top : update.left;
    int updateEnd = vertical ? update.bottom : update.right;
    for (int64_t t = first;; t += step) {
        // The sum is kept in 64 bits so that a position outside the Fixed range ends the loop
        // instead of wrapping in the cast below.
        int64_t page = zero + t;
        if (page > INT32_MAX || page < INT32_MIN)
            break;
        int pos = rulerPixel(v.draw, vertical, (Fixed)page);
        // The second bound keeps pos + 1, where the white line goes, within signed 16-bit
        // coordinates.
        if (pos > updateEnd || pos >= 32767)
            break;
        // Skips an interval only when its far end is before the update area; one that starts
        // earlier but reaches in still has ticks or a label to draw.
        if (pos + g < updateStart)
            continue;
        SelectObject(dc, black);
        crossLine(dc, vertical, pos, 0, thickness);
        SelectObject(dc, white);
        crossLine(dc, vertical, pos + 1, 0, thickness);
        drawMinorTicks(dc, white, black, vertical, v.units, level, pos, g, thickness);
        // drawMinorTicks left the white pen selected, and the minus dash below must be black.
        SelectObject(dc, black);
        char label[CW_NUMBER_TEXT];
        // The label shows the distance t from the zero point, not the page position: with zero at
        // 100 points, page point 172 is labelled 1 in inches.
        int negative = formatRulerLabel((Fixed)t, v.units, label, sizeof label);
        int n = (int)strlen(label);
        // The minus sign is a dash two pixels long drawn by hand, and the number moves three
        // pixels along to make room for it, from 1 to 4 on the vertical ruler and from 2 to 5 on
        // the horizontal one.
        if (vertical) {
            if (negative)
                line(dc, 1, pos + 5, 3, pos + 5);
            TextOut(dc, negative ? 4 : 1, pos + 1, label, n);
        } else {
            if (negative)
                line(dc, pos + 2, 4, pos + 4, 4);
            TextOut(dc, pos + (negative ? 5 : 2), 0, label, n);
        }
    }
    RECT c;
    GetClientRect(hwnd, &c);
    SelectObject(dc, white);
    if (vertical)
        line(dc, c.right - 1, c.top + 1, c.right - 1, c.bottom - 1);
    else
        line(dc, c.left + 1, c.bottom - 1, c.right - 1, c.bottom - 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (oldFont)
        SelectObject(dc, oldFont);
}

// Paints from a copy of the record, so the block is not locked while other modules are called.
void paintRulerWindow(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RulerData r;
    {
        BlockLock<RulerData> d(rulerBlock(hwnd));
        if (!d) {
            // Even with nothing to paint, BeginPaint must be paired with EndPaint.
            EndPaint(hwnd, &ps);
            return;
        }
        r = *d;
    }
    MainView v;
    if (readMainView(hwnd, &v)) {
        // The flag is set when an erase was asked for, because the window procedure answers 0 to
        // WM_ERASEBKGND. An invalidation without erase therefore paints over the old contents.
        if (ps.fErase) {
            // The nearest pure colour avoids a dithered grey. If no brush can be made, the stock
            // light grey fills in.
            HBRUSH grey = CreateSolidBrush(GetNearestColor(dc, RGB(196, 196, 196)));
            FillRect(dc, &ps.rcPaint, grey ? grey : (HBRUSH)GetStockObject(LTGRAY_BRUSH));
            if (grey)
                DeleteObject(grey);
        }
        if (r.kind == RULER_CORNER)
            paintCornerBox(hwnd, dc, r, v.units);
        else
            paintRuler(hwnd, dc, ps.rcPaint, r, v);
        // Must come last: the mark inverts the finished ruler, and moveRulerMark later removes it
        // by inverting the same pixels at markPos.
        drawMark(dc, r);
    }
    EndPaint(hwnd, &ps);
}

void moveRulerMark(HWND hwnd, LPARAM where) {
    int kind = 0;
    int16_t pos = 0;
    {
        // This lock must end before UpdateWindow, which runs paintRulerWindow, and that locks the
        // same block. The record is then locked and tested afresh.
        BlockLock<RulerData> d(rulerBlock(hwnd));
        if (!d || d->kind == RULER_CORNER)
            return;
        kind = d->kind;
        pos = kind == RULER_VERTICAL ? highSigned(where) : lowSigned(where);
        if (pos == d->markPos)
            return;
    }
    // A pending paint would draw the old mark once more and undo its erasing.
    UpdateWindow(hwnd);
    BlockLock<RulerData> d(rulerBlock(hwnd));
    if (!d)
        return;
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    // Erases the old mark, then draws the new one; at -1 the first call does nothing. When there
    // is no DC, markPos stays as it was and still matches the screen.
    drawMark(dc, *d);
    d->markPos = pos;
    drawMark(dc, *d);
    ReleaseDC(hwnd, dc);
}

// The zero-point guide on the drawing window: from its top edge down to the
// point and on to its left edge, inverted.
void drawGuide(HWND hwndMain, HPEN pen, POINT client) {
    MainView v;
    if (!readMainView(hwndMain, &v) || !v.draw || !pen)
        return;
    HDC dc = GetDC(v.draw);
    if (!dc)
        return;
    int saved = SaveDC(dc);
    applyDrawOrigin(v.draw, dc);
    setDrawClipRegion(v.draw, dc, nullptr);
    // The window's top-left corner and the pointer are client pixels; DPtoLP turns both into the
    // coordinates in force after applyDrawOrigin.
    POINT pts[2] = {{0, 0}, client};
    DPtoLP(dc, pts, 2);
    SetROP2(dc, R2_NOTXORPEN);
    SelectObject(dc, pen);
    MoveTo(dc, pts[1].x, pts[0].y);
    LineTo(dc, pts[1].x, pts[1].y);
    LineTo(dc, pts[0].x, pts[1].y);
    // Puts back the pen, drawing mode, origin and clipping together. The pen must not stay
    // selected, since it belongs to the ruler, which deletes it in destroyRuler.
    RestoreDC(dc, saved);
    ReleaseDC(v.draw, dc);
}

// A corner-box client position in drawing-window client pixels.
POINT cornerToDraw(HWND corner, LPARAM lp) {
    POINT p = {lowSigned(lp), highSigned(lp)};
    MainView v;
    if (!readMainView(corner, &v) || !v.draw)
        return p;
    // The conversion goes through the screen because the two windows are separate children.
    // Positions over the corner box come out negative on both axes, which dropZeroPoint takes as a
    // cancelled drag.
    ClientToScreen(corner, &p);
    ScreenToClient(v.draw, &p);
    return p;
}

void pressRuler(HWND hwnd, LPARAM lp) {
    int kind = 0;
    {
        BlockLock<RulerData> d(rulerBlock(hwnd));
        if (!d)
            return;
        kind = d->kind;
    }
    // In help mode the press asks for the ruler's help page and does nothing else.
    if (endHelpMode(hwnd)) {
        showHelpContext(hwnd, kind == RULER_CORNER       ? HELP_RULER_CORNER
                              : kind == RULER_HORIZONTAL ? HELP_RULER_H
                                                         : HELP_RULER_V);
        return;
    }
    if (kind != RULER_CORNER)
        return;
    POINT p = cornerToDraw(hwnd, lp);
    BlockLock<RulerData> d(rulerBlock(hwnd));
    if (!d)
        return;
    // No guide is drawn yet, although the first move inverts one at this point. The press lies
    // above and left of the drawing window, so that guide is clipped away and leaves no trace.
    d->dragging = 1;
    d->dragPoint[0] = (int16_t)p.x;
    d->dragPoint[1] = (int16_t)p.y;
    d.unlock();
    SetCapture(hwnd);
}

void dragZeroPoint(HWND hwnd, LPARAM lp) {
    POINT p = cornerToDraw(hwnd, lp);
    HWND main = 0;
    HPEN pen = 0;
    POINT old;
    {
        BlockLock<RulerData> d(rulerBlock(hwnd));
        if (!d || !d->dragging)
            return;
        // An unchanged position would only make the guide flicker.
        if (p.x == d->dragPoint[0] && p.y == d->dragPoint[1])
            return;
        main = d->hwndMain;
        pen = d->hMarkPen;
        old = POINT{d->dragPoint[0], d->dragPoint[1]};
        d->dragPoint[0] = (int16_t)p.x;
        d->dragPoint[1] = (int16_t)p.y;
    }
    // dragPoint records the guide now on the screen, so the old position is inverted away before
    // the new one is drawn. The record is already unlocked here.
    drawGuide(main, pen, old);
    drawGuide(main, pen, p);
}

void releaseZeroPoint(HWND hwnd, LPARAM lp) {
    HWND main = 0;
    HPEN pen = 0;
    POINT last;
    {
        BlockLock<RulerData> d(rulerBlock(hwnd));
        if (!d || !d->dragging)
            return;
        // Cleared before the capture is released, so that later mouse moves no longer draw a
        // guide.
        d->dragging = 0;
        main = d->hwndMain;
        pen = d->hMarkPen;
        last = POINT{d->dragPoint[0], d->dragPoint[1]};
    }
    ReleaseCapture();
    // The guide is removed by hand because dropZeroPoint repaints the drawing window only when the
    // grid is shown; otherwise the lines would stay on the canvas.
    drawGuide(main, pen, last);
    dropZeroPoint(main, cornerToDraw(hwnd, lp));
}

void invalidateDrawIfGrid(const MainView &v) {
    if (v.gridShown && v.draw)
        InvalidateRect(v.draw, nullptr, FALSE);
}

void doubleClickRuler(HWND hwnd) {
    int kind = 0;
    {
        BlockLock<RulerData> d(rulerBlock(hwnd));
        if (!d)
            return;
        kind = d->kind;
        // A double click on a ruler returns only that ruler's zero point to the page edge; the
        // other axis keeps its own.
        if (kind != RULER_CORNER)
            d->zeroOffset = 0;
    }
    MainView v;
    if (!readMainView(hwnd, &v))
        return;
    if (kind == RULER_CORNER) {
        {
            MainEDLock ed(hwnd);
            int u = ed->rulerUnits;
            // Steps through inches, points, picas and centimetres and back to inches; a value out
            // of range also becomes inches. The lock closes before readyRulrUnit, which locks
            // MainED itself.
            ed->rulerUnits = (int16_t)(u >= UNITS_INCHES && u < UNITS_CENTIMETERS ? u + 1 : UNITS_INCHES);
        }
        readyRulrUnit(hwnd);
    } else {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    invalidateDrawIfGrid(v);
}

int createRuler(HWND hwnd) {
    HGLOBAL h = allocWindowRecord(hwnd, sizeof(RulerData));
    if (!h)
        return 0;
    char name[64] = "";
    HINSTANCE inst = GetWindowInstance(hwnd);
    // String 15 names the registered mouse message. Without it mouseEventMsg is 0 and the ruler
    // simply shows no pointer mark.
    LoadString(inst ? inst : cwProgramInstance(), 15, name, sizeof name);
    BlockLock<RulerData> d(h);
    if (!d)
        return 0;
    d->hwndSelf = hwnd;
    d->hwndMain = GetParent(hwnd);
    d->kind = (int16_t)GetWindowWord(hwnd, GWW_ID);
    d->mouseEventMsg = name[0] ? (WORD)RegisterWindowMessage(name) : 0;
    HDC dc = GetDC(hwnd);
    d->colorBits = dc ? (WORD)(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES)) : 1;
    if (dc)
        ReleaseDC(hwnd, dc);
    // Displays under 4 bits per pixel get a black pen, others a blue one; 1 bit on 4 planes counts
    // as 4 and gives blue.
    d->hMarkPen = CreatePen(PS_SOLID, 1, d->colorBits < 4 ? RGB(0, 0, 0) : RGB(0, 0, 255));
    d->zeroOffset = 0;
    // The zero-filled block would otherwise mean a mark at pixel 0.
    d->markPos = -1;
    return 1;
}

void sizeRuler(HWND hwnd, LPARAM lp) {
    BlockLock<RulerData> d(rulerBlock(hwnd));
    // An existing font shows that the first size was handled, so later sizes change nothing. That
    // suffices because painting uses only the thickness: width for the vertical ruler, height for
    // the horizontal one. If the font could not be made, the next WM_SIZE tries again.
    if (!d || d->hFont)
        return;
    d->hFont = CreateFont(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, VARIABLE_PITCH | FF_SWISS,
                          d->kind == RULER_CORNER ? kCornerFace : kRulerFace);
    d->width = (int16_t)LOWORD(lp);
    d->height = (int16_t)HIWORD(lp);
}

void destroyRuler(HWND hwnd) {
    {
        // The pen and font are known only through the record, so they go first. The inner block
        // then ends the lock before the record is freed.
        BlockLock<RulerData> d(rulerBlock(hwnd));
        if (d) {
            if (d->hMarkPen)
                DeleteObject(d->hMarkPen);
            if (d->hFont)
                DeleteObject(d->hFont);
        }
    }
    freeWindowRecord(hwnd);
}

}  // namespace

LRESULT RulrWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // Answering -1 makes the window's creation fail, so no ruler lives on without its record.
        return createRuler(hwnd) ? 0 : -1;
    case WM_DESTROY:
        destroyRuler(hwnd);
        return 0;
    case WM_SIZE:
        sizeRuler(hwnd, lParam);
        return 0;
    case WM_ERASEBKGND:
        // Left to WM_PAINT, which fills the update rectangle in ruler grey.
        return 0;
    case WM_PAINT:
        paintRulerWindow(hwnd);
        return 0;
    case WM_SETCURSOR:
        if (showHelpCursor(hwnd))
            return TRUE;
        break;
    case WM_LBUTTONDOWN:
        pressRuler(hwnd, lParam);
        return 0;
    case WM_MOUSEMOVE:
        dragZeroPoint(hwnd, lParam);
        return 0;
    case WM_LBUTTONUP:
        releaseZeroPoint(hwnd, lParam);
        return 0;
    // The second press of a double click arrives here instead of as WM_LBUTTONDOWN, so it starts
    // no drag, and the button-up that follows finds dragging at 0 and does nothing.
    case WM_LBUTTONDBLCLK:
        doubleClickRuler(hwnd);
        return 0;
    default:
        // Registered messages have numbers from 0xC000 up, so the record is locked only for those.
        // A stored number of 0 matches nothing.
        if (msg >= 0xC000) {
            WORD mine = 0;
            {
                BlockLock<RulerData> d(rulerBlock(hwnd));
                mine = d ? d->mouseEventMsg : 0;
            }
            if (mine && msg == mine) {
                moveRulerMark(hwnd, lParam);
                return 0;
            }
        }
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

Fixed getRulrOffset(HWND hwndRuler) {
    BlockLock<RulerData> d(rulerBlock(hwndRuler));
    return d ? d->zeroOffset : 0;
}

HFONT getRulrFont(HWND hwndRuler) {
    BlockLock<RulerData> d(rulerBlock(hwndRuler));
    return d ? d->hFont : 0;
}

void readyRulrUnit(HWND hwndMain) {
    MainView v;
    if (!readMainView(hwndMain, &v))
        return;
    for (HWND w : {v.rulerH, v.rulerV, v.corner})
        if (w && IsWindow(w))
            InvalidateRect(w, nullptr, TRUE);
}

int dropZeroPoint(HWND hwndMain, POINT drawClient) {
    // Only a point negative on both axes cancels. At (-5, 40), over the vertical ruler, both zero
    // points are still set.
    if (drawClient.x < 0 && drawClient.y < 0)
        return 0;
    MainView v;
    if (!readMainView(hwndMain, &v) || !v.draw)
        return 0;
    POINT origin = {0, 0};
    getDrawOrigin(v.draw, &origin);
    // Buffer pixels are client pixels plus the window origin, the reverse of the shift in
    // paintRuler. Each offset is then measured from the page edge: a drop at page.x 172 with
    // pageLeft 100 stores 72 points.
    POINT buffer = {drawClient.x + origin.x, drawClient.y + origin.y};
    FPOINT page = {0, 0};
    convertBufferToGlobal(v.draw, &buffer, &page, 1);
    {
        BlockLock<RulerData> d(rulerBlock(v.rulerV));
        if (d)
            d->zeroOffset = page.y - v.pageTop;
    }
    {
        BlockLock<RulerData> d(rulerBlock(v.rulerH));
        if (d)
            d->zeroOffset = page.x - v.pageLeft;
    }
    if (v.rulerH)
        InvalidateRect(v.rulerH, nullptr, TRUE);
    if (v.rulerV)
        InvalidateRect(v.rulerV, nullptr, TRUE);
    invalidateDrawIfGrid(v);
    return 1;
}

// The steps are one inch, 100 points, ten picas and one centimetre, each in Fixed points.
Fixed rulerBaseStep(int units) {
    switch (units) {
    case UNITS_INCHES: return 72 << 16;
    case UNITS_POINTS: return 100 << 16;
    case UNITS_PICAS: return 120 << 16;
    case UNITS_CENTIMETERS: return 1857713;
    }
    return 0;
}

int rulerLabelDigits(int units) {
    switch (units) {
    case UNITS_INCHES: return 2;
    case UNITS_POINTS: return 4;
    case UNITS_PICAS: return 3;
    case UNITS_CENTIMETERS: return 2;
    }
    return 0;
}

int rulerSubdivisionLevel(int units, int g, int m) {
    if (units == UNITS_INCHES) {
        if (m > 1)
            return m + 6;
        int level = 0;
        // Counts how often the interval can be halved with more than 3 pixels left: 72 gives 36,
        // 18, 9 and 4, so level 4, or sixteenths. A doubled step answers m + 6 above, which
        // rulerTickParts turns back into m parts, one per inch.
        for (int half = g; level < 6 && half / 2 > 3; half /= 2)
            level++;
        return level;
    }
    if (m > 1)
        return 7;
    // Picks the finest division whose parts are at least 4 pixels long: 133 pixels give level 3,
    // 20 parts, and 28 pixels give level 5, 5 parts.
    if (g / 100 >= 4) return 1;
    if (g / 100 >= 2) return 2;
    if (g / 10 >= 8) return 3;
    if (g / 10 >= 4) return 4;
    if (g / 10 >= 2) return 5;
    if (g >= 8) return 6;
    return 7;
}

int rulerTickParts(int units, int level) {
    if (units == UNITS_INCHES) {
        if (level <= 0)
            return 1;
        return level <= 6 ? 1 << level : level - 6;
    }
    // Indexed by level; entry 0 only fills the place, since levels start at 1 for these units.
    static const int parts[8] = {1, 100, 50, 20, 10, 5, 2, 1};
    return level >= 1 && level <= 7 ? parts[level] : 1;
}

int rulerTickDepth(int units, int level, int k, int thickness) {
    const int T = thickness;
    // For a thickness of 16 these are 7, 10, 11 and 12, so the ticks are 9, 6, 5 and 4 pixels
    // long.
    const int half = T / 2 - 1, third = T - T / 3 - 1, quarter = T - T / 4 - 1,
              fifth = T - T / 5 - 1;
    if (units == UNITS_INCHES) {
        switch (level) {
        case 1: return half;
        case 2: return k == 2 ? half : quarter;
        // The tick's place in the interval sets its length, as on a printed ruler: in eighths, k =
        // 4 is the longest, 2 and 6 are shorter and the odd ones shortest.
        case 3: return k == 4 ? half : k % 2 == 0 ? third : fifth;
        case 4: return k == 8 ? half : k % 4 == 0 ? third : k % 2 == 0 ? quarter : fifth;
        case 5: return k == 16 ? half : k % 8 == 0 ? third : k % 4 == 0 ? quarter : fifth;
        case 6: return k == 32 ? half : k % 16 == 0 ? third : k % 8 == 0 ? quarter : fifth;
        default: return half;
        }
    }
    switch (level) {
    case 1: return k % 10 == 0 ? third : fifth;
    case 2: return k % 5 == 0 ? third : fifth;
    case 3: return k == 10 ? third : k % 2 == 0 ? quarter : fifth;
    case 4: return k == 5 ? third : fifth;
    default: return third;
    }
}

int formatRulerLabel(Fixed points, int units, char *out, int size) {
    if (!out || size <= 0)
        return 0;
    int negative = points < 0;
    Fixed v = points;
    convertRulerUnits(&v, units, 1);
    // Widened to 64 bits so that the lowest Fixed value can be negated. Adding 0x8000 rounds
    // halves up, so 36 points, 0.5 inch, is labelled 1.
    int64_t magnitude = v < 0 ? -(int64_t)v : (int64_t)v;
    magnitude = (magnitude + 0x8000) >> 16;
    // The largest whole number a Fixed can hold; anything more would overflow in the shift back
    // below.
    if (magnitude > 32767)
        magnitude = 32767;
    char text[CW_NUMBER_TEXT];
    fixedToString((Fixed)(magnitude << 16), text, 2, sizeof text);
    size_t n = strlen(text);
    // Two decimals and their separator go: the labels are whole numbers.
    n = n > 3 ? n - 3 : 0;
    // A label too long for the buffer is cut at its end, leaving room for the terminating zero.
    if (n >= (size_t)size)
        n = (size_t)size - 1;
    memcpy(out, text, n);
    out[n] = 0;
    return negative;
}
