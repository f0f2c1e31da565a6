#include "paths/oval.h"

#include <cstdlib>

#include "model/element.h"
#include "paths/band.h"
#include "platform/gdi.h"
#include "view/status.h"
#include "view/toolbox.h"

namespace {

// The drag of the oval tools, apart from the line tool's.
BandDrag drag;

// The ellipse inside the pixels' rectangle, with the context's pen and brush.
void ovalShape(HDC dc, const POINT px[2]) {
    int l = px[0].x < px[1].x ? px[0].x : px[1].x, r = px[0].x < px[1].x ? px[1].x : px[0].x;
    int t = px[0].y < px[1].y ? px[0].y : px[1].y, b = px[0].y < px[1].y ? px[1].y : px[0].y;
    // An empty rectangle is no ellipse: nothing to draw, nothing to remove.
    if (l < r && t < b)
        Ellipse(dc, l, t, r, b);
}

const BandTool ovalTool = {ovalShape, constrainOval, statusTwoPoints};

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
    return startBand(hwnd, &drag, ovalTool, point);
}

void drawOval(HWND hwnd, UINT keys, POINT point) { moveBand(hwnd, &drag, ovalTool, keys, point); }

void endOval(HWND hwnd, UINT keys, POINT point, int tool) {
    if (!endBand(hwnd, &drag, ovalTool, keys, point))
        return;
    FPOINT pts[4];
    setOvalPoints(drag.start, drag.end, tool, pts);
    createBandElement(hwnd, pts, 4, PATH_OVAL);
}

int getOvalDrag(FPOINT *start, FPOINT *end) {
    if (start)
        *start = drag.start;
    if (end)
        *end = drag.end;
    return drag.dragging;
}
