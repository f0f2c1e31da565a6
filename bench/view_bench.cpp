// The repaint of the drawing window with 500 elements without text, beside a
// reference that draws the same picture straight into a plain image of its
// own: the white canvas, the page frames, and for each selected element its
// top path and baseline at the same 16 chords a segment, the end connectors,
// the node squares and, in the second scene, the handles of one adjusting
// node an element. The reference keeps the flattened page points of every
// path (a program drawing outlines would keep them too) but converts them to
// pixels on every repaint, and inverts pixels with the plain line and square
// loops any program would write. The difference is what the repaint costs
// beyond that: the document walk, the bounds tests, the flattening, the
// conversions and the drawing through the platform's contexts. Each
// reference run ends by comparing its picture with the program's (counter
// differing_pixels): the two must draw the same pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "model/docview.h"
#include "model/document.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "bench/bench_program.h"
#include "shell/startup.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace {

enum { kElements = 500, kNodes = 5, kAdjustingNode = 2 };

// One path of an element as the reference keeps it, page points.
struct RefPath {
    std::vector<FPOINT> chords;  // node 0, then the 16 chord ends of every segment
    std::vector<cwNode> nodes;   // points, handle vectors and states
};

struct RefElement {
    RefPath top, base;
};

struct Program {
    HWND main = 0, draw = 0, toolbox = 0;
    std::vector<RefElement> elements;
    // The view transform, read once: the reference does its own arithmetic.
    Fixed scrollX = 0, scrollY = 0, pppX = 0, pppY = 0;
    int scale = 0;
    int width = 0, height = 0;  // the window's image, pixels
    RECT clip = {};             // the canvas within the window, exclusive right and bottom
    POINT page[2] = {}, printable[2] = {};
};

Fixed fx(double v) { return (Fixed)(v * 65536.0); }

HGLOBAL wave(double x0, double y0) {
    HGLOBAL h = floatalloc(kNodes * sizeof(cwNode));
    BlockLock<cwNode> nodes(h);
    for (int i = 0; i < kNodes; ++i)
        nodes[i].pt = FPOINT{fx(x0 + 20 * i), fx(y0 + ((i & 1) ? 12 : -12))};
    createCurve(0, nodes.get(), kNodes, PATH_OPEN);
    return h;
}

RefPath copyPath(HGLOBAL hNodes, int count) {
    RefPath path;
    BlockLock<cwNode> nodes(hNodes);
    path.nodes.assign(nodes.get(), nodes.get() + count);
    path.chords.push_back(nodes[0].pt);
    for (int i = 1; i < count; ++i)
        for (int k = 0; k < FLAT_POINTS; ++k)
            path.chords.push_back(nodes[i].flat[k]);
    return path;
}

Program &program() {
    static Program p;
    static bool made = false;
    if (made)
        return p;
    made = true;
    p.main = benchprog::startProgram("view_bench");
    if (!p.main)
        return p;
    MoveWindow(p.main, 0, 0, 1000, 800, TRUE);
    cwHookPump();
    {
        MainEDLock ed(p.main);
        p.draw = ed->hwndDraw;
        p.toolbox = ed->hwndToolbox;
    }
    // The whole page in view at 50 %, elements spread over it.
    setDocumentSize(p.draw, -1);
    RECT v;
    getVisibleRect(p.draw, &v);
    for (int i = 0; i < kElements; ++i) {
        double x = v.left + 20 + (i % 20) * ((v.right - v.left - 140) / 20.0);
        double y = v.top + 30 + (i / 20) * ((v.bottom - v.top - 60) / 25.0);
        createElement(p.draw, wave(x, y), kNodes, PATH_OPEN);
    }
    wChangeTool(p.toolbox, selectTool);
    cwHookPump();
    {
        ElementsLock lock(p.draw);
        for (int i = 0; i < kElements; ++i) {
            cwElement *e = lock.at(i);
            if (!e)
                break;
            p.elements.push_back(
                {copyPath(e->hTopNodes, e->nodeCount), copyPath(e->hBaseNodes, e->nodeCount)});
        }
    }
    getScrollOffsets(p.draw, &p.scrollX, &p.scrollY);
    getSizeMultiples(p.draw, &p.pppX, &p.pppY);
    p.scale = getDrawScale(p.draw);
    cwHookWindowPixels(p.draw, &p.width, &p.height);
    FPOINT corner = {fx(CANVAS_POINTS), fx(CANVAS_POINTS)};
    POINT end;
    convertGlobalToBuffer(p.draw, &corner, &end, 1);
    p.clip = RECT{0, 0, end.x < p.width ? end.x : p.width, end.y < p.height ? end.y : p.height};
    {
        MainEDLock ed(p.main);
        FPOINT pg[2] = {{ed->pageRect[0], ed->pageRect[1]}, {ed->pageRect[2], ed->pageRect[3]}};
        FPOINT pr[2] = {{pg[0].x + ed->printOffset[0], pg[0].y + ed->printOffset[1]},
                        {pg[1].x - ed->printOffset[0], pg[1].y - ed->printOffset[1]}};
        convertGlobalToBuffer(p.draw, pg, p.page, 2);
        convertGlobalToBuffer(p.draw, pr, p.printable, 2);
    }
    return p;
}

// selected 1 selects every element; with handles, node 2 of each baseline is
// also the adjusting node, both handles selected (a double click there).
void selectAll(HWND draw, int selected, bool handles) {
    ElementsLock lock(draw);
    for (int i = 0; cwElement *e = lock.at(i); ++i) {
        e->selected = (int16_t)selected;
        BlockLock<cwNode> base(e->hBaseNodes);
        base[kAdjustingNode].nodeState =
            handles ? NODE_ADJUSTING | NODE_IN_SELECTED | NODE_OUT_SELECTED : NODE_UNSELECTED;
    }
    Program &p = program();
    for (RefElement &e : p.elements)
        e.base.nodes[kAdjustingNode].nodeState = (int16_t)(handles ? 14 : 0);
}

// One timed repaint, kept out of line so that instruction counts can be
// taken around it.
__attribute__((noinline)) void repaintStep(HWND draw, HDC dc, const RECT *client) {
    showDocument(draw, dc, client);
}

void repaint(benchmark::State &state, int selected, bool handles) {
    Program &p = program();
    if (!p.draw) {
        state.SkipWithError("start-up failed");
        return;
    }
    selectAll(p.draw, selected, handles);
    HDC dc = GetDC(p.draw);
    RECT client;
    GetClientRect(p.draw, &client);
    // One repaint untimed: the chords kept for outlines are made at the first
    // repaint after a change, not at every one.
    showDocument(p.draw, dc, &client);
    for (auto _ : state)
        repaintStep(p.draw, dc, &client);
    ReleaseDC(p.draw, dc);
    MainEDLock ed(p.main);
    state.counters["elements"] = ed ? ed->elementCount : 0;
    if (const char *out = getenv("CW_BENCH_IMAGE"))
        cwHookSaveWindowImage(p.draw, out);
}

void BM_ShowDocumentUnselected(benchmark::State &state) { repaint(state, 0, false); }
void BM_ShowDocumentSelected(benchmark::State &state) { repaint(state, 1, false); }
void BM_ShowDocumentAdjusting(benchmark::State &state) { repaint(state, 1, true); }

// ---- the reference ----

// A plain 0x00RRGGBB image with the canvas clip.
struct Canvas {
    std::vector<uint32_t> px;
    int width;
    RECT clip;

    void xorPixel(int x, int y, uint32_t bits) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
            px[(size_t)y * width + x] ^= bits;
    }
    void setPixel(int x, int y, uint32_t rgb) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
            px[(size_t)y * width + x] = rgb;
    }
};

// Bresenham from a to b, b left out; pixel(x, y, step) takes each pixel.
template <typename F>
void line(POINT a, POINT b, F pixel) {
    int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    int sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
    int x = a.x, y = a.y, steps = dx > dy ? dx : dy;
    bool xMajor = dx >= dy;
    int err = xMajor ? 2 * dy - dx : 2 * dx - dy;
    for (int i = 0; i < steps; ++i) {
        pixel(x, y, i);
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
}

// A square of side 2 * half + 1 around c: its frame XORed with frame, its
// inside with inside.
void square(Canvas &c, POINT p, int half, uint32_t frame, uint32_t inside) {
    for (int y = p.y - half; y <= p.y + half; ++y)
        for (int x = p.x - half; x <= p.x + half; ++x) {
            bool edge = y == p.y - half || y == p.y + half || x == p.x - half || x == p.x + half;
            c.xorPixel(x, y, edge ? frame : inside);
        }
}

int toPixel(Fixed v, Fixed scroll, Fixed ppp, int scale) {
    int64_t d = (int64_t)((int64_t)v - scroll) * ppp;
    d = (d + (d >= 0 ? 0x8000 : 0x7FFF)) >> 16;
    d = scale >= 0 ? d * ((int64_t)1 << scale) : d >> -scale;
    return (int)((d + (d >= 0 ? 0x8000 : 0x7FFF)) >> 16);
}

// Kept out of line so that instruction counts can be taken around it.
__attribute__((noinline)) void referencePaint(const Program &p, Canvas &c, std::vector<POINT> &pixels) {
    auto pixel = [&](FPOINT f) {
        return POINT{toPixel(f.x, p.scrollX, p.pppX, p.scale), toPixel(f.y, p.scrollY, p.pppY, p.scale)};
    };
    const uint32_t kInvert = 0xFFFFFF, kHandle = 0xFF8000;
    for (int y = c.clip.top; y < c.clip.bottom; ++y)
        std::fill(c.px.begin() + (size_t)y * c.width + c.clip.left,
                  c.px.begin() + (size_t)y * c.width + c.clip.right, 0xFFFFFFu);
    // The page frame, solid, then the printable area, dotted 3 on 3 off from
    // its top-left corner round to the right.
    const POINT pf[4] = {{p.page[0].x, p.page[0].y},
                         {p.page[1].x - 1, p.page[0].y},
                         {p.page[1].x - 1, p.page[1].y - 1},
                         {p.page[0].x, p.page[1].y - 1}};
    for (int k = 0; k < 4; ++k)
        line(pf[k], pf[(k + 1) % 4], [&](int x, int y, int) { c.setPixel(x, y, 0); });
    const POINT pr[4] = {{p.printable[0].x, p.printable[0].y},
                         {p.printable[1].x - 1, p.printable[0].y},
                         {p.printable[1].x - 1, p.printable[1].y - 1},
                         {p.printable[0].x, p.printable[1].y - 1}};
    int dot = 0;
    for (int k = 0; k < 4; ++k)
        line(pr[k], pr[(k + 1) % 4], [&](int x, int y, int) {
            c.setPixel(x, y, dot < 3 ? 0 : 0xFFFFFF);
            dot = (dot + 1) % 6;
        });
    for (const RefElement &e : p.elements) {
        for (const RefPath *path : {&e.top, &e.base}) {
            pixels.resize(path->chords.size());
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = pixel(path->chords[i]);
            for (size_t i = 1; i < pixels.size(); ++i)
                line(pixels[i - 1], pixels[i], [&](int x, int y, int) { c.xorPixel(x, y, kInvert); });
        }
        const size_t last = e.base.nodes.size() - 1;
        line(pixel(e.base.nodes[0].pt), pixel(e.top.nodes[0].pt),
             [&](int x, int y, int) { c.xorPixel(x, y, kInvert); });
        line(pixel(e.base.nodes[last].pt), pixel(e.top.nodes[last].pt),
             [&](int x, int y, int) { c.xorPixel(x, y, kInvert); });
        for (const RefPath *path : {&e.top, &e.base}) {
            const size_t n = path->nodes.size();
            for (size_t i = 0; i < n; ++i) {
                const cwNode &node = path->nodes[i];
                if (node.nodeState < NODE_ADJUSTING)
                    continue;
                POINT at = pixel(node.pt);
                const FPOINT ends[2] = {{node.pt.x + node.inVec.x, node.pt.y + node.inVec.y},
                                        {node.pt.x + node.outVec.x, node.pt.y + node.outVec.y}};
                const bool present[2] = {i > 0, i + 1 < n};
                const int bits[2] = {NODE_IN_SELECTED, NODE_OUT_SELECTED};
                for (int k = 0; k < 2; ++k) {
                    if (!present[k])
                        continue;
                    POINT h = pixel(ends[k]);
                    line(h, at, [&](int x, int y, int) { c.xorPixel(x, y, kHandle); });
                    square(c, h, 2, kHandle, (node.nodeState & bits[k]) ? kInvert : 0);
                }
            }
            for (const cwNode &node : path->nodes)
                square(c, pixel(node.pt), 3, kInvert, node.nodeState ? kInvert : 0);
        }
    }
}

void reference(benchmark::State &state, bool handles) {
    Program &p = program();
    if (!p.draw) {
        state.SkipWithError("start-up failed");
        return;
    }
    selectAll(p.draw, 1, handles);
    Canvas c{std::vector<uint32_t>((size_t)p.width * p.height, 0), p.width, p.clip};
    std::vector<POINT> pixels;
    for (auto _ : state) {
        referencePaint(p, c, pixels);
        benchmark::DoNotOptimize(c.px.data());
    }
    // The program's picture of the same scene, pixel by pixel.
    HDC dc = GetDC(p.draw);
    RECT client;
    GetClientRect(p.draw, &client);
    showDocument(p.draw, dc, &client);
    ReleaseDC(p.draw, dc);
    int w = 0, h = 0;
    std::vector<uint32_t> shown = cwHookWindowPixels(p.draw, &w, &h);
    long differing = 0;
    for (int y = p.clip.top; y < p.clip.bottom && w == p.width; ++y)
        for (int x = p.clip.left; x < p.clip.right; ++x)
            differing += (shown[(size_t)y * w + x] & 0xFFFFFF) != c.px[(size_t)y * p.width + x];
    state.counters["elements"] = (double)p.elements.size();
    state.counters["differing_pixels"] = (double)differing;
    if (const char *out = getenv("CW_BENCH_REFERENCE_IMAGE"))
        cwHookSavePixels(c.px, p.width, p.height, out);
}

void BM_SelectedReference(benchmark::State &state) { reference(state, false); }
void BM_AdjustingReference(benchmark::State &state) { reference(state, true); }

}  // namespace

BENCHMARK(BM_ShowDocumentUnselected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectedReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowDocumentSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustingReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowDocumentAdjusting)->Unit(benchmark::kMillisecond);
