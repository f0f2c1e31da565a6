/*
 * Runs a two-point drag from press to release and turns its points into a path element. The drag
 * calls share one BandDrag, whose dragging flag makes stray moves and releases do nothing. The
 * band is shown by inversion, so it is erased at the stored end before that end is replaced. When
 * endBand answers 1 the wait cursor is still up.
 */
#include "paths/band.h"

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

// Inverts the band on the window's own context, clipped to the canvas;
// drawing it twice gives back the pixels exactly.
void invertBand(HWND hwnd, const BandDrag *drag, const BandTool &tool) {
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    int saved = SaveDC(dc);
    applyDrawOrigin(hwnd, dc);
    setDrawClipRegion(hwnd, dc, nullptr);
    int oldRop = SetROP2(dc, R2_NOTXORPEN);
    FPOINT ends[2] = {drag->start, drag->end};
    POINT px[2];
    // The ends are mapped afresh on every call, so an erase hits the same pixels only while zoom
    // and scroll stand still.
    convertGlobalToBuffer(hwnd, ends, px, 2);
    tool.shape(dc, px);
    SetROP2(dc, oldRop);
    RestoreDC(dc, saved);
    ReleaseDC(hwnd, dc);
}

}  // namespace

int startBand(HWND hwnd, BandDrag *drag, const BandTool &tool, POINT point) {
    drag->dragging = 0;
    FPOINT p = takePoint(hwnd, point);
    // The press draws no band, yet the first move or release inverts one from start to start: a
    // tool's shape must leave no pixels for equal points.
    drag->start = drag->end = p;
    if (!onCanvas(p))
        return 0;
    drag->dragging = 1;
    tool.status(hwnd, drag->start, drag->end);
    return 1;
}

void moveBand(HWND hwnd, BandDrag *drag, const BandTool &tool, UINT keys, POINT point) {
    if (!drag->dragging)
        return;
    FPOINT candidate = takePoint(hwnd, point);
    if (keys & MK_SHIFT)
        tool.constrain(drag->start, &candidate);
    // Tested after the constraint, which can itself carry the point off the canvas.
    if (!onCanvas(candidate))
        return;
    invertBand(hwnd, drag, tool);
    drag->end = candidate;
    invertBand(hwnd, drag, tool);
    tool.status(hwnd, drag->start, drag->end);
}

int endBand(HWND hwnd, BandDrag *drag, const BandTool &tool, UINT keys, POINT point) {
    if (!drag->dragging)
        return 0;
    drag->dragging = 0;
    invertBand(hwnd, drag, tool);
    statusMagnify(hwnd);
    pleaseWait(hwnd);
    FPOINT p = takePoint(hwnd, point);
    if (keys & MK_SHIFT)
        tool.constrain(drag->start, &p);
    if (onCanvas(p))
        drag->end = p;
    // Compared after snapping, so a short drag that snaps back to the start makes nothing.
    if (drag->end.x == drag->start.x && drag->end.y == drag->start.y) {
        goAhead(hwnd);
        return 0;
    }
    return 1;
}

void createBandElement(HWND hwnd, const FPOINT *points, int count, int kind) {
    HGLOBAL h = floatalloc((DWORD)(count * sizeof(cwNode)));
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
        for (int i = 0; i < count; ++i)
            nodes[i].pt = points[i];
        createCurve(hwnd, nodes.get(), count, kind);
    }
    // The lock's scope has ended, so the block is unlocked when its handle is passed on.
    createElement(hwnd, h, count, kind);
}
