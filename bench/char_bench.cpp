// Text along a path, the work a user waits for: 1000 characters (Times, 12
// points) laid out along a 20-node freehand path with their caches built,
// redrawn from the caches, and rebuilt after a zoom. Beside them, in the
// same run, the font engine renders the same 1000 glyphs at the same pixel
// size without bending (GLVRenderReference in libglv): the price of
// flattening, bending and filling our own polygons against plain rendering.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"
#include "type/char.h"
#include "type/charcache.h"
#include "type/glvbind.h"
#include "type/warp.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace {

enum { kChars = 1000, kNodes = 20, kSize = 12 };

struct Program {
    HWND main = 0, draw = 0;
    std::vector<unsigned char> codes;
    GLVRenderReferenceFn reference = nullptr;
};

Fixed fx(double v) { return (Fixed)(v * 65536.0); }

// A freehand zigzag over the canvas, long enough for the whole text.
HGLOBAL zigzag() {
    HGLOBAL h = floatalloc(kNodes * sizeof(cwNode));
    BlockLock<cwNode> nodes(h);
    for (int i = 0; i < kNodes; ++i)
        nodes[i].pt = FPOINT{fx(100 + 70 * i), fx((i & 1) ? 1400 : 150)};
    createCurve(0, nodes.get(), kNodes, PATH_OPEN);
    return h;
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
    char name[] = "char_bench";
    char *argv[] = {name, nullptr};
    cwPlatformInit(&argc, argv);
    registerCurvewiseResources();
    cwHookRecordMessageBoxes(true);
    HACCEL accel = 0;
    if (!startupCurvewise(0, cwProgramInstance(), &accel, &p.main, "", SW_SHOW))
        return p;
    setupCharRoutines(cwProgramInstance(), 1);
    MoveWindow(p.main, 0, 0, 1000, 800, TRUE);
    cwHookPump();
    {
        MainEDLock ed(p.main);
        p.draw = ed->hwndDraw;
    }
    setScrollOffsets(p.draw, 0, 0);
    if (!createElement(p.draw, zigzag(), kNodes, PATH_OPEN))
        return p;
    {
        MainEDLock ed(p.main);
        wChangeTool(ed->hwndToolbox, selectTool);
    }
    const char *text = "The quick brown fox jumps over the lazy dog. ";
    ElementsLock els(p.draw);
    cwElement *e = els.at(0);
    e->selected = 0;
    e->hChars = floatalloc(kChars * sizeof(cwChar));
    e->charCount = kChars;
    BlockLock<cwChar> chars(e->hChars);
    for (int i = 0; i < kChars; ++i) {
        cwChar &c = chars[i];
        c.code = (BYTE)text[i % strlen(text)];
        c.weight = 400;
        c.faceAvailable = 1;
        strcpy(c.faceName, "Times");
        c.size = kSize;
        c.color[3] = 100;
        p.codes.push_back(c.code);
    }
    p.reference = (GLVRenderReferenceFn)cwModuleSymbol(glvBinding.module, "GLVRenderReference");
    cwHookPump();
    return p;
}

// Lays out and draws the text on the window's own context, as a repaint does.
void drawAll(Program &p) {
    HDC dc = GetDC(p.draw);
    applyDrawOrigin(p.draw, dc);
    ElementsLock els(p.draw);
    drawText(p.draw, els.at(0), dc);
    ReleaseDC(p.draw, dc);
}

void markStale(Program &p) {
    ElementsLock els(p.draw);
    reshapeText(p.draw, els.at(0));
}

void BM_LayoutAndBuildCaches(benchmark::State &state) {
    Program &p = program();
    for (auto _ : state) {
        markStale(p);
        drawAll(p);
    }
    state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_LayoutAndBuildCaches)->Unit(benchmark::kMillisecond);

void BM_RedrawFromCaches(benchmark::State &state) {
    Program &p = program();
    drawAll(p);
    unsigned long built = cwCharCacheBuildCount();
    for (auto _ : state)
        drawAll(p);
    if (cwCharCacheBuildCount() != built)
        state.SkipWithError("a redraw rebuilt caches");
    state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_RedrawFromCaches)->Unit(benchmark::kMillisecond);

// Each step zooms in or back out, marks the text stale as the zoom does and
// redraws: every character is rebuilt at the new scale.
void BM_RebuildAfterZoom(benchmark::State &state) {
    Program &p = program();
    int step = 0;
    for (auto _ : state) {
        step ^= 1;
        changeDrawScale(p.draw, 0);
        if (step)
            changeDrawScale(p.draw, 1);
        markStale(p);
        drawAll(p);
    }
    changeDrawScale(p.draw, 0);
    state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_RebuildAfterZoom)->Unit(benchmark::kMillisecond);

// The same glyphs at the same pixel size (12 points at 96 pixels per inch).
void BM_FreeTypeReference(benchmark::State &state) {
    Program &p = program();
    if (!p.reference) {
        state.SkipWithError("libglv has no GLVRenderReference");
        return;
    }
    GLVFontSpec font = {};
    strcpy(font.face, "Times");
    font.weight = 400;
    const int px = kSize * 96 / 72;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.reference(&font, px, p.codes.data(), kChars));
    state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_FreeTypeReference)->Unit(benchmark::kMillisecond);

}  // namespace
