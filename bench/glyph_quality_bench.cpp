// How well the screen shows glyphs: "Handgloves quick 0123" in Times on a
// straight line at 9, 12, 24, 48 and 200 points, drawn from the character
// caches into a bitmap three ways, each against a 16 x 16 supersampled
// rendering of the same bent polygons (the caches' points at the caches'
// origins, filled by the non-zero rule):
//   - earlier: the rules the screen used before, kept here to compare with:
//     the alternate fill rule, a Polygon per contour for touching contours,
//     and the one-pixel pen drawn around every contour;
//   - exact: drawCharPolygon without smooth edges (View "Smooth Edges" off);
//   - smooth: drawCharPolygon with smooth edges (the polygon fill);
//   - screen: what the drawing window shows, each glyph's coverage mask made
//     from its cached points and blended at its reference pixel.
// Counters: ink (sum of coverage, pixels), exact_ink (the supersampled ink),
// edge_err (mean |coverage - true coverage| over the pixels the outline
// crosses) and overlap (sum of min / sum of max of the two coverages).
// CW_BENCH_SHOTS=folder keeps the pictures (binary grey maps).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <map>

#include "bench/bench_program.h"
#include "core/misc.h"
#include "paths/measure.h"
#include "type/warp.h"

namespace {

using namespace benchprog;

enum { EARLIER, EXACT, SMOOTH, SCREEN };
const char *const kModeNames[] = {"earlier", "exact", "smooth", "screen"};

struct Glyph {
    std::vector<POINT> pts;  // logical outline units: cache points plus the origin
    std::vector<int> counts;
    int touching = 0;
    POINT origin = {0, 0};  // outline units, added to the cache points
    POINT pixel = {0, 0};   // the reference pixel in the window
};

struct Line {
    std::vector<Glyph> glyphs;
    int bx = 0, by = 0, w = 0, h = 0;  // bitmap origin (outline units, multiples of 21) and size
    std::vector<float> truth;          // coverage 0..1 per pixel
};

// Lays the text out on a straight line, builds the caches and collects each
// glyph's polygons where the drawing window would put them.
Line makeLine(Program &p, int size) {
    Line line;
    FPOINT ends[2] = {{fx(20), fx(420)}, {fx(1560), fx(420)}};
    int index = addElement(p, ends, 2, PATH_LINE);
    if (index < 0)
        return line;
    setText(p, index, "Handgloves quick 0123", 21, size);
    drawElements(p, index, index + 1);
    ElementsLock els(p.draw);
    cwElement *e = els.at(index);
    BlockLock<cwChar> chars(e->hChars);
    BlockLock<cwNode> base(e->hBaseNodes);
    const Fixed s = fixdiv(1008 << 16, 96 << 16);
    int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (int i = 0; i < e->charCount; ++i) {
        cwChar &c = chars[i];
        if (c.outlineState != OUTLINE_VALID || c.outlinePointCount <= 0)
            continue;
        FPOINT ref;
        findPointAtLength(c.startLen, base.get(), e->nodeCount, e->pathKind, &ref);
        POINT px;
        convertGlobalToBuffer(p.draw, &ref, &px, 1);
        const int ox = roundFixed(fixmul(wholeFixed(px.x), s)), oy = roundFixed(fixmul(wholeFixed(px.y), s));
        BlockLock<int16_t> pts(c.hOutlinePoints), cnt(c.hOutlineCounts);
        Glyph g;
        for (int k = 0; k < c.outlinePointCount; ++k) {
            POINT q = {pts[2 * (size_t)k] + ox, pts[2 * (size_t)k + 1] + oy};
            g.pts.push_back(q);
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        }
        for (int k = 0; k < c.outlineContourCount; ++k)
            g.counts.push_back(cnt[(size_t)k]);
        g.touching = c.outlineTouching;
        g.origin = POINT{ox, oy};
        g.pixel = px;
        line.glyphs.push_back(g);
    }
    if (line.glyphs.empty())
        return line;
    line.bx = 21 * (int)std::floor(minX / 21.0) - 84;
    line.by = 21 * (int)std::floor(minY / 21.0) - 84;
    line.w = (maxX - line.bx) * 2 / 21 + 8;
    line.h = (maxY - line.by) * 2 / 21 + 8;

    // 16 rows of 16 samples per pixel; a sample is ink where the winding
    // number of its centre is not zero.
    struct E {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<E> edges;
    for (const Glyph &g : line.glyphs) {
        size_t at = 0;
        for (int n : g.counts) {
            for (int k = 0; k < n; ++k) {
                POINT a = g.pts[at + (size_t)k], b = g.pts[at + (size_t)((k + 1) % n)];
                double ax = (a.x - line.bx) * 2.0 / 21, ay = (a.y - line.by) * 2.0 / 21;
                double bxd = (b.x - line.bx) * 2.0 / 21, byd = (b.y - line.by) * 2.0 / 21;
                if (ay < byd)
                    edges.push_back(E{ax, ay, bxd, byd, 1});
                else if (ay > byd)
                    edges.push_back(E{bxd, byd, ax, ay, -1});
            }
            at += (size_t)n;
        }
    }
    std::vector<int> samples((size_t)line.w * line.h, 0);
    std::vector<std::pair<double, int>> cross;
    for (int y = 0; y < line.h; ++y) {
        for (int k = 0; k < 16; ++k) {
            double ys = y + (k + 0.5) / 16;
            cross.clear();
            for (const E &e : edges)
                if (ys >= e.y0 && ys < e.y1)
                    cross.push_back({e.x0 + (ys - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
            std::sort(cross.begin(), cross.end());
            int wind = 0;
            for (size_t i = 0; i + 1 < cross.size(); ++i) {
                wind += cross[i].second;
                if (!wind)
                    continue;
                long j0 = (long)std::ceil(cross[i].first * 16 - 0.5);
                long j1 = (long)std::ceil(cross[i + 1].first * 16 - 0.5);
                for (long j = std::max(0L, j0); j < std::min(j1, (long)line.w * 16); ++j)
                    samples[(size_t)y * line.w + (size_t)(j >> 4)]++;
            }
        }
    }
    line.truth.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        line.truth[i] = std::min(256, samples[i]) / 256.0f;
    return line;
}

// The rules the screen used before, for the comparison.
void drawEarlier(HDC dc, const Glyph &g) {
    const int n = (int)g.pts.size(), contours = (int)g.counts.size();
    SetPolyFillMode(dc, ALTERNATE);
    if (contours > 1 && g.touching) {
        const POINT *p = g.pts.data();
        for (int c : g.counts) {
            Polygon(dc, p, c);
            p += c;
        }
    } else if (contours > 1) {
        PolyPolygon(dc, g.pts.data(), g.counts.data(), contours);
    } else {
        Polygon(dc, g.pts.data(), n);
    }
}

std::vector<float> render(const Line &line, int mode, const char *shot) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bm = CreateCompatibleBitmap(0, line.w, line.h);  // colour, as the screen
    HGDIOBJ oldBm = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, line.w, line.h, WHITENESS);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, mode == EARLIER ? (HGDIOBJ)pen : GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    cwSetSmoothFill(dc, mode == SMOOTH);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 21, 21, nullptr);
    SetViewportExtEx(dc, 2, 2, nullptr);
    SetWindowOrgEx(dc, line.bx, line.by, nullptr);
    for (const Glyph &g : line.glyphs) {
        if (mode == EARLIER) {
            drawEarlier(dc, g);
        } else if (mode == SCREEN) {
            // As the drawing window does it (glyphmask.cpp): the mask of the
            // points relative to the reference, at 96 / 1008 pixel per unit.
            std::vector<POINT> rel;
            int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
            for (const POINT &q : g.pts) {
                POINT r = {q.x - g.origin.x, q.y - g.origin.y};
                rel.push_back(r);
                minX = std::min(minX, (int)r.x), maxX = std::max(maxX, (int)r.x);
                minY = std::min(minY, (int)r.y), maxY = std::max(maxY, (int)r.y);
            }
            auto floorPx = [](int v) { return (int)((v * 96LL - (v < 0 ? 1007 : 0)) / 1008); };
            const int left = floorPx(minX) - 1, top = floorPx(minY) - 1;
            const int w = floorPx(maxX) + 2 - left, h = floorPx(maxY) + 2 - top;
            std::vector<BYTE> mask((size_t)w * h);
            cwRenderCoverage(rel.data(), g.counts.data(), (int)g.counts.size(), WINDING, 96, 1008, left,
                             top, w, h, mask.data());
            // The reference pixel in the bitmap: the window pixel less the bitmap's origin.
            SetMapMode(dc, MM_TEXT);
            SetWindowOrgEx(dc, 0, 0, nullptr);
            const POINT at = {g.pixel.x - line.bx * 2 / 21, g.pixel.y - line.by * 2 / 21};
            cwBlendCoverage(dc, at.x + left, at.y + top, w, h, mask.data(), RGB(0, 0, 0));
        } else {
            drawCharPolygon(dc, g.pts.data(), g.counts.data(), (int)g.pts.size(), (int)g.counts.size(),
                            0, 0, g.touching);
        }
    }
    std::vector<float> cov((size_t)line.w * line.h);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    for (int y = 0; y < line.h; ++y)
        for (int x = 0; x < line.w; ++x)
            cov[(size_t)y * line.w + x] = 1.0f - ((GetPixel(dc, x, y) >> 8) & 0xFF) / 255.0f;
    if (shot) {  // a binary grey map: black ink on white
        if (FILE *f = fopen(shot, "wb")) {
            fprintf(f, "P5\n%d %d\n255\n", line.w, line.h);
            for (float c : cov)
                fputc(255 - (int)std::lround(c * 255), f);
            fclose(f);
        }
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBm);
    DeleteObject(pen);
    DeleteObject(bm);
    DeleteDC(dc);
    return cov;
}

void BM_GlyphQuality(benchmark::State &state) {
    Program &p = program(1000, 800);
    const int size = (int)state.range(0), mode = (int)state.range(1);
    static std::map<int, Line> lines;
    if (!lines.count(size))
        lines[size] = makeLine(p, size);
    const Line &line = lines[size];
    if (line.glyphs.empty()) {
        state.SkipWithError("no glyphs");
        return;
    }
    std::string shot;
    if (const char *dir = getenv("CW_BENCH_SHOTS"))
        shot = std::string(dir) + "/glyphs" + std::to_string(size) + "-" + kModeNames[mode] + ".pgm";
    std::vector<float> cov;
    for (auto _ : state)
        cov = render(line, mode, shot.empty() ? nullptr : shot.c_str());
    double ink = 0, exactInk = 0, err = 0, mins = 0, maxs = 0;
    long edge = 0;
    for (size_t i = 0; i < cov.size(); ++i) {
        const double r = cov[i], t = line.truth[i];
        ink += r, exactInk += t;
        mins += std::min(r, t), maxs += std::max(r, t);
        if (t > 0 && t < 1) {
            err += std::fabs(r - t);
            ++edge;
        }
    }
    state.counters["ink"] = ink;
    state.counters["exact_ink"] = exactInk;
    state.counters["edge_err"] = edge ? err / edge : 0;
    state.counters["overlap"] = maxs > 0 ? mins / maxs : 1;
    state.SetLabel(kModeNames[mode]);
}

void cases(benchmark::internal::Benchmark *b) {
    b->ArgNames({"points", "mode"});
    for (int size : {9, 12, 24, 48, 200})
        for (int mode : {EARLIER, EXACT, SMOOTH, SCREEN})
            b->Args({size, mode});
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_GlyphQuality)->Apply(cases);

}  // namespace
