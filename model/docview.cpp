// The document's view operations: repaint, zoom click, set magnification and
// fit in window. They live with the document because they walk its elements.
#include "model/docview.h"

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/document.h"
#include "model/element.h"
#include "model/outline.h"
#include "model/textcalls.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "view/draw.h"
#include "view/grabber.h"
#include "view/status.h"
#include "type/caret.h"
#include "view/select.h"
#include "view/toolbox.h"
#include "view/rulr.h"

namespace {


HWND mainOf(HWND hwnd) {
    MainEDLock ed(hwnd);
    return ed ? ed->hwndMain : 0;
}

// The zoom tool's cursor shows whether a further step is possible; the
// toolbox sets it once it owns the cursors.
void refreshZoomCursor(HWND hwnd, int stepPossible, int direction) {}

// The steps that follow every change of scale, once the offsets are chosen.
void finishScaleChange(HWND hwnd) {
    reshapeDocument(hwnd);
    setWindowScrollers(hwnd);
    changeDrawOrigin(hwnd);
    statusMagnify(hwnd);
    eraseDocument(hwnd);
    readyRulrUnit(mainOf(hwnd));
}

// A glyph bent afresh in this paint can land past all that was known of its
// element before (box), where the paint's clip may have kept it off the
// screen: the element's whole area is painted again in the next paint,
// when all of it is known. Buffer pixels.
void repaintWhereGrown(HWND hwnd, cwElement *e, const RECT &box) {
    RECT after = elementInkArea(hwnd, e), grown;
    UnionRect(&grown, &box, &after);
    if (EqualRect(&grown, &box))
        return;
    POINT origin;
    getDrawOrigin(hwnd, &origin);
    OffsetRect(&after, -origin.x, -origin.y);
    InflateRect(&after, 4, 4);
    RECT client, shown;
    GetClientRect(hwnd, &client);
    if (IntersectRect(&shown, &after, &client))
        InvalidateRect(hwnd, &shown, FALSE);
}

// The elements, back to front, between the canvas background and the
// restore of the context: each whose bounds meet update is drawn, then the
// selection outlines go on top.
void showElements(HWND hwnd, HDC dc, const RECT *update) {
    HGLOBAL hElements = 0;
    int count = 0;
    {
        MainEDLock ed(hwnd);
        if (!ed)
            return;
        hElements = ed->hElements;
        count = ed->elementCount;
    }
    if (!hElements || count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        BlockLock<cwElement> elements(hElements);
        if (!elements)
            return;
        // An element without characters draws nothing under its outline:
        // a run of them is passed over under one lock.
        for (; i < count && (!elements[i].hChars || elements[i].charCount <= 0); ++i)
            markOutlineAsHidden(hwnd, &elements[i]);
        if (i == count)
            break;
        cwElement *e = &elements[i];
        markOutlineAsHidden(hwnd, e);
        RECT box = elementInkArea(hwnd, e), meet;
        if (!update || IntersectRect(&meet, &box, update)) {
            // The area can grow only where a glyph's place was recorded anew.
            const unsigned long inkBoxes = cwInkBoxCount();
            drawElement(hwnd, e, dc);
            if (update && cwInkBoxCount() != inkBoxes)
                repaintWhereGrown(hwnd, e, box);
        }
    }
    // Drawing outlines changes no element's place: one lock for them all.
    BlockLock<cwElement> elements(hElements);
    if (!elements)
        return;
    showOutlines(hwnd, elements.get(), count, dc);
}

}  // namespace

void eraseDocument(HWND hwnd) {
    if (hwnd)
        InvalidateRect(hwnd, nullptr, FALSE);
}

void showDocument(HWND hwnd, HDC dc, const RECT *updateRect) {
    if (!dc || !GetWindowWord(hwnd, 0))
        return;
    pleaseWait(hwnd);
    // The caret (text tool) and the rotation centre mark (rotate tool) are
    // drawn by inversion: they come off before the paint and back after it.
    const int tool = nWhatTool(hwnd);
    if (tool == textTool)
        hideCaret(hwnd, 1, 0);
    else if (tool == rotateTool)
        hideRotateCenter(hwnd);

    HPALETTE palette = 0;
    BYTE viewFlags = 0;
    {
        MainEDLock ed(hwnd);
        if (ed) {
            palette = ed->hPalette;
            viewFlags = ed->viewFlags;
        }
    }
    HPALETTE oldPalette = 0;
    if (palette) {
        oldPalette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }

    RECT visible;
    getVisibleRect(hwnd, &visible);
    FPOINT canvasCorner = {wholeFixed(CANVAS_POINTS), wholeFixed(CANVAS_POINTS)};
    POINT canvasEnd;
    convertGlobalToBuffer(hwnd, &canvasCorner, &canvasEnd, 1);
    RECT canvas = {0, 0, canvasEnd.x, canvasEnd.y};

    if (visible.right - visible.left > CANVAS_POINTS ||
        visible.bottom - visible.top > CANVAS_POINTS) {
        // The client area in buffer pixels: the window origin moved it.
        RECT client;
        GetClientRect(hwnd, &client);
        POINT origin;
        getDrawOrigin(hwnd, &origin);
        OffsetRect(&client, origin.x, origin.y);
        HBRUSH grey = (HBRUSH)GetStockObject(GRAY_BRUSH);
        RECT strips[4] = {
            {client.left, client.top, client.right, canvas.top},       // above
            {client.left, canvas.bottom, client.right, client.bottom},  // below
            {client.left, canvas.top, canvas.left, canvas.bottom},     // left
            {canvas.right, canvas.top, client.right, canvas.bottom},   // right
        };
        for (const RECT &r : strips)
            if (r.right > r.left && r.bottom > r.top)
                FillRect(dc, &r, grey);
        // A 24-point shadow under the canvas's right and bottom edges.
        FPOINT shadow[4] = {{wholeFixed(CANVAS_POINTS), wholeFixed(24)},
                            {wholeFixed(CANVAS_POINTS + 24), wholeFixed(CANVAS_POINTS + 24)},
                            {wholeFixed(24), wholeFixed(CANVAS_POINTS)},
                            {wholeFixed(CANVAS_POINTS + 24), wholeFixed(CANVAS_POINTS + 24)}};
        POINT s[4];
        convertGlobalToBuffer(hwnd, shadow, s, 4);
        HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
        RECT right = {s[0].x, s[0].y, s[1].x, s[1].y};
        RECT bottom = {s[2].x, s[2].y, s[3].x, s[3].y};
        FillRect(dc, &right, black);
        FillRect(dc, &bottom, black);
    }

    FillRect(dc, &canvas, (HBRUSH)GetStockObject(WHITE_BRUSH));

    int saved = SaveDC(dc);
    IntersectClipRect(dc, canvas.left, canvas.top, canvas.right, canvas.bottom);
    // The tracing picture lies under everything, the grid included.
    paintBkgd(hwnd, dc);
    if (viewFlags & VIEW_GRID)
        drawGrid(hwnd, dc);
    drawPageEdges(hwnd, dc);
    showElements(hwnd, dc, updateRect);
    RestoreDC(dc, saved);

    if (palette)
        SelectPalette(dc, oldPalette, FALSE);
    if (tool == textTool && getDocumentSelect(hwnd)) {
        moveCaret(hwnd);
        showCaret(hwnd, 0);
    } else if (tool == rotateTool) {
        showRotateCenter(hwnd);
    }
    goAhead(hwnd);
}

void scaleDocument(HWND hwnd, WPARAM keys, POINT point) {
    if (!GetWindowWord(hwnd, 0))
        return;
    FPOINT p;
    convertBufferToGlobal(hwnd, &point, &p, 1);
    int d = isZoomIn(hwnd) ? 1 : -1;
    if (GetKeyState(VK_MENU) < 0)
        d = -d;
    int s = getDrawScale(hwnd) + d;
    if (s < DRAW_SCALE_MIN || s > DRAW_SCALE_MAX)
        return;
    refreshZoomCursor(hwnd, changeDrawScale(hwnd, d), d);
    RECT v;
    getVisibleRect(hwnd, &v);
    // Half the new extent, half points kept, so the click lands in the middle.
    Fixed halfW = wholeFixed(v.right - v.left) >> 1;
    Fixed halfH = wholeFixed(v.bottom - v.top) >> 1;
    setScrollOffsets(hwnd, p.x - halfW, p.y - halfH);
    finishScaleChange(hwnd);
}

void setDocumentSize(HWND hwnd, int delta) {
    if (!GetWindowWord(hwnd, 0))
        return;
    int possible = changeDrawScale(hwnd, delta);
    if (currentTool(hwnd) == zoomTool)
        refreshZoomCursor(hwnd, possible, 1);
    initializeWindowScrollers(hwnd);
    finishScaleChange(hwnd);
}

int fitDocumentDelta(int pw, int ph, int w, int h) {
    if (pw > w || ph > h) {
        // Out until the page fits; 2^k stays small (a view is at least one point).
        int k = 0;
        while (k < 30 && (((int64_t)w << k) < pw || ((int64_t)h << k) < ph))
            ++k;
        return -k;
    }
    if (pw == w)
        return -1;
    int k = 0;
    // h >> k reaches 0, at most the page height, within 31 steps.
    while (k < 31) {
        if ((h >> k) <= ph)
            break;
        ++k;
        if ((w >> k) <= pw)
            break;
    }
    return k - 1;
}

void fitDocumentInWindow(HWND hwnd) {
    if (!GetWindowWord(hwnd, 0))
        return;
    int pw, ph;
    {
        MainEDLock ed(hwnd);
        if (!ed)
            return;
        pw = roundFixed(ed->pageRect[2] - ed->pageRect[0]);
        ph = roundFixed(ed->pageRect[3] - ed->pageRect[1]);
    }
    RECT v;
    getVisibleRect(hwnd, &v);
    int delta = fitDocumentDelta(pw, ph, v.right - v.left, v.bottom - v.top);
    if (delta != 0)
        setDocumentSize(hwnd, delta);
}
