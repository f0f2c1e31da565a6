// Drawing primitives and the binary raster operations.
//
// Every primitive works in device pixels: it rasterises what it covers into a
// mask (CWMask, limited to the drawable box of the DC), then combines the pen or
// brush colour with each covered pixel that the clip lets through, by the DC's
// ROP2. One path for all sixteen operations keeps them exact; nothing is blended.
//
// Classic coverage rules kept here: a line from A to B leaves out B; Rectangle and
// Ellipse cover l..r-1 x t..b-1, and with the null pen one pixel less on the right
// and at the bottom (the frame they would have drawn there is missing); Polygon
// fills the pixels whose centres are inside, then draws its closed outline with the
// pen, so the outline reaches the right and bottom vertices.
#include <algorithm>
#include <cmath>

#include "platform/gdi_internal.h"
#include "platform/metafile.h"

namespace {

const int kDash[] = {18, 6};
const int kDot[] = {3, 3};
const int kDashDot[] = {9, 6, 3, 6};
const int kDashDotDot[] = {9, 3, 3, 3, 3, 3};

struct PenInfo {
    bool null = true;
    int width = 1;  // device pixels
    int style = PS_SOLID;
    uint32_t color = 0;
};

PenInfo penOf(CWDC *d) {
    PenInfo p;
    auto *pen = static_cast<CWPen *>(d->s.pen.get());
    if (!pen || pen->lp.lopnStyle == PS_NULL)
        return p;
    p.null = false;
    p.style = (int)pen->lp.lopnStyle;
    // width 0 is one pixel whatever the mapping
    p.width = pen->lp.lopnWidth.x <= 1 ? 1 : std::max(1, cwDeviceDX(d->s, pen->lp.lopnWidth.x));
    p.color = cwDeviceColor(d, cwRgbOf(pen->lp.lopnColor));
    return p;
}

CWBrush *brushOf(CWDC *d) { return static_cast<CWBrush *>(d->s.brush.get()); }

// Calls fn(row, x) for every pixel of area, rows as 32-bit pixels.
template <typename F>
void forArea(CWDC *d, const QRegion &area, F fn) {
    QImage *img = cwTargetImage(d);
    if (!img || area.isEmpty())
        return;
    for (const QRect &r : area) {
        for (int y = r.top(); y <= r.bottom(); y++) {
            auto *row = reinterpret_cast<uint32_t *>(img->scanLine(y));
            for (int x = r.left(); x <= r.right(); x++)
                fn(row, x, y);
        }
    }
    cwNoteDrawn(d, area.boundingRect());
}

inline void put(uint32_t *row, int x, uint32_t rgb) { row[x] = 0xFF000000u | rgb; }

// A binary raster operation with a fixed pen or brush colour, bit by bit a
// constant, the destination or its inverse: (d & keep) ^ flip, worked out
// once for the colour and the same as cwRop2 on every pixel.
struct FixedRop {
    uint32_t keep, flip;
    FixedRop(int rop, uint32_t rgb) {
        flip = cwRop2(rop, rgb, 0);
        keep = cwRop2(rop, rgb, 0xFFFFFF) ^ flip;
    }
    void apply(uint32_t *px) const { *px = 0xFF000000u | ((*px & keep) ^ flip); }
    // Leaves every colour as it is (a white brush under NOT-XOR): on an
    // image whose fourth byte is unused, nothing to write.
    bool keepsColour() const { return keep == 0xFFFFFFu && flip == 0; }
};

QRect boundsOf(const std::vector<POINT> &pts, int grow) {
    if (pts.empty())
        return QRect();
    int64_t l = pts[0].x, r = pts[0].x, t = pts[0].y, b = pts[0].y;
    for (const POINT &p : pts) {
        l = std::min<int64_t>(l, p.x);
        r = std::max<int64_t>(r, p.x);
        t = std::min<int64_t>(t, p.y);
        b = std::max<int64_t>(b, p.y);
    }
    l -= grow, t -= grow, r += grow, b += grow;
    const int64_t lim = 0x3FFFFFFF;
    l = std::max(l, -lim), t = std::max(t, -lim), r = std::min(r, lim), b = std::min(b, lim);
    return QRect(QPoint((int)l, (int)t), QPoint((int)r, (int)b));
}

// The Bresenham walk from a towards b, one pixel a step; both one-pixel line
// routines step through it, so that they draw the same pixels.
struct LineWalk {
    int64_t x, y, dx, dy, err, steps;
    int sx, sy;
    bool xMajor;
    LineWalk(POINT a, POINT b)
        : x(a.x), y(a.y), dx(std::llabs((int64_t)b.x - a.x)), dy(std::llabs((int64_t)b.y - a.y)),
          err(0), steps(std::max(dx, dy)), sx(b.x >= a.x ? 1 : -1), sy(b.y >= a.y ? 1 : -1),
          xMajor(dx >= dy) {
        err = xMajor ? 2 * dy - dx : 2 * dx - dy;
    }
    void step() {
        if (xMajor) {
            if (err > 0) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += sx;
        } else {
            if (err > 0) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += sy;
        }
    }
};

// One-pixel line from a to b without b. pattern (may be 0): on/off run lengths in
// pixels, pos the running place in it, continued from segment to segment.
// ink(x, y) and gap(x, y) take the pixels; box limits what is worth walking.
template <typename Ink, typename Gap>
void linePixels(const QRect &box, POINT a, POINT b, const int *pattern, int plen, int &pos, Ink ink,
                Gap gap) {
    LineWalk w(a, b);
    // a segment wholly outside the box adds nothing; keep the pattern place right
    QRect seg(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
    const int64_t steps = w.steps;
    int total = 0;
    if (pattern)
        for (int i = 0; i < plen; i++)
            total += pattern[i];
    if (!seg.intersects(box)) {
        if (pattern)
            pos = (int)((pos + steps) % total);
        return;
    }
    for (int64_t i = 0; i < steps; i++) {
        bool on = true;
        if (pattern) {
            int p = pos, k = 0;
            while (p >= pattern[k]) {
                p -= pattern[k];
                k = (k + 1) % plen;
            }
            on = (k % 2) == 0;
            pos = (pos + 1) % total;
        }
        if (on)
            ink((int)w.x, (int)w.y);
        else
            gap((int)w.x, (int)w.y);
        w.step();
    }
}

void lineMask(CWMask &on, CWMask *off, POINT a, POINT b, const int *pattern, int plen, int &pos) {
    linePixels(on.box, a, b, pattern, plen, pos, [&](int x, int y) { on.set(x, y); },
               [&](int x, int y) {
                   if (off)
                       off->set(x, y);
               });
}

// Thin lines on a rectangular drawable area: the pixels are gathered, each
// once as the mask would have it, and combined straight into the image.
bool strokeThinDirect(CWDC *d, const std::vector<POINT> &pts, bool closed, const PenInfo &pen,
                      const int *pattern, int plen, bool gaps) {
    QImage *img = cwTargetImage(d);
    const QRegion &area = cwDrawableRegion(d);
    if (!img || area.rectCount() != 1)
        return false;
    const QRect box = area.boundingRect();
    static std::vector<uint64_t> on, off;
    on.clear();
    off.clear();
    auto key = [](int x, int y) { return ((uint64_t)(uint32_t)y << 32) | (uint32_t)x; };
    size_t n = pts.size(), segs = closed ? n : n - 1;
    int pos = 0;
    for (size_t i = 0; i < segs; i++)
        linePixels(box, pts[i], pts[(i + 1) % n], pattern, plen, pos,
                   [&](int x, int y) {
                       if (box.contains(x, y))
                           on.push_back(key(x, y));
                   },
                   [&](int x, int y) {
                       if (gaps && box.contains(x, y))
                           off.push_back(key(x, y));
                   });
    // Segments after the first may cross earlier ones: every pixel counts once.
    // The four sides of an upright rectangle at least two pixels each way
    // (a frame drawn with a styled pen) share none: each leaves out its end.
    const bool frame = closed && n == 4 && pts[0].y == pts[1].y && pts[1].x == pts[2].x &&
                       pts[2].y == pts[3].y && pts[3].x == pts[0].x && pts[0].x != pts[1].x &&
                       pts[1].y != pts[2].y;
    for (auto *v : {&off, &on}) {
        if (segs > 1 && !frame) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
    }
    const int rop = d->s.rop2;
    auto paint = [&](const std::vector<uint64_t> &v, uint32_t rgb) {
        if (v.empty())
            return;
        int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
        uchar *base = img->bits();
        const qsizetype stride = img->bytesPerLine();
        for (uint64_t k : v) {
            int x = (int)(uint32_t)k, y = (int)(k >> 32);
            auto *row = reinterpret_cast<uint32_t *>(base + stride * y);
            row[x] = 0xFF000000u | cwRop2(rop, rgb, row[x] & 0xFFFFFF);
            l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
        }
        cwNoteDrawn(d, QRect(QPoint(l, t), QPoint(r, b)));
    };
    if (gaps)
        paint(off, cwDeviceColor(d, d->s.bkColor));
    paint(on, pen.color);
    return true;
}

// The walk of LineWalk from a to b without b when every pixel of it lies in
// the image: 32-bit steps and a row pointer that moves with it. base is the
// first pixel of the image, stride its row length in pixels.
inline void walkInside(uint32_t *base, ptrdiff_t stride, POINT a, POINT b, const FixedRop op) {
    int dx = b.x - a.x, dy = b.y - a.y, sx = 1;
    ptrdiff_t sy = stride;
    if (dx < 0)
        dx = -dx, sx = -1;
    if (dy < 0)
        dy = -dy, sy = -stride;
    const int steps = std::max(dx, dy);
    if (steps == 0)
        return;
    uint32_t *p = base + stride * a.y + a.x;
    op.apply(p);
    if (dx >= dy) {
        int err = 2 * dy - dx;
        for (int k = 1; k < steps; k++) {
            if (err > 0)
                p += sy, err -= 2 * dx;
            err += 2 * dy;
            p += sx;
            op.apply(p);
        }
    } else {
        int err = 2 * dx - dy;
        for (int k = 1; k < steps; k++) {
            if (err > 0)
                p += sx, err -= 2 * dy;
            err += 2 * dx;
            p += sy;
            op.apply(p);
        }
    }
}

// Where thin solid segments go straight into the image: the rows, the
// drawable box and the pen's operation, worked out once for any number of
// runs of segments, and the box of the pixels drawn so far.
struct ThinTarget {
    uchar *base = nullptr;
    qsizetype stride = 0;
    int64_t bl = 0, bt = 0, br = -1, bb = -1;  // the drawable box, inclusive
    FixedRop op{R2_NOP, 0};
    int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;

    // False when the DC needs the general path.
    bool init(CWDC *d, const PenInfo &pen) {
        if (pen.null || pen.width > 1 || (pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME))
            return false;
        QImage *img = cwTargetImage(d);
        if (!img)
            return false;
        const QRegion &area = cwDrawableRegion(d);
        if (area.rectCount() != 1)
            return false;
        const QRect box = area.boundingRect();
        bl = box.left(), bt = box.top(), br = box.right(), bb = box.bottom();
        base = img->bits();
        stride = img->bytesPerLine();
        op = FixedRop(d->s.rop2, pen.color);
        return true;
    }
    void touch(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        l = std::min(l, x0), r = std::max(r, x1), t = std::min(t, y0), b = std::max(b, y1);
    }
    // Tells the DC where pixels changed.
    void noteDrawn(CWDC *d) const {
        if (l <= r)
            cwNoteDrawn(d, QRect(QPoint((int)l, (int)t), QPoint((int)r, (int)b)));
    }

    // Segment k runs from pts[k] to pts[k + 1] of a chain (count points,
    // count - 1 segments), or from pts[2k] to pts[2k + 1] of pairs; each
    // leaves out its end, and they are drawn one after the other.
    void run(const POINT *pts, size_t count, bool chain) {
        const size_t segs = chain ? (count ? count - 1 : 0) : count / 2;
        const size_t step = chain ? 1 : 2;
        if (segs == 0)
            return;
        // A run of points wholly inside the area (a selection outline on the
        // screen, as a rule) is walked without a test per segment or pixel.
        int minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
        const size_t used = chain ? count : 2 * segs;
        for (size_t i = 1; i < used; i++) {
            minX = std::min(minX, pts[i].x), maxX = std::max(maxX, pts[i].x);
            minY = std::min(minY, pts[i].y), maxY = std::max(maxY, pts[i].y);
        }
        if (minX >= bl && maxX <= br && minY >= bt && maxY <= bb) {
            auto *first = reinterpret_cast<uint32_t *>(base);
            const ptrdiff_t rowLength = stride / (qsizetype)sizeof(uint32_t);
            for (size_t k = 0; k < segs; k++)
                walkInside(first, rowLength, pts[k * step], pts[k * step + 1], op);
            touch(minX, minY, maxX, maxY);
            return;
        }
        for (size_t k = 0; k < segs; k++) {
            // The walk of linePixels, from a up to b without b.
            const POINT a = pts[k * step], e = pts[k * step + 1];
            if (std::max<int64_t>(a.x, e.x) < bl || std::min<int64_t>(a.x, e.x) > br ||
                std::max<int64_t>(a.y, e.y) < bt || std::min<int64_t>(a.y, e.y) > bb)
                continue;
            LineWalk w(a, e);
            // The walk is monotone on both axes and the box convex: the pixels it
            // draws run from the first to the last, which bound them.
            int64_t fx = 0, fy = 0, lx = 0, ly = 0;
            bool any = false;
            for (int64_t i = 0; i < w.steps; i++) {
                const int64_t x = w.x, y = w.y;
                if (x >= bl && x <= br && y >= bt && y <= bb) {
                    op.apply(reinterpret_cast<uint32_t *>(base + stride * y) + x);
                    if (!any)
                        fx = x, fy = y, any = true;
                    lx = x, ly = y;
                }
                w.step();
            }
            if (any) {
                touch(fx, fy, fx, fy);
                touch(lx, ly, lx, ly);
            }
        }
    }
};

// Separate thin solid segments of device points, each leaving out its end, on
// a rectangular drawable area, combined straight into the image one after the
// other, as that many LineTo calls would: a pixel two segments share takes the
// raster operation twice (see ThinTarget::run for chain and pairs). Answers
// false when the DC needs the general path.
bool segmentsThinDirect(CWDC *d, const PenInfo &pen, const POINT *pts, size_t count, bool chain) {
    ThinTarget target;
    if (!target.init(d, pen))
        return false;
    target.run(pts, count, chain);
    target.noteDrawn(d);
    return true;
}

// A wide segment: the pixels whose centres are within width/2 of it (round ends).
void capsuleMask(CWMask &m, POINT a, POINT b, int width) {
    double r = width / 2.0;
    int g = (width + 1) / 2 + 1;
    QRect box = QRect(QPoint(std::min(a.x, b.x) - g, std::min(a.y, b.y) - g),
                      QPoint(std::max(a.x, b.x) + g, std::max(a.y, b.y) + g)) & m.box;
    double ax = a.x, ay = a.y, vx = (double)b.x - a.x, vy = (double)b.y - a.y;
    double len2 = vx * vx + vy * vy;
    for (int y = box.top(); y <= box.bottom(); y++) {
        for (int x = box.left(); x <= box.right(); x++) {
            double t = len2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / len2 : 0;
            t = std::max(0.0, std::min(1.0, t));
            double ex = ax + t * vx - x, ey = ay + t * vy - y;
            if (ex * ex + ey * ey <= r * r + 1e-9)
                m.set(x, y);
        }
    }
}

// Strokes a device path with the DC's pen and ROP2.
void strokePath(CWDC *d, const std::vector<POINT> &pts, bool closed) {
    PenInfo pen = penOf(d);
    if (pen.null || pts.empty())
        return;
    const int *pattern = nullptr;
    int plen = 0;
    switch (pen.style) {
    case PS_DASH: pattern = kDash, plen = 2; break;
    case PS_DOT: pattern = kDot, plen = 2; break;
    case PS_DASHDOT: pattern = kDashDot, plen = 4; break;
    case PS_DASHDOTDOT: pattern = kDashDotDot, plen = 6; break;
    default: break;
    }
    bool gaps = pattern && d->s.bkMode == OPAQUE;
    if (pen.width <= 1 && strokeThinDirect(d, pts, closed, pen, pattern, plen, gaps))
        return;
    QRect limit = cwDrawableBox(d);
    CWMask on, off;
    on.init(boundsOf(pts, pen.width) & limit);
    if (on.empty())
        return;
    size_t n = pts.size();
    size_t segs = closed ? n : n - 1;
    if (pen.width > 1) {
        for (size_t i = 0; i < segs; i++)
            capsuleMask(on, pts[i], pts[(i + 1) % n], pen.width);
        if (n == 1)
            capsuleMask(on, pts[0], pts[0], pen.width);
        cwPaintMaskSolid(d, on, pen.color, d->s.rop2);
        return;
    }
    if (gaps)
        off.init(on.box);
    int pos = 0;
    for (size_t i = 0; i < segs; i++)
        lineMask(on, gaps ? &off : nullptr, pts[i], pts[(i + 1) % n], pattern, plen, pos);
    if (gaps)
        cwPaintMaskSolid(d, off, cwDeviceColor(d, d->s.bkColor), d->s.rop2);
    cwPaintMaskSolid(d, on, pen.color, d->s.rop2);
}

// A solid colour over one device rectangle already inside the drawable area.
void fillSolidRect(CWDC *d, QImage *img, const QRect &r, uint32_t rgb, int rop2) {
    if (r.isEmpty())
        return;
    uchar *base = img->bits();
    const qsizetype stride = img->bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); y++) {
        auto *row = reinterpret_cast<uint32_t *>(base + stride * y);
        if (rop2 == R2_COPYPEN) {
            std::fill(row + r.left(), row + r.right() + 1, 0xFF000000u | rgb);
        } else {
            const FixedRop op(rop2, rgb);
            for (int x = r.left(); x <= r.right(); x++)
                op.apply(row + x);
        }
    }
    cwNoteDrawn(d, r);
}

bool solidBrush(CWBrush *b) { return b && b->lb.lbStyle == BS_SOLID; }

void fillDeviceRect(CWDC *d, const QRect &r, CWBrush *b, int rop2) {
    if (r.isEmpty() || !b || b->lb.lbStyle == BS_NULL)
        return;
    if (solidBrush(b)) {
        QImage *img = cwTargetImage(d);
        const QRegion &area = cwDrawableRegion(d);
        if (img && area.rectCount() == 1) {
            fillSolidRect(d, img, r & area.boundingRect(), cwDeviceColor(d, cwRgbOf(b->lb.lbColor)),
                          rop2);
            return;
        }
    }
    cwFillDeviceRegion(d, QRegion(r), b, rop2, false);
}

// Rectangles with a one-pixel solid frame and a hollow or solid inside on a
// rectangular drawable area: the frame's pixels and the inside's, each once,
// straight into the rows. The set-up is made once for any number of
// rectangles of one pen and brush; ok is false when the DC needs the general
// path.
struct RectanglesDirect {
    bool ok = false;
    bool hollow = true;
    FixedRop frame{R2_NOP, 0}, inside{R2_NOP, 0};
    uchar *base = nullptr;
    qsizetype stride = 0;
    QRect box;
    // The pixels drawn so far, device.
    int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;

    RectanglesDirect(CWDC *d, const PenInfo &pen, CWBrush *brush) {
        if (pen.null || pen.width != 1 || (pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME))
            return;
        hollow = !brush || brush->lb.lbStyle == BS_NULL;
        if (!hollow && !solidBrush(brush))
            return;
        QImage *img = cwTargetImage(d);
        if (!img)
            return;
        const QRegion &area = cwDrawableRegion(d);
        if (area.rectCount() != 1)
            return;
        box = area.boundingRect();
        frame = FixedRop(d->s.rop2, pen.color);
        inside = FixedRop(d->s.rop2, hollow ? 0 : cwDeviceColor(d, cwRgbOf(brush->lb.lbColor)));
        // The white inside of an unselected node square under NOT-XOR changes
        // no pixel of an RGB32 image (whose fourth byte stays 0xFF): it is
        // left alone, as a hollow inside is.
        if (!hollow && inside.keepsColour() && img->format() == QImage::Format_RGB32)
            hollow = true;
        base = img->bits();
        stride = img->bytesPerLine();
        ok = true;
    }

    uint32_t *rowAt(int y) const { return reinterpret_cast<uint32_t *>(base + stride * y); }
    void touch(int x0, int y0, int x1, int y1) {
        l = std::min(l, x0), r = std::max(r, x1), t = std::min(t, y0), b = std::max(b, y1);
    }
    // Tells the DC where pixels changed.
    void noteDrawn(CWDC *d) const {
        if (l <= r)
            cwNoteDrawn(d, QRect(QPoint(l, t), QPoint(r, b)));
    }

    // One device rectangle, not empty.
    void draw(const QRect &R) { draw(R.left(), R.top(), R.right(), R.bottom()); }

    // The device rectangle x0..x1 x y0..y1 (inclusive), not empty.
    void draw(int x0, int y0, int x1, int y1) {
        const int cl = std::max(x0, box.left()), cr = std::min(x1, box.right());
        const int ct = std::max(y0, box.top()), cb = std::min(y1, box.bottom());
        if (cl > cr || ct > cb)
            return;
        if (cl == x0 && cr == x1 && ct == y0 && cb == y1) {
            // Wholly inside the clip (node squares, as a rule): the frame alone
            // spans the rectangle. The operations are copied, so that a pixel
            // written cannot be taken for them changing.
            const FixedRop frame = this->frame, inside = this->inside;
            const bool hollow = this->hollow;
            uint32_t *row = rowAt(y0);
            for (int x = x0; x <= x1; x++)
                frame.apply(row + x);
            for (int y = y0 + 1; y < y1; y++) {
                row = rowAt(y);
                frame.apply(row + x0);
                if (x1 != x0)
                    frame.apply(row + x1);
                if (!hollow)
                    for (int x = x0 + 1; x < x1; x++)
                        inside.apply(row + x);
            }
            if (y1 != y0) {
                row = rowAt(y1);
                for (int x = x0; x <= x1; x++)
                    frame.apply(row + x);
            }
            touch(x0, y0, x1, y1);
            return;
        }
        auto span = [&](uint32_t *row, int y, int from, int to, const FixedRop &op) {
            from = std::max(from, cl);
            to = std::min(to, cr);
            if (from > to)
                return;
            for (int x = from; x <= to; x++)
                op.apply(row + x);
            touch(from, y, to, y);
        };
        for (int y = ct; y <= cb; y++) {
            uint32_t *row = rowAt(y);
            if (y == y0 || y == y1) {
                span(row, y, x0, x1, frame);
                continue;
            }
            span(row, y, x0, x0, frame);
            if (x1 != x0)
                span(row, y, x1, x1, frame);
            if (!hollow)
                span(row, y, x0 + 1, x1 - 1, inside);
        }
    }
};

std::vector<POINT> toDevice(CWDC *d, const POINT *pts, int count) {
    std::vector<POINT> out((size_t)count);
    for (int i = 0; i < count; i++)
        out[(size_t)i] = cwToDevice(d->s, pts[i].x, pts[i].y);
    return out;
}

// count logical points as device points into out, as cwToDevice maps each.
void toDeviceInto(const CWDCState &st, const POINT *pts, size_t count, POINT *out) {
    if (st.wExt.cx == st.vExt.cx && st.wExt.cy == st.vExt.cy && st.wExt.cx && st.wExt.cy) {
        // A mapping without a scale only moves the points (as cwToDevice).
        const int64_t ox = (int64_t)st.vOrg.x - st.wOrg.x, oy = (int64_t)st.vOrg.y - st.wOrg.y;
        auto clamp = [](int64_t v) {
            return (int)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v));
        };
        for (size_t i = 0; i < count; i++)
            out[i] = POINT{clamp(pts[i].x + ox), clamp(pts[i].y + oy)};
    } else {
        for (size_t i = 0; i < count; i++)
            out[i] = cwToDevice(st, pts[i].x, pts[i].y);
    }
}

// The device points of count logical ones: pts itself when the mapping
// leaves them as they are (a window DC's, as a rule), else a converted copy
// that lasts until the next call.
const POINT *devicePoints(const CWDCState &st, const POINT *pts, size_t count) {
    if (st.wExt.cx == st.vExt.cx && st.wExt.cy == st.vExt.cy && st.wExt.cx && st.wExt.cy &&
        st.wOrg.x == st.vOrg.x && st.wOrg.y == st.vOrg.y)
        return pts;
    static std::vector<POINT> dev;
    dev.resize(count);
    toDeviceInto(st, pts, count, dev.data());
    return dev.data();
}

// Rows of an ellipse as half-open spans, indexed from box.top().
std::vector<std::pair<int, int>> ellipseRows(const QRect &r, const QRect &box) {
    std::vector<std::pair<int, int>> rows(box.isEmpty() ? 0 : (size_t)box.height(), {0, 0});
    if (r.isEmpty() || box.isEmpty())
        return rows;
    // whole rows are needed for the neighbour test: limit only vertically
    QRect lim(QPoint(-0x3FFFFFFF, box.top()), QPoint(0x3FFFFFFF, box.bottom()));
    cwEllipseSpans(r.left(), r.top(), r.right() + 1, r.bottom() + 1, lim,
                   [&](int y, int x0, int x1) { rows[(size_t)(y - box.top())] = {x0, x1}; });
    return rows;
}

}  // namespace

// ---- masks ----

void CWMask::span(int y, int x0, int x1) {
    if (y < box.top() || y > box.bottom())
        return;
    x0 = std::max(x0, box.left());
    x1 = std::min(x1, box.right() + 1);
    if (x0 >= x1)
        return;
    size_t r = (size_t)(y - box.top());
    uint8_t *row = &bits[r * box.width()];
    std::fill(row + (x0 - box.left()), row + (x1 - box.left()), (uint8_t)1);
    rowMin[r] = std::min(rowMin[r], x0);
    rowMax[r] = std::max(rowMax[r], x1 - 1);
}

namespace {

// Calls fn(row, x) for the set pixels of m that area lets through.
template <typename F>
void forMask(CWDC *d, const CWMask &m, F fn) {
    QImage *img = cwTargetImage(d);
    if (!img || m.empty())
        return;
    QRegion area = cwDrawableRegion(d) & m.box;
    QRect touched;
    for (const QRect &r : area) {
        for (int y = r.top(); y <= r.bottom(); y++) {
            size_t ry = (size_t)(y - m.box.top());
            int x0 = std::max(r.left(), m.rowMin[ry]), x1 = std::min(r.right(), m.rowMax[ry]);
            if (x0 > x1)
                continue;
            auto *row = reinterpret_cast<uint32_t *>(img->scanLine(y));
            const uint8_t *bits = m.bits.data() + ry * m.box.width();
            for (int x = x0; x <= x1; x++)
                if (bits[x - m.box.left()])
                    fn(row, x, y);
            touched |= QRect(x0, y, x1 - x0 + 1, 1);
        }
    }
    cwNoteDrawn(d, touched);
}

}  // namespace

void cwPaintMaskSolid(CWDC *d, const CWMask &m, uint32_t rgb, int rop2) {
    forMask(d, m, [&](uint32_t *row, int x, int) { put(row, x, cwRop2(rop2, rgb, row[x] & 0xFFFFFF)); });
}

void cwPaintMaskBrush(CWDC *d, const CWMask &m, const CWBrushSource &b, int rop2) {
    if (b.hollow)
        return;
    forMask(d, m, [&](uint32_t *row, int x, int y) {
        if (b.draws(x, y))
            put(row, x, cwRop2(rop2, b.at(x, y), row[x] & 0xFFFFFF));
    });
}

void cwFillDeviceRegion(CWDC *d, const QRegion &r, CWBrush *b, int rop2, bool invert) {
    QRegion area = cwDrawableRegion(d) & r;
    if (invert) {
        forArea(d, area, [&](uint32_t *row, int x, int) { put(row, x, ~row[x] & 0xFFFFFF); });
        return;
    }
    CWBrushSource src = cwBrushSource(d, b);
    if (src.hollow)
        return;
    forArea(d, area, [&](uint32_t *row, int x, int y) {
        if (src.draws(x, y))
            put(row, x, cwRop2(rop2, src.at(x, y), row[x] & 0xFFFFFF));
    });
}

// ---- lines ----

DWORD MoveTo(HDC dc, int x, int y) {
    POINT old{0, 0};
    if (!MoveToEx(dc, x, y, &old))
        return 0;
    return (DWORD)(old.x & 0xFFFF) | ((DWORD)(old.y & 0xFFFF) << 16);
}

BOOL MoveToEx(HDC dc, int x, int y, POINT *old) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return FALSE;
    if (old)
        *old = d->s.cur;
    d->s.cur = POINT{x, y};
    if (d->meta)
        return cwMetaRecord(dc, META_MOVETO, {y, x});
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return FALSE;
    if (d->meta) {
        d->s.cur = POINT{x, y};
        return cwMetaRecord(dc, META_LINETO, {y, x});
    }
    const POINT ends[2] = {cwToDevice(d->s, d->s.cur.x, d->s.cur.y), cwToDevice(d->s, x, y)};
    if (!segmentsThinDirect(d, penOf(d), ends, 2, false))
        strokePath(d, std::vector<POINT>(ends, ends + 2), false);
    d->s.cur = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT *pts, int count) {
    CWDC *d = cwDCOf(dc);
    if (!d || !pts || count < 2)
        return FALSE;
    if (d->meta)
        return cwMetaRecordPoints(dc, META_POLYLINE, pts, nullptr, count);
    strokePath(d, toDevice(d, pts, count), false);
    return TRUE;
}

BOOL PolyPolyline(HDC dc, const POINT *pts, const DWORD *counts, DWORD lines) {
    CWDC *d = cwDCOf(dc);
    if (!d || !pts || !counts)
        return FALSE;
    size_t total = 0;
    bool pairs = true;
    for (DWORD k = 0; k < lines; k++) {
        if (counts[k] < 2 || counts[k] > (DWORD)INT32_MAX)
            return FALSE;
        total += counts[k];
        pairs = pairs && counts[k] == 2;
    }
    if (d->meta) {
        size_t at = 0;
        for (DWORD k = 0; k < lines; at += counts[k], k++)
            if (!cwMetaRecordPoints(dc, META_POLYLINE, pts + at, nullptr, (int)counts[k]))
                return FALSE;
        return TRUE;
    }
    const PenInfo pen = penOf(d);
    if (pen.null || lines == 0)
        return TRUE;
    if (pairs && segmentsThinDirect(d, pen, devicePoints(d->s, pts, total), total, false))
        return TRUE;
    size_t at = 0;
    for (DWORD k = 0; k < lines; at += counts[k], k++)
        strokePath(d, toDevice(d, pts + at, (int)counts[k]), false);
    return TRUE;
}

BOOL cwLineChain(HDC dc, const POINT *pts, int count) {
    CWDC *d = cwDCOf(dc);
    if (!d || !pts || count < 1)
        return FALSE;
    if (d->meta || count == 1) {
        // A recording keeps the calls themselves.
        BOOL ok = MoveToEx(dc, pts[0].x, pts[0].y, nullptr);
        for (int i = 1; i < count && ok; i++)
            ok = LineTo(dc, pts[i].x, pts[i].y);
        return ok;
    }
    const PenInfo pen = penOf(d);
    d->s.cur = pts[count - 1];
    if (pen.null)
        return TRUE;
    const POINT *dev = devicePoints(d->s, pts, (size_t)count);
    if (segmentsThinDirect(d, pen, dev, (size_t)count, true))
        return TRUE;
    for (int i = 1; i < count; i++)
        strokePath(d, std::vector<POINT>(dev + i - 1, dev + i + 1), false);
    return TRUE;
}

BOOL cwLineChains(HDC dc, const POINT *pts, const int *counts, int chains) {
    CWDC *d = cwDCOf(dc);
    if (!d || !pts || !counts || chains < 0)
        return FALSE;
    size_t total = 0;
    for (int k = 0; k < chains; k++) {
        if (counts[k] < 1)
            return FALSE;
        total += (size_t)counts[k];
    }
    ThinTarget target;
    if (d->meta || chains == 0 || !target.init(d, penOf(d))) {
        BOOL ok = TRUE;
        size_t at = 0;
        for (int k = 0; k < chains && ok; at += (size_t)counts[k], k++)
            ok = cwLineChain(dc, pts + at, counts[k]);
        return ok;
    }
    const POINT *dev = devicePoints(d->s, pts, total);
    size_t at = 0;
    for (int k = 0; k < chains; at += (size_t)counts[k], k++)
        target.run(dev + at, (size_t)counts[k], true);
    target.noteDrawn(d);
    d->s.cur = pts[total - 1];
    return TRUE;
}

// ---- filled shapes ----

BOOL PolyPolygon(HDC dc, const POINT *pts, const int *counts, int polygons) {
    CWDC *d = cwDCOf(dc);
    if (!d || !pts || !counts || polygons <= 0)
        return FALSE;
    int total = 0;
    for (int k = 0; k < polygons; k++) {
        if (counts[k] < 2 || total > INT32_MAX - counts[k])
            return FALSE;
        total += counts[k];
    }
    if (d->meta)
        return cwMetaRecordPoints(dc, META_POLYPOLYGON, pts, counts, polygons);
    // A smooth fill without a pen works from the logical points alone.
    const bool pen = !penOf(d).null;
    std::vector<POINT> dev;
    if (pen || !cwSmoothFillApplies(d))
        dev = toDevice(d, pts, total);
    cwFillPolyPolygon(d, pts, counts, polygons, total, dev);
    if (!pen)
        return TRUE;
    size_t at = 0;
    for (int k = 0; k < polygons; k++) {
        std::vector<POINT> ring(dev.begin() + (long)at, dev.begin() + (long)at + counts[k]);
        strokePath(d, ring, true);
        at += (size_t)counts[k];
    }
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT *pts, int count) {
    if (cwIsMetaFileDC(dc))
        return pts && count >= 2 && cwMetaRecordPoints(dc, META_POLYGON, pts, nullptr, count);
    return PolyPolygon(dc, pts, &count, 1);
}

BOOL Rectangle(HDC dc, int l, int t, int r, int b) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return FALSE;
    if (d->meta)
        return cwMetaRecord(dc, META_RECTANGLE, {b, r, t, l});
    QRect R = cwDeviceRect(d->s, l, t, r, b);
    if (R.isEmpty())
        return TRUE;
    PenInfo pen = penOf(d);
    CWBrush *brush = brushOf(d);
    if (pen.null) {
        fillDeviceRect(d, R.adjusted(0, 0, -1, -1), brush, d->s.rop2);
        return TRUE;
    }
    RectanglesDirect direct(d, pen, brush);
    if (direct.ok) {
        direct.draw(R);
        direct.noteDrawn(d);
        return TRUE;
    }
    if (pen.width == 1 && pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME) {
        fillDeviceRect(d, R.adjusted(1, 1, -1, -1), brush, d->s.rop2);
        std::vector<POINT> ring{{R.left(), R.top()}, {R.right(), R.top()},
                                {R.right(), R.bottom()}, {R.left(), R.bottom()}};
        strokePath(d, ring, true);
        return TRUE;
    }
    int w = pen.width;
    QRect outer = R;
    if (w > 1 && pen.style != PS_INSIDEFRAME) {
        int g = (w - 1) / 2;  // a wide pen is centred on the one-pixel frame
        outer = R.adjusted(-g, -g, g, g);
    }
    QRect inner = outer.adjusted(w, w, -w, -w);
    if (inner.isValid() && !inner.isEmpty())
        fillDeviceRect(d, inner, brush, d->s.rop2);
    else
        inner = QRect();
    CWMask m;
    m.init(outer & cwDrawableBox(d));
    for (int y = outer.top(); y <= outer.bottom(); y++) {
        if (inner.isEmpty() || y < inner.top() || y > inner.bottom()) {
            m.span(y, outer.left(), outer.right() + 1);
        } else {
            m.span(y, outer.left(), inner.left());
            m.span(y, inner.right() + 1, outer.right() + 1);
        }
        if (y > m.box.bottom())
            break;
    }
    cwPaintMaskSolid(d, m, pen.color, d->s.rop2);
    return TRUE;
}

BOOL cwRectangles(HDC dc, const RECT *rects, int count) {
    CWDC *d = cwDCOf(dc);
    if (!d || !rects || count < 0)
        return FALSE;
    if (!d->meta && count > 0) {
        RectanglesDirect direct(d, penOf(d), brushOf(d));
        const CWDCState &st = d->s;
        if (direct.ok && st.wExt.cx == st.vExt.cx && st.wExt.cy == st.vExt.cy && st.wExt.cx &&
            st.wExt.cy) {
            // A mapping without a scale only moves the corners (as cwDeviceRect).
            const int64_t ox = (int64_t)st.vOrg.x - st.wOrg.x, oy = (int64_t)st.vOrg.y - st.wOrg.y;
            auto clamp = [](int64_t v) {
                return (int)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v));
            };
            for (int i = 0; i < count; i++) {
                const RECT &q = rects[i];
                int l = clamp(q.left + ox), r = clamp(q.right + ox);
                int t = clamp(q.top + oy), b = clamp(q.bottom + oy);
                if (l > r)
                    std::swap(l, r);
                if (t > b)
                    std::swap(t, b);
                // right and bottom are exclusive
                if (l < r && t < b)
                    direct.draw(l, t, r - 1, b - 1);
            }
            direct.noteDrawn(d);
            return TRUE;
        }
        if (direct.ok) {
            for (int i = 0; i < count; i++) {
                const RECT &q = rects[i];
                const QRect R = cwDeviceRect(d->s, q.left, q.top, q.right, q.bottom);
                if (!R.isEmpty())
                    direct.draw(R);
            }
            direct.noteDrawn(d);
            return TRUE;
        }
    }
    for (int i = 0; i < count; i++)
        Rectangle(dc, rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    return TRUE;
}

BOOL Ellipse(HDC dc, int l, int t, int r, int b) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return FALSE;
    if (d->meta)
        return cwMetaRecord(dc, META_ELLIPSE, {b, r, t, l});
    QRect R = cwDeviceRect(d->s, l, t, r, b);
    if (R.isEmpty())
        return TRUE;
    PenInfo pen = penOf(d);
    CWBrushSource brush = cwBrushSource(d, brushOf(d));
    QRect limit = cwDrawableBox(d);
    if (pen.null) {
        if (brush.hollow)
            return TRUE;
        QRect F = R.adjusted(0, 0, -1, -1);
        CWMask m;
        m.init(F & limit);
        if (!m.empty())
            cwEllipseSpans(F.left(), F.top(), F.right() + 1, F.bottom() + 1, m.box,
                           [&](int y, int x0, int x1) { m.span(y, x0, x1); });
        cwPaintMaskBrush(d, m, brush, d->s.rop2);
        return TRUE;
    }
    int w = pen.width;
    QRect outer = R;
    if (w > 1 && pen.style != PS_INSIDEFRAME) {
        int g = (w - 1) / 2;
        outer = R.adjusted(-g, -g, g, g);
    }
    CWMask frame, fill;
    frame.init(outer & limit);
    if (frame.empty())
        return TRUE;
    fill.init(frame.box);
    // rows one above and below the visible part decide which edge pixels are frame
    QRect rowsBox(QPoint(frame.box.left(), frame.box.top() - 1),
                  QPoint(frame.box.right(), frame.box.bottom() + 1));
    auto E = ellipseRows(outer, rowsBox);
    QRect innerRect = outer.adjusted(w - 1, w - 1, -(w - 1), -(w - 1));
    auto I = ellipseRows(innerRect.isValid() ? innerRect : QRect(), rowsBox);
    for (int i = 1; i + 1 < (int)E.size(); i++) {
        int y = rowsBox.top() + i;
        if (E[(size_t)i].first >= E[(size_t)i].second)
            continue;
        // interior: pixels of the inset ellipse whose four neighbours are in it too
        int a = I[(size_t)i].first + 1, bb = I[(size_t)i].second - 1;
        a = std::max({a, I[(size_t)i - 1].first, I[(size_t)i + 1].first});
        bb = std::min({bb, I[(size_t)i - 1].second, I[(size_t)i + 1].second});
        if (I[(size_t)i].first >= I[(size_t)i].second || I[(size_t)i - 1].first >= I[(size_t)i - 1].second ||
            I[(size_t)i + 1].first >= I[(size_t)i + 1].second)
            a = bb = 0;
        if (a < bb) {
            fill.span(y, a, bb);
            frame.span(y, E[(size_t)i].first, a);
            frame.span(y, bb, E[(size_t)i].second);
        } else {
            frame.span(y, E[(size_t)i].first, E[(size_t)i].second);
        }
    }
    cwPaintMaskBrush(d, fill, brush, d->s.rop2);
    cwPaintMaskSolid(d, frame, pen.color, d->s.rop2);
    return TRUE;
}

int FillRect(HDC dc, const RECT *r, HBRUSH br) {
    CWDC *d = cwDCOf(dc);
    auto *b = static_cast<CWBrush *>(cwObject(br, CW_OBJ_BRUSH));
    if (!d || !r || !b)
        return 0;
    // a plain pattern copy: the DC's ROP2 does not apply
    fillDeviceRect(d, cwDeviceRect(d->s, r->left, r->top, r->right, r->bottom), b, R2_COPYPEN);
    return 1;
}

int FrameRect(HDC dc, const RECT *r, HBRUSH br) {
    CWDC *d = cwDCOf(dc);
    auto *b = static_cast<CWBrush *>(cwObject(br, CW_OBJ_BRUSH));
    if (!d || !r || !b)
        return 0;
    QRect R = cwDeviceRect(d->s, r->left, r->top, r->right, r->bottom);
    if (R.isEmpty())
        return 1;
    QRegion frame = QRegion(R) - QRegion(R.adjusted(1, 1, -1, -1));
    cwFillDeviceRegion(d, frame, b, R2_COPYPEN, false);
    return 1;
}

void InvertRect(HDC dc, const RECT *r) {
    CWDC *d = cwDCOf(dc);
    if (!d || !r)
        return;
    cwFillDeviceRegion(d, QRegion(cwDeviceRect(d->s, r->left, r->top, r->right, r->bottom)), nullptr,
                       R2_NOT, true);
}

// ---- regions (the region's coordinates are logical) ----

BOOL PaintRgn(HDC dc, HRGN rgn) {
    CWDC *d = cwDCOf(dc);
    if (!d || !cwObject(rgn, CW_OBJ_REGION))
        return FALSE;
    cwFillDeviceRegion(d, cwRegionToDevice(d->s, cwRegionOf(rgn)), brushOf(d), d->s.rop2, false);
    return TRUE;
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH br) {
    CWDC *d = cwDCOf(dc);
    auto *b = static_cast<CWBrush *>(cwObject(br, CW_OBJ_BRUSH));
    if (!d || !b || !cwObject(rgn, CW_OBJ_REGION))
        return FALSE;
    cwFillDeviceRegion(d, cwRegionToDevice(d->s, cwRegionOf(rgn)), b, R2_COPYPEN, false);
    return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH br, int w, int h) {
    CWDC *d = cwDCOf(dc);
    auto *b = static_cast<CWBrush *>(cwObject(br, CW_OBJ_BRUSH));
    if (!d || !b || !cwObject(rgn, CW_OBJ_REGION) || w <= 0 || h <= 0)
        return FALSE;
    QRegion r = cwRegionToDevice(d->s, cwRegionOf(rgn));
    int dw = std::max(1, cwDeviceDX(d->s, w)), dh = std::max(1, cwDeviceDY(d->s, h));
    // the frame is the part of the region within dw / dh of its outside
    QRegion core = r & r.translated(dw, 0) & r.translated(-dw, 0) & r.translated(0, dh) &
                   r.translated(0, -dh);
    cwFillDeviceRegion(d, r - core, b, R2_COPYPEN, false);
    return TRUE;
}

BOOL InvertRgn(HDC dc, HRGN rgn) {
    CWDC *d = cwDCOf(dc);
    if (!d || !cwObject(rgn, CW_OBJ_REGION))
        return FALSE;
    cwFillDeviceRegion(d, cwRegionToDevice(d->s, cwRegionOf(rgn)), nullptr, R2_NOT, true);
    return TRUE;
}

// ---- pixels ----

COLORREF SetPixel(HDC dc, int x, int y, COLORREF c) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return 0xFFFFFFFFu;
    if (d->meta)
        return cwMetaRecord(dc, META_SETPIXEL, {(int)(c & 0xFFFF), (int)(c >> 16), y, x}) ? c : 0xFFFFFFFFu;
    POINT p = cwToDevice(d->s, x, y);
    QImage *img = cwTargetImage(d);
    if (!img || !cwDrawableRegion(d).contains(QPoint(p.x, p.y)))
        return 0xFFFFFFFFu;
    uint32_t rgb = cwDeviceColor(d, cwRgbOf(c));
    put(reinterpret_cast<uint32_t *>(img->scanLine(p.y)), p.x, rgb);
    cwNoteDrawn(d, QRect(p.x, p.y, 1, 1));
    return cwColorRefOf(rgb);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return 0xFFFFFFFFu;
    POINT p = cwToDevice(d->s, x, y);
    QImage *img = cwTargetImage(d);
    if (!img || !cwDrawableRegion(d).contains(QPoint(p.x, p.y)))
        return 0xFFFFFFFFu;
    return cwColorRefOf(reinterpret_cast<const uint32_t *>(img->constScanLine(p.y))[p.x] & 0xFFFFFF);
}
