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

// ceil(n / d) for d > 0
int64_t ceilDiv(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

struct Edge {
    int64_t x0, y0, x1, y1;
    int dir;  // +1 downward, -1 upward
};

CWRegion *regionOf(HRGN h) { return static_cast<CWRegion *>(cwObject(h, CW_OBJ_REGION)); }

HRGN newRegion(const QRegion &r) {
    auto *g = new CWRegion;
    g->rgn = r;
    cwAddObject(g);
    return g;
}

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
    RowCollector(int t, int b) : top(t), rows(b > t ? (size_t)(b - t) : 0) {}
    void add(int y, int x0, int x1) {
        if (y >= top && y - top < (int)rows.size())
            rows[(size_t)(y - top)].push_back({x0, x1});
    }
};

// Limit for shapes made into regions: the 16-bit coordinate space with room to spare.
const QRect kRegionLimit(-0x10000, -0x10000, 0x20000, 0x20000);

}  // namespace

// ---- spans ----

void cwPolygonSpans(const POINT *pts, const int *counts, int polygons, int fillMode,
                    const QRect &limit, const CWSpanFn &out) {
    if (!pts || !counts || polygons <= 0 || limit.isEmpty())
        return;
    std::vector<Edge> edges;
    int64_t ymin = INT64_MAX, ymax = INT64_MIN;
    const POINT *p = pts;
    for (int k = 0; k < polygons; k++) {
        int n = counts[k];
        if (n < 0)
            return;
        for (int i = 0; i < n; i++) {
            const POINT &a = p[i], &b = p[(i + 1) % n];
            ymin = std::min<int64_t>(ymin, a.y);
            ymax = std::max<int64_t>(ymax, a.y);
            if (a.y == b.y)
                continue;
            edges.push_back(Edge{a.x, a.y, b.x, b.y, b.y > a.y ? 1 : -1});
        }
        p += n;
    }
    if (edges.empty())
        return;
    int64_t y0 = std::max<int64_t>(ymin, limit.top());
    int64_t y1 = std::min<int64_t>(ymax - 1, limit.bottom());
    std::vector<std::pair<int64_t, int>> cross;
    for (int64_t y = y0; y <= y1; y++) {
        cross.clear();
        int64_t yc2 = 2 * y + 1;  // twice the row's centre line
        for (const Edge &e : edges) {
            int64_t lo = std::min(e.y0, e.y1) * 2, hi = std::max(e.y0, e.y1) * 2;
            if (yc2 <= lo || yc2 >= hi)
                continue;
            // first pixel whose centre is at or right of the crossing:
            // ceil(x - 0.5) with x = x0 + (yc - y0) * (x1 - x0) / (y1 - y0)
            int64_t dy = e.y1 - e.y0;
            int64_t num = 2 * e.x0 * dy + (yc2 - 2 * e.y0) * (e.x1 - e.x0) - dy;
            int64_t den = 2 * dy;
            if (den < 0) {
                num = -num;
                den = -den;
            }
            cross.push_back({ceilDiv(num, den), e.dir});
        }
        std::sort(cross.begin(), cross.end(),
                  [](const std::pair<int64_t, int> &a, const std::pair<int64_t, int> &b) {
                      return a.first < b.first;
                  });
        auto addSpan = [&](int64_t a, int64_t b) {
            a = std::max<int64_t>(a, limit.left());
            b = std::min<int64_t>(b, (int64_t)limit.right() + 1);
            if (a < b)
                out((int)y, (int)a, (int)b);
        };
        if (fillMode == WINDING) {
            int w = 0;
            int64_t start = 0;
            for (auto &c : cross) {
                int before = w;
                w += c.second;
                if (before == 0 && w != 0)
                    start = c.first;
                else if (before != 0 && w == 0)
                    addSpan(start, c.first);
            }
        } else {
            for (size_t i = 0; i + 1 < cross.size(); i += 2)
                addSpan(cross[i].first, cross[i + 1].first);
        }
    }
}

void cwEllipseSpans(int l, int t, int r, int b, const QRect &limit, const CWSpanFn &out) {
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    if (r - l <= 0 || b - t <= 0 || limit.isEmpty())
        return;
    double cx = (l + (double)r) / 2, cy = (t + (double)b) / 2;
    double rx = (r - (double)l) / 2, ry = (b - (double)t) / 2;
    const double eps = 1e-9;
    int ya = std::max(t, limit.top()), yb = std::min(b - 1, limit.bottom());
    for (int y = ya; y <= yb; y++) {
        double dy = (y + 0.5 - cy) / ry;
        double v = 1 - dy * dy;
        if (v < -eps)
            continue;
        double half = rx * std::sqrt(std::max(0.0, v));
        double xa = std::ceil(cx - half - 0.5 - eps), xb = std::floor(cx + half - 0.5 + eps);
        xa = std::max(xa, (double)limit.left());
        xb = std::min(xb, (double)limit.right());
        if (xa <= xb)
            out(y, (int)xa, (int)xb + 1);
    }
}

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
            if (!o.empty() && s.first <= o.back().second)
                o.back().second = std::max(o.back().second, s.second);
            else
                o.push_back(s);
        }
    }
    std::vector<QRect> rects;
    size_t i = 0;
    while (i < norm.size()) {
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
    RowCollector rows(box.top(), box.top() + box.height());
    cwEllipseSpans(l, t, r, b, kRegionLimit, [&](int y, int x0, int x1) { rows.add(y, x0, x1); });
    return newRegion(cwRegionFromRows(rows.rows, rows.top));
}

HRGN CreatePolyPolygonRgn(const POINT *pts, const int *counts, int polygons, int fillMode) {
    if (!pts || !counts || polygons <= 0)
        return nullptr;
    int total = 0;
    for (int k = 0; k < polygons; k++) {
        if (counts[k] < 0 || total > INT32_MAX - counts[k])
            return nullptr;
        total += counts[k];
    }
    if (total == 0)
        return newRegion(QRegion());
    int top = pts[0].y, bottom = pts[0].y;
    for (int i = 1; i < total; i++) {
        top = std::min(top, pts[i].y);
        bottom = std::max(bottom, pts[i].y);
    }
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
    if (mode == RGN_COPY) {
        d->rgn = ra->rgn;
        return cwRegionKind(d->rgn);
    }
    CWRegion *rb = regionOf(b);
    if (!rb)
        return ERROR;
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
    return !q.isEmpty() && g->rgn.intersects(q) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    CWRegion *ra = regionOf(a), *rb = regionOf(b);
    if (!ra || !rb)
        return FALSE;
    return (ra->rgn ^ rb->rgn).isEmpty() ? TRUE : FALSE;
}

int GetRgnBox(HRGN rgn, RECT *r) {
    CWRegion *g = regionOf(rgn);
    if (!g || !r)
        return ERROR;
    QRect b = g->rgn.boundingRect();
    if (g->rgn.isEmpty())
        *r = RECT{0, 0, 0, 0};
    else
        *r = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return cwRegionKind(g->rgn);
}
