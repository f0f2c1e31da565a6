// The freehand tool: recording limits, thinning, the node cut, merging and
// its shape test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/document.h"
#include "model/element.h"
#include "paths/curve.h"
#include "paths/freehand.h"
#include "path_fixture.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "tests/support/program_fixture.h"
#include "view/draw.h"

namespace {

// ---- thinning ----

struct ThinCase {
    const char *name;
    std::vector<POINT> in;
    std::vector<POINT> out;
};

std::vector<POINT> straightStroke() {
    std::vector<POINT> p;
    for (int x = 0; x <= 200; x += 5)
        p.push_back({x, 7});
    return p;
}

class Thinning : public ::testing::TestWithParam<ThinCase> {};

TEST_P(Thinning, KeepsTheExpectedPoints) {
    const ThinCase &c = GetParam();
    std::vector<POINT> p = c.in;
    int n = thinFreehandPoints(p.data(), (int)p.size());
    ASSERT_EQ(c.out.size(), (size_t)n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(c.out[i].x, p[i].x) << "point " << i;
        EXPECT_EQ(c.out[i].y, p[i].y) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Thinning,
    ::testing::Values(
        ThinCase{"StraightStrokeKeepsOnlyItsEnds", straightStroke(), {{0, 7}, {200, 7}}},
        ThinCase{"TwoClosePointsBothStay", {{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
        ThinCase{"LastPointCloseToThePreviousGoes",
                 {{0, 0}, {50, 0}, {50, 50}, {60, 55}},
                 {{0, 0}, {50, 0}, {50, 50}}},
        ThinCase{"ClosePointGoesEvenAtACorner", {{0, 0}, {10, 0}, {10, 50}}, {{0, 0}, {10, 50}}},
        ThinCase{"TurnBelowSixteenDegreesIsStraight",
                 {{0, 0}, {50, 0}, {100, 10}},  // 11.3 degrees
                 {{0, 0}, {100, 10}}},
        ThinCase{"TurnAboveSixteenDegreesIsKept",
                 {{0, 0}, {50, 0}, {100, 20}},  // 21.8 degrees
                 {{0, 0}, {50, 0}, {100, 20}}},
        ThinCase{"DirectionsEitherSideOfTheHalfTurnAreTheSame",
                 {{100, 0}, {50, 0}, {0, -5}},  // pi and -pi + 0.1
                 {{100, 0}, {0, -5}}},
        ThinCase{"RepeatedPointsCollapse",
                 {{30, 30}, {30, 30}, {30, 30}, {80, 30}, {80, 90}},
                 {{30, 30}, {80, 30}, {80, 90}}},
        ThinCase{"SinglePointStays", {{5, 5}}, {{5, 5}}}),
    [](const ::testing::TestParamInfo<ThinCase> &info) { return std::string(info.param.name); });

// ---- shape test ----

cwNode nodeAt(double x, double y, double inX, double inY, double outX, double outY) {
    cwNode n;
    std::memset(&n, 0, sizeof n);
    n.pt = FPOINT{fx(x), fx(y)};
    n.inVec = FPOINT{fx(inX), fx(inY)};
    n.outVec = FPOINT{fx(outX), fx(outY)};
    return n;
}

struct ShapeCase {
    const char *name;
    cwNode a, b, c;
    int fits;
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, Answers) {
    const ShapeCase &c = GetParam();
    cwNode nodes[3] = {c.a, c.b, c.c};
    EXPECT_EQ(c.fits, freehandShapeFits(nodes, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeTest,
    ::testing::Values(
        // A gentle arc over A(0,0) B(100,-40) C(200,0).
        ShapeCase{"GentleArcFits", nodeAt(0, 0, 0, 0, 30, -20), nodeAt(100, -40, -30, 0, 30, 0),
                  nodeAt(200, 0, -30, -20, 0, 0), 1},
        // First segment: A1 above the chord A-B, B1 below it.
        ShapeCase{"FirstSegmentBendingBothWaysFails", nodeAt(0, 0, 0, 0, 30, -30),
                  nodeAt(100, 0, -30, 30, 30, -30), nodeAt(200, 0, -30, -30, 0, 0), 0},
        // Second segment: B2 above the chord B-C, C1 below it.
        ShapeCase{"SecondSegmentBendingBothWaysFails", nodeAt(0, 0, 0, 0, 30, -30),
                  nodeAt(100, -40, -30, 0, 30, -30), nodeAt(200, 0, -30, 20, 0, 0), 0},
        // A's handle points back, away from C.
        ShapeCase{"FirstHandleAwayFromTheEndFails", nodeAt(0, 0, 0, 0, -30, -20),
                  nodeAt(100, -40, -30, 0, 30, 0), nodeAt(200, 0, -30, -20, 0, 0), 0},
        ShapeCase{"LastHandleAwayFromTheStartFails", nodeAt(0, 0, 0, 0, 30, -20),
                  nodeAt(100, -40, -30, 0, 30, 0), nodeAt(200, 0, 30, -20, 0, 0), 0},
        // Handles on the chords and perpendiculars: zeros never fail.
        ShapeCase{"ZeroSidesNeverFail", nodeAt(0, 0, 0, 0, 0, 0), nodeAt(100, 0, 0, 0, 0, 0),
                  nodeAt(200, 0, 0, 0, 0, 0), 1}),
    [](const ::testing::TestParamInfo<ShapeCase> &info) { return std::string(info.param.name); });

// ---- merging ----

// Nodes through the points with the freehand smoothing (divisor 8).
std::vector<cwNode> smoothNodes(const std::vector<XY> &points) { return makePath(points, PATH_OPEN); }

// Squared distance from p to the nearest of many samples of the path.
double distanceToPath(const std::vector<cwNode> &nodes, int n, XY p) {
    double best = 1e300;
    for (int k = 1; k < n; ++k)
        for (int j = 0; j <= 200; ++j) {
            XY q = cubicAt(nodes[k - 1], nodes[k], j / 200.0);
            double d = std::hypot(q.x - p.x, q.y - p.y);
            if (d < best)
                best = d;
        }
    return best;
}

struct StrokeShape {
    const char *name;
    std::vector<XY> points;
};

std::vector<XY> arcPoints(double cx, double cy, double r, double from, double to, int count) {
    std::vector<XY> p;
    for (int i = 0; i < count; ++i) {
        double a = from + (to - from) * i / (count - 1);
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

std::vector<XY> wavePoints() {
    std::vector<XY> p;
    for (int i = 0; i <= 40; ++i)
        p.push_back({100 + i * 15.0, 400 + 80 * std::sin(i * 0.35)});
    return p;
}

class Merging : public ::testing::TestWithParam<StrokeShape> {};

// Every node that merging removed still lies close to the merged path. Each
// merge misses the node it replaces by less than 20 points on each axis;
// merges that chain on one segment can add to that, but a stroke never
// drifts further than twice that diagonal from what it became.
TEST_P(Merging, RemovedNodesStayNearThePath) {
    const StrokeShape &c = GetParam();
    std::vector<cwNode> nodes = smoothNodes(c.points);
    int n = mergeFreehandSegments(nodes.data(), (int)nodes.size());
    ASSERT_GE(n, 2);
    EXPECT_LT(n, (int)c.points.size()) << "a smooth stroke loses nodes";
    EXPECT_EQ(fx(c.points.front().x), nodes[0].pt.x);
    EXPECT_EQ(fx(c.points.front().y), nodes[0].pt.y);
    EXPECT_EQ(fx(c.points.back().x), nodes[n - 1].pt.x);
    EXPECT_EQ(fx(c.points.back().y), nodes[n - 1].pt.y);
    const double limit = 2 * FREEHAND_MERGE_TOLERANCE * std::sqrt(2.0);
    for (const XY &p : c.points)
        EXPECT_LT(distanceToPath(nodes, n, p), limit) << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, Merging,
    ::testing::Values(StrokeShape{"QuarterArc", arcPoints(400, 400, 200, 0, M_PI / 2, 12)},
                      StrokeShape{"HalfCircle", arcPoints(400, 400, 150, 0, M_PI, 16)},
                      StrokeShape{"NearlyFullCircle", arcPoints(700, 700, 120, 0, 1.9 * M_PI, 24)},
                      StrokeShape{"Wave", wavePoints()}),
    [](const ::testing::TestParamInfo<StrokeShape> &info) { return std::string(info.param.name); });

// Three nodes A(100, 300), B(196, 300 - h), C(292, 300) smoothed with
// divisor 8 (handles on whole points, so the shape test sees them exactly):
// the candidate through A and C passes x = 196 at y = 300 - 0.1875 h, so it
// misses B by 0.8125 h and merges only while that stays below 20 points.
struct ArcCase {
    double h;
    int merged;
};

class MergingThreeNodes : public ::testing::TestWithParam<ArcCase> {};

TEST_P(MergingThreeNodes, MergesOnlyWithinTheTolerance) {
    const ArcCase &c = GetParam();
    std::vector<cwNode> nodes = smoothNodes({{100, 300}, {196, 300 - c.h}, {292, 300}});
    int n = mergeFreehandSegments(nodes.data(), 3);
    ASSERT_EQ(c.merged ? 2 : 3, n);
    if (!c.merged)
        return;
    EXPECT_EQ(fx(292), nodes[1].pt.x);
    XY mid = cubicAt(nodes[0], nodes[1], 0.5);
    EXPECT_NEAR(196, mid.x, 0.01);
    EXPECT_NEAR(300 - 0.1875 * c.h, mid.y, 0.01);
    EXPECT_LT(std::fabs(mid.y - (300 - c.h)), FREEHAND_MERGE_TOLERANCE);
}

INSTANTIATE_TEST_SUITE_P(Heights, MergingThreeNodes,
                         ::testing::Values(ArcCase{0, 1}, ArcCase{16, 1}, ArcCase{24, 1},
                                           ArcCase{32, 0}, ArcCase{-24, 1}, ArcCase{-32, 0},
                                           ArcCase{64, 0}));

TEST(MergingSegments, ASharpZigzagKeepsEveryNode) {
    std::vector<XY> zig;
    for (int i = 0; i < 9; ++i)
        zig.push_back({i * 20.0, (i % 2) ? 300.0 : 0.0});
    std::vector<cwNode> nodes = smoothNodes(zig);
    EXPECT_EQ(9, mergeFreehandSegments(nodes.data(), 9));
}

// A node whose incoming handle is longer than the span between its two
// handles names no split parameter between 0 and 1: it stays, and nothing
// divides by zero.
TEST(MergingSegments, NoSplitParameterMeansNoMerge) {
    cwNode nodes[3] = {nodeAt(0, 0, 0, 0, 30, -10), nodeAt(100, -30, -60, 0, -20, 0),
                       nodeAt(200, 0, -30, -10, 0, 0)};
    EXPECT_EQ(3, mergeFreehandSegments(nodes, 3));
    cwNode same[3] = {nodeAt(0, 0, 0, 0, 30, -10), nodeAt(100, -30, 0, 0, 0, 0),
                      nodeAt(200, 0, -30, -10, 0, 0)};
    EXPECT_EQ(3, mergeFreehandSegments(same, 3));
}

// ---- the tool on a drawing window ----

// A 600 x 400 drawing window scrolled to the canvas corner: page point
// (0, 0) is pixel (0, 0), 4/3 pixel per point.
class FreehandTool : public programtest::ProgramTest {
protected:
    void SetUp() override {
        cwHookFailAllocation(0);
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        registerClass("CWfreehandTestMain", programtest::programMainProc, 0);
        registerClass("CWdrawClass", DrawWndProc, CS_HREDRAW | CS_VREDRAW | CS_OWNDC);
        programtest::ProgramSetup setup;
        setup.instance = setup.printOffset = setup.grid = setup.text = false;
        ASSERT_NE(nullptr, createMain("CWfreehandTestMain", "freehand", WS_OVERLAPPEDWINDOW, 700,
                                      500, setup));
        ASSERT_NE(nullptr, createDraw(WS_CHILD | WS_VISIBLE, 600, 400));
        linkWindows();
        showProgram();
    }
    void TearDown() override {
        cwHookFailAllocation(0);
        // A stroke a failed test left open must not leak into the next one.
        endFreehand(draw_, 0, 0, 0);
        destroyProgram({"CWdrawClass", "CWfreehandTestMain"});
        cwHookRecordMessageBoxes(false);
    }
    int recorded(Fixed *length = nullptr) { return getFreehandStroke(nullptr, 0, length); }
    int elementCount() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
};

TEST_F(FreehandTool, StartOutsideTheCanvasDoesNotStart) {
    EXPECT_EQ(0, startFreehand(draw_, MK_LBUTTON, POINT{-4, 100}));
    EXPECT_EQ(0, recorded());
    EXPECT_EQ(1, startFreehand(draw_, MK_LBUTTON, POINT{0, 0}));
    EXPECT_EQ(1, recorded());
}

TEST_F(FreehandTool, StopsRecordingAt999Points) {
    ASSERT_EQ(1, startFreehand(draw_, MK_LBUTTON, POINT{100, 100}));
    // Short steps: 1200 moves stay far below the length limit.
    for (int i = 1; i <= 1200; ++i)
        drawFreehand(draw_, MK_LBUTTON, POINT{100 + (i % 2), 100});
    Fixed length;
    EXPECT_EQ(FREEHAND_MAX_POINTS, recorded(&length));
    EXPECT_LT(length, FREEHAND_MAX_LENGTH);
}

TEST_F(FreehandTool, StopsAfterThePointThatPassesTheLengthLimit) {
    ASSERT_EQ(1, startFreehand(draw_, MK_LBUTTON, POINT{100, 100}));
    // 290-pixel strokes back and forth, 217.5 points each: the 17th passes 3600.
    int i = 0, before = 0;
    Fixed length = 0;
    while (length <= FREEHAND_MAX_LENGTH && i < 100) {
        before = recorded(&length);
        ++i;
        drawFreehand(draw_, MK_LBUTTON, POINT{(i % 2) ? 390 : 100, 100});
        recorded(&length);
    }
    ASSERT_GT(length, FREEHAND_MAX_LENGTH);
    int count = recorded();
    EXPECT_EQ(before + 1, count) << "the crossing point is still recorded";
    EXPECT_EQ(18, count);
    for (int k = 0; k < 5; ++k)
        drawFreehand(draw_, MK_LBUTTON, POINT{250, 200 + k});
    Fixed after;
    EXPECT_EQ(count, recorded(&after));
    EXPECT_EQ(length, after);
}

TEST_F(FreehandTool, MovesOutsideTheCanvasAreIgnored) {
    ASSERT_EQ(1, startFreehand(draw_, MK_LBUTTON, POINT{100, 100}));
    // Left of the canvas edge, then above it.
    drawFreehand(draw_, MK_LBUTTON, POINT{-2, 100});
    drawFreehand(draw_, MK_LBUTTON, POINT{150, -3});
    drawFreehand(draw_, MK_LBUTTON, POINT{200, 120});
    std::vector<POINT> p(4);
    ASSERT_EQ(2, getFreehandStroke(p.data(), 4, nullptr));
    EXPECT_EQ(200, p[1].x);
}

TEST_F(FreehandTool, ScribbleIsDrawnThenRepaintedAway) {
    ASSERT_EQ(1, startFreehand(draw_, MK_LBUTTON, POINT{50, 200}));
    drawFreehand(draw_, MK_LBUTTON, POINT{250, 200});
    int w, h;
    std::vector<uint32_t> px = cwHookWindowPixels(draw_, &w, &h);
    ASSERT_GT(w, 250);
    EXPECT_LT(px[(size_t)200 * w + 150] & 0xFF, 0x80u) << "the scribble is on the window";
    endFreehand(draw_, MK_LBUTTON, 250, 200);
    ASSERT_EQ(1, elementCount());
    cwHookPump();
    // The new element follows the stroke, and its selection outline, drawn
    // by inversion after the repaint, lies on the same pixels: take it off
    // to see what the repaint left.
    hideAllOutlines(draw_);
    px = cwHookWindowPixels(draw_, &w, &h);
    EXPECT_GT(px[(size_t)200 * w + 150] & 0xFF, 0x80u) << "the repaint removed it";
}

TEST_F(FreehandTool, AClickCreatesNothing) {
    ASSERT_EQ(1, startFreehand(draw_, MK_LBUTTON, POINT{50, 50}));
    endFreehand(draw_, MK_LBUTTON, 50, 50);
    EXPECT_EQ(0, elementCount());
    EXPECT_EQ(0, recorded()) << "the release ends the stroke";
}

TEST_F(FreehandTool, FitCutsTheStrokeTo250Nodes) {
    // A zigzag whose every point survives thinning and no segment merges.
    std::vector<POINT> p;
    for (int i = 0; i < 300; ++i)
        p.push_back(POINT{i * 20, (i % 2) ? 400 : 0});
    ASSERT_EQ(300, thinFreehandPoints(p.data(), 300));
    int n = 0;
    HGLOBAL h = fitFreehandPoints(draw_, p.data(), 300, &n);
    ASSERT_NE(0u, h);
    EXPECT_EQ(FREEHAND_MAX_NODES, n);
    {
        BlockLock<cwNode> nodes(h);
        FPOINT last;
        convertBufferToGlobal(draw_, &p[249], &last, 1);
        EXPECT_EQ(last.x, nodes[n - 1].pt.x);
        EXPECT_EQ(last.y, nodes[n - 1].pt.y);
        // The segment caches were rebuilt: each ends on its node.
        for (int k = 1; k < n; ++k) {
            ASSERT_EQ(nodes[k].pt.x, nodes[k].flat[FLAT_POINTS - 1].x) << k;
            ASSERT_GT(nodes[k].segLen, 0) << k;
        }
    }
    floatfree(h);
}

TEST_F(FreehandTool, FitUsesTheFreehandSmoothing) {
    std::vector<POINT> p = {{0, 0}, {120, 0}, {120, 120}, {240, 120}};
    int n = 0;
    HGLOBAL h = fitFreehandPoints(draw_, p.data(), 4, &n);
    ASSERT_NE(0u, h);
    ASSERT_EQ(4, n) << "the corners keep their nodes";
    {
        BlockLock<cwNode> nodes(h);
        // (next - previous) / 8 in points: from (0, 0) to (90, 90) across node 1.
        EXPECT_NEAR(90.0 / 8, dbl(nodes[1].outVec.x), 0.01);
        EXPECT_NEAR(90.0 / 8, dbl(nodes[1].outVec.y), 0.01);
        EXPECT_NEAR(-90.0 / 8, dbl(nodes[1].inVec.x), 0.01);
        EXPECT_EQ(0, nodes[0].inVec.x);
        EXPECT_EQ(0, nodes[3].outVec.x);
    }
    floatfree(h);
}

TEST_F(FreehandTool, FailedNodeAllocationCreatesNothing) {
    std::vector<POINT> p = {{0, 0}, {120, 0}};
    cwHookFailAllocation(1);
    int n = -1;
    EXPECT_EQ(0u, fitFreehandPoints(draw_, p.data(), 2, &n));
    EXPECT_EQ(0, n);
}

}  // namespace
