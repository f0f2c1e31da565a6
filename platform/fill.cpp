// Polygon filling: the exact scan conversion that regions and fills share, and
// the smooth fill of solid copies.
//
// Both walk the rows with an active-edge list (edges sorted by their top row;
// a row looks only at the edges that span it) and write spans straight into the
// rows of the target image, cut by the DC's drawable region band by band.
//
// The smooth fill works in 1/256 of a device pixel. Every row is computed from
// the edges alone, with whole numbers: the coverage of a pixel does not depend
// on the clip or on which rows are drawn, so a repaint of part of a window
// gives the same pixels as a repaint of all of it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdi_internal.h"

namespace {

// ceil(n / d) for d > 0
int64_t ceilDiv(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }
// floor(n / d) for d > 0
int64_t floorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// std::floor and std::llround, for the magnitudes the fills meet (below 2^62),
// without a call into the maths library for every edge and point: the same
// whole numbers, since a double and its truncation differ by a fraction that
// is exact.
// The corrections are added as comparisons rather than chosen by branches:
// a fraction's sign and size follow no pattern a processor could predict.
inline int64_t floorWhole(double v) {
    const int64_t t = (int64_t)v;
    return t - (int64_t)((double)t > v);
}
inline int64_t roundWhole(double v) {
    if (__builtin_expect(!(v > -4.6e18 && v < 4.6e18), 0))
        return (int64_t)std::llround(v);
    const int64_t t = (int64_t)v;
    const double f = v - (double)t;
    return t + (int64_t)(f >= 0.5) - (int64_t)(f <= -0.5);
}

struct Edge {
    int64_t x0, y0, x1, y1;  // y0 < y1
    int dir;                 // +1 drawn downward, -1 upward
    double slope = 0;        // dx / dy, smooth fills only
    // Smooth fills: where the edge crosses the last row border worked out
    // (at first its top end), so that the next row starts there instead of
    // working it out again.
    mutable int64_t cutY = y0, cutX = x0;
};

// Edges of the polygons, each closed; horizontal ones are left out.
void collectEdges(const POINT *pts, const int *counts, int polygons, std::vector<Edge> &edges,
                  int64_t &ymin, int64_t &ymax) {
    edges.clear();
    ymin = INT64_MAX, ymax = INT64_MIN;
    const POINT *p = pts;
    for (int k = 0; k < polygons; k++) {
        int n = counts[k];
        for (int i = 0; i < n; i++) {
            const POINT &a = p[i], &b = p[(i + 1) % n];
            ymin = std::min<int64_t>(ymin, a.y);
            ymax = std::max<int64_t>(ymax, a.y);
            if (a.y == b.y)
                continue;
            if (b.y > a.y)
                edges.push_back(Edge{a.x, a.y, b.x, b.y, 1});
            else
                edges.push_back(Edge{b.x, b.y, a.x, a.y, -1});
        }
        p += n;
    }
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.y0 < b.y0; });
}

// The drawable region of a DC as x intervals row by row. Rows must be asked
// for in increasing order (the bands of a region are sorted top to bottom).
class RowClip {
public:
    // Keeps its own share of the region (no copy of its rectangles: a glyph
    // blended from its mask asks for one clip per glyph).
    explicit RowClip(QRegion r)
        : region_(std::move(r)), rects_(region_.cbegin()),
          count_((size_t)(region_.cend() - region_.cbegin())) {}
    // Calls fn(x0, x1) for the drawable pixels x0..x1-1 of row y within [a, b).
    template <typename F>
    void each(int y, int a, int b, F fn) {
        while (band_ < count_ && rects_[band_].bottom() < y)
            ++band_;
        for (size_t i = band_; i < count_ && rects_[i].top() <= y; ++i) {
            const QRect &r = rects_[i];
            if (r.bottom() < y)
                continue;
            int x0 = std::max(a, r.left()), x1 = std::min(b, r.right() + 1);
            if (x0 < x1)
                fn(x0, x1);
        }
    }
    bool empty() const { return count_ == 0; }

private:
    QRegion region_;
    const QRect *rects_;
    size_t count_;
    size_t band_ = 0;
};

// Notes the box of what was written, for the window's dirty box.
struct Touched {
    int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    void add(int y, int x0, int x1) {
        l = std::min(l, x0), r = std::max(r, x1 - 1), t = std::min(t, y), b = std::max(b, y);
    }
    QRect rect() const { return l > r ? QRect() : QRect(QPoint(l, t), QPoint(r, b)); }
};

inline uint32_t blend(uint32_t src, uint32_t dst, unsigned a) {
    // a of 255: the brush; 0: the pixel as it was; each channel (src * a +
    // dst * (255 - a) + 127) / 255, rounded to nearest. Red and blue go
    // together, each in a 16-bit lane: a lane's sum v stays below 65535, and
    // there v / 255 is (v + 1 + (v >> 8)) >> 8, with no carry between lanes.
    const unsigned na = 255 - a;
    uint32_t rb = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * na + 0x007F007Fu;
    uint32_t g = ((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * na + 0x7Fu;
    rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    g = ((g + 1 + (g >> 8)) >> 8) & 0xFFu;
    return rb | (g << 8);
}

// Rows of a target image without asking the image (and its copy-on-write
// check) for every row.
struct Rows {
    uchar *base;
    qsizetype stride;
    explicit Rows(QImage *img) : base(img->bits()), stride(img->bytesPerLine()) {}
    uint32_t *operator[](int y) const { return reinterpret_cast<uint32_t *>(base + stride * y); }
};

// ---- smooth fill ----

enum { kShift = 8, kOne = 1 << kShift };
const int64_t kFull = 2 * kOne * kOne;  // a pixel's whole coverage in the units of cell values
const int64_t kLimit = (int64_t)1 << 36;  // 1/256 pixels: farther points are pulled in

struct Cell {
    int64_t cover = 0;  // sum of the signed heights of the edge pieces in the cell
    int64_t area = 0;   // sum of height times twice the pieces' mean x offset in the cell
};

class SmoothFiller {
public:
    // Columns left..right-1 of an image width pixels wide: those the shape
    // can reach. Cell left-1 gathers the heights of what lies left of the
    // image (only when left is 0: nothing of the shape lies left of its box).
    SmoothFiller(int left, int right, int width, int fillMode) { reset(left, right, width, fillMode); }

    // Made ready for another shape, keeping the cells' memory.
    void reset(int left, int right, int width, int fillMode) {
        left_ = left, width_ = std::min(right, width), nonZero_ = fillMode == WINDING;
        cells_.assign((size_t)std::max(0, width_ - left_) + 1, Cell());
        used_.assign((cells_.size() + 63) / 64, 0);
        lo_ = INT32_MAX, hi_ = INT32_MIN;
    }

    // Adds the part of edge e inside row r. This and the calls under it are
    // kept in line: the inner loops of the row and the grid fills run them
    // for every edge in every row it crosses.
    __attribute__((always_inline)) void addEdgeRow(const Edge &e, int64_t r) {
        int64_t top = std::max(e.y0, r * kOne), bottom = std::min(e.y1, (r + 1) * kOne);
        if (top >= bottom)
            return;
        // The same numbers for the same edge and row, whatever else is drawn:
        // a border's crossing is one function of the edge and the border's y.
        // Only an edge that starts above the first row asked for misses the cut.
        const int64_t xa = __builtin_expect(top == e.cutY, 1)
                               ? e.cutX
                               : e.x0 + floorWhole((double)(top - e.y0) * e.slope);
        // The bottom end, or the crossing of the row's lower border: worked
        // out either way and chosen without a branch, since which one it is
        // changes from edge to edge.
        const int64_t across = e.x0 + floorWhole((double)(bottom - e.y0) * e.slope);
        const int64_t last = -(int64_t)(bottom == e.y1);  // all ones at the bottom end
        const int64_t xb = (e.x1 & last) | (across & ~last);
        e.cutY = bottom, e.cutX = xb;
        addPiece(xa, top, xb, bottom, e.dir);
    }

    // Writes row y into `row` (pixels of the image) where clip lets it, and
    // clears the cells for the next row.
    // Finishes row y: out(from, to, alphaAt) gets the columns [from, to) that
    // have ink, alphaAt(x) their coverage 0..255; the cells are cleared for the
    // next row.
    template <typename Out>
    void flushRow(Out out) {
        if (lo_ > hi_)
            return;
        alpha_.assign((size_t)(hi_ - lo_ + 1), 0);
        int64_t acc = 0;
        const int last = hi_, lo = lo_;
        for (int c = lo; c <= last; ++c) {
            Cell &cell = cells_[(size_t)(c - left_ + 1)];
            int64_t v = 2 * kOne * (acc + cell.cover) - cell.area;
            acc += cell.cover;
            cell = Cell();
            alpha_[(size_t)(c - lo)] = alphaOf(v);
        }
        std::fill(used_.begin() + ((lo - left_ + 1) >> 6), used_.begin() + ((last - left_ + 1) >> 6) + 1, 0);
        // Pieces right of the image were dropped: what they would have closed stays open.
        const uint8_t tail = alphaOf(2 * kOne * acc);
        int from = std::max(lo, left_), to = tail ? width_ : std::min(last + 1, width_);
        lo_ = INT32_MAX, hi_ = INT32_MIN;
        if (from >= to)
            return;
        const uint8_t *alpha = alpha_.data();
        out(from, to, [=](int x) -> unsigned { return x <= last ? alpha[x - lo] : tail; });
    }

    // flushRow for a mask: writes row y's coverage into row (width pixels,
    // zero until now) and clears the cells for the next row. runs(from, to, a)
    // hears every stretch of one coverage a written, left to right.
    template <typename Runs>
    void flushMaskRow(uint8_t *row, Runs runs) {
        if (lo_ > hi_)
            return;
        const size_t w0 = (size_t)(lo_ - left_ + 1) >> 6, w1 = (size_t)(hi_ - left_ + 1) >> 6;
        flushCells(cells_.data(), used_.data(), w0, w1, std::max(lo_, left_), row, runs);
        lo_ = INT32_MAX, hi_ = INT32_MIN;
    }

    // A mask made edge by edge rather than row by row: the cells of the row
    // the next addEdgeRow adds to are rowCells[0 .. width] (cell left-1
    // first), with a bit for each cell reached in rowUsed; both are kept by
    // the caller for the whole mask, all zero at first, and are zero again
    // once flushGridRow has summed them up. 0 goes back to the filler's own
    // row of cells.
    void useGrid(Cell *rowCells, uint64_t *rowUsed) { grid_ = rowCells, gridUsed_ = rowUsed; }

    // flushMaskRow for a row of the grid (as useGrid takes it) whose bits
    // take words words: the same coverage and runs for the same cells.
    template <typename Runs>
    void flushGridRow(Cell *cells, uint64_t *used, size_t words, uint8_t *row, Runs runs) {
        flushCells(cells, used, 0, words - 1, left_, row, runs);
    }

private:
    // Sums up the cells whose bits are set in used[w0 .. w1] (cell i is
    // column i + left - 1), writing row from column next on, and clears the
    // cells and their bits.
    template <typename Runs>
    void flushCells(Cell *cells, uint64_t *used, size_t w0, size_t w1, int next, uint8_t *row,
                    Runs &runs) {
        int64_t acc = 0;
        // Only the cells an edge reached change the running sum; between two
        // of them every pixel has the coverage of the sum so far. next is
        // the first column not yet written.
        auto span = [&](int to) {  // columns [next, to) untouched
            to = std::min(to, width_);
            if (next < to) {
                const uint8_t a = alphaOf(2 * kOne * acc);
                if (a) {
                    memset(row + next, a, (size_t)(to - next));
                    runs(next, to, a);
                }
            }
        };
        for (size_t w = w0; w <= w1; ++w) {
            uint64_t bits = used[w];
            used[w] = 0;
            while (bits) {
                const size_t i = w * 64 + (size_t)__builtin_ctzll(bits);
                bits &= bits - 1;
                const int c = (int)i + left_ - 1;
                span(c);
                Cell &cell = cells[i];
                const int64_t v = 2 * kOne * (acc + cell.cover) - cell.area;
                acc += cell.cover;
                cell = Cell();
                if (c >= left_ && c < width_) {
                    const uint8_t a = alphaOf(v);
                    row[c] = a;
                    if (a)
                        runs(c, c + 1, a);
                }
                next = std::max(next, c + 1);
            }
        }
        // Pieces right of the image were dropped: what they would have closed stays open.
        span(width_);
    }

    uint8_t alphaOf(int64_t v) const {
        v = v < 0 ? -v : v;
        if (nonZero_) {
            if (v > kFull)
                v = kFull;
        } else {
            v %= 2 * kFull;
            if (v > kFull)
                v = 2 * kFull - v;
        }
        return (uint8_t)((v * 255 + kFull / 2) / kFull);
    }

    void touch(int c) {
        lo_ = std::min(lo_, c);
        hi_ = std::max(hi_, c);
    }

    __attribute__((always_inline)) void addCell(int c, int64_t xa, int64_t ya, int64_t xb, int64_t yb,
                                                int dir) {
        int64_t h = (yb - ya) * dir;
        if (!h)
            return;
        const size_t i = (size_t)(c - left_ + 1);
        Cell &cell = grid_ ? grid_[i] : cells_[i];
        cell.cover += h;
        if (c >= left_)
            cell.area += h * (xa + xb - 2 * (int64_t)c * kOne);
        if (grid_) {
            gridUsed_[i >> 6] |= (uint64_t)1 << (i & 63);
            return;
        }
        used_[i >> 6] |= (uint64_t)1 << (i & 63);
        touch(c);
    }

    // x at height y on the piece from (xa, ya) to (xb, yb), and the reverse.
    static int64_t yAt(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t x) {
        return ya + floorWhole((double)(x - xa) * (double)(yb - ya) / (double)(xb - xa));
    }

    // A piece of an edge within one row, ya < yb.
    __attribute__((always_inline)) void addPiece(int64_t xa, int64_t ya, int64_t xb, int64_t yb,
                                                 int dir) {
        const int64_t left = (int64_t)left_ * kOne, right = (int64_t)width_ * kOne;
        if (xa < left && xb < left) {
            addCell(left_ - 1, xa, ya, xb, yb, dir);
            return;
        }
        if (xa >= right && xb >= right)
            return;
        // Cut at the image's left and right edges: left of it only the height
        // counts; right of it nothing.
        if (xa != xb && (std::min(xa, xb) < left || std::max(xa, xb) > right)) {
            int64_t cuts[2] = {left, right};
            int64_t pxa = xa, pya = ya;
            bool rightward = xb > xa;
            for (int i = 0; i < 2; ++i) {
                int64_t cx = rightward ? cuts[i] : cuts[1 - i];
                if ((rightward && cx > pxa && cx < xb) || (!rightward && cx < pxa && cx > xb)) {
                    int64_t cy = yAt(xa, ya, xb, yb, cx);
                    walk(pxa, pya, cx, cy, dir);
                    pxa = cx, pya = cy;
                }
            }
            walk(pxa, pya, xb, yb, dir);
            return;
        }
        walk(xa, ya, xb, yb, dir);
    }

    // Splits the piece at the cell borders it crosses.
    __attribute__((always_inline)) void walk(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int dir) {
        if (ya == yb)
            return;
        const int64_t right = (int64_t)width_ * kOne;
        int64_t mid = (xa + xb) >> 1;
        if (mid < (int64_t)left_ * kOne) {
            addCell(left_ - 1, xa, ya, xb, yb, dir);
            return;
        }
        if (mid >= right)
            return;
        int64_t ca = xa >> kShift, cb = xb >> kShift;  // floor(x / kOne)
        // A piece that ends exactly on a border belongs to the cell it came through.
        if (xb > xa && xb == cb * kOne)
            --cb;
        if (xa > xb && xa == ca * kOne)
            --ca;
        if (ca == cb) {
            addCell((int)ca, xa, ya, xb, yb, dir);
            return;
        }
        int64_t px = xa, py = ya;
        if (cb > ca) {
            for (int64_t c = ca; c < cb; ++c) {
                int64_t bx = (c + 1) * kOne, by = yAt(xa, ya, xb, yb, bx);
                addCell((int)c, px, py, bx, by, dir);
                px = bx, py = by;
            }
        } else {
            for (int64_t c = ca; c > cb; --c) {
                int64_t bx = c * kOne, by = yAt(xa, ya, xb, yb, bx);
                addCell((int)c, px, py, bx, by, dir);
                px = bx, py = by;
            }
        }
        addCell((int)cb, px, py, xb, yb, dir);
    }

    int left_ = 0, width_ = 0;
    bool nonZero_ = true;
    std::vector<Cell> cells_;
    std::vector<uint64_t> used_;  // a bit for each cell an edge reached this row
    std::vector<uint8_t> alpha_;
    int lo_ = INT32_MAX, hi_ = INT32_MIN;
    Cell *grid_ = nullptr;
    uint64_t *gridUsed_ = nullptr;
};

int64_t clampLimit(int64_t v) { return v > kLimit ? kLimit : v < -kLimit ? -kLimit : v; }

struct POINT64 {
    int64_t x, y;
};

// Logical to device in 1/256 pixels: the mapping of cwToDevice without its rounding.
struct SubPixelMap {
    double sx, sy, ox, oy;
    explicit SubPixelMap(const CWDCState &s) {
        int wx = s.wExt.cx ? s.wExt.cx : 1, wy = s.wExt.cy ? s.wExt.cy : 1;
        sx = (double)s.vExt.cx * kOne / wx;
        sy = (double)s.vExt.cy * kOne / wy;
        ox = (double)s.vOrg.x * kOne - (double)s.wOrg.x * sx;
        oy = (double)s.vOrg.y * kOne - (double)s.wOrg.y * sy;
    }
    POINT64 operator()(int x, int y) const {
        return POINT64{clampLimit(roundWhole(x * sx + ox)), clampLimit(roundWhole(y * sy + oy))};
    }
};

// Calls side(a, b) for every side of the polygons, each closed, with its ends
// mapped to device 1/256 pixels; every point is mapped once.
template <typename Side>
void forEachSide(const POINT *pts, const int *counts, int polygons, const SubPixelMap &map, Side &&side) {
    const POINT *p = pts;
    for (int k = 0; k < polygons; k++) {
        const int n = counts[k];
        const POINT64 first = map(p[0].x, p[0].y);
        POINT64 a = first;
        for (int i = 0; i < n; i++) {
            const POINT64 b = i + 1 < n ? map(p[i + 1].x, p[i + 1].y) : first;
            side(a, b);
            a = b;
        }
        p += n;
    }
}

// Calls edge(e) for every side that is not horizontal and reaches the rows
// from 0 to bottom (1/256 pixels), drawn downward, with its slope.
template <typename EdgeFn>
void forEachMaskEdge(const POINT *pts, const int *counts, int polygons, const SubPixelMap &map,
                     int64_t bottom, EdgeFn &&edge) {
    forEachSide(pts, counts, polygons, map, [&](POINT64 a, POINT64 b) {
        if (a.y == b.y)
            return;
        Edge e = a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1};
        if (e.y1 <= 0 || e.y0 >= bottom)
            return;
        e.slope = (double)(e.x1 - e.x0) / (double)(e.y1 - e.y0);
        edge(e);
    });
}

}  // namespace

bool cwSmoothFillApplies(CWDC *d) {
    CWBrush *b = static_cast<CWBrush *>(d->s.brush.get());
    return d->s.smoothFill && d->s.rop2 == R2_COPYPEN && b && b->lb.lbStyle == BS_SOLID &&
           !cwTargetMono(d);
}

namespace {

void smoothFill(CWDC *d, const POINT *pts, const int *counts, int polygons, int total, uint32_t rgb) {
    QImage *img = cwTargetImage(d);
    QRect box = cwDrawableBox(d);
    if (!img || box.isEmpty())
        return;
    static std::vector<Edge> edges;
    edges.clear();
    edges.reserve((size_t)total);
    int64_t ymin = INT64_MAX, ymax = INT64_MIN, xmin = INT64_MAX, xmax = INT64_MIN;
    const SubPixelMap map(d->s);
    forEachSide(pts, counts, polygons, map, [&](POINT64 a, POINT64 b) {
        ymin = std::min(ymin, a.y);
        ymax = std::max(ymax, a.y);
        xmin = std::min(xmin, a.x);
        xmax = std::max(xmax, a.x);
        if (a.y < b.y)
            edges.push_back(Edge{a.x, a.y, b.x, b.y, 1});
        else if (a.y > b.y)
            edges.push_back(Edge{b.x, b.y, a.x, a.y, -1});
    });
    if (edges.empty())
        return;
    for (Edge &e : edges)
        e.slope = (double)(e.x1 - e.x0) / (double)(e.y1 - e.y0);
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.y0 < b.y0; });
    int64_t r0 = std::max<int64_t>(floorDiv(ymin, kOne), box.top());
    int64_t r1 = std::min<int64_t>(floorDiv(ymax - 1, kOne), box.bottom());
    if (r0 > r1)
        return;
    RowClip clip(cwDrawableRegion(d));
    const int64_t c0 = std::max<int64_t>(0, floorDiv(xmin, kOne));
    const int64_t c1 = std::min<int64_t>(img->width(), floorDiv(xmax, kOne) + 1);
    if (c0 >= c1)
        return;
    SmoothFiller filler((int)c0, (int)c1, img->width(), d->s.fillMode);
    Touched touched;
    static std::vector<const Edge *> active;
    active.clear();
    const Rows rows(img);
    size_t next = 0;
    for (int64_t r = r0; r <= r1; ++r) {
        const int64_t rowTop = r * kOne, rowBottom = rowTop + kOne;
        while (next < edges.size() && edges[next].y0 < rowBottom)
            active.push_back(&edges[next++]);
        size_t keep = 0;
        for (const Edge *e : active) {
            if (e->y1 <= rowTop)
                continue;
            filler.addEdgeRow(*e, r);
            active[keep++] = e;
        }
        active.resize(keep);
        auto *row = rows[(int)r];
        if (r < r1)  // the next row's pixels are far away in a wide image
            __builtin_prefetch(rows[(int)r + 1] + c0, 1);
        const int y = (int)r;
        filler.flushRow([&](int from, int to, auto alphaAt) {
            clip.each(y, from, to, [&](int x0, int x1) {
                bool any = false;
                for (int x = x0; x < x1; ++x) {
                    unsigned a = alphaAt(x);
                    if (!a)
                        continue;
                    any = true;
                    row[x] = 0xFF000000u | (a == 255 ? rgb : blend(rgb, row[x] & 0xFFFFFF, a));
                }
                if (any)
                    touched.add(y, x0, x1);
            });
        });
    }
    cwNoteDrawn(d, touched.rect());
}

}  // namespace

// ---- exact spans ----

void cwPolygonSpans(const POINT *pts, const int *counts, int polygons, int fillMode,
                    const QRect &limit, const CWSpanFn &out) {
    if (!pts || !counts || polygons <= 0 || limit.isEmpty())
        return;
    for (int k = 0; k < polygons; k++)
        if (counts[k] < 0)
            return;
    std::vector<Edge> edges;
    int64_t ymin, ymax;
    collectEdges(pts, counts, polygons, edges, ymin, ymax);
    if (edges.empty())
        return;
    int64_t y0 = std::max<int64_t>(ymin, limit.top());
    int64_t y1 = std::min<int64_t>(ymax - 1, limit.bottom());
    std::vector<const Edge *> active;
    std::vector<std::pair<int64_t, int>> cross;
    size_t next = 0;
    for (int64_t y = y0; y <= y1; y++) {
        // An edge spans the row when the row's centre line lies strictly between its ends.
        while (next < edges.size() && edges[next].y0 <= y)
            active.push_back(&edges[next++]);
        size_t keep = 0;
        for (const Edge *e : active)
            if (e->y1 > y)
                active[keep++] = e;
        active.resize(keep);
        cross.clear();
        int64_t yc2 = 2 * y + 1;  // twice the row's centre line
        for (const Edge *e : active) {
            // first pixel whose centre is at or right of the crossing:
            // ceil(x - 0.5) with x = x0 + (yc - y0) * (x1 - x0) / (y1 - y0)
            int64_t dy = e->y1 - e->y0;
            int64_t num = 2 * e->x0 * dy + (yc2 - 2 * e->y0) * (e->x1 - e->x0) - dy;
            cross.push_back({ceilDiv(num, 2 * dy), e->dir});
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

void cwFillPolyPolygon(CWDC *d, const POINT *pts, const int *counts, int polygons, int total,
                       const std::vector<POINT> &dev) {
    CWBrush *b = static_cast<CWBrush *>(d->s.brush.get());
    CWBrushSource brush = cwBrushSource(d, b);
    if (brush.hollow)
        return;
    if (cwSmoothFillApplies(d)) {
        smoothFill(d, pts, counts, polygons, total, brush.at(0, 0));
        return;
    }
    QImage *img = cwTargetImage(d);
    QRect box = cwDrawableBox(d);
    if (!img || box.isEmpty() || dev.empty())
        return;
    RowClip clip(cwDrawableRegion(d));
    Touched touched;
    const int rop = d->s.rop2;
    const bool solidCopy = rop == R2_COPYPEN && b->lb.lbStyle == BS_SOLID;
    const uint32_t solid = 0xFF000000u | brush.at(0, 0);
    const Rows rows(img);
    cwPolygonSpans(dev.data(), counts, polygons, d->s.fillMode, box, [&](int y, int x0, int x1) {
        auto *row = rows[y];
        clip.each(y, x0, x1, [&](int a, int e) {
            if (solidCopy) {
                std::fill(row + a, row + e, solid);
            } else {
                for (int x = a; x < e; ++x)
                    if (brush.draws(x, y))
                        row[x] = 0xFF000000u | cwRop2(rop, brush.at(x, y), row[x] & 0xFFFFFF);
            }
            touched.add(y, a, e);
        });
    });
    cwNoteDrawn(d, touched.rect());
}

// ---- coverage masks ----

namespace {

// Gathers a mask's runs (CWCoverageRun) row by row while it is made; full
// once maxRuns are taken, and then of no use.
struct RunGather {
    int32_t *rowStart;
    CWCoverageRun *runs;
    int maxRuns;
    int count = 0;
    bool over = false;
    void operator()(int from, int to, uint8_t a) {
        const uint16_t full = a == 255 ? 1 : 0;
        if (count > 0) {
            CWCoverageRun &last = runs[count - 1];
            if (last.to == from && last.full == full && count > rowFirst) {
                last.to = (uint16_t)to;
                return;
            }
        }
        if (count >= maxRuns) {
            over = true;
            return;
        }
        runs[count++] = CWCoverageRun{(uint16_t)from, (uint16_t)to, full};
    }
    int rowFirst = 0;  // runs of the row being made start here
};

struct NoRuns {
    int count = 0, rowFirst = 0;
    void operator()(int, int, uint8_t) {}
};

template <typename Runs>
BOOL renderCoverage(const POINT *pts, const int *counts, int polygons, int fillMode, int num,
                    int den, int left, int top, int width, int height, BYTE *mask, Runs &runs,
                    int32_t *runRows) {
    if (!pts || !counts || polygons <= 0 || den == 0 || width <= 0 || height <= 0 || !mask)
        return FALSE;
    int total = 0;
    for (int k = 0; k < polygons; k++) {
        if (counts[k] < 2 || total > INT32_MAX - counts[k])
            return FALSE;
        total += counts[k];
    }
    CWDCState s;
    s.wExt = SIZE{den, den};
    s.vExt = SIZE{num, num};
    s.vOrg = POINT{-left, -top};
    const SubPixelMap map(s);
    // Kept from glyph to glyph: a text makes thousands of masks.
    static SmoothFiller filler(0, 0, 0, WINDING);
    const int64_t bottom = (int64_t)height * kOne;
    // A mask of a few hundred thousand pixels or fewer keeps a grid of cells,
    // every row's, and adds each edge to its rows as soon as it is known:
    // no edge list, no sorting by rows, no list of the edges a row meets.
    // The cells get the same sums either way, since a cell only adds up what
    // its edges leave and an edge leaves the same in a row whenever it is
    // asked, so the mask and its runs come out the same.
    const size_t stride = (size_t)width + 1, words = (stride + 63) / 64;
    const size_t gridCells = stride * (size_t)height;
    if (gridCells <= ((size_t)1 << 18)) {
        // All zero between masks: flushGridRow clears what the edges reached.
        static std::vector<Cell> grid;
        static std::vector<uint64_t> gridUsed;
        if (grid.size() < gridCells)
            grid.resize(gridCells);
        if (gridUsed.size() < words * (size_t)height)
            gridUsed.resize(words * (size_t)height);
        memset(mask, 0, (size_t)width * height);
        filler.reset(0, width, width, fillMode);
        forEachMaskEdge(pts, counts, polygons, map, bottom, [&](const Edge &e) {
            // The rows the edge reaches within the mask.
            const int r0 = e.y0 <= 0 ? 0 : (int)(e.y0 >> kShift);
            const int r1 = (int)std::min<int64_t>(height - 1, (e.y1 - 1) >> kShift);
            for (int r = r0; r <= r1; ++r) {
                filler.useGrid(grid.data() + (size_t)r * stride, gridUsed.data() + (size_t)r * words);
                filler.addEdgeRow(e, r);
            }
        });
        filler.useGrid(nullptr, nullptr);
        for (int r = 0; r < height; ++r) {
            if (runRows)
                runRows[r] = runs.count, runs.rowFirst = runs.count;
            filler.flushGridRow(grid.data() + (size_t)r * stride, gridUsed.data() + (size_t)r * words,
                                words, mask + (size_t)r * width,
                                [&](int from, int to, uint8_t a) { runs(from, to, a); });
        }
        if (runRows)
            runRows[height] = runs.count;
        // A glyph at a great size does not keep its cells after it.
        if (grid.capacity() > ((size_t)1 << 16)) {
            std::vector<Cell>().swap(grid);
            std::vector<uint64_t>().swap(gridUsed);
        }
        return TRUE;
    }
    memset(mask, 0, (size_t)width * height);
    static std::vector<Edge> edges, byRow;
    static std::vector<int> rowStart;
    static std::vector<const Edge *> active;
    if (edges.size() < (size_t)total)
        edges.resize((size_t)total), byRow.resize((size_t)total);
    // The edges that reach the mask, grouped by the row they start in (the
    // first row for those starting above it); the order within a row does not
    // matter, since a row's cells only add up what its edges leave.
    rowStart.assign((size_t)height + 2, 0);
    size_t count = 0;
    forEachMaskEdge(pts, counts, polygons, map, bottom, [&](const Edge &e) {
        edges[count++] = e;
        ++rowStart[(size_t)(e.y0 <= 0 ? 0 : e.y0 >> kShift) + 1];
    });
    for (int r = 0; r <= height; ++r)
        rowStart[(size_t)r + 1] += rowStart[(size_t)r];
    {
        static std::vector<int> fill;
        fill.assign(rowStart.begin(), rowStart.end() - 1);
        for (size_t i = 0; i < count; ++i) {
            const Edge &e = edges[i];
            byRow[(size_t)fill[(size_t)(e.y0 <= 0 ? 0 : e.y0 >> kShift)]++] = e;
        }
    }
    filler.reset(0, width, width, fillMode);
    active.clear();
    for (int r = 0; r < height; ++r) {
        const int64_t rowBottom = (int64_t)(r + 1) * kOne;
        for (int i = rowStart[(size_t)r]; i < rowStart[(size_t)r + 1]; ++i)
            active.push_back(&byRow[(size_t)i]);
        // Every active edge reaches into this row (it starts above the row's
        // bottom and was kept only while it went on below the row before);
        // it stays for the next row when it goes on below this one, which is
        // counted rather than branched on.
        size_t keep = 0;
        for (const Edge *e : active) {
            filler.addEdgeRow(*e, r);
            active[keep] = e;
            keep += e->y1 > rowBottom;
        }
        active.resize(keep);
        if (runRows)
            runRows[r] = runs.count, runs.rowFirst = runs.count;
        filler.flushMaskRow(mask + (size_t)r * width, [&](int from, int to, uint8_t a) { runs(from, to, a); });
    }
    if (runRows)
        runRows[height] = runs.count;
    return TRUE;
}

}  // namespace

BOOL cwRenderCoverage(const POINT *pts, const int *counts, int polygons, int fillMode, int num,
                      int den, int left, int top, int width, int height, BYTE *mask) {
    NoRuns none;
    return renderCoverage(pts, counts, polygons, fillMode, num, den, left, top, width, height, mask,
                          none, nullptr);
}

int cwRenderCoverageRuns(const POINT *pts, const int *counts, int polygons, int fillMode, int num,
                         int den, int left, int top, int width, int height, BYTE *mask,
                         int32_t *rowStart, CWCoverageRun *runs, int maxRuns) {
    if (width > 65535 || !rowStart || !runs || maxRuns < 0)
        return -2;
    RunGather gather{rowStart, runs, maxRuns};
    if (!renderCoverage(pts, counts, polygons, fillMode, num, den, left, top, width, height, mask,
                        gather, rowStart))
        return -2;
    return gather.over ? -1 : gather.count;
}

namespace {

// Blends coverage m[from..to) in colour rgb onto out[from..to): full coverage
// is the colour, none leaves the pixel; on a one-bit target half coverage or
// more is the colour. Glyph masks are mostly empty or full: eight coverages
// that are all one or the other are taken at once.
template <bool Mono>
void blendRun(uint32_t *out, const BYTE *m, int from, int to, uint32_t rgb) {
    const uint32_t solid = 0xFF000000u | rgb;
    int i = from;
    while (i < to) {
        if (i + 8 <= to) {
            uint64_t w;
            memcpy(&w, m + i, sizeof w);
            if (w == 0) {
                i += 8;
                continue;
            }
            if (w == ~(uint64_t)0) {
                std::fill(out + i, out + i + 8, solid);
                i += 8;
                continue;
            }
        }
        const unsigned a = m[i];
        if (a == 255)
            out[i] = solid;
        else if (a) {
            if (!Mono)
                out[i] = 0xFF000000u | blend(rgb, out[i] & 0xFFFFFF, a);
            else if (a >= 128)
                out[i] = solid;
        }
        ++i;
    }
}

// Asks for every cache line from first to last (inclusive) ahead of its use.
inline void prefetchLines(const uint32_t *first, const uint32_t *last) {
    const uintptr_t line = 64;
    uintptr_t p = reinterpret_cast<uintptr_t>(first) & ~(line - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(last);
    for (; p <= end; p += line)
        __builtin_prefetch(reinterpret_cast<const void *>(p), 1);
}

}  // namespace

BOOL cwBlendCoverage(HDC dc, int x, int y, int width, int height, const BYTE *mask, COLORREF colour) {
    CWDC *d = cwDCOf(dc);
    if (!d || !mask || width <= 0 || height <= 0)
        return FALSE;
    QImage *img = cwTargetImage(d);
    QRect box = cwDrawableBox(d);
    if (!img)
        return FALSE;
    const POINT at = cwToDevice(d->s, x, y);
    QRect area = QRect(at.x, at.y, width, height) & box;
    if (area.isEmpty())
        return TRUE;
    const uint32_t rgb = cwDeviceColor(d, cwRgbOf(colour));
    const bool mono = cwTargetMono(d);
    RowClip clip(cwDrawableRegion(d));
    Touched touched;
    const Rows rows(img);
    // The rows of a wide image lie pages apart, out of reach of the
    // processor's own prefetching, and a glyph's rows are rarely in the cache:
    // every line of a row is asked for a few rows before it is blended, so
    // that the fetches overlap instead of waiting one by one.
    enum { kAhead = 8 };
    auto prefetchRow = [&](int py) { prefetchLines(rows[py] + area.left(), rows[py] + area.right()); };
    for (int py = area.top(); py <= area.bottom() && py < area.top() + kAhead; ++py)
        prefetchRow(py);
    for (int py = area.top(); py <= area.bottom(); ++py) {
        auto *row = rows[py];
        if (py + kAhead <= area.bottom())
            prefetchRow(py + kAhead);
        const BYTE *m = mask + (size_t)(py - at.y) * width;
        // The row's ink lies between its first and last covered pixels.
        int a0 = area.left() - at.x, a1 = area.right() + 1 - at.x;
        for (uint64_t w; a0 + 8 <= a1 && (memcpy(&w, m + a0, 8), w == 0);)
            a0 += 8;
        while (a0 < a1 && !m[a0])
            ++a0;
        for (uint64_t w; a1 - 8 >= a0 && (memcpy(&w, m + a1 - 8, 8), w == 0);)
            a1 -= 8;
        while (a1 > a0 && !m[a1 - 1])
            --a1;
        if (a0 >= a1)
            continue;
        clip.each(py, a0 + at.x, a1 + at.x, [&](int x0, int x1) {
            uint32_t *out = row + at.x;
            if (mono)
                blendRun<true>(out, m, x0 - at.x, x1 - at.x, rgb);
            else
                blendRun<false>(out, m, x0 - at.x, x1 - at.x, rgb);
            touched.add(py, x0, x1);
        });
    }
    cwNoteDrawn(d, touched.rect());
    return TRUE;
}

BOOL cwBlendCoverageRuns(HDC dc, int x, int y, int width, int height, const BYTE *mask,
                         const int32_t *rowStart, const CWCoverageRun *runs, COLORREF colour) {
    CWDC *d = cwDCOf(dc);
    if (!d || !mask || !rowStart || !runs || width <= 0 || height <= 0)
        return FALSE;
    QImage *img = cwTargetImage(d);
    QRect box = cwDrawableBox(d);
    if (!img)
        return FALSE;
    const POINT at = cwToDevice(d->s, x, y);
    QRect area = QRect(at.x, at.y, width, height) & box;
    if (area.isEmpty())
        return TRUE;
    const uint32_t rgb = cwDeviceColor(d, cwRgbOf(colour));
    const uint32_t solid = 0xFF000000u | rgb;
    const bool mono = cwTargetMono(d);
    RowClip clip(cwDrawableRegion(d));
    Touched touched;
    const Rows rows(img);
    // As in cwBlendCoverage: every line of a row is asked for a few rows ahead.
    enum { kAhead = 8 };
    auto prefetchRow = [&](int py) { prefetchLines(rows[py] + area.left(), rows[py] + area.right()); };
    for (int py = area.top(); py <= area.bottom() && py < area.top() + kAhead; ++py)
        prefetchRow(py);
    const int left = area.left() - at.x, right = area.right() + 1 - at.x;  // mask columns in the area
    for (int py = area.top(); py <= area.bottom(); ++py) {
        if (py + kAhead <= area.bottom())
            prefetchRow(py + kAhead);
        const int r = py - at.y;
        const CWCoverageRun *first = runs + rowStart[r], *last = runs + rowStart[r + 1];
        while (first < last && first->to <= left)
            ++first;
        while (last > first && last[-1].from >= right)
            --last;
        if (first == last)
            continue;
        // The row's ink lies between its first and last covered pixels.
        const int a0 = std::max<int>(first->from, left), a1 = std::min<int>(last[-1].to, right);
        const BYTE *m = mask + (size_t)r * width;
        uint32_t *out = rows[py] + at.x;
        clip.each(py, a0 + at.x, a1 + at.x, [&](int x0, int x1) {
            const int c0 = x0 - at.x, c1 = x1 - at.x;
            for (const CWCoverageRun *run = first; run < last; ++run) {
                const int f = std::max<int>(run->from, c0), t = std::min<int>(run->to, c1);
                if (f >= t)
                    continue;
                if (run->full) {
                    std::fill(out + f, out + t, solid);
                } else if (!mono) {
                    for (int i = f; i < t; ++i)
                        out[i] = 0xFF000000u | blend(rgb, out[i] & 0xFFFFFF, m[i]);
                } else {
                    for (int i = f; i < t; ++i)
                        if (m[i] >= 128)
                            out[i] = solid;
                }
            }
            touched.add(py, x0, x1);
        });
    }
    cwNoteDrawn(d, touched.rect());
    return TRUE;
}
