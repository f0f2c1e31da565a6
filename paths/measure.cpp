/*
 * Answers questions of length and position about a path from the chords and lengths cached in its
 * nodes, which must be up to date. A length is resolved to the node that ends its segment, then to
 * one of that node's pieces, then interpolated inside the piece; tangents and band points rest on
 * that search, and PathCursor speeds it up for neighbouring lengths. The hit tests go the other
 * way, trying pieces against a click or a reference line. Bands are sampled along two paths into a
 * polygon, unless a BandBoxCapture is in force, which a shared pointer makes known and which takes
 * the points instead.
 */
#include "paths/measure.h"

#include <algorithm>

#include <cstdlib>

#include "core/memory.h"
#include "core/misc.h"
#include "paths/curve.h"
#include "platform/gdi.h"
#include "view/draw.h"

namespace {

// Whole-point part of a Fixed coordinate (the high word, so -0.5 is -1).
inline int32_t wholePart(Fixed v) { return v >> 16; }

// Answers -1, 0 or 1, so callers can compare two signs by multiplying them without multiplying the
// large cross products themselves.
inline int sign64(int64_t v) { return (v > 0) - (v < 0); }

// The start of the segment that ends at node k: node k - 1, or the last
// node for the closing segment owned by node 0.
inline const cwNode &segmentStart(const cwNode *nodes, int n, int k) {
    return nodes[k == 0 ? n - 1 : k - 1];
}

// The piece j of the segment ending at node k, from *a to *b.
inline void pieceEnds(const cwNode *nodes, int n, int k, int j, FPOINT *a, FPOINT *b) {
    *a = j == 0 ? segmentStart(nodes, n, k).pt : nodes[k].flat[j - 1];
    *b = nodes[k].flat[j];
}

// The whole-point crossing test of the piece a-b against the test line
// q0-q1 (integer coordinates). Products are taken in 64 bits so that a long
// reference line cannot overflow them; for values that fit, the answer is the
// 32-bit one.
int crossPiece(FPOINT a, FPOINT b, POINT q0, POINT q1, FPOINT *out) {
    int64_t ax = wholePart(a.x), ay = wholePart(a.y), bx = wholePart(b.x), by = wholePart(b.y);
    // cA and cB tell on which side of the line q0-q1 the ends a and b lie, d0 and d1 on which side
    // of a-b the ends q0 and q1 lie. A proper crossing needs opposite signs in both pairs.
    int64_t cA = (q0.x - ax) * (q1.y - ay) - (q1.x - ax) * (q0.y - ay);
    int64_t cB = (q0.x - bx) * (q1.y - by) - (q1.x - bx) * (q0.y - by);
    int64_t d0 = (ax - q0.x) * (by - q0.y) - (bx - q0.x) * (ay - q0.y);
    int64_t d1 = (ax - q1.x) * (by - q1.y) - (bx - q1.x) * (ay - q1.y);
    int found = 0;
    if (sign64(cA) * sign64(cB) < 0 && sign64(d0) * sign64(d1) < 0) {
        // The distances of a and b from the test line are in the ratio mA : mB. With mA = 1 and mB
        // = 3, 256 / 4 = 64, shifted to 16384, puts the crossing a quarter of the way from a to b.
        int64_t mA = std::llabs(cA), mB = std::llabs(cB);
        // An 8-bit fraction, widened to 16.16.
        Fixed t = (Fixed)((mA * 256 / (mA + mB)) << 8);
        out->x = a.x + fixmul(t, b.x - a.x);
        out->y = a.y + fixmul(t, b.y - a.y);
        found = 1;
    }
    // An end that falls on the line through q0 and q1 is answered exactly, without interpolation.
    // When both ends do, b is written last and wins.
    if (cA == 0) {
        *out = a;
        found = 1;
    }
    if (cB == 0) {
        *out = b;
        found = 1;
    }
    return found;
}

// Searches the segment ending at node c for a crossing with either test line.
int searchSegment(const cwNode *nodes, int n, int c, bool closed, POINT q0, POINT l1, POINT l2,
                  FPOINT *out) {
    if (c > 0 || closed) {
        for (int j = 0; j < FLAT_POINTS; ++j) {
            FPOINT a, b;
            pieceEnds(nodes, n, c, j, &a, &b);
            // The line to l1 is tried first on each piece, so it wins where both test lines meet
            // the same piece.
            if (crossPiece(a, b, q0, l1, out) || crossPiece(a, b, q0, l2, out))
                return 1;
        }
        return 0;
    }
    // Node 0 of an open path owns no segment: its neighbourhood is the first
    // piece of the segment after it.
    FPOINT a = nodes[0].pt, b = nodes[1].flat[0];
    return crossPiece(a, b, q0, l1, out) || crossPiece(a, b, q0, l2, out);
}

}  // namespace

Fixed getBezierLength(const cwNode *nodes, int nodeCount) {
    if (!nodes)
        return 0;
    Fixed total = 0;
    for (int i = 0; i < nodeCount; ++i)
        total += nodes[i].segLen;
    return total;
}

PathPos findPointAtLength(Fixed len, const cwNode *nodes, int nodeCount, int pathKind,
                          FPOINT *point) {
    return findPointAtLengthIn(len, nodes, nodeCount, pathKind, nullptr, point);
}

void getCumulativeLengths(const cwNode *nodes, int nodeCount, std::vector<Fixed> *cum) {
    cum->assign(nodeCount > 0 ? (size_t)nodeCount : 0, 0);
    Fixed acc = 0;
    for (int i = 1; i < nodeCount; ++i) {
        acc += nodes[i].segLen;
        (*cum)[(size_t)i] = acc;
    }
}

PathPos findPointAtLengthIn(Fixed len, const cwNode *nodes, int nodeCount, int pathKind,
                            const Fixed *cum, FPOINT *point) {
    FPOINT scratch;
    if (!point)
        point = &scratch;
    if (!nodes || nodeCount < 1) {
        *point = FPOINT{0, 0};
        return makePathPos(0, -1);
    }
    int n = nodeCount;
    bool closed = isClosedPath(pathKind);
    if (len == 0) {
        *point = nodes[0].pt;
        return makePathPos(0, -1);
    }
    if (len < 0) {
        if (!closed) {
            // INT32_MIN has no positive counterpart in 32 bits, so its distance becomes the
            // largest Fixed.
            Fixed back = len == INT32_MIN ? INT32_MAX : -len;
            getPointOnSlope(FPOINT{0, 0}, nodes[0].outVec, nodes[0].pt, back, 0.0, point);
            return makePathPos(-1, 0);
        }
        Fixed total = getBezierLength(nodes, n);
        // A closed path of no length has nowhere to wrap to.
        if (total <= 0) {
            *point = nodes[0].pt;
            return makePathPos(0, -1);
        }
        // The remainder keeps the sign of len, hence the added total: with a total of 100, -130
        // becomes -30 and then 70, while -200 becomes 0 and lands on node 0.
        len %= total;
        if (len < 0)
            len += total;
        if (len == 0) {
            *point = nodes[0].pt;
            return makePathPos(0, -1);
        }
    }

    // Find the segment holding len. The path's length is only needed when
    // len runs past the segments of nodes 1 .. n - 1, so it is summed on the
    // way rather than in a walk of its own.
    int i = 1;
    Fixed acc = 0;
    if (cum) {
        // The first k with cum[k] >= len ends the walk at node k + 1.
        int k = (int)(std::lower_bound(cum, cum + n, len) - cum);
        // len lies beyond the last node. Leaving acc at the length up to that node makes the test
        // after the search look at the closing segment or the extension.
        if (k >= n) {
            i = n;
            acc = cum[n - 1];
        } else if (k > 0) {
            i = k + 1;
            acc = cum[k];
        }
    } else {
        while (i < n && len > acc) {
            acc += nodes[i].segLen;
            ++i;
        }
    }
    // Still true only when the search ran out of nodes, so what is left is the closing segment,
    // held by node 0, or a length past the end.
    if (len > acc) {
        Fixed total = acc + nodes[0].segLen;
        if (len > total) {
            if (!closed) {
                getPointOnSlope(FPOINT{0, 0}, nodes[n - 1].inVec, nodes[n - 1].pt, len - total, 0.0,
                                point);
                return makePathPos(-2, 0);
            }
            if (total <= 0) {
                *point = nodes[0].pt;
                return makePathPos(0, -1);
            }
            // A whole multiple of total stands for the end of the closing segment, not for length
            // 0. The reduced len lies in 1..total, so the second call does not wrap again.
            len %= total;
            if (len == 0)
                len = total;
            return findPointAtLengthIn(len, nodes, nodeCount, pathKind, cum, point);
        }
        if (closed) {
            acc = total;
            i = 0;
        }
    }
    // Steps back to the owning node; the closing segment has already set i to 0.
    if (i > 0)
        --i;
    const cwNode &owner = nodes[i];
    if (len == acc) {
        *point = owner.pt;
        return makePathPos(i, -1);
    }

    // Starts at the length where the segment begins and adds pieces until len is reached;
    // afterwards s is the length at the end of piece j and r the length of that piece.
    Fixed s = acc - owner.segLen, r = 0;
    int j = 0;
    while (j < FLAT_POINTS && len > s) {
        r = owner.pieceLen[j];
        s += r;
        ++j;
    }
    if (j > 0)
        --j;
    const FPOINT &end = owner.flat[j];
    if (len == s) {
        *point = end;
        return makePathPos(i, j);
    }
    // Interpolates backwards from the piece's end: with s = 100, len = 90 and r = 40, f is 0.25
    // and the point lies a quarter of the way from end towards q.
    Fixed f = fixdiv(s - len, r);
    FPOINT q = j > 0 ? owner.flat[j - 1] : segmentStart(nodes, n, i).pt;
    point->x = end.x - fixmul(f, end.x - q.x);
    point->y = end.y - fixmul(f, end.y - q.y);
    return makePathPos(i, j);
}

PathCursor::PathCursor(const cwNode *nodes, int nodeCount, int pathKind, const Fixed *cum)
    : nodes_(nodes), n_(nodeCount), kind_(pathKind), cum_(cum) {
    // Returning early leaves reach_ at 0, which sends every later length through
    // findPointAtLengthIn.
    if (!nodes || !cum || nodeCount < 2)
        return;
    // Stepping finds the first segment whose end reaches the length, as the
    // binary search does, only while the ends are in order.
    for (int k = 1; k < nodeCount; ++k)
        if (cum[k] < cum[k - 1])
            return;
    reach_ = cum[nodeCount - 1];
    if (isClosedPath(pathKind)) {
        // Summed in 64 bits because the closing segment may carry the total past a Fixed. In that
        // case reach_ stays at the last node and longer lengths take the general search.
        const int64_t total = (int64_t)reach_ + nodes[0].segLen;
        if (total >= reach_ && total <= INT32_MAX) {
            total_ = (Fixed)total;
            reach_ = total_;
        }
    }
}

void PathCursor::enterSegment(int v) {
    seg_ = v;
    const cwNode &owner = nodes_[v < n_ ? v : 0];
    const Fixed acc = v < n_ ? cum_[v] : total_;
    // The start is derived from the segment's end minus segLen, not taken from cum[v - 1], because
    // findPointAtLengthIn does the same and both must agree to the bit.
    Fixed s = acc - owner.segLen;
    ordered_ = true;
    for (int j = 0; j < FLAT_POINTS; ++j) {
        const Fixed next = s + owner.pieceLen[j];
        // A decreasing end would let stepping from the remembered piece settle on a different
        // piece than a scan from 0, so at() scans from the start for such a segment.
        if (next < s)
            ordered_ = false;
        ends_[j] = s = next;
    }
    piece_ = 0;
}

PathPos getCurveTangent(Fixed len, const cwNode *nodes, int nodeCount, int pathKind, FPOINT *a,
                        FPOINT *b) {
    FPOINT sa, sb;
    if (!a)
        a = &sa;
    if (!b)
        b = &sb;
    FPOINT x;
    PathPos pos = findPointAtLength(len, nodes, nodeCount, pathKind, &x);
    if (!nodes || nodeCount < 2) {
        *a = *b = x;
        // One node gives no direction, so both points coincide and callers get a zero vector.
        return pos;
    }
    int n = nodeCount;
    int k = pathPosNode(pos), j = pathPosPiece(pos);
    if (k == -2) {
        *a = nodes[n - 1].pt;
        *b = x;
    } else if (k == -1) {
        *a = x;
        *b = nodes[0].pt;
    } else if (j == -1) {
        // At a node the chord leaving it gives the direction. The last node uses the chord
        // arriving at it, on closed paths too, since no node k + 1 exists there.
        if (k == n - 1) {
            *a = nodes[k].flat[FLAT_POINTS - 2];
            *b = nodes[k].pt;
        } else {
            *a = nodes[k].pt;
            *b = nodes[k + 1].flat[0];
        }
    } else {
        *b = nodes[k].flat[j];
        *a = j > 0 ? nodes[k].flat[j - 1] : segmentStart(nodes, n, k).pt;
    }
    return pos;
}

int getReferencePoint(FPOINT r1, FPOINT r2, const cwNode *nodes, PathPos hint, int nodeCount,
                      int pathKind, FPOINT *point) {
    FPOINT scratch;
    if (!point)
        point = &scratch;
    *point = r2;
    if (!nodes || nodeCount < 2)
        return 0;
    int n = nodeCount;
    bool closed = isClosedPath(pathKind);
    POINT q0 = {wholePart(r1.x), wholePart(r1.y)};
    POINT l1 = {wholePart(r2.x), wholePart(r2.y)};
    // The mirror image of r2 through r1, so that the line is tested on both sides of r1: r1 = (10,
    // 10) and r2 = (30, 10) give l2 = (-10, 10).
    POINT l2 = {wholePart((Fixed)(2 * (int64_t)r1.x - r2.x)),
                wholePart((Fixed)(2 * (int64_t)r1.y - r2.y))};
    int h = pathPosNode(hint);
    if (h == -1 || h == -2)
        return 0;
    int next = (h == n - 1 && closed) ? 0 : h + 1;
    int prev = (h == 0 && closed) ? n - 1 : h - 1;
    int candidates[3] = {h, prev, next};
    // A hint in the second half of its segment (or at the node itself, -1
    // as unsigned) lies nearer the next segment.
    if ((uint16_t)pathPosPiece(hint) >= 8) {
        candidates[1] = next;
        candidates[2] = prev;
    }
    for (int c : candidates) {
        // On an open path the neighbour before node 0 or after the last node does not exist and is
        // passed over.
        if (c < 0 || c >= n)
            continue;
        // Kept apart from *point, which must still hold r2 when no candidate is crossed.
        FPOINT cross;
        if (searchSegment(nodes, n, c, closed, q0, l1, l2, &cross)) {
            *point = cross;
            return 1;
        }
    }
    return 0;
}

int isPointOnCurve(const cwNode *nodes, int nodeCount, POINT p, int pathKind, Fixed *offset) {
    if (!nodes || nodeCount < 2)
        return -1;
    int n = nodeCount;
    const Fixed snap = 3 << 16;
    // Cutting the coordinates to 16 bits keeps the scaled values within a Fixed.
    FPOINT pf = {(Fixed)((int16_t)p.x) * FIXED_ONE, (Fixed)((int16_t)p.y) * FIXED_ONE};
    int segments = isClosedPath(pathKind) ? n : n - 1;
    for (int step = 1; step <= segments; ++step) {
        // Visits nodes 1 to n - 1 in path order; on a closed path the last step wraps to 0, the
        // closing segment.
        int k = step % n;
        int startNode = k == 0 ? n - 1 : k - 1;
        Fixed s = 0;
        for (int j = 0; j < FLAT_POINTS; ++j) {
            FPOINT a, b;
            pieceEnds(nodes, n, k, j, &a, &b);
            Fixed along = isPointOnLine(pf, a, b);
            if (along >= 0) {
                // s already holds the lengths of the pieces passed in this segment, so it becomes
                // the arc length from the start node.
                s += along;
                Fixed result = 0;
                int node = startNode;
                // On a segment 100 points long, a hit at 2 answers the start node, one at 98
                // answers node k, and one at 50 answers the start node with offset 50. The start
                // is tested first and wins on very short segments.
                if (s < snap)
                    result = 0;
                else if (s > nodes[k].segLen - snap)
                    node = k;
                else
                    result = s;
                if (offset)
                    *offset = result;
                return node;
            }
            s += nodes[k].pieceLen[j];
        }
    }
    return -1;
}

Fixed isPointOnLine(FPOINT p, FPOINT a, FPOINT b) {
    Fixed d;
    // A piece of no length has no direction to project on, so the distance to its one point
    // decides.
    if (a.x == b.x && a.y == b.y) {
        d = getLength(p.x - a.x, p.y - a.y);
    } else {
        int64_t ux = wholePart(b.x - a.x), uy = wholePart(b.y - a.y);
        int64_t wx = wholePart(a.x - p.x), wy = wholePart(a.y - p.y);
        int64_t uw = ux * wx + uy * wy, uu = ux * ux + uy * uy;
        // The foot parameter t = -(u.w) / (u.u) in 16.16, clamped to the
        // segment; a piece shorter than a point in both axes has u = 0 and
        // its start stands for it.
        int64_t t = 0;
        if (uu != 0) {
            // For a = (0, 0), b = (10, 0) and p = (5, 0), uw is -50 and uu is 100, giving 128 *
            // 256 = 32768, or 0.5. Limiting q to 1 keeps the foot from passing b.
            int64_t q = ((std::llabs(uw) * 256) / uu) * 256;
            if (q > FIXED_ONE)
                q = FIXED_ONE;
            // w runs from p to a, so a positive product means that p lies behind a; t then turns
            // negative and is clamped to the start.
            t = uw > 0 ? -q : q;
        }
        if (t < 0)
            t = 0;
        Fixed tf = (Fixed)t;
        // The vector from p to the foot, whose length is the distance from the piece.
        Fixed fx = (Fixed)(wx * FIXED_ONE) + fixmul(tf, (Fixed)(ux * FIXED_ONE));
        Fixed fy = (Fixed)(wy * FIXED_ONE) + fixmul(tf, (Fixed)(uy * FIXED_ONE));
        d = getLength(fx, fy);
    }
    if (d >= (2 << 16))
        return -FIXED_ONE;
    return getLength(a.x - p.x, a.y - p.y);
}

int getCurveBandPoints(const cwElement *element, int pathA, Fixed a0, Fixed a1, int pathB,
                       Fixed b0, Fixed b1, FPOINT *out, int room) {
    if (!element || !out)
        return 0;
    int n = element->nodeCount;
    BlockLock<cwNode> na(getPathNodes(element, pathA));
    BlockLock<cwNode> nb(getPathNodes(element, pathB));
    if (!na || !nb)
        return 0;
    const Fixed step = 24 << 16;
    int count = 0;
    // Points beyond room are dropped, so count never exceeds the size of out.
    auto add = [&](const cwNode *nodes, Fixed len) {
        if (count < room)
            findPointAtLength(len, nodes, n, element->pathKind, &out[count++]);
    };
    if (a1 > a0) {
        // Counts in 64 bits so that adding a step near the top of the Fixed range cannot overflow.
        for (int64_t len = a0;; len += step) {
            add(na.get(), (Fixed)len);
            // Stops short of a1, which is added once after the loop: 0 to 48 gives 0, 24 and then
            // 48.
            if (len + step >= a1)
                break;
        }
    }
    add(na.get(), a1);
    if (b1 > b0) {
        // Runs backwards so that the outline goes on from A's end to B's end and closes from b0 to
        // a0.
        for (int64_t len = b1;; len -= step) {
            add(nb.get(), (Fixed)len);
            if (len - step <= b0)
                break;
        }
    }
    add(nb.get(), b0);
    return count;
}

int getCurveBandRoom(Fixed a0, Fixed a1, Fixed b0, Fixed b1) {
    const int64_t step = 24 << 16;
    int64_t ra = a1 > a0 ? ((int64_t)a1 - a0) / step : 0;
    int64_t rb = b1 > b0 ? ((int64_t)b1 - b0) / step : 0;
    // A path of length 50 yields 0, 24, 48 and 50, two more than its 2 whole steps; two paths
    // therefore need 4 extra places.
    int64_t room = ra + rb + 4;
    return room > 0x7FFFFFF ? 0x7FFFFFF : (int)room;
}

namespace {
BandBoxCapture *currentCapture = nullptr;
}

// Captures form a stack through outer_: the newest receives the points and its destructor puts the
// previous one back, so they must be destroyed in reverse order of creation.
BandBoxCapture::BandBoxCapture() : outer_(currentCapture) { currentCapture = this; }
BandBoxCapture::~BandBoxCapture() { currentCapture = outer_; }

bool BandBoxCapture::box(RECT *out) const {
    if (any_ && out)
        *out = r_;
    return any_;
}

bool BandBoxCapture::add(const POINT *points, int count) {
    BandBoxCapture *c = currentCapture;
    if (!c)
        return false;
    for (int i = 0; i < count; ++i) {
        const POINT &p = points[i];
        // The first point sets the box itself; growing from the zero rectangle would wrongly take
        // in the origin.
        if (!c->any_) {
            c->r_ = RECT{p.x, p.y, p.x, p.y};
            c->any_ = true;
            continue;
        }
        c->r_.left = std::min(c->r_.left, p.x);
        c->r_.right = std::max(c->r_.right, p.x);
        c->r_.top = std::min(c->r_.top, p.y);
        c->r_.bottom = std::max(c->r_.bottom, p.y);
    }
    return true;
}

HRGN getCurveRegion(HWND hwnd, cwElement *element, int pathA, Fixed a0, Fixed a1, int pathB,
                    Fixed b0, Fixed b1, int inPoints) {
    if (!element)
        return 0;
    int room = getCurveBandRoom(a0, a1, b0, b1);
    HGLOBAL hPoints = floatalloc((DWORD)room * sizeof(FPOINT));
    if (!hPoints)
        return 0;
    HGLOBAL hPixels = floatalloc((DWORD)room * sizeof(POINT));
    if (!hPixels) {
        floatfree(hPoints);
        return 0;
    }
    HRGN region = 0;
    {
        // The locks live in this inner scope so that they end before the blocks are freed below.
        BlockLock<FPOINT> points(hPoints);
        BlockLock<POINT> pixels(hPixels);
        if (points && pixels) {
            int count = getCurveBandPoints(element, pathA, a0, a1, pathB, b0, b1, points.get(), room);
            if (inPoints)
                convertFixedToPoints(points.get(), pixels.get(), count);
            else
                convertGlobalToBuffer(hwnd, points.get(), pixels.get(), count);
            // With a capture in force the caller still gets a region of its own to delete, only an
            // empty one.
            if (count > 0 && BandBoxCapture::add(pixels.get(), count))
                region = CreateRectRgn(0, 0, 0, 0);
            else if (count > 0)
                region = CreatePolygonRgn(pixels.get(), count, WINDING);
        }
    }
    floatfree(hPixels);
    floatfree(hPoints);
    return region;
}
