#include "type/warp.h"

#include <algorithm>
#include <cmath>

#include <cstring>
#include <algorithm>

#include "core/misc.h"
#include "paths/curve.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "type/glvbind.h"

namespace {

// Room for the usual glyph from the start; a more complex one grows it, so
// that printing and export can still write it (the screen shows it blank).
std::vector<cwSegment> segments(MAX_OUTLINE_SEGMENTS);
int segmentCount = 0;   // segments delivered for the current outline
int storedSegments = 0; // of which in the buffer (fewer only when memory ran out)
FPOINT contourStart = {0, 0};
FPOINT currentPoint = {0, 0};

struct CharRoutines {
    GLVMoveToProc moveTo;
    GLVLineToProc lineTo;
    GLVCurveToProc curveTo;
    GLVClosePathProc closePath;
    int fast;
};
CharRoutines routines = {};

char backupFace[32] = "";

const Fixed kFar = 2048 << 16;     // reach of the reference line across the path, points
const Fixed kUnset = 32767 << 16;  // start of the box minima

// The halving of the outline code: an arithmetic shift of the 32-bit sum.
inline Fixed half(Fixed a, Fixed b) { return (Fixed)((uint32_t)a + (uint32_t)b) >> 1; }
inline FPOINT half(FPOINT a, FPOINT b) { return FPOINT{half(a.x, b.x), half(a.y, b.y)}; }

inline FPOINT sub(FPOINT a, FPOINT b) { return FPOINT{a.x - b.x, a.y - b.y}; }
inline FPOINT add(FPOINT a, FPOINT b) { return FPOINT{a.x + b.x, a.y + b.y}; }
inline FPOINT scale(Fixed k, FPOINT v) { return FPOINT{fixmul(k, v.x), fixmul(k, v.y)}; }

FPOINT toFPoint(GLVPoint p) { return FPOINT{p.x, p.y}; }

int storedCount() { return storedSegments; }

// The box of the recorded glyph: only p1 of a move, nothing of a close.
struct GlyphBox {
    Fixed minX, maxX, minY;
};
GlyphBox glyphBox() {
    GlyphBox b = {kUnset, 0, kUnset};
    auto take = [&b](FPOINT p) {
        if (p.x < b.minX)
            b.minX = p.x;
        if (p.x > b.maxX)
            b.maxX = p.x;
        if (p.y < b.minY)
            b.minY = p.y;
    };
    for (int i = 0; i < storedCount(); ++i) {
        const cwSegment &s = segments[i];
        if (s.type == SEG_CLOSE)
            continue;
        take(s.p1);
        if (s.type != SEG_MOVE) {
            take(s.p2);
            take(s.p3);
        }
    }
    return b;
}

// The height that maps to the top path: the glyph's own top under stretch to
// fit, else the element's ascent.
Fixed warpHeight(const cwWarpPaths *paths, const GlyphBox &box) {
    // A glyph whose top lies on the baseline has no height to stretch: it is
    // scaled by the ascent instead of dividing by zero.
    if ((paths->elementFlags & STRETCH_TO_FIT) && box.minY != 0)
        return box.minY < 0 ? -box.minY : box.minY;
    return (Fixed)paths->ascent << 16;
}

FPOINT basePoint(const cwWarpPaths *paths, Fixed len, PathPos *pos = nullptr) {
    FPOINT p = {0, 0};
    PathPos h = findPointAtLengthIn(len, paths->base, paths->nodeCount, paths->pathKind,
                                    paths->baseCum.empty() ? nullptr : paths->baseCum.data(), &p);
    if (pos)
        *pos = h;
    return p;
}

FPOINT topPoint(const cwWarpPaths *paths, Fixed len) {
    FPOINT p = {0, 0};
    findPointAtLengthIn(len, paths->top, paths->nodeCount, paths->pathKind,
                        paths->topCum.empty() ? nullptr : paths->topCum.data(), &p);
    return p;
}

PathCursor baseCursor(const cwWarpPaths *paths) {
    return PathCursor(paths->base, paths->nodeCount, paths->pathKind,
                      paths->baseCum.empty() ? nullptr : paths->baseCum.data());
}

PathCursor topCursor(const cwWarpPaths *paths) {
    return PathCursor(paths->top, paths->nodeCount, paths->pathKind,
                      paths->topCum.empty() ? nullptr : paths->topCum.data());
}

// Applies f to every stored point that placement moves (all three of every
// segment; the close's midpoint goes along so the record stays whole).
template <class F>
void forEachPoint(F f) {
    for (int i = 0; i < storedCount(); ++i) {
        cwSegment &s = segments[i];
        f(s.p1);
        f(s.p2);
        f(s.p3);
    }
}

inline bool samePoint(FPOINT a, FPOINT b) { return a.x == b.x && a.y == b.y; }

// forEachPoint for a placement f that depends on nothing but the point: a
// point met again is given what it got before instead of being placed again.
// A move and a close repeat their one point three times, and the line that
// closes a contour ends on the point its move started from.
template <class F>
void placeEachPoint(F f) {
    FPOINT startFrom = {0, 0}, startTo = {0, 0};
    bool started = false;
    for (int i = 0; i < storedCount(); ++i) {
        cwSegment &s = segments[i];
        if (samePoint(s.p1, s.p2) && samePoint(s.p1, s.p3)) {
            const FPOINT from = s.p1;
            if (started && samePoint(from, startFrom)) {
                s.p1 = startTo;
            } else {
                f(s.p1);
                if (s.type == SEG_MOVE)
                    startFrom = from, startTo = s.p1, started = true;
            }
            s.p2 = s.p3 = s.p1;
            continue;
        }
        f(s.p1);
        f(s.p2);
        if (started && samePoint(s.p3, startFrom))
            s.p3 = startTo;
        else
            f(s.p3);
    }
}

// The rigid placements share the tangent frame at the glyph's centre.
struct RigidFrame {
    FPOINT A, B, Bc, L;
    Fixed d;
    Fixed minX;
    Fixed sc;
    PathPos h;
};
RigidFrame rigidFrame(const cwWarpPaths *paths, Fixed s0, const GlyphBox &box) {
    RigidFrame f = {};
    Fixed cx = (Fixed)(((int64_t)box.minX + box.maxX) >> 1);
    f.minX = box.minX;
    f.sc = s0 + cx;
    f.Bc = basePoint(paths, f.sc, &f.h);
    getCurveTangent(f.sc, paths->base, paths->nodeCount, paths->pathKind, &f.A, &f.B);
    FPOINT ab = sub(f.B, f.A);
    Fixed k = fixdiv(cx - box.minX, getLength(ab.x, ab.y));
    f.L = sub(f.Bc, scale(k, ab));
    FPOINT lb = sub(f.L, f.Bc);
    f.d = getLength(lb.x, lb.y);
    return f;
}

// A point of the glyph on the tangent line: L for the glyph's left edge
// (x = minX), Bc for its centre. Measured from minX rather than from the
// glyph origin, so that the left side bearing is not counted twice and a
// glyph on a straight line sits where top tailoring puts it.
FPOINT onTangent(const RigidFrame &f, Fixed x) {
    if (f.d == 0)
        return f.L;
    return add(f.L, scale(fixdiv(x - f.minX, f.d), sub(f.Bc, f.L)));
}

void placeRigid(const cwWarpPaths *paths, Fixed s0, FPOINT *ref, bool skew) {
    GlyphBox box = glyphBox();
    Fixed H = warpHeight(paths, box);
    *ref = basePoint(paths, s0);
    RigidFrame f = rigidFrame(paths, s0, box);
    FPOINT up;  // the displacement that a point at height H gets
    if (skew) {
        Fixed r = fixdiv(paths->topLength, paths->baseLength);
        up = sub(topPoint(paths, fixmul(f.sc, r)), f.Bc);
    } else {
        FPOINT F, N;
        getPointOnSlope(f.A, f.B, f.Bc, kFar, CW_HALF_PI, &F);
        if (!getReferencePoint(f.Bc, F, paths->top, f.h, paths->nodeCount, paths->pathKind, &N)) {
            const int last = paths->nodeCount - 1;
            Fixed across[4] = {f.Bc.x, f.Bc.y, F.x, F.y};
            Fixed start[4] = {paths->base[0].pt.x, paths->base[0].pt.y, paths->top[0].pt.x,
                              paths->top[0].pt.y};
            Fixed end[4] = {paths->base[last].pt.x, paths->base[last].pt.y,
                            paths->top[last].pt.x, paths->top[last].pt.y};
            if (!getIntersection(across, start, &N) && !getIntersection(across, end, &N))
                getPointOnSlope(f.A, f.B, f.Bc, (Fixed)paths->ascent << 16, CW_HALF_PI, &N);
        }
        up = sub(N, f.Bc);
    }
    const FPOINT origin = *ref;
    placeEachPoint([&](FPOINT &p) {
        Fixed t = fixdiv(p.y, H);
        FPOINT q = onTangent(f, p.x);
        p = sub(sub(q, scale(t, up)), origin);
    });
}

}  // namespace

// ---- the segment buffer ----

cwSegment *outlineSegments(void) { return segments.data(); }
int outlineSegmentCount(void) { return segmentCount; }
int outlineStoredCount(void) { return storedSegments; }
void clearOutlineSegments(void) { segmentCount = storedSegments = 0; }

void recordSegment(int type, FPOINT p1, FPOINT p2, FPOINT p3) {
    // Only a complete prefix is kept: once one segment is lost, none after it is stored.
    if (storedSegments == segmentCount) {
        if ((size_t)storedSegments == segments.size()) {
            try {
                segments.resize(segments.size() * 2);
            } catch (...) {
            }
        }
        if ((size_t)storedSegments < segments.size())
            segments[(size_t)storedSegments++] = cwSegment{(int16_t)type, p1, p2, p3};
    }
    if (segmentCount < 0x7FFFFFFF)
        ++segmentCount;
}

// ---- the callbacks ----

int CWMoveTo(GLVPoint gp, void *data) {
    FPOINT p = toFPoint(gp);
    contourStart = currentPoint = p;
    recordSegment(SEG_MOVE, p, p, p);
    return 1;
}

int CWLineTo(GLVPoint gp, void *data) {
    FPOINT p = toFPoint(gp);
    FPOINT m = half(currentPoint, p);
    recordSegment(SEG_LINE, half(currentPoint, m), half(p, m), p);
    currentPoint = p;
    return 1;
}

int CWCurveTo(GLVPoint c1, GLVPoint c2, GLVPoint end, void *data) {
    FPOINT p = toFPoint(end);
    recordSegment(SEG_CURVE, toFPoint(c1), toFPoint(c2), p);
    currentPoint = p;
    return 1;
}

int CWClosePath(void *data) {
    FPOINT m = half(currentPoint, contourStart);
    recordSegment(SEG_LINE, half(currentPoint, m), half(contourStart, m), contourStart);
    recordSegment(SEG_CLOSE, m, m, m);
    return 1;
}

void setupCharRoutines(HINSTANCE hInstance, int fast) {
    routines.moveTo = CWMoveTo;
    routines.lineTo = CWLineTo;
    routines.curveTo = CWCurveTo;
    routines.closePath = CWClosePath;
    routines.fast = fast ? 1 : 0;
}

void removeCharRoutines(void) { routines = CharRoutines{}; }

int charRoutinesReady(void) { return routines.moveTo != nullptr; }

// ---- fonts and outline requests ----

void setCharBackupFace(const char *face) {
    memset(backupFace, 0, sizeof backupFace);
    if (face)
        strncpy(backupFace, face, sizeof backupFace - 1);
}

const char *charFontFace(const cwChar *ch) {
    if (ch->faceAvailable == 1 || !backupFace[0])
        return ch->faceName;
    return backupFace;
}

void draftBox(HDC hdc, const cwChar *ch) {
    TEXTMETRIC tm = {};
    GetTextMetrics(hdc, &tm);
    const Fixed one = FIXED_ONE;
    Fixed asc = (Fixed)tm.tmAscent << 16, desc = (Fixed)tm.tmDescent << 16;
    Fixed w = ch->endLen - ch->startLen - one;
    FPOINT corner = {one, desc};
    GLVPoint path[4] = {{w, desc}, {w, 2 * one - asc}, {one, 2 * one - asc}, {one, desc}};
    CWMoveTo(GLVPoint{corner.x, corner.y}, nullptr);
    for (const GLVPoint &p : path)
        CWLineTo(p, nullptr);
    recordSegment(SEG_CLOSE, corner, corner, corner);
}

int getCharOutline(HDC hdc, const cwChar *ch, int draft) {
    clearOutlineSegments();
    if (!hdc || !ch)
        return OUTLINE_FAILED;
    glvForceCreate();
    HFONT font = CreateFont(draft ? -ch->size : -1, 0, 0, 0, ch->weight, ch->italic, 0, 0, 0, 0,
                            0, PROOF_QUALITY, 0, charFontFace(ch));
    if (!font)
        return OUTLINE_NO_FONT;
    HGDIOBJ old = SelectObject(hdc, font);
    int result;
    if (draft) {
        draftBox(hdc, ch);
        result = OUTLINE_USABLE;
    } else if (!charRoutinesReady()) {
        result = OUTLINE_FAILED;
    } else {
        Fixed size = (Fixed)ch->size << 16;
        const Fixed matrix[6] = {size, 0, 0, -size, 0, 0};
        int failed = glvGetOutline(hdc, ch->code, matrix, routines.moveTo, routines.lineTo,
                                   routines.curveTo, routines.closePath, nullptr);
        result = failed ? OUTLINE_FAILED : OUTLINE_USABLE;
    }
    SelectObject(hdc, old);
    DeleteObject(font);
    if (result == OUTLINE_USABLE && segmentCount > MAX_OUTLINE_SEGMENTS)
        result = OUTLINE_TOO_COMPLEX;
    return result;
}

int outlineWhole(int result) {
    return (result == OUTLINE_USABLE || result == OUTLINE_TOO_COMPLEX) &&
           storedSegments == segmentCount;
}

// ---- placement ----

void setupWarpPaths(const cwElement *element, const cwNode *base, const cwNode *top,
                    cwWarpPaths *paths) {
    paths->base = base;
    paths->top = top;
    paths->nodeCount = element->nodeCount;
    paths->pathKind = element->pathKind;
    paths->ascent = element->ascent;
    paths->elementFlags = element->elementFlags;
    paths->baseLength = getBezierLength(base, element->nodeCount);
    paths->topLength = getBezierLength(top, element->nodeCount);
    getCumulativeLengths(base, element->nodeCount, &paths->baseCum);
    getCumulativeLengths(top, element->nodeCount, &paths->topCum);
}

void warpNormal(const cwWarpPaths *paths, Fixed s0, FPOINT *ref) {
    placeRigid(paths, s0, ref, false);
}

void warpSkew(const cwWarpPaths *paths, Fixed s0, FPOINT *ref) { placeRigid(paths, s0, ref, true); }

void warpTop(const cwWarpPaths *paths, Fixed s0, FPOINT *ref) {
    GlyphBox box = glyphBox();
    Fixed H = warpHeight(paths, box);
    Fixed r = fixdiv(paths->topLength, paths->baseLength);
    *ref = basePoint(paths, s0);
    const FPOINT origin = *ref;
    // The points of one glyph lie close together along both paths.
    PathCursor base = baseCursor(paths), top = topCursor(paths);
    // The points on one upright (a stem, a serif's side) share their length
    // along the paths, and so the two path points, and those on one level
    // line their height: each kept from the last point.
    Fixed lastU = 0, lastY = 0, t = 0;
    FPOINT B = {0, 0}, T = {0, 0};
    bool have = false;
    placeEachPoint([&](FPOINT &p) {
        if (!have || p.y != lastY)
            t = fixdivFloat(p.y, H), lastY = p.y;
        Fixed u = s0 + p.x;
        if (!have || u != lastU) {
            base.at(u, &B);
            top.at(fixmul(u, r), &T);
            lastU = u, have = true;
        }
        p = sub(sub(B, scale(t, sub(T, B))), origin);
    });
}

void warpSides(const cwWarpPaths *paths, Fixed s0, FPOINT *ref) {
    GlyphBox box = glyphBox();
    Fixed H = warpHeight(paths, box);
    const int last = paths->nodeCount - 1;
    FPOINT D0 = sub(paths->top[0].pt, paths->base[0].pt);
    FPOINT Dn = sub(paths->top[last].pt, paths->base[last].pt);
    *ref = basePoint(paths, s0);
    const FPOINT origin = *ref;
    const Fixed ascent = (Fixed)paths->ascent << 16;
    PathCursor base = baseCursor(paths);
    placeEachPoint([&](FPOINT &p) {
        Fixed t = fixdiv(p.y, H);
        Fixed len = s0 + p.x;
        Fixed u = fixdiv(len, paths->baseLength);
        FPOINT S = add(D0, scale(u, sub(Dn, D0)));
        FPOINT B;
        PathPos h = base.at(len, &B);
        FPOINT F = add(B, scale(fixdiv(kFar, getLength(S.x, S.y)), S));
        FPOINT N;
        if (!getReferencePoint(B, F, paths->top, h, paths->nodeCount, paths->pathKind, &N))
            getPointOnSlope(F, B, B, ascent, 0.0, &N);
        p = sub(sub(B, scale(t, sub(N, B))), origin);
    });
}

void placeOutline(const cwWarpPaths *paths, Fixed s0, FPOINT *ref) {
    WORD bits = paths->elementFlags & WARP_MASK;
    if ((bits & 3) == 3)
        warpNormal(paths, s0, ref);
    else if (bits & 1)
        warpSkew(paths, s0, ref);
    else if (bits & 4)
        warpSides(paths, s0, ref);
    else
        warpTop(paths, s0, ref);
}

void scaleOutline(int mul, int shift) {
    if (mul == 1 && shift == 0)  // every point stays as it is
        return;
    auto one = [mul, shift](Fixed &v) {
        int64_t x = (int64_t)v * mul;
        x = shift >= 0 ? x * ((int64_t)1 << shift) : x >> -shift;
        v = x > INT32_MAX ? INT32_MAX : x < INT32_MIN ? INT32_MIN : (Fixed)x;
    };
    forEachPoint([&](FPOINT &p) {
        one(p.x);
        one(p.y);
    });
}

// ---- flattening ----

int outlineLinesBend(WORD elementFlags, int pathKind) {
    return !(elementFlags & 1) && pathKind != PATH_LINE;
}

namespace {

// The chords a cubic needs to stay within tol of the curve: a power of two up
// to FLATTEN_STEPS. The distance of n chords from the curve is at most
// 3/4 * max|second difference of the control points| / n^2.
int chordsFor(FPOINT p0, FPOINT p1, FPOINT p2, FPOINT p3, Fixed tol) {
    if (tol <= 0)
        return FLATTEN_STEPS;
    auto dd = [](FPOINT a, FPOINT b, FPOINT c) {
        double x = (double)a.x - 2.0 * b.x + c.x, y = (double)a.y - 2.0 * b.y + c.y;
        return x * x + y * y;
    };
    double d2 = std::max(dd(p0, p1, p2), dd(p1, p2, p3));
    double need = 0.75 * std::sqrt(d2) / (double)tol;  // n^2 must reach this
    int n = 1;
    while (n < FLATTEN_STEPS && (double)n * n < need)
        n *= 2;
    return n;
}

}  // namespace

void flattenOutline(int bend, std::vector<FPOINT> *points, std::vector<int> *counts, Fixed tolerance) {
    points->clear();
    counts->clear();
    const int n = storedCount();
    points->reserve((size_t)n * FLATTEN_STEPS);
    counts->reserve((size_t)n / 2 + 1);
    FPOINT current = {0, 0}, first = {0, 0};
    size_t contourBegin = 0;
    bool open = false;
    FPOINT flat[FLATTEN_STEPS];
    for (int i = 0; i < n; ++i) {
        const cwSegment &s = segments[i];
        switch (s.type) {
        case SEG_MOVE:
            if (open && points->size() > contourBegin)  // a contour the font left open
                counts->push_back((int)(points->size() - contourBegin));
            contourBegin = points->size();
            first = current = s.p1;
            points->push_back(s.p1);
            open = true;
            break;
        case SEG_LINE:
            if (!bend) {
                points->push_back(s.p3);
                current = s.p3;
                break;
            }
            [[fallthrough]];
        case SEG_CURVE: {
            const int steps = chordsFor(current, s.p1, s.p2, s.p3, tolerance);
            subdivideBezier(current, s.p1, s.p2, s.p3, 0, steps, flat);
            flat[steps - 1] = s.p3;
            points->insert(points->end(), flat, flat + steps);
            current = s.p3;
            break;
        }
        case SEG_CLOSE:
            if (!open)
                break;
            points->push_back(first);
            counts->push_back((int)(points->size() - contourBegin));
            contourBegin = points->size();
            current = first;
            open = false;
            break;
        }
    }
    if (open && points->size() > contourBegin)
        counts->push_back((int)(points->size() - contourBegin));
}

void roundOutline(const std::vector<FPOINT> &points, const std::vector<int> &counts, int draft,
                  cwPolySet *set) {
    set->counts.clear();
    set->touching = 0;
    set->counts.reserve(counts.size());
    // Written in place and cut to what was kept afterwards.
    set->points.resize(points.size());
    POINT *out = set->points.data();
    size_t made = 0;
    // roundFixed, in line: every flattened point of every glyph comes here.
    auto clamp = [](Fixed v) {
        const int r = (int)(((int64_t)v + (v >= 0 ? 0x8000 : 0x7FFF)) >> 16);
        return r > 32767 ? 32767 : r < -32767 ? -32767 : r;
    };
    size_t at = 0;
    for (int c : counts) {
        int kept = 0;
        for (int k = 0; k < c && at < points.size(); ++k, ++at) {
            POINT p = {clamp(points[at].x), clamp(points[at].y)};
            if (kept && out[made - 1].x == p.x && out[made - 1].y == p.y)
                continue;
            out[made++] = p;
            ++kept;
        }
        set->counts.push_back(kept);
    }
    set->points.resize(made);
    if (draft || set->counts.size() < 2)
        return;
    // Two contours share a vertex exactly when one point occurs under two
    // contour numbers. An open-addressing table, reused from glyph to glyph,
    // holds each point seen with the contour it came from: no allocation per
    // glyph and one probe per point.
    static std::vector<uint64_t> table;
    const uint64_t empty = ~(uint64_t)0;
    size_t size = 64;
    while (size < set->points.size() * 2)
        size <<= 1;
    table.assign(size, empty);
    int shift = 64;
    for (size_t s = size; s > 1; s >>= 1)
        --shift;
    size_t i = 0;
    for (size_t c = 0; c < set->counts.size(); ++c)
        for (int k = 0; k < set->counts[c]; ++k, ++i) {
            const POINT &p = set->points[i];
            uint64_t packed = ((uint64_t)(uint16_t)p.x << 16) | (uint16_t)p.y;
            size_t slot = (size_t)((packed * 0x9E3779B97F4A7C15ull) >> shift);
            for (;; slot = (slot + 1) & (size - 1)) {
                uint64_t entry = table[slot];
                if (entry == empty) {
                    table[slot] = (packed << 16) | (uint64_t)c;
                    break;
                }
                if ((entry >> 16) == packed) {
                    if ((entry & 0xFFFF) != c) {
                        set->touching = 1;
                        return;
                    }
                    break;
                }
            }
        }
}
