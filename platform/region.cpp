// Regions, and the rasterisation of polygons and ellipses into rows of pixel spans
// that both the regions and the drawing primitives use.
//
// A pixel (x, y) is the unit square [x, x+1) x [y, y+1); a shape covers it when
// the pixel's centre (x + 0.5, y + 0.5) lies inside. Polygon vertices are whole
// numbers, so a centre is never on a horizontal edge; a centre exactly on a slanted
// edge belongs to the span on its right, so shapes that share an edge never share
// a pixel.
#include <algorithm>
#include <cmath>

#include "platform/gdi_internal.h"

namespace {

CWRegion *regionOf(HRGN h) { return static_cast<CWRegion *>(cwObject(h, CW_OBJ_REGION)); }

// Copies r into a new object and passes it to cwAddObject before returning; the handle is the
// object's own pointer.
HRGN newRegion(const QRegion &r) {
    auto *g = new CWRegion;
    g->rgn = r;
    cwAddObject(g);
    return g;
}

// Takes corners in either order, while QRect wants a size: (10, 20) and (4, 8) become QRect(4, 8,
// 6, 12).
QRect rectOf(int l, int t, int r, int b) {
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return QRect(l, t, r - l, b - t);
}

// Rows of spans of a shape, for a region.
struct RowCollector {
    int top = 0;
    std::vector<std::vector<std::pair<int, int>>> rows;
    // With b <= t there are no rows; a negative difference cast to size_t would ask for a huge
    // vector.
    RowCollector(int t, int b) : top(t), rows(b > t ? (size_t)(b - t) : 0) {}
    void add(int y, int x0, int x1) {
        // rows[i] belongs to scan line top + i, and lines outside the collected range are dropped.
        // Spans are half-open: x1 is the first pixel past the end.
        if (y >= top && y - top < (int)rows.size())
            rows[(size_t)(y - top)].push_back({x0, x1});
    }
};

// Limit for shapes made into regions: the 16-bit coordinate space with room to spare.
const QRect kRegionLimit(-0x10000, -0x10000, 0x20000, 0x20000);

}  // namespace

// ---- spans ----

void cwEllipseSpans(int l, int t, int r, int b, const QRect &limit, const CWSpanFn &out) {
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    if (r - l <= 0 || b - t <= 0 || limit.isEmpty())
        return;
    // Worked out in double, so adding or subtracting large coordinates cannot overflow int.
    double cx = (l + (double)r) / 2, cy = (t + (double)b) / 2;
    double rx = (r - (double)l) / 2, ry = (b - (double)t) / 2;
    const double eps = 1e-9;
    // QRect::bottom() is the last row inside, so it pairs with b - 1 and the loop includes yb.
    int ya = std::max(t, limit.top()), yb = std::min(b - 1, limit.bottom());
    for (int y = ya; y <= yb; y++) {
        double dy = (y + 0.5 - cy) / ry;
        double v = 1 - dy * dy;
        if (v < -eps)
            continue;
        double half = rx * std::sqrt(std::max(0.0, v));
        // First and last pixels whose centres lie within half of cx; eps keeps a centre on the
        // outline from being lost to rounding. For the box 0, 0, 4, 4, row 0 has dy -0.75 and half
        // about 1.32, so xa is 1 and xb is 2, sent out as the span 1..3.
        double xa = std::ceil(cx - half - 0.5 - eps), xb = std::floor(cx + half - 0.5 + eps);
        // Clipped while still double, so the casts to int below stay in range.
        xa = std::max(xa, (double)limit.left());
        xb = std::min(xb, (double)limit.right());
        if (xa <= xb)
            out(y, (int)xa, (int)xb + 1);
    }
}

// Spans in a row may come unsorted, overlapping or touching. With top 10, two rows that both hold
// 5..8 and 2..5 each become 2..8 and end as one rectangle, QRect(2, 10, 6, 2).
QRegion cwRegionFromRows(const std::vector<std::vector<std::pair<int, int>>> &rows, int top) {
    // Rows become bands; equal neighbouring rows share one band, so the rectangles
    // are in the banded order QRegion::setRects expects.
    std::vector<std::vector<std::pair<int, int>>> norm(rows.size());
    for (size_t i = 0; i < rows.size(); i++) {
        auto spans = rows[i];
        std::sort(spans.begin(), spans.end());
        auto &o = norm[i];
        for (auto &s : spans) {
            if (s.first >= s.second)
                continue;
            // Sorting by start means only the last stored span can meet the new one. Touching
            // spans merge too, so rows covering the same pixels compare equal however they were
            // cut up.
            if (!o.empty() && s.first <= o.back().second)
                o.back().second = std::max(o.back().second, s.second);
            else
                o.push_back(s);
        }
    }
    std::vector<QRect> rects;
    size_t i = 0;
    while (i < norm.size()) {
        // Rows i to j - 1 form one band. Empty rows also form a run; it adds no rectangles but
        // still moves i on.
        size_t j = i + 1;
        while (j < norm.size() && norm[j] == norm[i])
            j++;
        for (auto &s : norm[i])
            rects.push_back(QRect(s.first, top + (int)i, s.second - s.first, (int)(j - i)));
        i = j;
    }
    QRegion r;
    if (!rects.empty())
        r.setRects(rects.data(), (int)rects.size());
    return r;
}

int cwRegionKind(const QRegion &r) {
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---- internal ----

QRegion cwRegionOf(HRGN rgn) {
    CWRegion *r = regionOf(rgn);
    // A handle that is not a region gives an empty region, which the caller cannot tell from a
    // real empty one.
    return r ? r->rgn : QRegion();
}

HRGN cwCreateRegion(const QRegion &r) { return newRegion(r); }

void cwSetRegion(HRGN rgn, const QRegion &r) {
    if (CWRegion *g = regionOf(rgn))
        g->rgn = r;
}

// ---- regions ----

HRGN CreateRectRgn(int l, int t, int r, int b) { return newRegion(QRegion(rectOf(l, t, r, b))); }

HRGN CreateRectRgnIndirect(const RECT *r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
    QRect box = rectOf(l, t, r, b);
    // The box has ordered corners, so its top and height give the row range whichever way round
    // the caller passed them.
    RowCollector rows(box.top(), box.top() + box.height());
    cwEllipseSpans(l, t, r, b, kRegionLimit, [&](int y, int x0, int x1) { rows.add(y, x0, x1); });
    return newRegion(cwRegionFromRows(rows.rows, rows.top));
}

HRGN CreatePolyPolygonRgn(const POINT *pts, const int *counts, int polygons, int fillMode) {
    if (!pts || !counts || polygons <= 0)
        return nullptr;
    int total = 0;
    for (int k = 0; k < polygons; k++) {
        // Checked before adding, so the running total cannot overflow.
        if (counts[k] < 0 || total > INT32_MAX - counts[k])
            return nullptr;
        total += counts[k];
    }
    // Without this return, pts[0] below would be read although there are no points.
    if (total == 0)
        return newRegion(QRegion());
    int top = pts[0].y, bottom = pts[0].y;
    for (int i = 1; i < total; i++) {
        top = std::min(top, pts[i].y);
        bottom = std::max(bottom, pts[i].y);
    }
    // RowCollector makes one vector per row, so a far-off vertex must not set the row count. The
    // lowest vertex is already an exclusive end: vertices from y 0 to 3 cover rows 0 to 2. The
    // limit's bottom() is inclusive, hence the + 1.
    top = std::max(top, kRegionLimit.top());
    bottom = std::min(bottom, kRegionLimit.bottom() + 1);
    RowCollector rows(top, bottom);
    cwPolygonSpans(pts, counts, polygons, fillMode, kRegionLimit,
                   [&](int y, int x0, int x1) { rows.add(y, x0, x1); });
    return newRegion(cwRegionFromRows(rows.rows, rows.top));
}

HRGN CreatePolygonRgn(const POINT *pts, int count, int fillMode) {
    return CreatePolyPolygonRgn(pts, &count, 1, fillMode);
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    CWRegion *d = regionOf(dst), *ra = regionOf(a);
    if (!d || !ra)
        return ERROR;
    // Handled before b is looked up, because a copy does not need b.
    if (mode == RGN_COPY) {
        d->rgn = ra->rgn;
        return cwRegionKind(d->rgn);
    }
    CWRegion *rb = regionOf(b);
    if (!rb)
        return ERROR;
    // Each result is complete before it is assigned, so dst may be the same region as a or b. An
    // unknown mode leaves dst unchanged.
    switch (mode) {
    case RGN_AND: d->rgn = ra->rgn & rb->rgn; break;
    case RGN_OR: d->rgn = ra->rgn | rb->rgn; break;
    case RGN_XOR: d->rgn = ra->rgn ^ rb->rgn; break;
    case RGN_DIFF: d->rgn = ra->rgn - rb->rgn; break;
    default: return ERROR;
    }
    return cwRegionKind(d->rgn);
}

void SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
    if (CWRegion *g = regionOf(rgn))
        g->rgn = QRegion(rectOf(l, t, r, b));
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    CWRegion *g = regionOf(rgn);
    if (!g)
        return ERROR;
    g->rgn.translate(dx, dy);
    return cwRegionKind(g->rgn);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    CWRegion *g = regionOf(rgn);
    return g && g->rgn.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT *r) {
    CWRegion *g = regionOf(rgn);
    if (!g || !r)
        return FALSE;
    QRect q = rectOf(r->left, r->top, r->right, r->bottom);
    // An empty rectangle hits nothing, and one that only touches the region's edge shares no pixel
    // with it.
    return !q.isEmpty() && g->rgn.intersects(q) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    CWRegion *ra = regionOf(a), *rb = regionOf(b);
    if (!ra || !rb)
        return FALSE;
    // The exclusive-or holds the pixels found in just one region, so it is empty when both cover
    // the same ones.
    return (ra->rgn ^ rb->rgn).isEmpty() ? TRUE : FALSE;
}

int GetRgnBox(HRGN rgn, RECT *r) {
    CWRegion *g = regionOf(rgn);
    if (!g || !r)
        return ERROR;
    // QRect's right() and bottom() are the last pixels inside while RECT's edges are outside:
    // columns 2 to 7 give right() 7, stored as 8.
    QRect b = g->rgn.boundingRect();
    if (g->rgn.isEmpty())
        *r = RECT{0, 0, 0, 0};
    else
        *r = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return cwRegionKind(g->rgn);
}
