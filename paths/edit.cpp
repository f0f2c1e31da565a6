#include "paths/edit.h"

#include "model/textcalls.h"

#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "core/misc.h"
#include "paths/curve.h"
#include "paths/measure.h"

namespace {

inline FPOINT plus(FPOINT a, FPOINT b) { return FPOINT{a.x + b.x, a.y + b.y}; }
inline FPOINT minus(FPOINT a, FPOINT b) { return FPOINT{a.x - b.x, a.y - b.y}; }
inline FPOINT lerp(FPOINT a, FPOINT b, Fixed t) {
    return FPOINT{a.x + fixmul(b.x - a.x, t), a.y + fixmul(b.y - a.y, t)};
}
inline bool sameWholePoint(FPOINT a, FPOINT b) {
    return (a.x >> 16) == (b.x >> 16) && (a.y >> 16) == (b.y >> 16);
}

void setPathHandle(cwElement *element, int path, HGLOBAL handle) {
    if (path == PATH_BASE)
        element->hBaseNodes = handle;
    else if (path == PATH_TOP)
        element->hTopNodes = handle;
    else if (path == PATH_DESCEND)
        element->hDescNodes = handle;
}

// How far the element's text runs past the ends of its baseline: *before
// (negative when the text starts before length 0) and *after (positive when
// it runs beyond the end). An element without characters overhangs nothing.
void textOverhangs(HWND hwnd, HDC hdc, cwElement *element, Fixed *before, Fixed *after) {
    *before = 0;
    *after = 0;
    if (element->charCount > 0 && element->hChars)
        getTextLineOffsets(hwnd, hdc, element, before, after);
}

// Extend Path measures the text once, on the baseline, and extends the top
// path by the same lengths: by the time the top path is extended the
// baseline has already grown (and the element's nodeCount still counts the
// old nodes), so measuring again would find no overhang or a wrong one.
struct PendingExtension {
    const cwElement *element = nullptr;
    HGLOBAL hChars = 0;
    Fixed before = 0;
    Fixed after = 0;
};
PendingExtension pendingExtension;

// One de Casteljau evaluation of the cubic p at t.
struct Casteljau {
    FPOINT q0, q1, q2, r0, r1, x;
};
Casteljau evaluate(const FPOINT p[4], Fixed t) {
    Casteljau c;
    c.q0 = lerp(p[0], p[1], t);
    c.q1 = lerp(p[1], p[2], t);
    c.q2 = lerp(p[2], p[3], t);
    c.r0 = lerp(c.q0, c.q1, t);
    c.r1 = lerp(c.q1, c.q2, t);
    c.x = lerp(c.r0, c.r1, t);
    return c;
}

// Whether curve point x lies before n along the chord lo-hi of the bracket.
bool liesBefore(FPOINT x, FPOINT n, FPOINT lo, FPOINT hi) {
    Fixed dx = hi.x - lo.x, dy = hi.y - lo.y;
    Fixed vx, vn, divisor;
    if (std::abs((long)dy) < std::abs((long)dx)) {
        Fixed k = fixdiv(dy, dx);
        vx = x.x + fixmul(k, x.y);
        vn = n.x + fixmul(k, n.y);
        divisor = dx;
    } else {
        Fixed k = fixdiv(dx, dy);
        vx = x.y + fixmul(k, x.x);
        vn = n.y + fixmul(k, n.x);
        divisor = dy;
    }
    return (vx < vn && divisor > 0) || (vx > vn && !(divisor > 0));
}

// Bisects for the parameter at which the cubic passes n. close decides when
// a curve point is near enough. Answers whether any evaluation was made; *c
// holds the last one.
bool bisect(const FPOINT p[4], FPOINT n, bool (*close)(FPOINT, FPOINT), Casteljau *c) {
    Fixed lo = 0, hi = FIXED_ONE, t = FIXED_ONE / 2, previous = 0;
    FPOINT plo = p[0], phi = p[3], x = p[0];
    bool evaluated = false;
    while (!close(x, n) && t != previous) {
        *c = evaluate(p, t);
        evaluated = true;
        x = c->x;
        if (!close(x, n)) {
            if (liesBefore(x, n, plo, phi)) {
                lo = t;
                plo = x;
            } else {
                hi = t;
                phi = x;
            }
        }
        previous = t;
        t = (Fixed)(((uint32_t)lo + (uint32_t)hi) >> 1);
    }
    return evaluated;
}

bool exactlyEqual(FPOINT a, FPOINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

void moveCurve(HWND hwnd, cwElement *element, int path, Fixed dx, Fixed dy) {
    if (!element)
        return;
    BlockLock<cwNode> nodes(getPathNodes(element, path));
    if (!nodes)
        return;
    int n = element->nodeCount;
    bool closed = isClosedPath(element->pathKind);
    for (int i = 0; i < n; ++i) {
        cwNode &node = nodes[i];
        node.pt.x += dx;
        node.pt.y += dy;
        if (i == 0 && !closed)
            continue;
        for (int j = 0; j < FLAT_POINTS; ++j) {
            node.flat[j].x += dx;
            node.flat[j].y += dy;
        }
    }
    element->flags |= ELEMENT_BOUNDS_STALE;
}

void resizeCurve(HWND hwnd, cwElement *element, int path, int newAscent) {
    if (!element || element->ascent == 0 || element->nodeCount < 2)
        return;
    int n = element->nodeCount;
    {
        BlockLock<cwNode> nodes(getPathNodes(element, path));
        BlockLock<cwNode> base(element->hBaseNodes);
        if (!nodes || !base)
            return;
        Fixed d = fixdiv((Fixed)newAscent * FIXED_ONE, (Fixed)element->ascent * FIXED_ONE);
        Fixed oldBox[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        Fixed newBox[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        auto extend = [](Fixed *box, FPOINT p) {
            if (p.x < box[0]) box[0] = p.x;
            if (p.y < box[1]) box[1] = p.y;
            if (p.x > box[2]) box[2] = p.x;
            if (p.y > box[3]) box[3] = p.y;
        };
        for (int k = 0; k < n; ++k) {
            FPOINT t = nodes[k].pt, b = base[k].pt;
            extend(oldBox, t);
            Fixed distance = fixmul(getLength(t.x - b.x, t.y - b.y), d);
            getPointOnSlope(t, b, b, distance, 0.0, &nodes[k].pt);
            extend(newBox, nodes[k].pt);
        }
        if (element->pathKind == PATH_OPEN || element->pathKind == PATH_CLOSED) {
            Fixed oldW = oldBox[2] - oldBox[0], oldH = oldBox[3] - oldBox[1];
            Fixed newW = newBox[2] - newBox[0], newH = newBox[3] - newBox[1];
            // A path flat along an axis has no extent to scale by on it: its
            // components on that axis stay as they are. Below a point the
            // extent is rounding noise (a straight path's offset points), and
            // the ratio of two such values means nothing.
            Fixed sx = oldW >= FIXED_ONE ? fixdiv(newW, oldW) : FIXED_ONE;
            Fixed sy = oldH >= FIXED_ONE ? fixdiv(newH, oldH) : FIXED_ONE;
            for (int k = 0; k < n; ++k) {
                nodes[k].inVec.x = fixmul(nodes[k].inVec.x, sx);
                nodes[k].inVec.y = fixmul(nodes[k].inVec.y, sy);
                nodes[k].outVec.x = fixmul(nodes[k].outVec.x, sx);
                nodes[k].outVec.y = fixmul(nodes[k].outVec.y, sy);
            }
        } else if (element->pathKind == PATH_OVAL) {
            // createCurve clears the node states, but the selection outline
            // on the screen was drawn with them: keep them so that it can
            // be removed again.
            int16_t states[256];
            int16_t *kept = n <= 256 ? states : static_cast<int16_t *>(std::malloc(n * sizeof *kept));
            if (kept)
                for (int k = 0; k < n; ++k)
                    kept[k] = nodes[k].nodeState;
            createCurve(hwnd, nodes.get(), n, PATH_OVAL);
            if (kept) {
                for (int k = 0; k < n; ++k)
                    nodes[k].nodeState = kept[k];
                if (kept != states)
                    std::free(kept);
            }
        }
    }
    reshapeCurve(hwnd, element, path);
    element->flags |= ELEMENT_BOUNDS_STALE;
}

int extendCurve(HWND hwnd, cwElement *element, int path, HDC hdc) {
    if (!element || element->nodeCount < 2 || isClosedPath(element->pathKind))
        return 0;
    if (path != PATH_BASE && path != PATH_TOP)
        return 0;
    Fixed before, after;
    if (path == PATH_TOP && pendingExtension.element == element &&
        pendingExtension.hChars == element->hChars) {
        before = pendingExtension.before;
        after = pendingExtension.after;
        pendingExtension = PendingExtension();
    } else {
        textOverhangs(hwnd, hdc, element, &before, &after);
        if (path == PATH_BASE) {
            pendingExtension.element = element;
            pendingExtension.hChars = element->hChars;
            pendingExtension.before = before;
            pendingExtension.after = after;
        }
    }
    bool atStart = before < 0, atEnd = after > 0;
    if (!atStart && !atEnd)
        return 0;

    int n = element->nodeCount;
    HGLOBAL handle = getPathNodes(element, path);
    FPOINT s = {0, 0}, e = {0, 0};
    {
        BlockLock<cwNode> nodes(handle);
        if (!nodes)
            return 0;
        Fixed back = before == INT32_MIN ? INT32_MAX : -before;
        if (atStart)
            getPointOnSlope(FPOINT{0, 0}, nodes[0].outVec, nodes[0].pt, back, 0.0, &s);
        if (atEnd)
            getPointOnSlope(FPOINT{0, 0}, nodes[n - 1].inVec, nodes[n - 1].pt, after, 0.0, &e);
        if (element->pathKind == PATH_LINE) {
            if (atStart)
                nodes[0].pt = s;
            if (atEnd)
                nodes[n - 1].pt = e;
            element->flags |= ELEMENT_BOUNDS_STALE;
            return -1;
        }
    }
    if (element->pathKind != PATH_OPEN)
        return 0;

    int added = (atStart ? 1 : 0) + (atEnd ? 1 : 0);
    int count = n + added;
    HGLOBAL grown = floatrealloc(handle, (DWORD)count * sizeof(cwNode));
    if (!grown)
        return 0;
    setPathHandle(element, path, grown);
    BlockLock<cwNode> nodes(grown);
    if (!nodes)
        return 0;
    int kind = element->pathKind;
    int last = n - 1;
    if (atStart) {
        std::memmove(&nodes[1], &nodes[0], (size_t)n * sizeof(cwNode));
        std::memset(&nodes[0], 0, sizeof(cwNode));
        nodes[0].pt = s;
        ++last;
        setNodeControls(&nodes[0], nullptr, &nodes[1], kind);
        setNodeControls(&nodes[1], &nodes[0], &nodes[2], kind);
    }
    if (atEnd) {
        ++last;
        std::memset(&nodes[last], 0, sizeof(cwNode));
        nodes[last].pt = e;
        setNodeControls(&nodes[last - 1], &nodes[last - 2], &nodes[last], kind);
        setNodeControls(&nodes[last], &nodes[last - 1], nullptr, kind);
    }
    element->flags |= ELEMENT_BOUNDS_STALE;
    return added;
}

void rotateCurve(HWND hwnd, cwElement *element, int path, Fixed cx, Fixed cy, Fixed sine,
                 Fixed cosine) {
    if (!element)
        return;
    BlockLock<cwNode> nodes(getPathNodes(element, path));
    if (!nodes)
        return;
    int n = element->nodeCount;
    bool closed = isClosedPath(element->pathKind);
    const FPOINT centre = {cx, cy};
    auto turn = [&](FPOINT p) {
        FPOINT r = minus(p, centre);
        rotatePoint(&r, sine, cosine);
        return plus(r, centre);
    };
    for (int i = 0; i < n; ++i) {
        cwNode &node = nodes[i];
        FPOINT oldPt = node.pt;
        node.pt = turn(oldPt);
        if (i > 0 || closed)
            node.inVec = minus(turn(plus(oldPt, node.inVec)), node.pt);
        if (i < n - 1 || closed)
            node.outVec = minus(turn(plus(oldPt, node.outVec)), node.pt);
    }
    element->flags |= ELEMENT_BOUNDS_STALE;
}

void selectCurve(HWND hwnd, cwElement *element, int path, int state) {
    if (!element)
        return;
    BlockLock<cwNode> nodes(getPathNodes(element, path));
    if (!nodes)
        return;
    for (int i = 0; i < element->nodeCount; ++i)
        nodes[i].nodeState = (int16_t)state;
}

void splitCurve(HWND hwnd, cwElement *element, int path, int index) {
    if (!element)
        return;
    int n = element->nodeCount;  // the count before the insertion
    if (index < 1 || index > n)
        return;
    BlockLock<cwNode> nodes(getPathNodes(element, path));
    if (!nodes)
        return;
    cwNode &prev = nodes[index - 1];
    cwNode &node = nodes[index];
    cwNode &next = nodes[index == n ? 0 : index + 1];
    FPOINT p[4] = {prev.pt, plus(prev.pt, prev.outVec), plus(next.pt, next.inVec), next.pt};
    FPOINT target = node.pt;

    Casteljau c;
    if (!bisect(p, target, sameWholePoint, &c)) {
        // The new node lies in the same whole point as the segment's start,
        // so the coarse search never moved. Search on the exact coordinates
        // instead: the split parameter then lands as close to the node as
        // the 16-bit parameter allows (t = 0 for a node on the start
        // itself), and the split keeps the shape.
        if (!bisect(p, target, exactlyEqual, &c))
            c = evaluate(p, 0);
    }
    prev.outVec = minus(c.q0, prev.pt);
    node.inVec = minus(c.r0, c.x);
    node.outVec = minus(c.r1, c.x);
    next.inVec = minus(c.q2, next.pt);
    element->flags |= ELEMENT_BOUNDS_STALE;
}
