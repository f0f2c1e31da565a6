#include "paths/line.h"

#include <cstdlib>

#include "core/memory.h"
#include "core/misc.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "view/draw.h"
#include "view/status.h"

namespace {

// The drag, from a press that started until its release.
struct LineDrag {
    int dragging;
    FPOINT start, end;  // page points
};
LineDrag drag;

// A mouse point (buffer pixels) as a snapped page point.
FPOINT takePoint(HWND hwnd, POINT point) {
    FPOINT p;
    convertBufferToGlobal(hwnd, &point, &p, 1);
    snapToGrid(hwnd, &p);
    return p;
}

bool onCanvas(FPOINT p) {
    POINT w;
    convertFixedToPoints(&p, &w, 1);
    return w.x >= 0 && w.x <= CANVAS_POINTS && w.y >= 0 && w.y <= CANVAS_POINTS;
}

// Inverts the rubber band on the window's own context, clipped to the canvas;
// drawing it twice gives back the pixels exactly.
void invertBand(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    int saved = SaveDC(dc);
    applyDrawOrigin(hwnd, dc);
    setDrawClipRegion(hwnd, dc, nullptr);
    int oldRop = SetROP2(dc, R2_NOTXORPEN);
    FPOINT ends[2] = {drag.start, drag.end};
    POINT px[2];
    convertGlobalToBuffer(hwnd, ends, px, 2);
    MoveTo(dc, px[0].x, px[0].y);
    LineTo(dc, px[1].x, px[1].y);
    SetROP2(dc, oldRop);
    RestoreDC(dc, saved);
    ReleaseDC(hwnd, dc);
}

}  // namespace

void constrainLine(FPOINT start, FPOINT *end) {
    if (!end)
        return;
    Fixed dx = end->x - start.x, dy = end->y - start.y;
    Fixed ax = std::abs(dx), ay = std::abs(dy);
    if (ay > ax) {
        if (2 * ax > ay)
            end->x = start.x + (dx < 0 ? -ay : ay);
        else
            end->x = start.x;
    } else {
        if (2 * ay > ax)
            end->y = start.y + (dy < 0 ? -ax : ax);
        else
            end->y = start.y;
    }
}

int startLine(HWND hwnd, UINT keys, POINT point) {
    (void)keys;
    drag.dragging = 0;
    FPOINT p = takePoint(hwnd, point);
    drag.start = drag.end = p;
    if (!onCanvas(p))
        return 0;
    drag.dragging = 1;
    statusStartEnd(hwnd, drag.start, drag.end);
    return 1;
}

void drawLine(HWND hwnd, UINT keys, POINT point) {
    if (!drag.dragging)
        return;
    FPOINT candidate = takePoint(hwnd, point);
    if (keys & MK_SHIFT)
        constrainLine(drag.start, &candidate);
    if (!onCanvas(candidate))
        return;
    invertBand(hwnd);
    drag.end = candidate;
    invertBand(hwnd);
    statusStartEnd(hwnd, drag.start, drag.end);
}

void endLine(HWND hwnd, UINT keys, POINT point) {
    if (!drag.dragging)
        return;
    drag.dragging = 0;
    invertBand(hwnd);
    statusMagnify(hwnd);
    pleaseWait(hwnd);
    FPOINT p = takePoint(hwnd, point);
    if (keys & MK_SHIFT)
        constrainLine(drag.start, &p);
    if (onCanvas(p))
        drag.end = p;
    if (drag.end.x == drag.start.x && drag.end.y == drag.start.y) {
        goAhead(hwnd);
        return;
    }
    HGLOBAL h = floatalloc(2 * sizeof(cwNode));
    if (!h) {
        goAhead(hwnd);
        return;
    }
    {
        BlockLock<cwNode> nodes(h);
        if (!nodes) {
            floatfree(h);
            goAhead(hwnd);
            return;
        }
        nodes[0].pt = drag.start;
        nodes[1].pt = drag.end;
        createCurve(hwnd, nodes.get(), 2, PATH_LINE);
    }
    createElement(hwnd, h, 2, PATH_LINE);
}

int getLineDrag(FPOINT *start, FPOINT *end) {
    if (start)
        *start = drag.start;
    if (end)
        *end = drag.end;
    return drag.dragging;
}
