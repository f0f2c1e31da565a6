#include "paths/oval.h"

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
#include "view/toolbox.h"

namespace {

// The drag of the oval tools, apart from the line tool's.
struct OvalDrag {
    int dragging;
    FPOINT start, end;  // page points
};
OvalDrag drag;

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

// Inverts the rubber ellipse with the context's pen and brush, clipped to the
// canvas; drawing it twice gives back the pixels exactly.
void invertBand(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    int saved = SaveDC(dc);
    applyDrawOrigin(hwnd, dc);
    setDrawClipRegion(hwnd, dc, nullptr);
    int oldRop = SetROP2(dc, R2_NOTXORPEN);
    FPOINT corners[2] = {drag.start, drag.end};
    POINT px[2];
    convertGlobalToBuffer(hwnd, corners, px, 2);
    int l = px[0].x < px[1].x ? px[0].x : px[1].x, r = px[0].x < px[1].x ? px[1].x : px[0].x;
    int t = px[0].y < px[1].y ? px[0].y : px[1].y, b = px[0].y < px[1].y ? px[1].y : px[0].y;
    // An empty rectangle is no ellipse: nothing to draw, nothing to remove.
    if (l < r && t < b)
        Ellipse(dc, l, t, r, b);
    SetROP2(dc, oldRop);
    RestoreDC(dc, saved);
    ReleaseDC(hwnd, dc);
}

}  // namespace

void constrainOval(FPOINT start, FPOINT *end) {
    if (!end)
        return;
    Fixed ax = std::abs(end->x - start.x), ay = std::abs(end->y - start.y);
    Fixed m = ax > ay ? ax : ay;
    end->x = end->x > start.x ? start.x + m : start.x - m;
    end->y = end->y > start.y ? start.y + m : start.y - m;
}

void setOvalPoints(FPOINT start, FPOINT end, int tool, FPOINT nodes[4]) {
    Fixed x0 = start.x, y0 = start.y, x1 = end.x, y1 = end.y;
    // The 32-bit sum halved by a shift, as everywhere on the canvas.
    Fixed mx = (Fixed)((x0 + x1) >> 1), my = (Fixed)((y0 + y1) >> 1);
    Fixed xmin = x0 < x1 ? x0 : x1, xmax = x0 < x1 ? x1 : x0;
    bool down = y0 < y1;
    nodes[0] = FPOINT{mx, y0};
    nodes[2] = FPOINT{mx, y1};
    // With y growing downward, going from the top edge to the right side runs
    // clockwise on the screen; from the bottom edge to the left side too.
    bool rightFirst = tool == ovalOutTool ? down : !down;
    nodes[1] = FPOINT{rightFirst ? xmax : xmin, my};
    nodes[3] = FPOINT{rightFirst ? xmin : xmax, my};
}

int startOval(HWND hwnd, UINT keys, POINT point) {
    (void)keys;
    drag.dragging = 0;
    FPOINT p = takePoint(hwnd, point);
    drag.start = drag.end = p;
    if (!onCanvas(p))
        return 0;
    drag.dragging = 1;
    statusTwoPoints(hwnd, drag.start, drag.end);
    return 1;
}

void drawOval(HWND hwnd, UINT keys, POINT point) {
    if (!drag.dragging)
        return;
    FPOINT candidate = takePoint(hwnd, point);
    if (keys & MK_SHIFT)
        constrainOval(drag.start, &candidate);
    if (!onCanvas(candidate))
        return;
    invertBand(hwnd);
    drag.end = candidate;
    invertBand(hwnd);
    statusTwoPoints(hwnd, drag.start, drag.end);
}

void endOval(HWND hwnd, UINT keys, POINT point, int tool) {
    if (!drag.dragging)
        return;
    drag.dragging = 0;
    invertBand(hwnd);
    statusMagnify(hwnd);
    pleaseWait(hwnd);
    FPOINT p = takePoint(hwnd, point);
    if (keys & MK_SHIFT)
        constrainOval(drag.start, &p);
    if (onCanvas(p))
        drag.end = p;
    if (drag.end.x == drag.start.x && drag.end.y == drag.start.y) {
        goAhead(hwnd);
        return;
    }
    HGLOBAL h = floatalloc(4 * sizeof(cwNode));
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
        FPOINT pts[4];
        setOvalPoints(drag.start, drag.end, tool, pts);
        for (int i = 0; i < 4; ++i)
            nodes[i].pt = pts[i];
        createCurve(hwnd, nodes.get(), 4, PATH_OVAL);
    }
    createElement(hwnd, h, 4, PATH_OVAL);
}

int getOvalDrag(FPOINT *start, FPOINT *end) {
    if (start)
        *start = drag.start;
    if (end)
        *end = drag.end;
    return drag.dragging;
}
