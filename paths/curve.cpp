#include "paths/curve.h"

#include <algorithm>

#include <vector>

#include <cstring>

#include "core/memory.h"
#include "core/misc.h"
#include "paths/chordcache.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "view/draw.h"

namespace {

// Smoothing divisors as Fixed: lines put their handles at the thirds of the
// chord, ovals at 2r / 3.5 along the axes, free paths keep short handles.
const Fixed kLineDivisor = 0x00030000;
const Fixed kOvalDivisor = 0x00038000;
const Fixed kFreeDivisor = 0x00080000;

// Half-way from a to b, rounded towards minus infinity as a 32-bit arithmetic
// shift of the difference does: floor((a + b) / 2), the sum taken in 64 bits
// so that it cannot overflow (a saturated coordinate included); the half lies
// between a and b and fits again.
inline Fixed halfway(Fixed a, Fixed b) { return (Fixed)(((int64_t)a + b) >> 1); }

// a - b limited to the Fixed range, so that far-apart points give a large
// vector rather than a wrapped one.
inline Fixed difference(Fixed a, Fixed b) {
    int64_t d = (int64_t)a - (int64_t)b;
    return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : (Fixed)d;
}

// a + b as the wrapping sum of the 32-bit lengths (sums of lengths taken in
// a different order give the same bits).
inline Fixed wrappingSum(Fixed a, Fixed b) { return (Fixed)((uint32_t)a + (uint32_t)b); }

// The descender's point under the top point t for the baseline point b: the
// offset scaled by the local distance |t - b| against the ascent, along
// b - t from b, as getPointOnSlope(b, t, b, distance, 0.0) places it, with
// the distance measured once for the scale and the direction.
inline FPOINT descenderPoint(FPOINT b, FPOINT t, const WholeDivisor &ascent, Fixed offset) {
    const Fixed vx = (Fixed)((uint32_t)b.x - (uint32_t)t.x);
    const Fixed vy = (Fixed)((uint32_t)b.y - (uint32_t)t.y);
    // |b - t| is |t - b|: the magnitude of a wrapped negation is the same.
    const Fixed length = chordLength(vx, vy);
    if (length == 0)
        return b;
    const Fixed distance = fixmul(ascent.divide(length), offset);
    const Fixed k = fixdivFloat(distance, length);
    return FPOINT{(Fixed)((uint32_t)b.x + (uint32_t)fixmul(vx, k)),
                  (Fixed)((uint32_t)b.y + (uint32_t)fixmul(vy, k))};
}

inline FPOINT halfway(FPOINT a, FPOINT b) { return FPOINT{halfway(a.x, b.x), halfway(a.y, b.y)}; }

inline FPOINT plus(FPOINT a, FPOINT b) { return FPOINT{a.x + b.x, a.y + b.y}; }

// The four Bezier points of the segment from start to end.
void bezierPoints(const cwNode *start, const cwNode *end, FPOINT p[4]) {
    p[0] = start->pt;
    p[1] = plus(start->pt, start->outVec);
    p[2] = plus(end->pt, end->inVec);
    p[3] = end->pt;
}

void clearSegment(cwNode *node) {
    node->segLen = 0;
    std::memset(node->pieceLen, 0, sizeof node->pieceLen);
}

// The drawing routine's subdivision, Levels halvings deep: the end point of
// each of the 2^Levels sub-curves goes to *out in order, out advancing. In
// line to the last halving: every segment of every reshaped path goes through
// it, and the calls cost as much as the halvings.
template <int Levels>
__attribute__((always_inline)) inline void drawSubdivide(FPOINT p0, FPOINT p1, FPOINT p2, FPOINT p3,
                                                        FPOINT *&out) {
    if constexpr (Levels == 0) {
        *out++ = p3;
    } else {
        FPOINT p01 = halfway(p0, p1), p12 = halfway(p1, p2), p23 = halfway(p2, p3);
        FPOINT p012 = halfway(p01, p12), p123 = halfway(p12, p23);
        FPOINT p0123 = halfway(p012, p123);
        drawSubdivide<Levels - 1>(p0, p01, p012, p0123, out);
        drawSubdivide<Levels - 1>(p0123, p123, p23, p3, out);
    }
}

// Appends the 16 chord ends of the segment from start to end (four halvings)
// to chain, whose last point is start's.
void appendChords(const cwNode *start, const cwNode *end, std::vector<FPOINT> &chain) {
    const size_t at = chain.size();
    chain.resize(at + FLAT_POINTS);
    segmentChords(start, end, chain.data() + at);
}

// The chords through chain's page points, each a line of its own as a MoveTo
// and LineTo would draw it (a pixel two chords share is drawn twice), in
// window pixels shifted by (dx, dy): one call for the whole chain.
void drawChords(HWND hwnd, HDC hdc, const std::vector<FPOINT> &chain, int dx, int dy) {
    static std::vector<POINT> px;
    const size_t m = chain.size();
    if (m < 2)
        return;
    px.resize(m);
    convertGlobalToBuffer(hwnd, chain.data(), px.data(), (int)m);
    if (dx || dy)
        for (POINT &p : px)
            p.x += dx, p.y += dy;
    cwLineChain(hdc, px.data(), (int)m);
}

}  // namespace

void subdivideBezier(FPOINT p0, FPOINT p1, FPOINT p2, FPOINT p3, int lo, int hi, FPOINT *flat) {
    if (hi == lo + 1)
        return;
    int mid = (lo + hi) / 2;
    FPOINT p01 = halfway(p0, p1), p12 = halfway(p1, p2), p23 = halfway(p2, p3);
    FPOINT p012 = halfway(p01, p12), p123 = halfway(p12, p23);
    FPOINT p0123 = halfway(p012, p123);
    flat[mid - 1] = p0123;
    subdivideBezier(p0, p01, p012, p0123, lo, mid, flat);
    subdivideBezier(p0123, p123, p23, p3, mid, hi, flat);
}

void segmentChords(const cwNode *start, const cwNode *end, FPOINT *out) {
    static_assert(FLAT_POINTS == 16, "four halvings give the 16 chords");
    FPOINT p[4];
    bezierPoints(start, end, p);
    drawSubdivide<4>(p[0], p[1], p[2], p[3], out);
}

HGLOBAL getPathNodes(const cwElement *element, int path) {
    if (!element)
        return 0;
    switch (path) {
    case PATH_BASE:
        return element->hBaseNodes;
    case PATH_TOP:
        return element->hTopNodes;
    case PATH_DESCEND:
        return element->hDescNodes;
    }
    return 0;
}

void setNodeControls(cwNode *node, const cwNode *prev, const cwNode *next, int pathKind) {
    Fixed d = pathKind == PATH_LINE ? kLineDivisor
              : pathKind == PATH_OVAL ? kOvalDivisor
                                      : kFreeDivisor;
    FPOINT a = prev ? prev->pt : node->pt;
    FPOINT b = next ? next->pt : node->pt;
    if (prev) {
        node->inVec.x = fixdiv(difference(a.x, b.x), d);
        node->inVec.y = fixdiv(difference(a.y, b.y), d);
    } else {
        node->inVec = FPOINT{0, 0};
    }
    if (next) {
        node->outVec.x = fixdiv(difference(b.x, a.x), d);
        node->outVec.y = fixdiv(difference(b.y, a.y), d);
    } else {
        node->outVec = FPOINT{0, 0};
    }
    if (prev)
        node->segLen = getBezierPoints(prev, node);
    else
        clearSegment(node);
}

int createCurve(HWND hwnd, cwNode *nodes, int nodeCount, int pathKind) {
    if (!nodes || nodeCount < 1)
        return 1;
    int n = nodeCount;
    if (n >= 2) {
        bool closed = isClosedPath(pathKind);
        cwNode *last = &nodes[n - 1];
        setNodeControls(&nodes[0], closed ? last : nullptr, &nodes[1], pathKind);
        for (int i = 1; i <= n - 2; ++i)
            setNodeControls(&nodes[i], &nodes[i - 1], &nodes[i + 1], pathKind);
        setNodeControls(last, &nodes[n - 2], closed ? &nodes[0] : nullptr, pathKind);
        // The closing segment is cached in node 0 and needs the last node's
        // outVec, which did not exist yet at the first pass.
        if (closed)
            setNodeControls(&nodes[0], last, &nodes[1], pathKind);
    }
    for (int i = 0; i < n; ++i)
        nodes[i].nodeState = NODE_UNSELECTED;
    return 1;
}

Fixed getBezierPoints(const cwNode *start, cwNode *end) {
    FPOINT p[4];
    bezierPoints(start, end, p);
    // The halvings in line: the same points subdivideBezier finds, and the
    // last is the end node's own point.
    FPOINT *out = end->flat;
    drawSubdivide<4>(p[0], p[1], p[2], p[3], out);
    // Summed as 32-bit words wrap: the lengths between far-apart points may.
    uint32_t total = 0;
    FPOINT from = p[0];
    for (int k = 0; k < FLAT_POINTS; ++k) {
        const FPOINT &to = end->flat[k];
        end->pieceLen[k] = chordLength(to.x - from.x, to.y - from.y);
        total += (uint32_t)end->pieceLen[k];
        from = to;
    }
    return (Fixed)total;
}

int createTopCurve(HWND hwnd, cwElement *element) {
    if (!element || element->nodeCount < 2)
        return 0;
    int n = element->nodeCount;
    BlockLock<cwNode> base(element->hBaseNodes);
    BlockLock<cwNode> top(element->hTopNodes);
    if (!base || !top)
        return 0;
    Fixed ascent = (Fixed)element->ascent * FIXED_ONE;
    for (int i = 0; i < n; ++i) {
        // Direction of travel at the node is outVec - inVec; a quarter turn
        // to the left of it (y grows downwards) points up from the baseline.
        getPointOnSlope(base[i].outVec, base[i].inVec, base[i].pt, ascent, -CW_HALF_PI,
                        &top[i].pt);
    }
    if (element->pathKind == PATH_OPEN) {
        // A freehand path keeps its fitted handles, scaled with each chord.
        top[0].inVec = FPOINT{0, 0};
        top[n - 1].outVec = FPOINT{0, 0};
        for (int j = 0; j + 1 < n; ++j) {
            Fixed topChord = getLength(top[j + 1].pt.x - top[j].pt.x, top[j + 1].pt.y - top[j].pt.y);
            Fixed baseChord =
                getLength(base[j + 1].pt.x - base[j].pt.x, base[j + 1].pt.y - base[j].pt.y);
            // Coincident base nodes have no chord to compare: keep the handles.
            Fixed e = baseChord ? fixdiv(topChord, baseChord) : FIXED_ONE;
            top[j].outVec.x = fixmul(base[j].outVec.x, e);
            top[j].outVec.y = fixmul(base[j].outVec.y, e);
            top[j + 1].inVec.x = fixmul(base[j + 1].inVec.x, e);
            top[j + 1].inVec.y = fixmul(base[j + 1].inVec.y, e);
        }
        base.unlock();
        top.unlock();
        reshapeCurve(hwnd, element, PATH_TOP);
        BlockLock<cwNode> again(element->hTopNodes);
        if (again)
            for (int i = 0; i < n; ++i)
                again[i].nodeState = NODE_UNSELECTED;
        return 1;
    }
    createCurve(hwnd, top.get(), n, element->pathKind);
    return 1;
}

int createDescendCurve(HWND hwnd, cwElement *element) {
    if (!element || element->nodeCount < 2)
        return 0;
    int n = element->nodeCount;
    BlockLock<cwNode> base(element->hBaseNodes);
    BlockLock<cwNode> top(element->hTopNodes);
    BlockLock<cwNode> desc(element->hDescNodes);
    if (!base || !top || !desc)
        return 0;
    int kind = element->pathKind;
    bool closed = isClosedPath(kind);
    // The baseline's positions are found from its cumulative lengths, whose
    // last entry plus node 0's segment is the whole length: the same sum as
    // getBezierLength's, without another walk over the nodes.
    static std::vector<Fixed> cum;
    getCumulativeLengths(base.get(), n, &cum);
    const Fixed baseLength = wrappingSum(cum[(size_t)n - 1], base[0].segLen);
    Fixed ratio = fixdiv(baseLength, getBezierLength(top.get(), n));
    Fixed offset = (Fixed)((element->elementFlags & 8) ? element->ascent : element->descent) * FIXED_ONE;
    Fixed ascent = (Fixed)element->ascent * FIXED_ONE;

    // The lengths asked of the baseline only grow along the walk, so a cursor
    // steps to each from the last instead of searching all the nodes again.
    PathCursor along(base.get(), n, kind, cum.data());
    // The ascent is a whole number of points: its division by multiplication.
    const WholeDivisor perAscent(element->ascent);
    auto place = [&](FPOINT t, Fixed len) {
        FPOINT b;
        along.at(len, &b);
        // Without an ascent there is no scale for the local distance; the
        // descender then sits on the baseline.
        return ascent > 0 ? descenderPoint(b, t, perAscent, offset) : b;
    };
    // Walk the top path in order of length: nodes 1 .. n - 1, then node 0
    // (the closing segment of a closed path). Each piece is measured as its
    // end is placed, from the point before it; an open path's start is placed
    // first (it is the point at length 0 and owns no segment), a closed
    // path's is the end of the walk, so the first piece of node 1 waits for it.
    FPOINT from = {0, 0};
    if (!closed) {
        desc[0].pt = desc[0].flat[FLAT_POINTS - 1] = place(top[0].pt, 0);
        from = desc[0].pt;
        desc[0].inVec = desc[0].outVec = FPOINT{0, 0};
        clearSegment(&desc[0]);
    }
    Fixed acc = 0;
    const int last = closed ? n : n - 1;
    for (int step = 1; step <= last; ++step) {
        const int i = step % n;
        const cwNode &t = top[i];
        cwNode &d = desc[i];
        // Summed as 32-bit words wrap, as getBezierPoints sums.
        uint32_t total = 0;
        for (int j = 0; j < FLAT_POINTS; ++j) {
            acc += t.pieceLen[j];
            const FPOINT p = place(j == FLAT_POINTS - 1 ? t.pt : t.flat[j], fixmul(ratio, acc));
            d.flat[j] = p;
            if (step > 1 || j > 0 || !closed) {
                d.pieceLen[j] = chordLength(p.x - from.x, p.y - from.y);
                total += (uint32_t)d.pieceLen[j];
            }
            from = p;
        }
        d.pt = from;
        d.segLen = (Fixed)total;
        d.inVec = d.outVec = FPOINT{0, 0};
    }
    if (closed) {
        cwNode &first = desc[1];
        const FPOINT to = first.flat[0], start = desc[0].pt;
        first.pieceLen[0] = chordLength(to.x - start.x, to.y - start.y);
        first.segLen = wrappingSum(first.segLen, first.pieceLen[0]);
    }
    // The band around an open path reaches past its ends along the end
    // tangents (findPointAtLength follows node 0's outVec and the last
    // node's inVec there): give the descender's ends the directions of its
    // end chords, which nothing else reads.
    if (!closed) {
        desc[0].outVec = FPOINT{desc[1].flat[0].x - desc[0].pt.x, desc[1].flat[0].y - desc[0].pt.y};
        desc[n - 1].inVec = FPOINT{desc[n - 1].flat[FLAT_POINTS - 2].x - desc[n - 1].pt.x,
                                   desc[n - 1].flat[FLAT_POINTS - 2].y - desc[n - 1].pt.y};
    }
    return 1;
}

void reshapeCurve(HWND hwnd, cwElement *element, int which) {
    if (!element)
        return;
    element->flags |= ELEMENT_BOUNDS_STALE;
    int n = element->nodeCount;
    BlockLock<cwNode> nodes(getPathNodes(element, which));
    if (!nodes || n < 2)
        return;
    if (element->pathKind == PATH_LINE) {
        setNodeControls(&nodes[0], nullptr, &nodes[1], PATH_LINE);
        setNodeControls(&nodes[1], &nodes[0], nullptr, PATH_LINE);
        return;
    }
    for (int i = 1; i < n; ++i)
        nodes[i].segLen = getBezierPoints(&nodes[i - 1], &nodes[i]);
    if (isClosedPath(element->pathKind))
        nodes[0].segLen = getBezierPoints(&nodes[n - 1], &nodes[0]);
    else
        // Node 0 may have owned a segment before an edit (its predecessor
        // deleted, or an oval opened): an open path's start owns none.
        clearSegment(&nodes[0]);
}

void showCurve(HWND hwnd, cwElement *element, int which, HDC hdc, int dx, int dy) {
    if (!element || !hdc)
        return;
    int n = element->nodeCount;
    BlockLock<cwNode> nodes(getPathNodes(element, which));
    if (!nodes || n < 2)
        return;
    if (element->pathKind == PATH_LINE) {
        FPOINT ends[2] = {nodes[0].pt, nodes[1].pt};
        POINT px[2];
        convertGlobalToBuffer(hwnd, ends, px, 2);
        RECT clip;
        if (!getDrawClipRegion(hwnd, hdc, &clip)) {
            MoveTo(hdc, px[0].x + dx, px[0].y + dy);
            LineTo(hdc, px[1].x + dx, px[1].y + dy);
            return;
        }
        POINT corners[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
        DPtoLP(hdc, corners, 2);
        RECT r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        int x1 = px[0].x + dx, y1 = px[0].y + dy, x2 = px[1].x + dx, y2 = px[1].y + dy;
        // Wholly off one side: clipping would leave a stub along the edge.
        if ((x1 < r.left && x2 < r.left) || (x1 > r.right && x2 > r.right) ||
            (y1 < r.top && y2 < r.top) || (y1 > r.bottom && y2 > r.bottom))
            return;
        POINT a, b;
        clipLineToRect(x1, y1, x2, y2, r, &a, &b);
        MoveTo(hdc, a.x, a.y);
        LineTo(hdc, b.x, b.y);
        return;
    }
    // A segment lies within the box of its control points, and so do the
    // pixels of its chords: one whose box misses the clip box (a repaint of
    // a few glyphs' area) is not drawn. The others go as runs
    // of neighbours. The test is made in page points against the clip box
    // grown by two pixels and taken back to the page: the mapping to pixels
    // keeps the order of coordinates, so a box missing that one misses the
    // clip box too.
    const int segments = isClosedPath(element->pathKind) ? n : n - 1;
    static std::vector<FPOINT> chain, run;
    chain.clear();
    appendPathChords(getPathNodes(element, which), nodes.get(), n,
                     isClosedPath(element->pathKind), chain);
    RECT clip;
    if (GetClipBox(hdc, &clip) == ERROR || chain.size() != 1 + (size_t)segments * FLAT_POINTS) {
        drawChords(hwnd, hdc, chain, dx, dy);
        return;
    }
    POINT corners[2] = {{clip.left - dx - 2, clip.top - dy - 2}, {clip.right - dx + 2, clip.bottom - dy + 2}};
    FPOINT page[2];
    convertBufferToGlobal(hwnd, corners, page, 2);
    const FPOINT lo = {std::min(page[0].x, page[1].x), std::min(page[0].y, page[1].y)};
    const FPOINT hi = {std::max(page[0].x, page[1].x), std::max(page[0].y, page[1].y)};
    run.clear();
    for (int i = 0; i < segments; ++i) {
        const cwNode *start = &nodes[i], *end = &nodes[(i + 1) % n];
        FPOINT p[4];
        bezierPoints(start, end, p);
        Fixed l = p[0].x, r = p[0].x, t = p[0].y, b = p[0].y;
        for (int k = 1; k < 4; ++k) {
            l = std::min(l, p[k].x), r = std::max(r, p[k].x);
            t = std::min(t, p[k].y), b = std::max(b, p[k].y);
        }
        if (r < lo.x || l > hi.x || b < lo.y || t > hi.y) {
            drawChords(hwnd, hdc, run, dx, dy);
            run.clear();
            continue;
        }
        // The segment's start, then its chord ends, as the kept chain has them.
        const size_t first = (size_t)i * FLAT_POINTS;
        if (run.empty())
            run.push_back(chain[first]);
        run.insert(run.end(), chain.begin() + (long)first + 1, chain.begin() + (long)first + 1 + FLAT_POINTS);
    }
    drawChords(hwnd, hdc, run, dx, dy);
}

void drawSegment(HWND hwnd, HDC hdc, const cwNode *start, const cwNode *end, int dx, int dy) {
    if (!hdc || !start || !end)
        return;
    static std::vector<FPOINT> chain;
    chain.assign(1, start->pt);
    appendChords(start, end, chain);
    drawChords(hwnd, hdc, chain, dx, dy);
}
