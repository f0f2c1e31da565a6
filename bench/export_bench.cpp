// Export, the work a user waits for after Save As: a document of 1000
// characters (Times, 12 points) bent along four 20-node freehand paths in
// top tailoring, written as EPS with its TIFF preview, as the Vectrix-format EPS
// and as a placeable WMF. Beside them, in the same run, Ghostscript reads the
// same EPS back and interprets it to a null device: what the file costs the
// program that imports it. And the whole command-line export as a process
// (start-up, open, export, exit) on a document the program saved.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "io/export.h"
#include "io/savesel.h"
#include "io/savewmf.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "bench/bench_program.h"
#include "shell/startup.h"
#include "type/charrec.h"
#include "type/warp.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace {

enum { kChars = 1000, kElements = 4, kPerElement = kChars / kElements, kNodes = 20, kSize = 12 };

struct Program {
    HWND main = 0, draw = 0;
    std::string dir;
};

Fixed fx(double v) { return (Fixed)(v * 65536.0); }

// A freehand zigzag across the canvas, the kth of four one above the other.
HGLOBAL zigzag(int k) {
    HGLOBAL h = floatalloc(kNodes * sizeof(cwNode));
    BlockLock<cwNode> nodes(h);
    for (int i = 0; i < kNodes; ++i)
        nodes[i].pt = FPOINT{fx(100 + 70 * i), fx(150 + 320 * k + ((i & 1) ? 250 : 0))};
    createCurve(0, nodes.get(), kNodes, PATH_OPEN);
    return h;
}

Program &program() {
    static Program p;
    static bool made = false;
    if (made)
        return p;
    made = true;
    p.main = benchprog::startProgram("export_bench", "/tmp/cwexportbench.XXXXXX", &p.dir);
    if (!p.main)
        return p;
    setupCharRoutines(cwProgramInstance(), 1);
    cwHookPump();
    {
        MainEDLock ed(p.main);
        p.draw = ed->hwndDraw;
    }
    // Four elements of 250 characters: each text within what one element holds.
    const char *text = "The quick brown fox jumps over the lazy dog. ";
    for (int k = 0; k < kElements; ++k) {
        if (!createElement(p.draw, zigzag(k), kNodes, PATH_OPEN))
            return p;
        ElementsLock els(p.draw);
        cwElement *e = els.at(k);
        e->selected = 0;
        e->hChars = floatalloc(kPerElement * sizeof(cwChar));
        e->charCount = kPerElement;
        BlockLock<cwChar> chars(e->hChars);
        for (int i = 0; i < kPerElement; ++i) {
            cwChar &c = chars[i];
            c.code = (BYTE)text[i % strlen(text)];
            c.weight = 400;
            c.faceAvailable = 1;
            strcpy(c.faceName, "Times");
            c.size = kSize;
            c.color[3] = 100;
        }
        e->flags |= ELEMENT_BOUNDS_STALE;
    }
    return p;
}

void exportAs(benchmark::State &state, const char *name) {
    Program &p = program();
    const std::string path = p.dir + "/" + name;
    for (auto _ : state)
        if (!exportToPath(p.main, path.c_str())) {
            state.SkipWithError("the export failed");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kChars);
}

void BM_ExportEpsWithPreview(benchmark::State &state) { exportAs(state, "art.eps"); }
BENCHMARK(BM_ExportEpsWithPreview)->Unit(benchmark::kMillisecond);

void BM_ExportVectrixEps(benchmark::State &state) { exportAs(state, "art.vx"); }
BENCHMARK(BM_ExportVectrixEps)->Unit(benchmark::kMillisecond);

void BM_ExportWmf(benchmark::State &state) { exportAs(state, "art.wmf"); }
BENCHMARK(BM_ExportWmf)->Unit(benchmark::kMillisecond);

// Ghostscript reading the Vectrix-format file the program wrote (the same
// PostScript as the EPS without its binary header), to a null device.
void BM_GhostscriptReadsTheEps(benchmark::State &state) {
    Program &p = program();
    const std::string path = p.dir + "/read.vx";
    if (!exportToPath(p.main, path.c_str())) {
        state.SkipWithError("the export failed");
        return;
    }
    const std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage " + path +
                            " >/dev/null 2>&1";
    for (auto _ : state)
        if (system(cmd.c_str()) != 0) {
            state.SkipWithError("Ghostscript failed");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_GhostscriptReadsTheEps)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command-line export as a whole process: start-up without a window,
// the document the program saved read back, the EPS with its preview
// written, exit.
void BM_HeadlessExportProcess(benchmark::State &state) {
    Program &p = program();
    const std::string doc = p.dir + "/doc.cwl";
    if (!exportToPath(p.main, doc.c_str())) {
        state.SkipWithError("the document could not be saved");
        return;
    }
    const std::string cmd = benchprog::programPath() + " --export " + p.dir + "/cli.eps " + doc + " >/dev/null 2>&1";
    for (auto _ : state)
        if (system(cmd.c_str()) != 0) {
            state.SkipWithError("the command-line export failed");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_HeadlessExportProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
