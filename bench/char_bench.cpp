// Text along a path, the work a user waits for. Beside it, in the same run,
// the font engine renders the same glyphs at the same pixel size without
// bending (GLVRenderReference in libglv): the price of laying out, bending,
// flattening and filling our own polygons against plain rendering.
//
// Two scenes:
// - Zigzag (the first scene): 1000 characters (Times, 12 points) along a
//   20-node freehand zigzag in a 1000 x 800 window. About two thirds of the
//   glyphs lie outside the window (built, never filled) and past the first leg
//   they are squashed.
// - Fair: 1000 characters all in the window and evenly bent, on six
//   concentric circles (the oval tool's clockwise paths), at 16 pixels
//   (12 points) and at 64 pixels (48 points), in a 2300 x 2300 window.
//
// Rebuild: every cache marked stale, then laid out, placed, bent, flattened,
// cached and filled. Redraw: laid out and filled from the caches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>

#include "bench/bench_program.h"

// Under callgrind with --collect-atstart=no, BM_Edit counts the instructions
// of its timed steps alone: a toggle of collection on a step function's name
// also took in the untimed repaint that puts the text back.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define CW_COUNT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define CW_COUNT_TOGGLE() ((void)0)
#endif
#include "type/caret.h"
#include "type/text.h"

namespace {

using namespace benchprog;

enum { kChars = 1000, kNodes = 20 };
const char kText[] = "The quick brown fox jumps over the lazy dog. ";

struct Scene {
    int first = -1, last = -1;  // element indices [first, last)
    int sizePt = 12;
    int windowW = 1000, windowH = 800;
    std::vector<unsigned char> codes;
};

enum { ZIGZAG, FAIR16, FAIR64, SCENES };
Scene scenes[SCENES];

// A freehand zigzag over the canvas, long enough for the whole text.
int addZigzag(Program &p) {
    FPOINT pts[kNodes];
    for (int i = 0; i < kNodes; ++i)
        pts[i] = FPOINT{fx(100 + 70 * i), fx((i & 1) ? 1400 : 150)};
    return addElement(p, pts, kNodes, PATH_OPEN);
}

// Six concentric circles about the canvas centre; each carries a share of the
// 1000 characters in proportion to its length, so every ring is about as
// full as the others.
void addRings(Program &p, Scene &s, double r0, double step) {
    double total = 0;
    for (int i = 0; i < 6; ++i)
        total += r0 + step * i;
    int given = 0;
    s.first = elementCount(p);
    for (int i = 0; i < 6; ++i) {
        double r = r0 + step * i;
        int n = i == 5 ? kChars - given : (int)std::lround(kChars * r / total);
        given += n;
        int index = addCircle(p, 792, 792, r);
        if (index < 0)
            return;
        setText(p, index, kText, n, s.sizePt, &s.codes);
    }
    s.last = elementCount(p);
}

Program &world() {
    static bool made = false;
    Program &p = program(1000, 800);
    if (made)
        return p;
    made = true;
    Scene &z = scenes[ZIGZAG];
    z.first = addZigzag(p);
    if (z.first >= 0) {
        setText(p, z.first, kText, kChars, 12, &z.codes);
        z.last = z.first + 1;
    }
    Scene &a = scenes[FAIR16];
    a.sizePt = 12, a.windowW = a.windowH = 2300;
    addRings(p, a, 90, 45);
    Scene &b = scenes[FAIR64];
    b.sizePt = 48, b.windowW = b.windowH = 2300;
    addRings(p, b, 330, 90);
    return p;
}

// The scene's window size and drawing state; false (with the benchmark
// skipped) when the scene could not be made.
bool enter(benchmark::State &state, Program &p, const Scene &s) {
    if (s.first < 0 || s.last <= s.first) {
        state.SkipWithError("the scene could not be made");
        return false;
    }
    RECT r;
    GetClientRect(p.draw, &r);
    MoveWindow(p.main, 0, 0, s.windowW, s.windowH, TRUE);
    cwHookPump();
    changeDrawScale(p.draw, 0);
    setScrollOffsets(p.draw, 0, 0);
    cwHookPump();
    return true;
}

// One step of each, out of line so that an instruction count (callgrind's
// --toggle-collect) can keep to the timed work.
__attribute__((noinline)) void rebuildStep(Program &p, const Scene &s) {
    markStale(p, s.first, s.last);
    drawElements(p, s.first, s.last);
}

__attribute__((noinline)) void redrawStep(Program &p, const Scene &s) {
    drawElements(p, s.first, s.last);
}

void BM_Rebuild(benchmark::State &state) {
    Program &p = world();
    Scene &s = scenes[state.range(0)];
    if (!enter(state, p, s))
        return;
    for (auto _ : state)
        rebuildStep(p, s);
    state.SetItemsProcessed(state.iterations() * kChars);
}

void BM_Redraw(benchmark::State &state) {
    Program &p = world();
    Scene &s = scenes[state.range(0)];
    if (!enter(state, p, s))
        return;
    drawElements(p, s.first, s.last);
    unsigned long built = cwCharCacheBuildCount();
    for (auto _ : state)
        redrawStep(p, s);
    if (cwCharCacheBuildCount() != built)
        state.SkipWithError("a redraw rebuilt caches");
    // CW_BENCH_SHOTS=folder keeps a picture of each scene, to look at.
    if (const char *dir = getenv("CW_BENCH_SHOTS")) {
        std::string path = std::string(dir) + "/scene" + std::to_string(state.range(0)) + ".png";
        cwHookSaveWindowImage(p.draw, path.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kChars);
}

// Each step zooms in or back out, marks the text stale as the zoom does and
// redraws: every character is rebuilt at the new scale.
void BM_RebuildAfterZoom(benchmark::State &state) {
    Program &p = world();
    Scene &s = scenes[ZIGZAG];
    if (!enter(state, p, s))
        return;
    int step = 0;
    for (auto _ : state) {
        step ^= 1;
        changeDrawScale(p.draw, 0);
        if (step)
            changeDrawScale(p.draw, 1);
        markStale(p, s.first, s.last);
        drawElements(p, s.first, s.last);
    }
    changeDrawScale(p.draw, 0);
    state.SetItemsProcessed(state.iterations() * kChars);
}

// The same glyphs at the same pixel size (points at 96 pixels per inch).
void BM_FreeTypeReference(benchmark::State &state) {
    Program &p = world();
    Scene &s = scenes[state.range(0)];
    if (!p.reference || s.codes.empty()) {
        state.SkipWithError("no reference or no scene");
        return;
    }
    GLVFontSpec font = {};
    strcpy(font.face, "Times");
    font.weight = 400;
    const int px = s.sizePt * 96 / 72;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.reference(&font, px, s.codes.data(), (int)s.codes.size()));
    state.SetItemsProcessed(state.iterations() * (int64_t)s.codes.size());
}

// The bounds of an element after a typed character: 10 and 5000 characters of
// 12-point text along a slanted straight line (the band spans many rows).
void BM_ElementBounds(benchmark::State &state) {
    Program &p = world();
    static std::map<int, int> lines;
    const int n = (int)state.range(0);
    if (!lines.count(n)) {
        const double y = 60 + 30.0 * (double)lines.size();
        FPOINT ends[2] = {{fx(20), fx(y)}, {fx(1560), fx(y + 1400)}};
        int index = addElement(p, ends, 2, PATH_LINE);
        if (index < 0) {
            state.SkipWithError("no element");
            return;
        }
        setText(p, index, kText, n, 12);
        setupTextLocation(p.draw, ElementsLock(p.draw).at(index));
        lines[n] = index;
    }
    const int index = lines[n];
    for (auto _ : state) {
        ElementsLock els(p.draw);
        cwElement *e = els.at(index);
        e->flags |= ELEMENT_BOUNDS_STALE;
        getElementBoundingBox(p.draw, e);
        benchmark::DoNotOptimize(e->bounds[2]);
    }
}
BENCHMARK(BM_ElementBounds)->Arg(10)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Backspace at the end and the repaint that follows.
__attribute__((noinline)) void backspaceStep(Program &p, int index) {
    {
        ElementsLock els(p.draw);
        cwElement *e = els.at(index);
        e->selStart = e->selEnd = e->charCount;
        deleteSelectedCharacters(p.draw, e, VK_BACK, 0);
    }
    UpdateWindow(p.draw);
}

// The character typed back at the end, and its repaint.
__attribute__((noinline)) void retypeStep(Program &p, int index) {
    {
        ElementsLock els(p.draw);
        cwElement *e = els.at(index);
        e->selStart = e->selEnd = e->charCount;
        addText(p.draw, e, 'x');
    }
    UpdateWindow(p.draw);
}

// Backspace at the end of left-aligned text and the repaint that follows, at
// 10 and 5000 characters; the character comes back untimed for the next step.
void BM_BackspaceAtEnd(benchmark::State &state) {
    Program &p = world();
    static std::map<int, int> lines;
    const int n = (int)state.range(0);
    MoveWindow(p.main, 0, 0, 1000, 800, TRUE);
    cwHookPump();
    if (!lines.count(n)) {
        const double y = 100 + 40.0 * (double)lines.size();
        FPOINT ends[2] = {{fx(20), fx(y)}, {fx(1560), fx(y)}};
        int index = addElement(p, ends, 2, PATH_LINE);
        if (index < 0) {
            state.SkipWithError("no element");
            return;
        }
        setText(p, index, kText, n, 12);
        lines[n] = index;
    }
    const int index = lines[n];
    // Laid out and painted untimed first: the first layout moves every glyph
    // and the first repaint builds every cache, which is not the work of a
    // Backspace.
    setupTextLocation(p.draw, ElementsLock(p.draw).at(index));
    InvalidateRect(p.draw, nullptr, FALSE);
    UpdateWindow(p.draw);
    for (auto _ : state) {
        backspaceStep(p, index);
        state.PauseTiming();
        retypeStep(p, index);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackspaceAtEnd)->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);

// ---- edits ----
// A document of its own (the scenes above are put aside meanwhile): one
// freehand path of 18 straight legs across the canvas, right and left by
// turns, holding up to 5000 characters of 12-point text, so that wherever an
// edit happens it is in the window (2300 x 2300 pixels, the whole canvas).
// The text tool is current and the path selected, as when a user types; each
// benchmark gives the path its own text of n characters first, laid out and
// painted untimed.
enum EditKind { TYPE_END, BACKSPACE_END, DELETE_END, CARET_KEYS, CENTRED_BACKSPACE, CENTRED_REBUILD };

// Swaps the document's elements with the edit benchmarks' own.
void swapDocument(Program &p) {
    static HGLOBAL other = 0;
    static int16_t otherCount = 0;
    MainEDLock ed(p.main);
    if (!ed)
        return;
    std::swap(ed->hElements, other);
    std::swap(ed->elementCount, otherCount);
}

int editPathIndex(Program &p) {
    static int index = -2;
    if (index != -2)
        return index;
    // Legs of 1500 points, right and left by turns, 80 points apart; a node
    // every 150 points keeps each leg straight.
    enum { kLegs = 18, kPerLeg = 10 };
    std::vector<FPOINT> pts;
    for (int leg = 0; leg < kLegs; ++leg)
        for (int i = 0; i <= kPerLeg; ++i) {
            const double x = 40 + 1500.0 * ((leg & 1) ? kPerLeg - i : i) / kPerLeg;
            pts.push_back(FPOINT{fx(x), fx(100 + 80.0 * leg)});
        }
    index = addElement(p, pts.data(), (int)pts.size(), PATH_OPEN);
    return index;
}

void setTool(Program &p, int tool) {
    MainEDLock ed(p.main);
    if (ed)
        wChangeTool(ed->hwndToolbox, tool);
}

// The path with n characters of size points, justified so, selected with
// the text tool current, laid out and painted.
void prepareEditPath(Program &p, int index, int n, int size, int justification) {
    {
        ElementsLock els(p.draw);
        cwElement *e = els.at(index);
        deleteText(p.draw, e);
    }
    setText(p, index, kText, n, size);
    {
        ElementsLock els(p.draw);
        cwElement *e = els.at(index);
        e->justification = (int16_t)justification;
        e->selected = 1;
        e->selStart = e->selEnd = e->charCount;
        setupTextLocation(p.draw, e);
        e->flags |= ELEMENT_BOUNDS_STALE;
    }
    setTool(p, textTool);
    InvalidateRect(p.draw, nullptr, FALSE);
    UpdateWindow(p.draw);
}

void leaveEditPath(Program &p, int index) {
    {
        ElementsLock els(p.draw);
        cwElement *e = els.at(index);
        deleteText(p.draw, e);
        e->selected = 0;
    }
    setTool(p, selectTool);
    InvalidateRect(p.draw, nullptr, FALSE);
    UpdateWindow(p.draw);
}

void setCaret(Program &p, int index, int at) {
    ElementsLock els(p.draw);
    cwElement *e = els.at(index);
    e->selStart = e->selEnd = (int16_t)(at < 0 ? e->charCount + 1 + at : at);
}

// The repaint that ends an edit step, out of line of its own: an instruction
// count toggled on the step (--toggle-collect='*Step*') then takes in this
// repaint and not the untimed one that puts the text back.
__attribute__((noinline)) void repaintAfterStep(Program &p) {
    UpdateWindow(p.draw);
    benchmark::ClobberMemory();
}

__attribute__((noinline)) void typeStep(Program &p, int index, int code) {
    {
        ElementsLock els(p.draw);
        addText(p.draw, els.at(index), code);
    }
    repaintAfterStep(p);
}

// Puts a character like the last one back at the end without the length
// check of typing (5000 characters of 12 points pass it), laid out and
// painted: the state before the timed edit again.
void putBack(Program &p, int index) {
    {
        ElementsLock els(p.draw);
        cwElement *e = els.at(index);
        const int n = e->charCount;
        HGLOBAL h = floatrealloc(e->hChars, (DWORD)(n + 1) * sizeof(cwChar));
        if (!h)
            return;
        e->hChars = h;
        {
            BlockLock<cwChar> chars(e->hChars);
            cwChar c = chars[n - 1];
            c.code = 'x';
            c.hOutlinePoints = c.hOutlineCounts = 0;
            c.outlinePointCount = c.outlineContourCount = c.outlineTouching = 0;
            c.outlineState = OUTLINE_NONE;
            chars[n] = c;
        }
        e->charCount = (int16_t)(n + 1);
        e->selStart = e->selEnd = e->charCount;
        // The others keep their caches unless the layout moved them (centred text).
        std::vector<Fixed> before((size_t)n);
        {
            BlockLock<cwChar> chars(e->hChars);
            for (int i = 0; i < n; ++i)
                before[(size_t)i] = chars[i].startLen;
        }
        setupTextLocation(p.draw, e);
        {
            BlockLock<cwChar> chars(e->hChars);
            for (int i = 0; i < n; ++i)
                if (chars[i].startLen != before[(size_t)i])
                    reshapeChar(p.draw, &chars[i]);
        }
        e->flags |= ELEMENT_BOUNDS_STALE;
        eraseElement(p.draw, e);
    }
    UpdateWindow(p.draw);
}

void repaintElement(Program &p, int index) {
    {
        ElementsLock els(p.draw);
        eraseElement(p.draw, els.at(index));
    }
    UpdateWindow(p.draw);
}

__attribute__((noinline)) void keyStep(Program &p, int key) {
    handleTextKey(p.draw, key, 0, 0);
    repaintAfterStep(p);
}

// The reference of a centred edit: every glyph of the text marked stale,
// the area where the glyphs show invalidated by the rule an edit follows for
// the glyphs it moves (the boxes of runs of sixteen neighbours; past fifteen
// hundred glyphs the element's area) and the window repainted: the
// background erased there, the path and page edges under the glyphs, every
// glyph rebuilt and drawn, the outline and the caret on top. What the glyphs
// that moved cost, without the edit itself.
__attribute__((noinline)) void centredRebuildStep(Program &p, int index) {
    {
        ElementsLock els(p.draw);
        cwElement *e = els.at(index);
        if (e->charCount > 1500) {
            eraseElement(p.draw, e);
            reshapeText(p.draw, e);
            els.unlock();
            repaintAfterStep(p);
            return;
        }
        const int scale = getDrawScale(p.draw);
        Fixed sx = 0, sy = 0;
        getScrollOffsets(p.draw, &sx, &sy);
        POINT origin;
        getDrawOrigin(p.draw, &origin);
        {
            BlockLock<cwChar> chars(e->hChars);
            RECT run = {0, 0, 0, 0};
            int inRun = 0;
            auto flush = [&] {
                if (!IsRectEmpty(&run)) {
                    OffsetRect(&run, -origin.x, -origin.y);
                    InvalidateRect(p.draw, &run, FALSE);
                }
                SetRectEmpty(&run);
                inRun = 0;
            };
            for (int i = 0; chars && i < e->charCount; ++i) {
                const cwChar &c = chars[i];
                if (c.code != ' ' && c.outlineState == OUTLINE_VALID && c.inkScale == scale &&
                    c.inkLen == c.startLen && c.inkScroll[0] == sx && c.inkScroll[1] == sy) {
                    RECT box = {c.inkBox[0], c.inkBox[1], c.inkBox[2], c.inkBox[3]};
                    UnionRect(&run, &run, &box);
                }
                if (++inRun == 16)
                    flush();
            }
            flush();
        }
        reshapeText(p.draw, e);
    }
    repaintAfterStep(p);
}

// The edit benchmarks' window and document in place of the scenes': the
// index of the edit path, or -1 (the benchmark skipped).
int enterEditDocument(benchmark::State &state, Program &p) {
    Scene s;
    s.windowW = s.windowH = 2300;
    s.first = 0, s.last = 1;
    if (!enter(state, p, s))
        return -1;
    swapDocument(p);
    const int index = editPathIndex(p);
    if (index < 0) {
        swapDocument(p);
        state.SkipWithError("no path");
    }
    return index;
}

// The path's text taken away and the scenes' document back, painted.
void leaveEditDocument(Program &p, int index) {
    leaveEditPath(p, index);
    swapDocument(p);
    InvalidateRect(p.draw, nullptr, FALSE);
    UpdateWindow(p.draw);
}

// state.range(0): the EditKind, range(1): characters. Each timed step is one
// edit or caret key and the repaint it causes; what puts the text back for
// the next step is untimed.
void BM_Edit(benchmark::State &state) {
    Program &p = world();
    const int index = enterEditDocument(state, p);
    if (index < 0)
        return;
    const int kind = (int)state.range(0), n = (int)state.range(1);
    // No text passes 3600 points (50 inches) by typing: 5000 characters can be
    // typed only at 1 point, so typing is timed at that size.
    const int size = kind == TYPE_END ? 1 : 12;
    prepareEditPath(p, index, n, size,
                  kind == CENTRED_BACKSPACE || kind == CENTRED_REBUILD ? JUST_CENTER : JUST_LEFT);
    const size_t refused = cwHookMessageBoxes().size();
    int step = 0;
    // One edit (timed in the loop) and what puts the text back (untimed).
    auto edit = [&] {
        switch (kind) {
        case TYPE_END:
            setCaret(p, index, -1);
            typeStep(p, index, 'x');
            break;
        case BACKSPACE_END:
        case CENTRED_BACKSPACE:
            setCaret(p, index, -1);
            keyStep(p, VK_BACK);
            break;
        case DELETE_END:
            setCaret(p, index, -2);
            keyStep(p, VK_DELETE);
            break;
        case CARET_KEYS:
            // Left and Right by turns, about the middle of the text.
            if (step == 0)
                setCaret(p, index, n / 2);
            keyStep(p, (step++ & 1) ? VK_RIGHT : VK_LEFT);
            break;
        case CENTRED_REBUILD:
            centredRebuildStep(p, index);
            break;
        }
    };
    auto restore = [&] {
        if (kind == TYPE_END)
            keyStep(p, VK_BACK);
        else if (kind == BACKSPACE_END || kind == CENTRED_BACKSPACE || kind == DELETE_END)
            putBack(p, index);
        else if (kind == CENTRED_REBUILD)
            // The repaint of the whole element that putting a character back
            // makes before each centred Backspace: both steps then start with
            // the same memory caches, not one of them warm from the step before.
            repaintElement(p, index);
    };
    if (const char *dir = getenv("CW_BENCH_SHOTS")) {
        std::string path = std::string(dir) + "/edit" + std::to_string(kind) + "_" + std::to_string(n) + ".png";
        cwHookSaveWindowImage(p.draw, path.c_str());
    }
    // Once untimed: the first edit after a caret move takes the undo snapshot.
    edit();
    restore();
    // Glyph caches built by the timed steps: an edit and its reference
    // should build the same.
    unsigned long built = 0;
    for (auto _ : state) {
        const unsigned long before = cwCharCacheBuildCount();
        CW_COUNT_TOGGLE();
        edit();
        CW_COUNT_TOGGLE();
        built += cwCharCacheBuildCount() - before;
        state.PauseTiming();
        restore();
        state.ResumeTiming();
    }
    if (cwHookMessageBoxes().size() != refused)
        state.SkipWithError("an edit was refused");
    state.counters["builds"] = benchmark::Counter((double)built, benchmark::Counter::kAvgIterations);
    leaveEditDocument(p, index);
}

// The centred Backspace and its reference taken in turns on the same text:
// each iteration times one Backspace at the end of centred text and one
// rebuild of every glyph of it. Each timed step follows the same untimed
// work, a Backspace and the character put back, so that both find the same
// memory and code caches (a short step costs a fifth more after work that
// drew without building). The machine's speed drifts from one second to the
// next; paired steps meet the same drift, so their ratio (counter
// edit_per_reference, summed times) holds where medians of separate runs
// wander. range(0): characters.
void BM_CentredPaired(benchmark::State &state) {
    Program &p = world();
    const int index = enterEditDocument(state, p);
    if (index < 0)
        return;
    const int n = (int)state.range(0);
    prepareEditPath(p, index, n, 12, JUST_CENTER);
    const size_t refused = cwHookMessageBoxes().size();
    using Clock = std::chrono::steady_clock;
    // What each timed step follows: one Backspace and its put-back.
    auto settle = [&] {
        setCaret(p, index, -1);
        keyStep(p, VK_BACK);
        putBack(p, index);
    };
    auto backspace = [&] {
        settle();
        setCaret(p, index, -1);
        const Clock::time_point t0 = Clock::now();
        keyStep(p, VK_BACK);
        const Clock::duration d = Clock::now() - t0;
        putBack(p, index);
        return d;
    };
    auto rebuild = [&] {
        settle();
        const Clock::time_point t0 = Clock::now();
        centredRebuildStep(p, index);
        return Clock::now() - t0;
    };
    // Once untimed: the first edit after a caret move takes the undo snapshot.
    backspace();
    rebuild();
    Clock::duration edit{}, reference{};
    for (auto _ : state) {
        edit += backspace();
        reference += rebuild();
    }
    if (cwHookMessageBoxes().size() != refused)
        state.SkipWithError("an edit was refused");
    const double iterations = (double)state.iterations();
    state.counters["edit_ms"] = std::chrono::duration<double, std::milli>(edit).count() / iterations;
    state.counters["reference_ms"] = std::chrono::duration<double, std::milli>(reference).count() / iterations;
    state.counters["edit_per_reference"] =
        reference.count() > 0 ? (double)edit.count() / (double)reference.count() : 0;
    leaveEditDocument(p, index);
}
BENCHMARK(BM_CentredPaired)->Arg(10)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void editArgs(benchmark::internal::Benchmark *b) {
    b->ArgNames({"kind", "chars"});
    for (int kind = TYPE_END; kind <= CENTRED_REBUILD; ++kind)
        for (int n : {10, 1000, 5000})
            b->Args({kind, n});
    b->Unit(benchmark::kMillisecond);
}

// kind 0: typing at the end, 1: Backspace at the end, 2: Delete at the end,
// 3: Left and Right in the middle, 4: Backspace at the end of centred text,
// 5: every glyph of the centred text rebuilt (the reference of 4)
BENCHMARK(BM_Edit)->Apply(editArgs);

void scenesArg(benchmark::internal::Benchmark *b) {
    b->ArgName("scene");
    for (int i = 0; i < SCENES; ++i)
        b->Arg(i);
    b->Unit(benchmark::kMillisecond);
}

// scene 0: zigzag, 1: fair at 16 px, 2: fair at 64 px
BENCHMARK(BM_Rebuild)->Apply(scenesArg);
BENCHMARK(BM_Redraw)->Apply(scenesArg);
BENCHMARK(BM_FreeTypeReference)->Apply(scenesArg);
BENCHMARK(BM_RebuildAfterZoom)->Unit(benchmark::kMillisecond);

}  // namespace
