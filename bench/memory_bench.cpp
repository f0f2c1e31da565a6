// What the program holds in memory with text on screen, as counters (no
// times): the process's resident size with the main window idle and empty,
// then grown to show the whole page, with that many characters (Times, 12 points) along a zigzag over the whole
// page drawn in a window that shows it all, and after the user has looked at
// it at every zoom step and moved it about. Beside each: the bytes held by the
// caches (discardable blocks), which must stay within the layer's budget.
//
//   memory_bench --benchmark_filter=BM_Memory
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/bench_program.h"
#include "model/docview.h"

namespace {

using namespace benchprog;

enum { kNodes = 24 };

const char kText[] = "The quick brown fox jumps over the lazy dog. ";

// Resident set of this process in kilobytes, 0 when it cannot be read.
long residentKB() {
    FILE *f = fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "VmRSS:", 6) == 0) {
            kb = strtol(line + 6, nullptr, 10);
            break;
        }
    fclose(f);
    return kb;
}

void repaint(Program &p) {
    InvalidateRect(p.draw, nullptr, FALSE);
    UpdateWindow(p.draw);
    cwHookPump();
}

// state.range(0): the characters along the zigzag (0: the empty window).
void BM_Memory(benchmark::State &state) {
    Program &p = program(1000, 800);
    if (!p.draw) {
        state.SkipWithError("the program did not start");
        return;
    }
    const int chars = (int)state.range(0);
    // Idle as started: the main window at its first size, empty.
    repaint(p);
    const long idleKB = residentKB();
    const double idleCaches = (double)cwDiscardableBytes();
    MoveWindow(p.main, 0, 0, 2300, 2300, TRUE);
    cwHookPump();
    setDocumentSize(p.draw, 0);
    repaint(p);
    const long bigKB = residentKB();
    int index = -1;
    if (chars > 0) {
        FPOINT pts[kNodes];
        for (int i = 0; i < kNodes; ++i)
            pts[i] = FPOINT{fx(60 + 63 * i), fx((i & 1) ? 1450 : 120)};
        index = addElement(p, pts, kNodes, PATH_OPEN);
        if (index < 0) {
            state.SkipWithError("no path");
            return;
        }
        setText(p, index, kText, chars, 12);
        {
            ElementsLock els(p.draw);
            els.at(index)->flags |= ELEMENT_BOUNDS_STALE;
        }
    }
    for (auto _ : state)
        repaint(p);
    const long shownKB = residentKB();
    const double shownCaches = (double)cwDiscardableBytes();
    // Every zoom step out and in, and back; then the text moved about at 100 %.
    for (int step = 1; step <= 3; ++step) {
        setDocumentSize(p.draw, -1);
        repaint(p);
    }
    for (int step = 1; step <= 6; ++step) {
        setDocumentSize(p.draw, 1);
        repaint(p);
    }
    setDocumentSize(p.draw, 0);
    repaint(p);
    if (index >= 0)
        for (int move = 0; move < 20; ++move) {
            {
                ElementsLock els(p.draw);
                moveElement(p.draw, els.at(index), (move & 1) ? -7 : 9, (move & 2) ? 5 : -3);
            }
            repaint(p);
        }
    const long browsedKB = residentKB();
    state.counters["idle_MB"] = idleKB / 1024.0;
    state.counters["big_window_MB"] = bigKB / 1024.0;
    state.counters["shown_MB"] = shownKB / 1024.0;
    state.counters["browsed_MB"] = browsedKB / 1024.0;
    if (chars > 0) {
        // The process's growth says little per character (the allocator
        // reuses what the start-up freed): the records and the caches do.
        state.counters["record_B_per_char"] = (double)sizeof(cwChar);
        state.counters["caches_B_per_char"] = shownCaches / chars;
    }
    state.counters["caches_idle_MB"] = idleCaches / (1024.0 * 1024.0);
    state.counters["caches_shown_MB"] = shownCaches / (1024.0 * 1024.0);
    state.counters["caches_browsed_MB"] = (double)cwDiscardableBytes() / (1024.0 * 1024.0);
    if (index >= 0)
        deleteElement(p.draw, index, 1);
}
// One size per process gives figures of its own: run the sizes one by one
// (--benchmark_filter=BM_Memory/chars:5000$) for resident sizes that do not
// carry what an earlier size left.
BENCHMARK(BM_Memory)->ArgName("chars")->Arg(0)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace
