// The repaint of the drawing window with 500 elements without text, beside
// the platform's own Polyline of the same flattened paths into the same DC:
// the difference is the document walk, the bounds test, the conversions and
// the outline drawing of the repaint itself.
#include <benchmark/benchmark.h>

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
#include "shell/startup.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace {

enum { kElements = 500, kNodes = 5 };

struct Program {
    HWND main = 0, draw = 0, toolbox = 0;
    // Per element: the baseline and top path flattened, in buffer pixels.
    std::vector<std::vector<POINT>> polylines;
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

void appendFlattened(HWND draw, HGLOBAL hNodes, int count, std::vector<POINT> *out) {
    BlockLock<cwNode> nodes(hNodes);
    std::vector<FPOINT> page;
    page.push_back(nodes[0].pt);
    for (int i = 1; i < count; ++i)
        for (int k = 0; k < FLAT_POINTS; ++k)
            page.push_back(nodes[i].flat[k]);
    size_t first = out->size();
    out->resize(first + page.size());
    convertGlobalToBuffer(draw, page.data(), out->data() + first, (int)page.size());
}

Program &program() {
    static Program p;
    static bool made = false;
    if (made)
        return p;
    made = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char tmpl[] = "/tmp/cwbench.XXXXXX";
    if (const char *dir = mkdtemp(tmpl)) {
        setenv("XDG_CONFIG_HOME", dir, 1);
        setenv("XDG_RUNTIME_DIR", dir, 1);
    }
    int argc = 1;
    char name[] = "view_bench";
    char *argv[] = {name, nullptr};
    cwPlatformInit(&argc, argv);
    registerCurvewiseResources();
    cwHookRecordMessageBoxes(true);
    HACCEL accel = 0;
    if (!startupCurvewise(0, cwProgramInstance(), &accel, &p.main, "", SW_SHOW))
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
    ElementsLock lock(p.draw);
    for (int i = 0; i < kElements; ++i) {
        cwElement *e = lock.at(i);
        if (!e)
            break;
        std::vector<POINT> line;
        appendFlattened(p.draw, e->hBaseNodes, e->nodeCount, &line);
        p.polylines.push_back(line);
        line.clear();
        appendFlattened(p.draw, e->hTopNodes, e->nodeCount, &line);
        p.polylines.push_back(line);
    }
    return p;
}

void selectAll(HWND draw, int state) {
    ElementsLock lock(draw);
    for (int i = 0; cwElement *e = lock.at(i); ++i)
        e->selected = (int16_t)state;
}

void repaint(benchmark::State &state, int selected) {
    Program &p = program();
    if (!p.draw) {
        state.SkipWithError("start-up failed");
        return;
    }
    selectAll(p.draw, selected);
    HDC dc = GetDC(p.draw);
    RECT client;
    GetClientRect(p.draw, &client);
    for (auto _ : state)
        showDocument(p.draw, dc, &client);
    ReleaseDC(p.draw, dc);
    MainEDLock ed(p.main);
    state.counters["elements"] = ed ? ed->elementCount : 0;
    if (const char *out = getenv("CW_BENCH_IMAGE"))
        cwHookSaveWindowImage(p.draw, out);
}

void BM_ShowDocumentUnselected(benchmark::State &state) { repaint(state, 0); }
void BM_ShowDocumentSelected(benchmark::State &state) { repaint(state, 1); }

// The reference: the canvas filled and the same flattened baseline and top
// path of every element drawn with Polyline, the pixels worked out beforehand.
void BM_PolylineReference(benchmark::State &state) {
    Program &p = program();
    if (!p.draw) {
        state.SkipWithError("start-up failed");
        return;
    }
    HDC dc = GetDC(p.draw);
    FPOINT corner = {fx(CANVAS_POINTS), fx(CANVAS_POINTS)};
    POINT end;
    convertGlobalToBuffer(p.draw, &corner, &end, 1);
    RECT canvas = {0, 0, end.x, end.y};
    for (auto _ : state) {
        FillRect(dc, &canvas, (HBRUSH)GetStockObject(WHITE_BRUSH));
        for (const std::vector<POINT> &line : p.polylines)
            Polyline(dc, line.data(), (int)line.size());
    }
    ReleaseDC(p.draw, dc);
    state.counters["elements"] = kElements;
}

}  // namespace

BENCHMARK(BM_PolylineReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowDocumentUnselected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowDocumentSelected)->Unit(benchmark::kMillisecond);
