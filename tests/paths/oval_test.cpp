// The oval tools: the node order that makes tool 8 run clockwise and tool 10
// counter-clockwise on the screen whichever way the drag went, the circle
// constraint, and the drags that make nothing.
#include <gtest/gtest.h>

#include <vector>

#include "paths/oval.h"
#include "tests/paths/tool_fixture.h"

namespace {

using namespace pathtool;

// Twice the signed area of the node polygon with y downward: positive when
// the nodes run clockwise on the screen.
double screenTurn(const FPOINT *p, int n) {
    double sum = 0;
    // The modulo joins the last node back to the first. For (200, 100), (300, 150), (200, 200),
    // (100, 150) the terms are 0, 30000, 10000 and -20000; their sum of 20000 is twice the
    // diamond's area, and positive because top, right, bottom, left is clockwise.
    for (int i = 0; i < n; ++i) {
        const FPOINT &a = p[i], &b = p[(i + 1) % n];
        // Coordinates are 16.16 fixed point; converting to double before multiplying keeps the
        // products from overflowing 32 bits.
        sum += (double)a.x / 65536.0 * ((double)b.y / 65536.0) -
               (double)b.x / 65536.0 * ((double)a.y / 65536.0);
    }
    return sum;
}

struct OrderCase {
    const char *name;
    int tool;
    FPOINT start, end;
    bool clockwise;
};

class OvalNodeOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OvalNodeOrder, RunsTheToolsWayAndStartsOnTheEdgeWhereTheDragBegan) {
    const OrderCase &c = GetParam();
    FPOINT nodes[4];
    setOvalPoints(c.start, c.end, c.tool, nodes);
    // Nodes 0 and 2 sit at the middle of the width, on the start's and the end's edge; nodes 1 and
    // 3 sit at half the height. Which of those two is on the left is not compared here: the sign
    // of the turn settles it.
    Fixed mx = (c.start.x + c.end.x) >> 1, my = (c.start.y + c.end.y) >> 1;
    EXPECT_EQ(mx, nodes[0].x);
    EXPECT_EQ(c.start.y, nodes[0].y);
    EXPECT_EQ(mx, nodes[2].x);
    EXPECT_EQ(c.end.y, nodes[2].y);
    EXPECT_EQ(my, nodes[1].y);
    EXPECT_EQ(my, nodes[3].y);
    EXPECT_EQ(c.clockwise, screenTurn(nodes, 4) > 0);
}

// Reversing the drag along one axis mirrors the figure and would flip its turn, so setOvalPoints
// has to swap the side nodes to make up for it. All four drag directions are tried with each tool
// for that reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, OvalNodeOrder,
    ::testing::Values(
        OrderCase{"ClockwiseDownRight", ovalOutTool, fp(100, 100), fp(300, 200), true},
        OrderCase{"ClockwiseDownLeft", ovalOutTool, fp(300, 100), fp(100, 200), true},
        OrderCase{"ClockwiseUpRight", ovalOutTool, fp(100, 200), fp(300, 100), true},
        OrderCase{"ClockwiseUpLeft", ovalOutTool, fp(300, 200), fp(100, 100), true},
        OrderCase{"CounterDownRight", ovalInTool, fp(100, 100), fp(300, 200), false},
        OrderCase{"CounterDownLeft", ovalInTool, fp(300, 100), fp(100, 200), false},
        OrderCase{"CounterUpRight", ovalInTool, fp(100, 200), fp(300, 100), false},
        OrderCase{"CounterUpLeft", ovalInTool, fp(300, 200), fp(100, 100), false}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

// Pins down the side nodes that the cases above check only through the turn: the order is (200,
// 200), (100, 150), (200, 100), (300, 150).
TEST(OvalNodes, UpAndLeftWithToolEightStartsOnTheLowerEdge) {
    FPOINT nodes[4];
    setOvalPoints(fp(300, 200), fp(100, 100), ovalOutTool, nodes);
    EXPECT_EQ(pt(200), nodes[0].y);
    EXPECT_EQ(pt(100), nodes[1].x);  // then the left side: clockwise from the bottom
    EXPECT_EQ(pt(300), nodes[3].x);
}

struct CircleCase {
    const char *name;
    FPOINT start, end, expected;
};

class OvalConstraint : public ::testing::TestWithParam<CircleCase> {};

TEST_P(OvalConstraint, MakesACircleOnTheDragsSide) {
    const CircleCase &c = GetParam();
    FPOINT end = c.end;
    constrainOval(c.start, &end);
    EXPECT_EQ(c.expected.x, end.x);
    EXPECT_EQ(c.expected.y, end.y);
}

// The longer delta sets both sides and each axis keeps its sign: 40 by 80 becomes 80 by 80, and 50
// right by 40 up from (100, 300) becomes 50 by 50, ending at (150, 250).
INSTANTIATE_TEST_SUITE_P(
    Cases, OvalConstraint,
    ::testing::Values(
        CircleCase{"TallerDragWidens", fp(100, 100), fp(140, 180), fp(180, 180)},
        CircleCase{"WiderDragGrows", fp(100, 100), fp(250, 130), fp(250, 250)},
        CircleCase{"UpAndLeft", fp(300, 300), fp(280, 200), fp(200, 200)},
        CircleCase{"RightAndUp", fp(100, 300), fp(150, 260), fp(150, 250)}),
    [](const ::testing::TestParamInfo<CircleCase> &info) { return std::string(info.param.name); });

class OvalTool : public PathToolTest {
protected:
    // A failed ASSERT leaves the test body at once and skips its endOval, so an open drag is
    // closed here before the next test starts.
    void TearDown() override {
        if (getOvalDrag(nullptr, nullptr))
            endOval(draw_, 0, POINT{0, 0}, ovalOutTool);
        PathToolTest::TearDown();
    }
};

TEST_F(OvalTool, DragMakesAClosedFourNodeOval) {
    for (int tool : {ovalOutTool, ovalInTool}) {
        POINT a{600, 500}, b{400, 300};  // up and to the left
        ASSERT_EQ(1, startOval(draw_, MK_LBUTTON, a));
        drawOval(draw_, MK_LBUTTON, POINT{500, 400});
        drawOval(draw_, MK_LBUTTON, b);
        // Elements from the earlier pass stay in place, so the count before the release is also
        // the index of the new oval.
        int before = elementCount();
        // The tool is passed only at the release; the press and the moves do not know which way
        // the nodes will run.
        endOval(draw_, 0, b, tool);
        ASSERT_EQ(before + 1, elementCount());
        EXPECT_EQ(PATH_OVAL, pathKind(before));
        std::vector<FPOINT> nodes = baselinePoints(before);
        ASSERT_EQ(4u, nodes.size());
        FPOINT expected[4];
        setOvalPoints(page(a), page(b), tool, expected);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(samePoint(expected[i], nodes[i])) << "tool " << tool << " node " << i;
        EXPECT_EQ(tool == ovalOutTool, screenTurn(nodes.data(), 4) > 0);
    }
}

// Only a release on the start itself makes nothing. A drag with width but no height counts, and
// its top and bottom nodes then fall on the same point.
TEST_F(OvalTool, FlatOvalIsStillCreated) {
    POINT a{400, 400}, b{700, 400};
    ASSERT_EQ(1, startOval(draw_, MK_LBUTTON, a));
    drawOval(draw_, MK_LBUTTON, b);
    endOval(draw_, 0, b, ovalOutTool);
    ASSERT_EQ(1, elementCount());
    std::vector<FPOINT> nodes = baselinePoints(0);
    EXPECT_TRUE(samePoint(nodes[0], nodes[2]));
}

TEST_F(OvalTool, ShiftMakesACircle) {
    POINT a{300, 300}, b{360, 420};
    ASSERT_EQ(1, startOval(draw_, MK_LBUTTON, a));
    // No move comes before this release, so it must take both the point and Shift from its own
    // arguments. The 60 by 120 drag widens to 120 by 120.
    endOval(draw_, MK_SHIFT, b, ovalInTool);
    ASSERT_EQ(1, elementCount());
    std::vector<FPOINT> nodes = baselinePoints(0);
    // Width (sides) equals height (top and bottom edges).
    EXPECT_EQ(std::abs(nodes[1].x - nodes[3].x), std::abs(nodes[2].y - nodes[0].y));
}

TEST_F(OvalTool, ReleaseOnTheStartMakesNothingAndTakesNoSnapshot) {
    POINT a{400, 400};
    ASSERT_EQ(1, startOval(draw_, MK_LBUTTON, a));
    drawOval(draw_, MK_LBUTTON, POINT{500, 480});
    endOval(draw_, 0, a, ovalOutTool);
    EXPECT_EQ(0, elementCount());
    EXPECT_FALSE(snapshotTaken());
}

TEST_F(OvalTool, OffTheCanvasIsIgnored) {
    EXPECT_EQ(0, startOval(draw_, MK_LBUTTON, POINT{-8, 40}));
    // The point is valid, but the press was refused, so there is no drag to finish.
    endOval(draw_, 0, POINT{400, 400}, ovalOutTool);
    EXPECT_EQ(0, elementCount());

    POINT a{400, 400}, b{560, 520};
    ASSERT_EQ(1, startOval(draw_, MK_LBUTTON, a));
    drawOval(draw_, MK_LBUTTON, b);
    drawOval(draw_, MK_LBUTTON, POINT{560, 2300});
    FPOINT end;
    getOvalDrag(nullptr, &end);
    EXPECT_TRUE(samePoint(page(b), end));
    endOval(draw_, 0, POINT{2300, 2300}, ovalOutTool);
    ASSERT_EQ(1, elementCount());
    FPOINT expected[4];
    setOvalPoints(page(a), page(b), ovalOutTool, expected);
    // Node 2 has the middle x of the drag and the y of its end, so it would be wrong if either
    // coordinate of the off-canvas points had been taken.
    EXPECT_TRUE(samePoint(expected[2], baselinePoints(0)[2]));
}

TEST_F(OvalTool, RubberEllipseDrawnTwiceLeavesThePixelsExactly) {
    cwHookPump();
    std::vector<uint32_t> before = pixels();
    POINT a{50, 60};
    ASSERT_EQ(1, startOval(draw_, MK_LBUTTON, a));
    drawOval(draw_, MK_LBUTTON, POINT{300, 250});
    // Proves that the ellipse was drawn at all; otherwise the final comparison would mean nothing.
    EXPECT_NE(before, pixels());
    // This point lies left of the start, so the ellipse flips to the other side between two moves.
    drawOval(draw_, MK_LBUTTON, POINT{20, 350});
    // Shift changes the shape in mid-drag: the free ellipse must be removed as it was drawn, not
    // as the new flags would shape it.
    drawOval(draw_, MK_LBUTTON | MK_SHIFT, POINT{250, 100});
    // Releasing on the start creates no element, so the pixels can be compared with those from
    // before the press.
    endOval(draw_, 0, a, ovalOutTool);
    EXPECT_EQ(before, pixels());
}

}  // namespace
