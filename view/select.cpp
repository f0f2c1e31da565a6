// The select and rotate tools. Only feedback is drawn while the button is
// down (outlines, the moving parts of outlines, the marquee, the centre
// mark), each by inversion; elements are rebuilt and repainted once, at the
// release.
#include "view/select.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/document.h"
#include "model/element.h"
#include "model/node.h"
#include "model/outline.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "view/draw.h"
#include "view/status.h"
#include "view/toolbox.h"

namespace {

// Hit tolerances in pixels, on each axis inclusive.
enum { NODE_TOLERANCE = 5, HANDLE_TOLERANCE = 4 };
// Half extents of the centre mark and its hit box (points and pixels): from
// centre - 8 to centre + 9, the far edge exclusive.
enum { CENTER_BEFORE = 8, CENTER_AFTER = 9 };
// Pixels added on every side of an area invalidated after a change, for the
// node squares and handles drawn around an element.
enum { INVALIDATE_MARGIN = 4 };
// Points added on every side of an element's box for a Ctrl-click on its path.
enum { ADD_NODE_MARGIN = 4 };
// The state that makes a node the adjusting one with both handles selected.
enum { NODE_DOUBLE_CLICKED = NODE_ADJUSTING | NODE_IN_SELECTED | NODE_OUT_SELECTED };

const double kPi = 3.14159265358979323846;

int16_t selectMode = SELECT_IDLE;
SelectDrag drag = {};
int16_t centerShownCount = 0;
int16_t overCenter = 0;
// A handle drag moved handles during the moves: the element must be rebuilt
// at the release even when the pointer came back to the press point.
bool handlesMoved = false;
// A rotation turned the outlines during the moves: the release must rebuild
// the elements even when the final turn is 0.
bool outlinesTurned = false;


POINT pixelOf(HWND hwnd, FPOINT p) {
    POINT q = {0, 0};
    convertGlobalToBuffer(hwnd, &p, &q, 1);
    return q;
}

FPOINT pageOf(HWND hwnd, POINT p) {
    FPOINT q = {0, 0};
    convertBufferToGlobal(hwnd, &p, &q, 1);
    return q;
}

FPOINT snapped(HWND hwnd, FPOINT p) {
    snapToGrid(hwnd, &p);
    return p;
}

POINT wholePointsOf(FPOINT p) { return POINT{roundFixed(p.x), roundFixed(p.y)}; }

bool samePoint(FPOINT a, FPOINT b) { return a.x == b.x && a.y == b.y; }

// A pixel tolerance as page points at the current zoom.
FPOINT tolerance(HWND hwnd, int pixels) {
    POINT px = {pixels, pixels};
    FPOINT pts = {0, 0};
    convertPixelsToPoints(hwnd, &px, &pts, 1);
    return pts;
}

bool within(FPOINT a, FPOINT p, FPOINT tol) {
    int64_t dx = (int64_t)a.x - p.x, dy = (int64_t)a.y - p.y;
    return (dx < 0 ? -dx : dx) <= tol.x && (dy < 0 ? -dy : dy) <= tol.y;
}

FPOINT plus(FPOINT a, FPOINT b) { return FPOINT{a.x + b.x, a.y + b.y}; }

// The nearest Fixed of a sine or cosine: truncation would shrink the
// outlines a little at every step of a rotation drag.
Fixed nearestFixed(double v) { return (Fixed)std::lround(v * 65536.0); }

bool hasDocument(HWND hwnd) {
    MainEDLock ed(hwnd);
    return ed && ed->hElements && ed->elementCount > 0;
}

// A window DC saved and clipped to the canvas for one operation.
class ClippedDC {
public:
    explicit ClippedDC(HWND hwnd) : hwnd_(hwnd) { dc_ = getClippedWindowDC(hwnd, &saved_); }
    ~ClippedDC() {
        if (dc_)
            releaseClippedWindowDC(hwnd_, dc_, saved_);
    }
    ClippedDC(const ClippedDC &) = delete;
    ClippedDC &operator=(const ClippedDC &) = delete;
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_ = 0;
    int saved_ = 0;
};

// ---- hit testing ----

// Nodes and handles of a selected element: baseline nodes first, then the
// top path; the first node that answers ends the search.
int hitTestNodes(HWND hwnd, const cwElement *e, FPOINT p, bool nodesOnly) {
    if (!e->selected)
        return HIT_NOTHING;
    const FPOINT nodeTol = tolerance(hwnd, NODE_TOLERANCE);
    const FPOINT handleTol = tolerance(hwnd, HANDLE_TOLERANCE);
    const int n = e->nodeCount;
    const HGLOBAL paths[2] = {e->hBaseNodes, e->hTopNodes};
    for (int path = 0; path < 2; ++path) {
        BlockLock<cwNode> nodes(paths[path]);
        if (!nodes)
            continue;
        for (int j = 0; j < n; ++j) {
            const cwNode &node = nodes[j];
            if (within(node.pt, p, nodeTol))
                return path * n + j;
            if (nodesOnly || node.nodeState <= NODE_SELECTED)
                continue;
            int answer = HIT_NOTHING;
            if (within(plus(node.pt, node.inVec), p, handleTol))
                answer = HIT_IN_HANDLE;
            if (within(plus(node.pt, node.outVec), p, handleTol))
                answer = HIT_OUT_HANDLE;
            if (answer != HIT_NOTHING)
                return answer;
        }
    }
    return HIT_NOTHING;
}

int hitTestElementBody(HWND hwnd, cwElement *e, FPOINT p) {
    HRGN region = getElementRegion(hwnd, e, 1, 1);
    if (!region)
        return HIT_NOTHING;
    POINT w = wholePointsOf(p);
    BOOL in = PtInRegion(region, w.x, w.y);
    DeleteObject(region);
    return in ? HIT_BODY : HIT_NOTHING;
}

// ---- boxes ----

void storeDragRect(const RECT &r) {
    drag.dragRect[0] = (int16_t)r.left;
    drag.dragRect[1] = (int16_t)r.top;
    drag.dragRect[2] = (int16_t)r.right;
    drag.dragRect[3] = (int16_t)r.bottom;
}

// dragRect = the union of the pixel boxes of the selected elements and, when
// also >= 0, of element also.
void setDragRectFromSelection(HWND hwnd, int also) {
    RECT all = {0, 0, 0, 0};
    bool any = false;
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (!e->selected && i != also)
            continue;
        RECT r = elementInkArea(hwnd, e);
        if (!any) {
            all = r;
            any = true;
        } else {
            UnionRect(&all, &all, &r);
        }
    }
    storeDragRect(all);
}

void setDragRectFromElement(HWND hwnd, int index) {
    ElementsLock lock(hwnd);
    if (cwElement *e = lock.at(index))
        storeDragRect(elementInkArea(hwnd, e));
}

// The area of the elements before their change, in window pixels.
void invalidateDragRect(HWND hwnd) {
    POINT origin;
    getDrawOrigin(hwnd, &origin);
    RECT r = {drag.dragRect[0], drag.dragRect[1], drag.dragRect[2], drag.dragRect[3]};
    OffsetRect(&r, -origin.x, -origin.y);
    InflateRect(&r, INVALIDATE_MARGIN, INVALIDATE_MARGIN);
    InvalidateRect(hwnd, &r, FALSE);
}

// ---- feedback ----

// An inverting dotted rectangle between two page points.
void drawMarquee(HWND hwnd, HDC dc, FPOINT a, FPOINT b) {
    if (!dc)
        return;
    POINT pa = pixelOf(hwnd, a), pb = pixelOf(hwnd, b);
    HPEN pen = CreatePen(PS_DOT, 0, RGB(0, 0, 0));
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : 0;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    int oldRop = SetROP2(dc, R2_NOTXORPEN);
    int oldBk = SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, pa.x < pb.x ? pa.x : pb.x, pa.y < pb.y ? pa.y : pb.y,
              pa.x < pb.x ? pb.x : pa.x, pa.y < pb.y ? pb.y : pa.y);
    SetBkMode(dc, oldBk);
    SetROP2(dc, oldRop);
    SelectObject(dc, oldBrush);
    if (pen) {
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}

void drawRotateCenterMark(HWND hwnd) {
    ClippedDC dc(hwnd);
    if (!dc.get())
        return;
    POINT c = pixelOf(hwnd, drag.rotateCenter);
    HGDIOBJ oldBrush = SelectObject(dc.get(), GetStockObject(NULL_BRUSH));
    int oldRop = SetROP2(dc.get(), R2_NOTXORPEN);
    Ellipse(dc.get(), c.x - CENTER_BEFORE, c.y - CENTER_BEFORE, c.x + CENTER_AFTER,
            c.y + CENTER_AFTER);
    MoveTo(dc.get(), c.x - CENTER_BEFORE, c.y);
    LineTo(dc.get(), c.x + CENTER_AFTER, c.y);
    MoveTo(dc.get(), c.x, c.y - CENTER_BEFORE);
    LineTo(dc.get(), c.x, c.y + CENTER_AFTER);
    SetROP2(dc.get(), oldRop);
    SelectObject(dc.get(), oldBrush);
}

// Removes (or draws again) the moving parts of every element's outline.
void toggleTempParts(HWND hwnd, HDC dc) {
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i)
        showTempOutlineParts(hwnd, lock.at(i), dc);
}

FPOINT adjustedNodePoint(HWND hwnd, int index, FPOINT fallback) {
    ElementsLock lock(hwnd);
    cwNode node;
    if (cwElement *e = lock.at(index))
        if (getNodeBeingAdjusted(hwnd, e, &node))
            return node.pt;
    return fallback;
}

// The first adjusting node among the selected elements.
bool firstAdjustedNode(HWND hwnd, FPOINT *pt) {
    ElementsLock lock(hwnd);
    cwNode node;
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (e->selected && getNodeBeingAdjusted(hwnd, e, &node)) {
            *pt = node.pt;
            return true;
        }
    }
    return false;
}

// Makes element index the only selected one and edits its nodes with its
// outline up: every outline comes off and the other elements are
// deselected first; after edit(e) its bounds go stale and its outline is
// drawn again.
template <class F>
void editAlone(HWND hwnd, int index, F edit) {
    hideAllOutlines(hwnd);
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i)
        if (i != index && lock.at(i)->selected)
            selectElement(hwnd, lock.at(i), 0);
    cwElement *e = lock.at(index);
    selectOutline(hwnd, e, 0);
    edit(e);
    e->flags |= ELEMENT_BOUNDS_STALE;
    ClippedDC dc(hwnd);
    if (dc.get())
        showOutline(hwnd, e, dc.get(), 0, 0);
}

// ---- Ctrl-click ----

// Deletes the node under p of the frontmost selected element that has one,
// or adds a node where p lies on the path of the frontmost selected element
// it lies on.
void toggleNodeAtPoint(HWND hwnd, FPOINT p) {
    pleaseWait(hwnd);
    const POINT w = wholePointsOf(p);
    int added = -1;
    {
        ElementsLock lock(hwnd);
        for (int i = lock.count() - 1; i >= 0; --i) {
            cwElement *e = lock.at(i);
            int node = hitTestNodes(hwnd, e, p, true);
            if (node >= 0) {
                selectOutline(hwnd, e, 0);
                eraseElement(hwnd, e);
                deleteNode(hwnd, e, node);
                e->flags |= ELEMENT_BOUNDS_STALE;
                eraseElement(hwnd, e);
                break;
            }
            if (!e->selected)
                continue;
            getElementBoundingBox(hwnd, e);
            if (w.x < e->bounds[0] - ADD_NODE_MARGIN || w.x > e->bounds[2] + ADD_NODE_MARGIN ||
                w.y < e->bounds[1] - ADD_NODE_MARGIN || w.y > e->bounds[3] + ADD_NODE_MARGIN)
                continue;
            const int n = e->nodeCount;
            int segment = -1;
            Fixed offset = 0;
            {
                BlockLock<cwNode> base(e->hBaseNodes), top(e->hTopNodes);
                if (!base || !top)
                    continue;
                segment = isPointOnCurve(base.get(), n, w, e->pathKind, &offset);
                if (segment < 0) {
                    segment = isPointOnCurve(top.get(), n, w, e->pathKind, &offset);
                    if (segment >= 0) {
                        // The same fraction of the baseline's segment: the
                        // offset scaled by baseline length over top length.
                        int next = segment + 1 < n ? segment + 1 : 0;
                        Fixed topLen = top[next].segLen, baseLen = base[next].segLen;
                        if (topLen > 0)
                            offset = (Fixed)((int64_t)offset * baseLen / topLen);
                    }
                }
            }
            if (segment < 0)
                continue;
            // A click that snapped onto a node would put a second node on
            // top of it, a segment of no length.
            if (offset <= 0)
                break;
            added = i;
            lock.unlock();
            // The new node reshapes the segment it splits, and the glyphs
            // along the path move: where they were and where they go are
            // repainted.
            editAlone(hwnd, added, [&](cwElement *target) {
                eraseElement(hwnd, target);
                addNode(hwnd, target, segment, offset);
                eraseElement(hwnd, target);
            });
            break;
        }
    }
    goAhead(hwnd);
}

// ---- rotation ----

double angleTo(FPOINT p, FPOINT c) {
    return std::atan2(fixedToDouble(p.y - c.y), fixedToDouble(p.x - c.x));
}

// The turn from the press to q, in (-pi, pi], held to steps of 45 degrees
// with Shift (a step is taken from 22.5 degrees on).
double turnTo(FPOINT q, UINT keys) {
    double t = angleTo(q, drag.rotateCenter) - angleTo(drag.startPoint, drag.rotateCenter);
    while (t > kPi)
        t -= 2 * kPi;
    while (t <= -kPi)
        t += 2 * kPi;
    if (keys & MK_SHIFT) {
        t = t > 0 ? t + kPi / 8 : t - kPi / 8;
        double steps = std::floor(std::fabs(t) * 4 / kPi);
        t = (t < 0 ? -1.0 : 1.0) * (kPi / 4) * steps;
    }
    return t;
}

// The turn of the drag at page point q (radians, from the start point):
// answers it and writes the step since the last point to *increment.
double nextTurn(FPOINT q, UINT keys, double *increment) {
    double t = turnTo(q, keys);
    double a = angleTo(drag.startPoint, drag.rotateCenter) + t;
    *increment = a - drag.lastAngle;
    drag.lastAngle = a;
    return t;
}

void moveRotateCenter(HWND hwnd, POINT point) {
    hideRotateCenter(hwnd);
    setRotateCenter(hwnd, point);
    showRotateCenter(hwnd);
    showRotationStatus(hwnd, 0, 0);
}

}  // namespace

// ---- select tool ----

int hitTestSelection(HWND hwnd, FPOINT p, int *answer) {
    if (answer)
        *answer = HIT_NOTHING;
    ElementsLock lock(hwnd);
    for (int i = lock.count() - 1; i >= 0; --i) {
        cwElement *e = lock.at(i);
        int a = hitTestNodes(hwnd, e, p, false);
        if (a == HIT_NOTHING)
            a = hitTestElementBody(hwnd, e, p);
        if (a != HIT_NOTHING) {
            if (answer)
                *answer = a;
            return i;
        }
    }
    return -1;
}

int startSelection(HWND hwnd, UINT keys, POINT point) {
    selectMode = SELECT_IDLE;
    handlesMoved = false;
    if (!hasDocument(hwnd))
        return 1;
    FPOINT p = pageOf(hwnd, point);
    if (keys & MK_CONTROL) {
        registerDocument(hwnd);
        toggleNodeAtPoint(hwnd, p);
        selectMode = SELECT_CTRL_DONE;
        return 1;
    }
    int answer = HIT_NOTHING;
    int index = hitTestSelection(hwnd, p, &answer);
    if (answer == HIT_NOTHING) {
        selectMode = SELECT_MARQUEE;
        hideAllOutlines(hwnd);
        selectDocument(hwnd, 0);
        ClippedDC dc(hwnd);
        drawMarquee(hwnd, dc.get(), p, p);
        statusStartEnd(hwnd, p, p);
    } else if (answer == HIT_IN_HANDLE || answer == HIT_OUT_HANDLE) {
        registerDocument(hwnd);
        selectMode = answer == HIT_IN_HANDLE ? SELECT_IN_HANDLE : SELECT_OUT_HANDLE;
        choseControl(hwnd, index, answer == HIT_IN_HANDLE ? NODE_IN_SELECTED : NODE_OUT_SELECTED,
                     keys);
        setDragRectFromElement(hwnd, index);
        statusDxDy(hwnd, adjustedNodePoint(hwnd, index, p), p);
    } else if (answer == HIT_BODY) {
        registerDocument(hwnd);
        selectMode = SELECT_ELEMENTS;
        choseElement(hwnd, index, keys);
        setDragRectFromSelection(hwnd, index);
        statusDxDy(hwnd, p, p);
    } else {
        registerDocument(hwnd);
        selectMode = SELECT_NODES;
        choseNode(hwnd, index, answer, keys);
        setDragRectFromElement(hwnd, index);
        statusDxDy(hwnd, p, p);
    }
    p = snapped(hwnd, p);
    drag.startPoint = drag.lastPoint = p;
    return 1;
}

void continueSelection(HWND hwnd, POINT point) {
    if (selectMode == SELECT_IDLE || selectMode == SELECT_CTRL_DONE || !hasDocument(hwnd))
        return;
    FPOINT q = snapped(hwnd, pageOf(hwnd, point));
    POINT qp = pixelOf(hwnd, q);
    POINT lastPx = pixelOf(hwnd, drag.lastPoint), startPx = pixelOf(hwnd, drag.startPoint);
    ClippedDC dc(hwnd);
    switch (selectMode) {
    case SELECT_NODES: {
        toggleTempParts(hwnd, dc.get());
        ElementsLock lock(hwnd);
        for (int i = 0; i < lock.count(); ++i) {
            cwElement *e = lock.at(i);
            if (!e->selected)
                continue;
            moveSelectedNodes(hwnd, e, qp.x - lastPx.x, qp.y - lastPx.y);
            showTempOutlineParts(hwnd, e, dc.get());
        }
        break;
    }
    case SELECT_IN_HANDLE:
    case SELECT_OUT_HANDLE: {
        const int bit = selectMode == SELECT_IN_HANDLE ? NODE_IN_SELECTED : NODE_OUT_SELECTED;
        toggleTempParts(hwnd, dc.get());
        {
            ElementsLock lock(hwnd);
            for (int i = 0; i < lock.count(); ++i) {
                cwElement *e = lock.at(i);
                if (!e->selected)
                    continue;
                // The handle follows the pointer itself, not its grid point.
                moveSelectedControls(hwnd, e, point, bit);
                showTempOutlineParts(hwnd, e, dc.get());
            }
        }
        handlesMoved = true;
        FPOINT node = q;
        firstAdjustedNode(hwnd, &node);
        statusDxDy(hwnd, node, q);
        break;
    }
    case SELECT_MARQUEE:
        drawMarquee(hwnd, dc.get(), drag.startPoint, drag.lastPoint);
        drawMarquee(hwnd, dc.get(), drag.startPoint, q);
        statusStartEnd(hwnd, drag.startPoint, q);
        break;
    case SELECT_ELEMENTS: {
        if (dc.get()) {
            ElementsLock lock(hwnd);
            for (int i = 0; i < lock.count(); ++i) {
                cwElement *e = lock.at(i);
                hideOutline(hwnd, e, dc.get(), lastPx.x - startPx.x, lastPx.y - startPx.y);
                showOutline(hwnd, e, dc.get(), qp.x - startPx.x, qp.y - startPx.y);
            }
        }
        statusDxDy(hwnd, drag.startPoint, q);
        break;
    }
    }
    drag.lastPoint = q;
}

void endSelection(HWND hwnd, int x, int y, int useThreshold) {
    if (selectMode == SELECT_IDLE || selectMode == SELECT_CTRL_DONE)
        return;
    const int mode = selectMode;
    selectMode = SELECT_IDLE;
    if (!hasDocument(hwnd))
        return;
    const POINT release = {x, y};
    const FPOINT r = snapped(hwnd, pageOf(hwnd, release));
    const POINT rp = pixelOf(hwnd, r);
    const POINT startPx = pixelOf(hwnd, drag.startPoint), lastPx = pixelOf(hwnd, drag.lastPoint);
    const bool atStart = samePoint(r, drag.startPoint);
    int threshold = 0;
    {
        MainEDLock ed(hwnd);
        if (ed)
            threshold = ed->moveThreshold;
    }
    const bool inside = atStart || (useThreshold && std::abs(rp.x - startPx.x) <= threshold &&
                                    std::abs(rp.y - startPx.y) <= threshold);

    bool changed = false;
    {
        ClippedDC dc(hwnd);
        if (mode == SELECT_MARQUEE) {
            drawMarquee(hwnd, dc.get(), drag.startPoint, drag.lastPoint);
            if (!atStart)
                selectElementsInMarquee(hwnd, drag.startPoint, r);
        } else {
            const int bit = mode == SELECT_IN_HANDLE ? NODE_IN_SELECTED : NODE_OUT_SELECTED;
            // Handles already follow the pointer during the moves; only a
            // press released without any move leaves them untouched.
            const bool handlesChange = !atStart || handlesMoved;
            ElementsLock lock(hwnd);
            for (int i = 0; i < lock.count(); ++i) {
                cwElement *e = lock.at(i);
                if (!e->selected)
                    continue;
                bool moved = false;
                switch (mode) {
                case SELECT_ELEMENTS:
                    if (dc.get())
                        hideOutline(hwnd, e, dc.get(), lastPx.x - startPx.x, lastPx.y - startPx.y);
                    if (inside) {
                        if (dc.get())
                            showOutline(hwnd, e, dc.get(), 0, 0);
                    } else {
                        moveElement(hwnd, e, rp.x - startPx.x, rp.y - startPx.y);
                        moved = true;
                    }
                    break;
                case SELECT_NODES:
                    if (dc.get())
                        hideOutline(hwnd, e, dc.get(), 0, 0);
                    if (inside) {
                        // The moves shifted the nodes already: back to the press.
                        moveSelectedNodes(hwnd, e, startPx.x - lastPx.x, startPx.y - lastPx.y);
                        if (dc.get())
                            showOutline(hwnd, e, dc.get(), 0, 0);
                    } else {
                        moveSelectedNodes(hwnd, e, rp.x - lastPx.x, rp.y - lastPx.y);
                        reshapeElement(hwnd, e);
                        moved = true;
                    }
                    break;
                case SELECT_IN_HANDLE:
                case SELECT_OUT_HANDLE:
                    if (!handlesChange)
                        break;
                    if (dc.get())
                        hideOutline(hwnd, e, dc.get(), 0, 0);
                    moveSelectedControls(hwnd, e, release, bit);
                    reshapeElement(hwnd, e);
                    moved = true;
                    break;
                }
                if (moved) {
                    changed = true;
                    eraseElement(hwnd, e);
                }
            }
        }
    }
    if (changed)
        invalidateDragRect(hwnd);
    handlesMoved = false;
    statusMagnify(hwnd);
}

void doubleClickSelect(HWND hwnd, POINT point) {
    if (!hasDocument(hwnd))
        return;
    FPOINT p = pageOf(hwnd, point);
    int index = -1, node = HIT_NOTHING;
    {
        ElementsLock lock(hwnd);
        for (int i = lock.count() - 1; i >= 0; --i) {
            node = hitTestNodes(hwnd, lock.at(i), p, true);
            if (node >= 0) {
                index = i;
                break;
            }
        }
    }
    if (index < 0)
        return;
    editAlone(hwnd, index, [&](cwElement *e) { selectNode(hwnd, e, node, NODE_DOUBLE_CLICKED); });
    selectMode = SELECT_IDLE;
}

void handleSelectCursor(HWND hwnd, int virtualKey) {
    int dx = 0, dy = 0;
    switch (virtualKey) {
    case VK_LEFT: dx = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_UP: dy = -1; break;
    case VK_DOWN: dy = 1; break;
    default: return;
    }
    if (!hasDocument(hwnd) || !getDocumentSelect(hwnd))
        return;
    FPOINT s = {0, 0};
    bool found = false;
    {
        ElementsLock lock(hwnd);
        for (int i = 0; i < lock.count() && !found; ++i) {
            cwElement *e = lock.at(i);
            if (!e->selected)
                continue;
            BlockLock<cwNode> base(e->hBaseNodes);
            if (base) {
                s = base[0].pt;
                found = true;
            }
        }
    }
    if (!found)
        return;
    const int step = GetKeyState(VK_SHIFT) < 0 ? 4 : 1;
    bool snap = false;
    {
        MainEDLock ed(hwnd);
        snap = ed && (ed->viewFlags & VIEW_SNAP);
    }
    POINT target;
    if (snap) {
        Fixed g = getGridSpacing(hwnd);
        FPOINT moved = {(Fixed)(s.x + (int64_t)dx * step * g), (Fixed)(s.y + (int64_t)dy * step * g)};
        target = pixelOf(hwnd, moved);
    } else {
        target = pixelOf(hwnd, s);
        target.x += dx * step;
        target.y += dy * step;
    }
    // A nudge is a change like any other: it can be undone.
    registerDocument(hwnd);
    selectMode = SELECT_ELEMENTS;
    drag.startPoint = drag.lastPoint = s;
    setDragRectFromSelection(hwnd, -1);
    endSelection(hwnd, target.x, target.y, 0);
}

// ---- rotate tool ----

int startRotation(HWND hwnd, UINT keys, POINT point) {
    (void)keys;
    selectMode = SELECT_IDLE;
    outlinesTurned = false;
    if (!hasDocument(hwnd))
        return 1;
    FPOINT p = pageOf(hwnd, point);
    if (inRotateCenter(hwnd, p)) {
        selectMode = SELECT_NODES;
        showRotationStatus(hwnd, 0, 0);
    } else {
        selectMode = SELECT_ELEMENTS;
        registerDocument(hwnd);
        drag.lastAngle = angleTo(p, drag.rotateCenter);
        showRotationStatus(hwnd, 0, 1);
        setDragRectFromSelection(hwnd, -1);
    }
    drag.startPoint = drag.lastPoint = p;
    return 1;
}

void continueRotation(HWND hwnd, UINT keys, POINT point) {
    if (!hasDocument(hwnd))
        return;
    if (selectMode == SELECT_NODES) {
        moveRotateCenter(hwnd, point);
        return;
    }
    if (selectMode != SELECT_ELEMENTS)
        return;
    FPOINT q = pageOf(hwnd, point);
    double increment;
    double t = nextTurn(q, keys, &increment);
    if (increment != 0) {
        Fixed sine = nearestFixed(std::sin(increment)), cosine = nearestFixed(std::cos(increment));
        ClippedDC dc(hwnd);
        ElementsLock lock(hwnd);
        for (int i = 0; i < lock.count(); ++i) {
            cwElement *e = lock.at(i);
            if (!e->selected)
                continue;
            if (dc.get())
                hideOutline(hwnd, e, dc.get(), 0, 0);
            rotateOutline(hwnd, e, drag.rotateCenter.x, drag.rotateCenter.y, sine, cosine);
            if (dc.get())
                showOutline(hwnd, e, dc.get(), 0, 0);
            outlinesTurned = true;
        }
    }
    showRotationStatus(hwnd, t, 1);
    drag.lastPoint = q;
}

void endRotation(HWND hwnd, UINT keys, POINT point) {
    const int mode = selectMode;
    selectMode = SELECT_IDLE;
    if (!hasDocument(hwnd))
        return;
    if (mode == SELECT_NODES) {
        moveRotateCenter(hwnd, point);
    } else if (mode == SELECT_ELEMENTS) {
        double increment;
        double t = nextTurn(pageOf(hwnd, point), keys, &increment);
        // With t 0 but outlines turned on the way, the last step turns them
        // back and the elements are rebuilt as they were.
        if (t != 0 || outlinesTurned) {
            Fixed sine = nearestFixed(std::sin(increment)),
                  cosine = nearestFixed(std::cos(increment));
            bool changed = false;
            {
                ClippedDC dc(hwnd);
                ElementsLock lock(hwnd);
                for (int i = 0; i < lock.count(); ++i) {
                    cwElement *e = lock.at(i);
                    if (!e->selected)
                        continue;
                    if (dc.get())
                        hideOutline(hwnd, e, dc.get(), 0, 0);
                    rotateElement(hwnd, e, drag.rotateCenter.x, drag.rotateCenter.y, sine, cosine);
                    eraseElement(hwnd, e);
                    changed = true;
                }
            }
            if (changed)
                invalidateDragRect(hwnd);
        }
    }
    outlinesTurned = false;
    statusMagnify(hwnd);
}

void hoverRotateCenter(HWND hwnd, POINT point) {
    int over = inRotateCenter(hwnd, pageOf(hwnd, point)) ? 1 : 0;
    if (over == overCenter)
        return;
    overCenter = (int16_t)over;
    wChangeCursor(hwnd, over ? CURSOR_SELECT : CURSOR_ROTATE);
}

int inRotateCenter(HWND hwnd, FPOINT pagePoint) {
    (void)hwnd;
    POINT c = wholePointsOf(drag.rotateCenter), p = wholePointsOf(pagePoint);
    return p.x >= c.x - CENTER_BEFORE && p.x < c.x + CENTER_AFTER && p.y >= c.y - CENTER_BEFORE &&
           p.y < c.y + CENTER_AFTER;
}

void initializeRotateCenter(HWND hwnd) {
    RECT all = {0, 0, 0, 0};
    bool any = false;
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (!e->selected)
            continue;
        HRGN region = getElementRegion(hwnd, e, 1, 1);
        if (!region)
            continue;
        RECT r;
        int kind = GetRgnBox(region, &r);
        DeleteObject(region);
        if (kind == ERROR)
            continue;
        if (!any) {
            all = r;
            any = true;
        } else {
            UnionRect(&all, &all, &r);
        }
    }
    if (!any)
        return;
    drag.rotateCenter = FPOINT{wholeFixed((all.left + all.right) / 2),
                               wholeFixed((all.top + all.bottom) / 2)};
}

void setRotateCenter(HWND hwnd, POINT point) { drag.rotateCenter = pageOf(hwnd, point); }

FPOINT getRotateCenter(void) { return drag.rotateCenter; }

void showRotateCenter(HWND hwnd) {
    if (centerShownCount == 0)
        drawRotateCenterMark(hwnd);
    ++centerShownCount;
}

void hideRotateCenter(HWND hwnd) {
    if (centerShownCount == 1)
        drawRotateCenterMark(hwnd);
    if (centerShownCount > 0)
        --centerShownCount;
}

int getRotateCenterShown(void) { return centerShownCount; }

void showRotationStatus(HWND hwnd, double angle, int withAngle) {
    statusRotation(hwnd, drag.rotateCenter, angle, withAngle);
}

// ---- state ----

int getSelectMode(void) { return selectMode; }

SelectDrag getSelectDrag(void) { return drag; }

void resetSelectState(void) {
    selectMode = SELECT_IDLE;
    centerShownCount = 0;
    overCenter = 0;
    handlesMoved = false;
    outlinesTurned = false;
}
