#include "paths/freehand.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "core/misc.h"
#include "model/element.h"
#include "paths/curve.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "view/draw.h"

namespace {

// One stroke, from the press the tool accepted to the release.
struct FreehandStroke {
    HGLOBAL hPoints;    // FREEHAND_BUFFER_POINTS buffer pixels
    int16_t count;      // points stored
    FPOINT lastPage;    // page position of the last point counted in length
    Fixed length;       // page distance along the stroke so far, points
    bool stopped;       // the length has passed FREEHAND_MAX_LENGTH
};

FreehandStroke stroke;

void dropStroke() {
    if (stroke.hPoints)
        floatfree(stroke.hPoints);
    stroke = FreehandStroke{};
}

// The page position of a buffer pixel, and whether it lies on the canvas
// (whole points 0..1584 on both axes).
int pageOnCanvas(HWND hwnd, POINT pixel, FPOINT *page) {
    page->x = page->y = 0;
    convertBufferToGlobal(hwnd, &pixel, page, 1);
    POINT whole;
    convertFixedToPoints(page, &whole, 1);
    return whole.x >= 0 && whole.x <= CANVAS_POINTS && whole.y >= 0 && whole.y <= CANVAS_POINTS;
}

const double kPi = 3.141592654;
const double kTwoPi = 6.283185308;

double direction(POINT from, POINT to) { return std::atan2((double)(to.y - from.y), (double)(to.x - from.x)); }

bool sameDirection(double a, double b) {
    double d = std::fabs(a - b);
    if (d > kPi)
        d = kTwoPi - d;
    return d < FREEHAND_SAME_DIRECTION;
}

bool tooClose(POINT a, POINT b) {
    Fixed dx = (Fixed)((uint32_t)(b.x - a.x) << 16);
    Fixed dy = (Fixed)((uint32_t)(b.y - a.y) << 16);
    return (getLength(dx, dy) >> 16) < FREEHAND_MIN_SPACING;
}

void removePoint(POINT *points, int &count, int index) {
    memmove(points + index, points + index + 1, (size_t)(count - index - 1) * sizeof(POINT));
    --count;
}

// Whole points of a Fixed coordinate: its integer part, as the high word.
int32_t whole(Fixed v) { return v >> 16; }

struct WholePoint {
    int64_t x, y;
};

WholePoint wholeOf(FPOINT p) { return WholePoint{whole(p.x), whole(p.y)}; }

// Which side of the line from p to q the point r lies on (sign only).
int64_t side(WholePoint p, WholePoint q, WholePoint r) {
    return (p.x - r.x) * (q.y - r.y) - (q.x - r.x) * (p.y - r.y);
}

bool opposite(int64_t a, int64_t b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }

FPOINT plus(FPOINT a, FPOINT v) { return FPOINT{a.x + v.x, a.y + v.y}; }

// a + (b - a) * t, on coordinates kept within +-2^30 so the difference fits.
FPOINT lerp(FPOINT a, FPOINT b, Fixed t) {
    return FPOINT{a.x + fixmul(b.x - a.x, t), a.y + fixmul(b.y - a.y, t)};
}

// Candidate control points are only trusted well inside the 16.16 range:
// within 16384 points the differences the evaluation takes cannot overflow.
const Fixed kFarCoordinate = 0x40000000;
bool nearEnough(FPOINT p) {
    return p.x > -kFarCoordinate && p.x < kFarCoordinate && p.y > -kFarCoordinate &&
           p.y < kFarCoordinate;
}

Fixed absFixed(Fixed v) { return v < 0 ? -v : v; }

}  // namespace

int thinFreehandPoints(POINT *points, int count) {
    if (!points || count < 2)
        return count < 0 ? 0 : count;
    int n = count;
    double reference = direction(points[0], points[1]);
    int i = 1;
    while (i < n - 1) {
        double d = direction(points[i], points[i + 1]);
        if (sameDirection(d, reference) || tooClose(points[i - 1], points[i])) {
            removePoint(points, n, i);
            continue;
        }
        reference = d;
        ++i;
    }
    if (n > 2 && tooClose(points[n - 2], points[n - 1]))
        --n;
    return n;
}

int freehandShapeFits(const cwNode *nodes, int i) {
    const cwNode &na = nodes[i], &nb = nodes[i + 1], &nc = nodes[i + 2];
    WholePoint A = wholeOf(na.pt), B = wholeOf(nb.pt), C = wholeOf(nc.pt);
    WholePoint A1 = wholeOf(plus(na.pt, na.outVec));
    WholePoint B1 = wholeOf(plus(nb.pt, nb.inVec));
    WholePoint B2 = wholeOf(plus(nb.pt, nb.outVec));
    WholePoint C1 = wholeOf(plus(nc.pt, nc.inVec));
    // Neither segment may bend both ways.
    if (opposite(side(A, B, A1), side(A, B, B1)))
        return 0;
    if (opposite(side(B, C, B2), side(B, C, C1)))
        return 0;
    // Neither end handle may point away from the far end.
    WholePoint aPerp{A.x + (C.y - A.y), A.y + (A.x - C.x)};
    if (opposite(side(A, aPerp, A1), side(A, aPerp, C)))
        return 0;
    WholePoint cPerp{C.x + (A.y - C.y), C.y + (C.x - A.x)};
    if (opposite(side(C, cPerp, C1), side(C, cPerp, A)))
        return 0;
    return 1;
}

int mergeFreehandSegments(cwNode *nodes, int count) {
    if (!nodes)
        return 0;
    int n = count;
    int i = 0;
    while (i < n - 2) {
        if (!freehandShapeFits(nodes, i)) {
            ++i;
            continue;
        }
        cwNode &a = nodes[i];
        cwNode &b = nodes[i + 1];
        cwNode &c = nodes[i + 2];
        FPOINT A = a.pt, B = b.pt, C = c.pt;
        FPOINT A1 = plus(A, a.outVec), C1 = plus(C, c.inVec);
        FPOINT B1 = plus(B, b.inVec), B2 = plus(B, b.outVec);
        // If both segments came from splitting one cubic at s, B sits at the
        // fraction s of the way from B1 to B2.
        Fixed inner = getLength(B.x - B1.x, B.y - B1.y);
        Fixed across = getLength(B2.x - B1.x, B2.y - B1.y);
        // A split parameter outside 0 < s < 1 names no cubic (and 1 - s would
        // divide by zero at s = 1): such a pair is left as it is.
        if (inner <= 0 || across <= inner) {
            ++i;
            continue;
        }
        Fixed r = fixdiv(across, inner);
        Fixed s = fixdiv(0x10000, r);
        Fixed q = fixdiv(0x10000, 0x10000 - s);
        if (s <= 0 || s >= 0x10000 || absFixed(r) == 0x7FFFFFFF || absFixed(q) == 0x7FFFFFFF) {
            ++i;
            continue;
        }
        FPOINT P1{A.x + fixmul(A1.x - A.x, r), A.y + fixmul(A1.y - A.y, r)};
        FPOINT P2{C.x + fixmul(C1.x - C.x, q), C.y + fixmul(C1.y - C.y, q)};
        if (!nearEnough(P1) || !nearEnough(P2)) {
            ++i;
            continue;
        }
        // de Casteljau at s.
        FPOINT q0 = lerp(A, P1, s), q1 = lerp(P1, P2, s), q2 = lerp(P2, C, s);
        FPOINT r0 = lerp(q0, q1, s), r1 = lerp(q1, q2, s);
        FPOINT X = lerp(r0, r1, s);
        const Fixed tolerance = FREEHAND_MERGE_TOLERANCE << 16;
        if (absFixed(X.x - B.x) < tolerance && absFixed(X.y - B.y) < tolerance) {
            a.outVec = FPOINT{P1.x - A.x, P1.y - A.y};
            for (int k = i + 1; k < n - 1; ++k) {
                nodes[k].pt = nodes[k + 1].pt;
                nodes[k].outVec = nodes[k + 1].outVec;
                nodes[k].inVec = nodes[k + 1].inVec;
            }
            --n;
            nodes[i + 1].inVec = FPOINT{P2.x - C.x, P2.y - C.y};
            continue;
        }
        ++i;
    }
    return n;
}

HGLOBAL fitFreehandPoints(HWND hwnd, const POINT *points, int count, int *nodeCount) {
    if (nodeCount)
        *nodeCount = 0;
    if (!points || count < 2)
        return 0;
    int n = count > FREEHAND_MAX_NODES ? FREEHAND_MAX_NODES : count;
    HGLOBAL h = floatalloc((DWORD)(n * sizeof(cwNode)));
    if (!h)
        return 0;
    {
        BlockLock<cwNode> nodes(h);
        if (!nodes) {
            floatfree(h);
            return 0;
        }
        for (int k = 0; k < n; ++k)
            convertBufferToGlobal(hwnd, &points[k], &nodes[k].pt, 1);
        createCurve(hwnd, nodes.get(), n, PATH_OPEN);
        n = mergeFreehandSegments(nodes.get(), n);
        // Merging moved points and vectors without their flattening.
        for (int k = 1; k < n; ++k)
            nodes[k].segLen = getBezierPoints(&nodes[k - 1], &nodes[k]);
    }
    if (n < count && n < FREEHAND_MAX_NODES) {
        // Giving back the merged-away tail; a failed shrink keeps the block.
        HGLOBAL smaller = floatrealloc(h, (DWORD)(n * sizeof(cwNode)));
        if (smaller)
            h = smaller;
    }
    if (nodeCount)
        *nodeCount = n;
    return h;
}

int startFreehand(HWND hwnd, UINT keys, POINT point) {
    dropStroke();
    FPOINT page;
    if (!pageOnCanvas(hwnd, point, &page))
        return 0;
    HGLOBAL h = floatalloc(FREEHAND_BUFFER_POINTS * sizeof(POINT));
    if (!h)
        return 0;
    {
        BlockLock<POINT> points(h);
        if (!points) {
            floatfree(h);
            return 0;
        }
        points[0] = point;
    }
    stroke.hPoints = h;
    stroke.count = 1;
    stroke.lastPage = page;
    stroke.length = 0;
    stroke.stopped = false;
    return 1;
}

void drawFreehand(HWND hwnd, UINT keys, POINT point) {
    if (!stroke.hPoints || stroke.stopped)
        return;
    FPOINT page;
    if (!pageOnCanvas(hwnd, point, &page) || stroke.count > FREEHAND_MAX_POINTS - 1)
        return;
    Fixed step = getLength(page.x - stroke.lastPage.x, page.y - stroke.lastPage.y);
    // Both terms are at most a canvas diagonal over the limit: no overflow.
    stroke.length += step;
    if (stroke.length <= FREEHAND_MAX_LENGTH)
        stroke.lastPage = page;
    else
        stroke.stopped = true;
    POINT previous;
    {
        BlockLock<POINT> points(stroke.hPoints);
        if (!points)
            return;
        previous = points[stroke.count - 1];
        points[stroke.count] = point;
    }
    ++stroke.count;
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    applyDrawOrigin(hwnd, dc);
    MoveTo(dc, previous.x, previous.y);
    LineTo(dc, point.x, point.y);
    ReleaseDC(hwnd, dc);
}

int getFreehandStroke(POINT *out, int max, Fixed *length) {
    if (length)
        *length = stroke.hPoints ? stroke.length : 0;
    if (!stroke.hPoints)
        return 0;
    if (out && max > 0) {
        BlockLock<POINT> points(stroke.hPoints);
        if (points)
            memcpy(out, points.get(), (size_t)(max < stroke.count ? max : stroke.count) * sizeof(POINT));
    }
    return stroke.count;
}

void endFreehand(HWND hwnd, UINT keys, int x, int y) {
    pleaseWait(hwnd);
    if (!stroke.hPoints) {
        goAhead(hwnd);
        return;
    }
    HGLOBAL hNodes = 0;
    int nodeCount = 0;
    {
        BlockLock<POINT> points(stroke.hPoints);
        int n = points ? stroke.count : 0;
        if (n >= 1) {
            RECT bounds{points[0].x, points[0].y, points[0].x, points[0].y};
            for (int k = 1; k < n; ++k) {
                if (points[k].x < bounds.left) bounds.left = points[k].x;
                if (points[k].x > bounds.right) bounds.right = points[k].x;
                if (points[k].y < bounds.top) bounds.top = points[k].y;
                if (points[k].y > bounds.bottom) bounds.bottom = points[k].y;
            }
            // The scribble's pixels are buffer pixels; the window is invalidated
            // in client pixels.
            POINT origin;
            getDrawOrigin(hwnd, &origin);
            InflateRect(&bounds, 2, 2);
            ++bounds.right;
            ++bounds.bottom;
            OffsetRect(&bounds, -origin.x, -origin.y);
            InvalidateRect(hwnd, &bounds, FALSE);
            n = thinFreehandPoints(points.get(), n);
            if (n >= 2)
                hNodes = fitFreehandPoints(hwnd, points.get(), n, &nodeCount);
        }
    }
    dropStroke();
    if (!hNodes || nodeCount < 2) {
        if (hNodes)
            floatfree(hNodes);
        goAhead(hwnd);
        return;
    }
    createElement(hwnd, hNodes, nodeCount, PATH_OPEN);
}
