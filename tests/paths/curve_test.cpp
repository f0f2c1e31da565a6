#include "paths/curve.h"

#include <gtest/gtest.h>

#include "core/mained.h"
#include "paths/chordcache.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "tests/paths/path_fixture.h"
#include "view/draw.h"

namespace {

const double kRaw = 1.0 / 65536.0;

// ---- smoothing rule ----

struct DivisorCase {
    int kind;
    double divisor;
};

class SmoothingDivisor : public ::testing::TestWithParam<DivisorCase> {};

TEST_P(SmoothingDivisor, HandlesAreTheNeighbourChordOverTheDivisor) {
    const DivisorCase &c = GetParam();
    cwNode prev{}, node{}, next{};
    prev.pt = FPOINT{fx(0), fx(0)};
    node.pt = FPOINT{fx(100), fx(0)};
    next.pt = FPOINT{fx(210), fx(70)};
    setNodeControls(&node, &prev, &next, c.kind);
    EXPECT_NEAR(-210 / c.divisor, dbl(node.inVec.x), kRaw);
    EXPECT_NEAR(-70 / c.divisor, dbl(node.inVec.y), kRaw);
    EXPECT_NEAR(210 / c.divisor, dbl(node.outVec.x), kRaw);
    EXPECT_NEAR(70 / c.divisor, dbl(node.outVec.y), kRaw);

    // Without neighbours the node's own point stands in and the missing
    // handle is zero; without a previous node there is no segment.
    cwNode lone{};
    lone.pt = node.pt;
    lone.segLen = 123;
    lone.pieceLen[4] = 77;
    setNodeControls(&lone, nullptr, &next, c.kind);
    EXPECT_EQ(0, lone.inVec.x);
    EXPECT_EQ(0, lone.inVec.y);
    EXPECT_NEAR(110 / c.divisor, dbl(lone.outVec.x), kRaw);
    EXPECT_EQ(0, lone.segLen);
    EXPECT_EQ(0, lone.pieceLen[4]);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SmoothingDivisor,
                         ::testing::Values(DivisorCase{PATH_LINE, 3.0}, DivisorCase{PATH_OVAL, 3.5},
                                           DivisorCase{PATH_OPEN, 8.0},
                                           DivisorCase{PATH_CLOSED, 8.0}));

TEST(CreateCurve, LineHasHandlesAtTheThirdsAndItsChordLength) {
    std::vector<cwNode> n = makePath({{100, 100}, {400, 100}}, PATH_LINE);
    EXPECT_EQ(fx(100), n[0].outVec.x);
    EXPECT_EQ(0, n[0].outVec.y);
    EXPECT_EQ(fx(-100), n[1].inVec.x);
    EXPECT_EQ(0, n[0].segLen);
    EXPECT_NEAR(300.0, dbl(n[1].segLen), 0.01);
    for (const cwNode &node : n)
        EXPECT_EQ(0, node.nodeState);
}

TEST(CreateCurve, OvalHandlesAreTwoRadiiOverThreeAndAHalf) {
    const double r = 70;
    std::vector<cwNode> n =
        makePath({{200 + r, 200}, {200, 200 + r}, {200 - r, 200}, {200, 200 - r}}, PATH_OVAL);
    for (const cwNode &node : n) {
        EXPECT_NEAR(2 * r / 3.5, std::hypot(dbl(node.outVec.x), dbl(node.outVec.y)), 1e-3);
        EXPECT_NEAR(2 * r / 3.5, std::hypot(dbl(node.inVec.x), dbl(node.inVec.y)), 1e-3);
    }
}

// The closing segment is cached in node 0 and must be flattened with the last
// node's final outVec (node 0 is smoothed a second time for that).
TEST(CreateCurve, ClosedPathNodeZeroOwnsTheFinishedClosingSegment) {
    std::vector<cwNode> n = makePath({{100, 100}, {300, 80}, {320, 260}, {90, 300}}, PATH_CLOSED);
    cwNode check = n[0];
    Fixed len = getBezierPoints(&n[3], &check);
    EXPECT_EQ(len, n[0].segLen);
    EXPECT_GT(n[0].segLen, 0);
    EXPECT_EQ(0, std::memcmp(check.flat, n[0].flat, sizeof check.flat));
    Fixed total = 0;
    for (const cwNode &node : n)
        total += node.segLen;
    EXPECT_EQ(total, getBezierLength(n.data(), 4));
    EXPECT_GT(dbl(total), dbl(total - n[0].segLen));
}

// ---- flattening ----

struct FlatCase {
    const char *name;
    std::vector<XY> points;
    int kind;
};

class Flattening : public ::testing::TestWithParam<FlatCase> {};

TEST_P(Flattening, CachesDescribeEverySegment) {
    const FlatCase &c = GetParam();
    std::vector<cwNode> n = makePath(c.points, c.kind);
    int count = (int)n.size();
    bool closed = isClosedPath(c.kind);
    if (!closed) {
        EXPECT_EQ(0, n[0].segLen);
        for (Fixed p : n[0].pieceLen)
            EXPECT_EQ(0, p);
    }
    for (int k = closed ? 0 : 1; k < count; ++k) {
        const cwNode &start = n[k == 0 ? count - 1 : k - 1];
        const cwNode &end = n[k];
        EXPECT_EQ(end.pt.x, end.flat[15].x) << k;
        EXPECT_EQ(end.pt.y, end.flat[15].y) << k;
        Fixed sum = 0;
        for (Fixed p : end.pieceLen)
            sum += p;
        EXPECT_EQ(sum, end.segLen) << k;
        // flat[j] lies at parameter (j + 1) / 16, to the rounding of the
        // halvings (a few raw units per level).
        for (int j = 0; j < 15; ++j) {
            XY want = cubicAt(start, end, (j + 1) / 16.0);
            EXPECT_NEAR(want.x, dbl(end.flat[j].x), 1e-3) << k << " " << j;
            EXPECT_NEAR(want.y, dbl(end.flat[j].y), 1e-3) << k << " " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Flattening,
    ::testing::Values(FlatCase{"line", {{100, 100}, {400, 100}}, PATH_LINE},
                      FlatCase{"open", {{10, 10}, {120, 300}, {260, 40}, {500, 500}}, PATH_OPEN},
                      FlatCase{"oval", {{300, 200}, {200, 300}, {100, 200}, {200, 100}}, PATH_OVAL},
                      FlatCase{"closed", {{0, 0}, {90, -40}, {50, 80}}, PATH_CLOSED}),
    [](const ::testing::TestParamInfo<FlatCase> &i) { return std::string(i.param.name); });

// Midpoints are a + ((b - a) >> 1): the half difference rounds towards minus
// infinity, which a division by 2 would not.
TEST(Flattening, MidpointsRoundTowardsMinusInfinity) {
    cwNode start{}, end{};
    start.outVec = FPOINT{-1, 1};
    getBezierPoints(&start, &end);
    // x: P = 0, -1, 0, 0 raw gives -1 at t = 1/2; y: P = 0, 1, 0, 0 gives 0.
    EXPECT_EQ(-1, end.flat[7].x);
    EXPECT_EQ(0, end.flat[7].y);
    EXPECT_EQ(0, end.flat[15].x);
}

// ---- top and descender paths ----

struct OffsetCase {
    const char *name;
    std::vector<XY> points;
    WORD flags;
    double topY, descY;  // where a horizontal baseline's companions lie
};

class CompanionPaths : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(CompanionPaths, LieAscentAboveAndDescentBelow) {
    const OffsetCase &c = GetParam();
    TestElement t(c.points, PATH_LINE, 30, 10, c.flags);
    std::vector<cwNode> base = t.nodes(0), top = t.nodes(1), desc = t.nodes(2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(dbl(base[i].pt.x), dbl(top[i].pt.x), 1e-3);
        EXPECT_NEAR(c.topY, dbl(top[i].pt.y), 1e-3);
        EXPECT_NEAR(dbl(base[i].pt.x), dbl(desc[i].pt.x), 1e-2);
        EXPECT_NEAR(c.descY, dbl(desc[i].pt.y), 1e-2);
    }
    for (int j = 0; j < 16; ++j)
        EXPECT_NEAR(c.descY, dbl(desc[1].flat[j].y), 1e-2) << j;
    EXPECT_EQ(0, desc[0].segLen);
    EXPECT_NEAR(300.0, dbl(desc[1].segLen), 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CompanionPaths,
    ::testing::Values(OffsetCase{"leftToRight", {{100, 100}, {400, 100}}, 0, 70, 110},
                      OffsetCase{"rightToLeft", {{400, 100}, {100, 100}}, 0, 130, 90},
                      OffsetCase{"bit3UsesAscent", {{100, 100}, {400, 100}}, 8, 70, 130}),
    [](const ::testing::TestParamInfo<OffsetCase> &i) { return std::string(i.param.name); });

// A freehand top path keeps the baseline's handles, scaled by each chord.
TEST(CreateTopCurve, OpenPathScalesTheBaselineHandles) {
    TestElement t({{100, 200}, {200, 100}, {300, 200}}, PATH_OPEN, 20);
    std::vector<cwNode> base = t.nodes(0), top = t.nodes(1);
    for (int j = 0; j < 2; ++j) {
        double e = std::hypot(dbl(top[j + 1].pt.x - top[j].pt.x), dbl(top[j + 1].pt.y - top[j].pt.y)) /
                   std::hypot(dbl(base[j + 1].pt.x - base[j].pt.x),
                              dbl(base[j + 1].pt.y - base[j].pt.y));
        EXPECT_NEAR(dbl(base[j].outVec.x) * e, dbl(top[j].outVec.x), 1e-3);
        EXPECT_NEAR(dbl(base[j + 1].inVec.y) * e, dbl(top[j + 1].inVec.y), 1e-3);
    }
    // The apex's direction is horizontal: its top node sits 20 points above.
    EXPECT_NEAR(200, dbl(top[1].pt.x), 1e-3);
    EXPECT_NEAR(80, dbl(top[1].pt.y), 1e-3);
    EXPECT_EQ(top[2].pt.x, top[2].flat[15].x);
}

// Every piece of the descender is the chord from the point before it, and a
// segment's length the sum of its pieces: on a closed path the first piece
// after node 0 starts at the end of the closing segment, placed last.
class DescenderPieces : public ::testing::TestWithParam<int> {};

TEST_P(DescenderPieces, AreTheChordsFromThePointBefore) {
    const int kind = GetParam();
    TestElement t({{100, 300}, {220, 160}, {380, 200}, {420, 340}, {260, 420}}, kind, 40, 15);
    std::vector<cwNode> desc = t.nodes(2);
    const int n = (int)desc.size();
    for (int i = isClosedPath(kind) ? 0 : 1; i < n; ++i) {
        FPOINT from = desc[i == 0 ? n - 1 : i - 1].pt;
        uint32_t sum = 0;
        for (int j = 0; j < 16; ++j) {
            const FPOINT to = desc[i].flat[j];
            EXPECT_EQ(getLength(to.x - from.x, to.y - from.y), desc[i].pieceLen[j]) << i << " " << j;
            sum += (uint32_t)desc[i].pieceLen[j];
            from = to;
        }
        EXPECT_EQ((Fixed)sum, desc[i].segLen) << i;
        EXPECT_EQ(desc[i].pt.x, desc[i].flat[15].x) << i;
        EXPECT_EQ(desc[i].pt.y, desc[i].flat[15].y) << i;
    }
    if (!isClosedPath(kind)) {
        EXPECT_EQ(0, desc[0].segLen);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DescenderPieces, ::testing::Values(PATH_OPEN, PATH_CLOSED, PATH_OVAL));

// ---- reshaping ----

TEST(ReshapeCurve, LineGetsItsHandlesBackAndMarksTheBoundsStale) {
    TestElement t({{0, 0}, {300, 0}}, PATH_LINE);
    std::vector<cwNode> base = t.nodes(0);
    base[1].pt = FPOINT{fx(0), fx(300)};
    t.setNodes(0, base);
    t.e.flags = 0;
    reshapeCurve(0, &t.e, 0);
    base = t.nodes(0);
    EXPECT_EQ(fx(100), base[0].outVec.y);
    EXPECT_EQ(0, base[0].outVec.x);
    EXPECT_EQ(fx(-100), base[1].inVec.y);
    EXPECT_EQ(base[1].pt.y, base[1].flat[15].y);
    EXPECT_NEAR(300, dbl(base[1].segLen), 0.01);
    EXPECT_TRUE(t.e.flags & ELEMENT_BOUNDS_STALE);
}

// Once the old first node is gone, the new first node of an open path still
// carries the cache of its former segment; it must not count in the length.
TEST(ReshapeCurve, OpenPathStartOwnsNoSegment) {
    TestElement t({{0, 0}, {100, 50}, {200, 0}}, PATH_OPEN);
    std::vector<cwNode> base = t.nodes(0);
    base[0].segLen = fx(55);
    base[0].pieceLen[3] = fx(55);
    base[2].outVec = FPOINT{fx(5), fx(5)};  // free handles are kept
    t.setNodes(0, base);
    reshapeCurve(0, &t.e, 0);
    base = t.nodes(0);
    EXPECT_EQ(0, base[0].segLen);
    EXPECT_EQ(0, base[0].pieceLen[3]);
    EXPECT_EQ(fx(5), base[2].outVec.x);
}

// ---- drawing ----

LRESULT testMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        HGLOBAL h = floatalloc(sizeof(MainED));
        SetWindowWord(hwnd, 0, h);
        return h ? 0 : -1;
    }
    if (msg == WM_DESTROY) {
        floatfree((HGLOBAL)GetWindowWord(hwnd, 0));
        SetWindowWord(hwnd, 0, 0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A 600 x 400 drawing window scrolled to the canvas corner: page point
// (x, y) is pixel (4x/3, 4y/3) at 96 pixels per inch.
class ShowCurve : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto [name, proc] : {std::pair<const char *, WNDPROC>{"CWpathsTestMain", testMainProc},
                                  {"CWdrawClass", DrawWndProc}}) {
            WNDCLASS wc = {};
            wc.style = CS_OWNDC;
            wc.lpfnWndProc = proc;
            wc.cbWndExtra = 2;
            wc.hInstance = cwProgramInstance();
            wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = name;
            ASSERT_TRUE(RegisterClass(&wc));
        }
        main_ = CreateWindow("CWpathsTestMain", "", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, 0, 0,
                             cwProgramInstance(), nullptr);
        draw_ = CreateWindow("CWdrawClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, main_,
                             (HMENU)(uintptr_t)5, cwProgramInstance(), nullptr);
        ASSERT_NE(nullptr, draw_);
        ShowWindow(main_, SW_SHOW);
        setScrollOffsets(draw_, 0, 0);
        cwHookPump();
    }
    void TearDown() override {
        if (main_)
            DestroyWindow(main_);
        cwHookPump();
        UnregisterClass("CWdrawClass", cwProgramInstance());
        UnregisterClass("CWpathsTestMain", cwProgramInstance());
    }
    uint32_t pixel(int x, int y) {
        int w, h;
        std::vector<uint32_t> px = cwHookWindowPixels(draw_, &w, &h);
        return px[(size_t)y * w + x] & 0xFFFFFF;
    }
    static POINT pixelOf(FPOINT p) {
        return POINT{(int)std::lround(dbl(p.x) * 4 / 3), (int)std::lround(dbl(p.y) * 4 / 3)};
    }
    HWND main_ = 0, draw_ = 0;
};

TEST_F(ShowCurve, DrawsEverySegmentShiftedAndInvertsBack) {
    TestElement t({{100, 100}, {200, 250}, {300, 120}}, PATH_CLOSED);
    std::vector<cwNode> base = t.nodes(0);
    HDC dc = GetDC(draw_);
    int w, h;
    std::vector<uint32_t> clean = cwHookWindowPixels(draw_, &w, &h);
    showCurve(draw_, &t.e, 0, dc, 0, 0);
    // The joints of the 16 chords of every segment, the closing one included.
    for (int k = 0; k < 3; ++k)
        for (int j : {3, 7, 11}) {
            POINT p = pixelOf(base[k].flat[j]);
            EXPECT_EQ(0u, pixel(p.x, p.y)) << k << " " << j;
        }
    std::vector<uint32_t> drawn = cwHookWindowPixels(draw_, &w, &h);

    int saved = SaveDC(dc);
    SetROP2(dc, R2_NOTXORPEN);
    showCurve(draw_, &t.e, 0, dc, 10, -5);
    POINT p = pixelOf(base[1].flat[7]);
    EXPECT_EQ(0u, pixel(p.x + 10, p.y - 5));
    showCurve(draw_, &t.e, 0, dc, 10, -5);
    RestoreDC(dc, saved);
    ReleaseDC(draw_, dc);
    EXPECT_EQ(drawn, cwHookWindowPixels(draw_, &w, &h));
    EXPECT_NE(clean, drawn);
}

// A line is clipped to the canvas part of the window before it is drawn.
TEST_F(ShowCurve, LineIsClippedToTheCanvas) {
    TestElement t({{-5000, 150}, {5000, 150}}, PATH_LINE);
    HDC dc = GetDC(draw_);
    showCurve(draw_, &t.e, 0, dc, 0, 0);
    ReleaseDC(draw_, dc);
    EXPECT_EQ(0u, pixel(0, 200));
    EXPECT_EQ(0u, pixel(300, 200));
    EXPECT_EQ(0u, pixel(599, 200));
    EXPECT_EQ(0xFFFFFFu, pixel(300, 199));
}

}  // namespace

namespace {

// The chords the screen draws of a path, made afresh segment by segment.
std::vector<FPOINT> freshChords(const std::vector<cwNode> &n, bool closed) {
    std::vector<FPOINT> chain(1, n[0].pt);
    const size_t m = n.size(), segments = closed ? m : m - 1;
    for (size_t k = 0; k < segments; ++k) {
        FPOINT out[FLAT_POINTS];
        segmentChords(&n[k], &n[(k + 1) % m], out);
        chain.insert(chain.end(), out, out + FLAT_POINTS);
    }
    return chain;
}

std::vector<FPOINT> keptChords(HGLOBAL key, const std::vector<cwNode> &n, bool closed) {
    std::vector<FPOINT> chain;
    appendPathChords(key, n.data(), (int)n.size(), closed, chain);
    return chain;
}

bool sameChain(const std::vector<FPOINT> &a, const std::vector<FPOINT> &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

// Kept chords follow whatever changed the nodes (a point moved, a handle
// turned, nodes added, the path closed), come back after their block was
// discarded, and go with dropPathChords.
TEST(PathChords, KeptChordsFollowEveryChangeOfTheNodes) {
    HGLOBAL key = GlobalAlloc(GMEM_MOVEABLE, 16);  // stands for a node block
    ASSERT_NE(0u, key);
    const int before = pathChordCount();
    std::vector<cwNode> n = makePath({{100, 100}, {180, 160}, {260, 90}, {330, 170}}, PATH_OPEN);
    EXPECT_TRUE(sameChain(freshChords(n, false), keptChords(key, n, false)));
    EXPECT_EQ(before + 1, pathChordCount());
    EXPECT_TRUE(sameChain(freshChords(n, false), keptChords(key, n, false)));

    n[2].pt.x += fx(7.25);
    EXPECT_TRUE(sameChain(freshChords(n, false), keptChords(key, n, false)));
    n[1].outVec = FPOINT{fx(-12), fx(40)};
    EXPECT_TRUE(sameChain(freshChords(n, false), keptChords(key, n, false)));
    n[3].inVec.y += 3;
    EXPECT_TRUE(sameChain(freshChords(n, false), keptChords(key, n, false)));
    EXPECT_TRUE(sameChain(freshChords(n, true), keptChords(key, n, true)));
    n.push_back(n[1]);
    n.back().pt.y += fx(90);
    EXPECT_TRUE(sameChain(freshChords(n, false), keptChords(key, n, false)));

    // Memory short: the block is discarded and the chords are made again.
    GlobalCompact((DWORD)-1);
    n[0].pt.x -= fx(3);
    EXPECT_TRUE(sameChain(freshChords(n, false), keptChords(key, n, false)));
    EXPECT_TRUE(sameChain(freshChords(n, false), keptChords(key, n, false)));

    dropPathChords(key);
    EXPECT_EQ(before, pathChordCount());
    GlobalFree(key);
}

// An outline's two paths kept in one block: the same chains as each path's
// own, following a change of either path and of the node count, back after
// a discard, and gone with the top path's node block.
TEST(PathChords, OutlineChordsAreBothPathsInTurn) {
    HGLOBAL key = GlobalAlloc(GMEM_MOVEABLE, 16);  // stands for the top node block
    ASSERT_NE(0u, key);
    const int before = pathChordCount();
    std::vector<cwNode> top = makePath({{100, 60}, {180, 120}, {260, 50}, {330, 130}}, PATH_OPEN);
    std::vector<cwNode> base = makePath({{100, 100}, {180, 160}, {260, 90}, {330, 170}}, PATH_OPEN);
    auto expected = [&](bool closed) {
        std::vector<FPOINT> both = freshChords(top, closed), second = freshChords(base, closed);
        both.insert(both.end(), second.begin(), second.end());
        return both;
    };
    auto kept = [&](bool closed) {
        std::vector<FPOINT> chain(1, FPOINT{1, 2});  // appended after what is there
        appendOutlineChords(key, top.data(), base.data(), (int)top.size(), closed, chain);
        chain.erase(chain.begin());
        return chain;
    };
    EXPECT_TRUE(sameChain(expected(false), kept(false)));
    EXPECT_EQ(before + 1, pathChordCount());
    EXPECT_TRUE(sameChain(expected(false), kept(false)));
    base[2].pt.y += fx(5.5);
    EXPECT_TRUE(sameChain(expected(false), kept(false)));
    top[0].outVec = FPOINT{fx(20), fx(-30)};
    EXPECT_TRUE(sameChain(expected(false), kept(false)));
    EXPECT_TRUE(sameChain(expected(true), kept(true)));
    top.push_back(top[1]);
    base.push_back(base[1]);
    base.back().pt.x += fx(200);
    EXPECT_TRUE(sameChain(expected(false), kept(false)));
    GlobalCompact((DWORD)-1);
    EXPECT_TRUE(sameChain(expected(false), kept(false)));
    // A path's own chords under the same node block are kept apart.
    EXPECT_TRUE(sameChain(freshChords(top, false), keptChords(key, top, false)));
    EXPECT_TRUE(sameChain(expected(false), kept(false)));
    dropPathChords(key);
    EXPECT_EQ(before, pathChordCount());
    GlobalFree(key);
}

}  // namespace
