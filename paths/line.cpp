/*
 * Turns one press, drag and release into a straight two-node path. The band functions do the work,
 * given lineTool's shape, constraint and status functions and the one drag record kept here, so a
 * single line drag can be open at a time.
 */
#include "paths/line.h"

#include <cstdlib>

#include "model/element.h"
#include "paths/band.h"
#include "platform/gdi.h"
#include "view/status.h"

namespace {

BandDrag drag;

void lineShape(HDC dc, const POINT px[2]) {
    MoveTo(dc, px[0].x, px[0].y);
    LineTo(dc, px[1].x, px[1].y);
}

const BandTool lineTool = {lineShape, constrainLine, statusStartEnd};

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
        // With dx = 10 and dy = 6, 12 > 10 picks the diagonal and y becomes start.y + 10; with dy
        // = 4, 8 is not above 10 and the line goes level.
        if (2 * ay > ax)
            end->y = start.y + (dy < 0 ? -ax : ax);
        else
            end->y = start.y;
    }
}

int startLine(HWND hwnd, UINT keys, POINT point) {
    (void)keys;
    return startBand(hwnd, &drag, lineTool, point);
}

void drawLine(HWND hwnd, UINT keys, POINT point) { moveBand(hwnd, &drag, lineTool, keys, point); }

void endLine(HWND hwnd, UINT keys, POINT point) {
    if (!endBand(hwnd, &drag, lineTool, keys, point))
        return;
    const FPOINT ends[2] = {drag.start, drag.end};
    createBandElement(hwnd, ends, 2, PATH_LINE);
}

int getLineDrag(FPOINT *start, FPOINT *end) {
    if (start)
        *start = drag.start;
    if (end)
        *end = drag.end;
    return drag.dragging;
}
