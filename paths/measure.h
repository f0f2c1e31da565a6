// Path measurement and hit testing on the flattened caches of a path: its
// length, the point and tangent at an arc length, where a reference line
// crosses it, whether a click lies on it, and the polygon band between two
// paths. No curve is evaluated here; everything reads the 16 chords per
// segment that curve.h caches. Lengths and coordinates are Fixed points.
#pragma once

#include <algorithm>
#include <vector>

#include "core/fixedat.h"
#include "core/geom.h"
#include "core/misc.h"
#include "model/element.h"
#include "model/node.h"
#include "platform/wintypes.h"

// Length of the path: the sum of segLen over all nodeCount nodes (node 0 of
// an open path holds 0, of a closed one the closing segment).
Fixed getBezierLength(const cwNode *nodes, int nodeCount);

// The point at arc length len (written to *point) and its position. Length 0
// is node 0 exactly (0, -1). On an open path a negative length lies on the
// extension backwards of node 0's outVec (-1, 0) and one beyond the end on
// the extension of the last node's -inVec (-2, 0); a closed path wraps. A
// length that lands on a node answers that node with pieceIndex -1.
PathPos findPointAtLength(Fixed len, const cwNode *nodes, int nodeCount, int pathKind,
                          FPOINT *point);

// For many positions on one path: cum[k] = nodes[1].segLen + ... +
// nodes[k].segLen for k = 0 .. nodeCount - 1 (cum[0] = 0), summed as
// findPointAtLength sums them. cum is replaced.
void getCumulativeLengths(const cwNode *nodes, int nodeCount, std::vector<Fixed> *cum);
// findPointAtLength with the segment found by a binary search in cum (from
// getCumulativeLengths of the same nodes, or 0 for the walk from node 0):
// the same point and position in logarithmic rather than linear time.
PathPos findPointAtLengthIn(Fixed len, const cwNode *nodes, int nodeCount, int pathKind,
                            const Fixed *cum, FPOINT *point);

// fixdiv(a, b) to the bit, its quotient taken by a floating division: the
// dividend (|a| << 17, below 2^49) and the divisor are exact as doubles, and
// the rounded quotient of two such numbers never reaches the next whole
// number above the true one, so its whole part is the integer quotient. For
// the divisions of every point of every glyph, which a processor overlaps
// better in its floating unit.
inline Fixed fixdivFloat(Fixed a, Fixed b) {
    using namespace fixedat;
    const bool negative = (a < 0) != (b < 0);
    if (b == 0)
        return saturate(a < 0);
    const uint64_t ua = magnitude(a), ub = magnitude(b);
    const uint64_t n = ua << 17;
    if ((n >> 32) >= ub)
        return saturate(negative);
    const uint64_t q = (uint64_t)(int64_t)((double)(int64_t)n / (double)(int64_t)ub);
    const uint64_t m = q / 2 + (q & 1);
    if (m > kMaxMagnitude)
        return saturate(negative);
    return withSign(m, negative);
}

// getLength to the bit, in line: a reshape measures every chord of its three
// paths and the distance of every descender point, 64 a segment. With
// 0 <= b <= a the ratio b / a neither saturates nor takes a sign, so fixdiv's
// quotient reduces to the floating one of fixdivFloat and its rounding, and
// the first interpolation (a difference of two rising table entries times a
// fraction below 1) to a rounded shift; only the product with a can leave
// the range.
inline Fixed chordLength(Fixed dx, Fixed dy) {
    // |v|, -0x80000000 becoming the largest value as getLength takes it.
    auto magnitudeOf = [](Fixed v) -> uint32_t {
        return v == INT32_MIN ? (uint32_t)INT32_MAX : (uint32_t)(v < 0 ? -v : v);
    };
    const uint32_t ax = magnitudeOf(dx), ay = magnitudeOf(dy);
    const uint32_t a = ax > ay ? ax : ay;
    const uint32_t b = ax > ay ? ay : ax;
    if (a == 0)
        return 0;
    const uint64_t q = (uint64_t)(int64_t)((double)(int64_t)((uint64_t)b << 17) / (double)a);
    // b / a in 0..1 as Fixed, times 64: the table index lies in 0..64.
    const uint32_t s = (uint32_t)((q + 1) >> 1) << 6;
    const uint32_t i = s >> 16;
    const uint64_t t = (uint64_t)(s & 0xFFFF) << 14;
    const uint64_t rise = (uint64_t)(uint32_t)(secants[i + 1] - secants[i]) * t;
    const uint64_t secant = (uint64_t)(uint32_t)secants[i] + ((rise + (1ull << 29)) >> 30);
    const uint64_t p = (uint64_t)a * secant;
    const uint64_t m = (p + (1ull << 29)) >> 30;
    return m > fixedat::kMaxMagnitude ? (Fixed)INT32_MAX : (Fixed)m;
}

// fixdiv(v, divisor) to the bit for lengths v >= 0 and a divisor of a whole
// number of points A (1 .. 32767), the same for many v, without a division:
// (v << 17) / (A << 16) is 2v / A, below 2^32, and the floor of that is the
// product with m = ceil(2^(32 + l) / A), A <= 2^l, shifted back by 32 + l
// (m A lies within 2^l above 2^(32 + l), so no quotient of a 32-bit
// dividend rounds past the next whole number).
class WholeDivisor {
public:
    // points: 1 .. 32767; any other leaves a divisor that answers 0.
    explicit WholeDivisor(int points) {
        if (points < 1 || points > 32767)
            return;
        while ((1 << shift_) < points)
            ++shift_;
        const unsigned __int128 top = (unsigned __int128)1 << (32 + shift_);
        magic_ = (uint64_t)((top + (unsigned)points - 1) / (unsigned)points);
        shift_ += 32;
    }
    Fixed divide(Fixed v) const {
        const uint64_t q = (uint64_t)(((unsigned __int128)((uint64_t)(uint32_t)v << 1) * magic_) >> shift_);
        const uint64_t m = (q + 1) >> 1;
        return m > fixedat::kMaxMagnitude ? (Fixed)INT32_MAX : (Fixed)m;
    }

private:
    int shift_ = 0;
    uint64_t magic_ = 0;
};

// Many positions on one path whose lengths lie close together, as the points
// of one glyph do: the segment and piece of the last answer are kept and the
// next is found by stepping from there. Answers exactly what
// findPointAtLengthIn answers for the same nodes and cum, and hands it the
// lengths off the path's ends (and every length when cum is 0 or out of
// order). The nodes and cum must outlive the cursor and stay unchanged.
class PathCursor {
public:
    PathCursor(const cwNode *nodes, int nodeCount, int pathKind, const Fixed *cum);
    inline PathPos at(Fixed len, FPOINT *point);

private:
    void enterSegment(int v);
    const cwNode *nodes_;
    int n_;
    int kind_;
    const Fixed *cum_;
    // Lengths up to reach_ (0 when none) are found by stepping: cum[n - 1],
    // or on a closed path the end of its closing segment.
    Fixed reach_ = 0;
    Fixed total_ = 0;  // cum[n - 1] + the closing segment's length (closed paths)
    // The segment being walked, numbered 1 .. n - 1 after the node that ends
    // it, and n for the closing segment (owned by node 0); 0 for none yet.
    int seg_ = 0;
    int piece_ = 0;
    bool ordered_ = false;    // ends_ never decreases
    Fixed ends_[FLAT_POINTS];  // length at the end of each piece of seg_
};

// Inline: a glyph asks for a position for every point it has.
inline PathPos PathCursor::at(Fixed len, FPOINT *point) {
    if (len <= 0 || len > reach_)
        return findPointAtLengthIn(len, nodes_, n_, kind_, cum_, point);
    const int n = n_;
    // The segment v holds the lengths above the end of segment v - 1 up to
    // its own end; cum[0] is 0, below every length asked here.
    auto endOf = [&](int v) { return v < n ? cum_[v] : total_; };
    int v = seg_;
    if (v == 0) {
        v = (int)(std::lower_bound(cum_, cum_ + n, len) - cum_);
        if (v == 0)
            v = 1;
    }
    while (len > endOf(v))
        ++v;
    while (v > 1 && len <= cum_[v - 1])
        --v;
    if (v != seg_)
        enterSegment(v);
    const int i = v < n ? v : 0;
    const cwNode &owner = nodes_[i];
    FPOINT scratch;
    if (!point)
        point = &scratch;
    if (len == endOf(v)) {
        *point = owner.pt;
        return makePathPos(i, -1);
    }
    // The first piece whose end reaches len, or the last.
    int j;
    if (ordered_) {
        j = piece_;
        while (j < FLAT_POINTS - 1 && len > ends_[j])
            ++j;
        while (j > 0 && len <= ends_[j - 1])
            --j;
        piece_ = j;
    } else {
        j = 0;
        while (j < FLAT_POINTS - 1 && len > ends_[j])
            ++j;
    }
    const Fixed s = ends_[j], r = owner.pieceLen[j];
    const FPOINT &end = owner.flat[j];
    if (len == s) {
        *point = end;
        return makePathPos(i, j);
    }
    // The piece's start: the point before it, or the segment's start node.
    const FPOINT q = j > 0 ? owner.flat[j - 1] : nodes_[i == 0 ? n - 1 : i - 1].pt;
    const Fixed f = fixdivFloat(s - len, r);
    point->x = end.x - fixmul(f, end.x - q.x);
    point->y = end.y - fixmul(f, end.y - q.y);
    return makePathPos(i, j);
}

// Two points *a and *b whose direction a -> b is the path's direction at
// len (a chord of the flattening, or the end tangents outside an open path).
// Answers the position findPointAtLength gave for len.
PathPos getCurveTangent(Fixed len, const cwNode *nodes, int nodeCount, int pathKind,
                        FPOINT *a, FPOINT *b);

// Where the line through r1 and r2 crosses the path near hint (the hint's
// segment, then its neighbours: the previous one first when the hint lies in
// the first half of its segment). Tests the piece chords against the whole-
// point segments r1-r2 and r1-(2 r1 - r2). Answers 1 and the crossing in
// *point, or 0 with r2 in *point (always 0 when the hint lies off the ends of
// an open path).
int getReferencePoint(FPOINT r1, FPOINT r2, const cwNode *nodes, PathPos hint, int nodeCount,
                      int pathKind, FPOINT *point);

// Hit test of a click at p (whole page points) against the path: the first
// piece within 2 points of p decides. Answers the index of the node at the
// start of the hit segment with *offset the arc length from that node to p;
// a hit within 3 points of either end of the segment snaps to that end's
// node with *offset 0. Answers -1 (offset untouched) when nothing is hit.
int isPointOnCurve(const cwNode *nodes, int nodeCount, POINT p, int pathKind, Fixed *offset);

// Distance from a to p when p lies within 2 points of the segment a-b (the
// foot is found on whole-point differences), else -1.0 (-FIXED_ONE).
Fixed isPointOnLine(FPOINT p, FPOINT a, FPOINT b);

// A polygon region (winding fill) bounding the band between path A from
// length a0 to a1 (walked forward) and path B from b1 back to b0, sampled
// every 24 points; paths are selectors (0 baseline, 1 top, 2 descender) of
// the element. In whole page points when inPoints is non-zero, else in
// window pixels of the drawing window hwnd. The caller deletes the region.
// Answers 0 when a buffer or the region cannot be made.
// The band's polygon in page points, as getCurveRegion makes it: path A's
// points at a0, a0 + 24, ... and a1, then path B's at b1, b1 - 24, ... and b0.
// Writes at most room points to out and answers how many it wrote (0 when a
// node array cannot be locked).
int getCurveBandPoints(const cwElement *element, int pathA, Fixed a0, Fixed a1, int pathB,
                       Fixed b0, Fixed b1, FPOINT *out, int room);
// Room that always holds getCurveBandPoints' answer for those lengths.
int getCurveBandRoom(Fixed a0, Fixed a1, Fixed b0, Fixed b1);

HRGN getCurveRegion(HWND hwnd, cwElement *element, int pathA, Fixed a0, Fixed a1, int pathB,
                    Fixed b0, Fixed b1, int inPoints);

// While one of these is alive, the band regions (getCurveRegion and the text
// band of getTextRegion) add the box of their polygon's points, in the units
// asked for, to it and answer an empty region instead of filling the
// polygon: an element's bounds come from the points in one pass.
class BandBoxCapture {
public:
    BandBoxCapture();
    ~BandBoxCapture();
    BandBoxCapture(const BandBoxCapture &) = delete;
    BandBoxCapture &operator=(const BandBoxCapture &) = delete;
    // The box of every point added (right and bottom included); false when none was.
    bool box(RECT *out) const;
    // For the band makers: adds points to the capture in force and answers
    // true, or false when there is none.
    static bool add(const POINT *points, int count);

private:
    BandBoxCapture *outer_;
    bool any_ = false;
    RECT r_ = {0, 0, 0, 0};
};
