// The line tool: Shift's constraint, the element a drag makes, and the drags
// that make nothing.
#include <gtest/gtest.h>

#include <vector>

#include "paths/line.h"
#include "tests/paths/tool_fixture.h"

namespace {

using namespace pathtool;

// The raw drag end goes in as end, and expected is what constrainLine must leave in its place. The
// name becomes the suffix of the generated test, so it has to be unique within the list and free
// of spaces and punctuation.
struct ConstrainCase {
    const char *name;
    FPOINT start, end, expected;
};

class LineConstraint : public ::testing::TestWithParam<ConstrainCase> {};

TEST_P(LineConstraint, SnapsToTheNearestDirection) {
    const ConstrainCase &c = GetParam();
    FPOINT end = c.end;
    // constrainLine rewrites the end in place, hence the copy of the const parameter. The results
    // are compared exactly, with no tolerance.
    constrainLine(c.start, &end);
    EXPECT_EQ(c.expected.x, end.x);
    EXPECT_EQ(c.expected.y, end.y);
}

// An axis wins once one delta is at least twice the other: 200 by 90 turns horizontal, while 200
// by 110 turns diagonal. A diagonal takes the longer delta for both axes and keeps each sign, so
// -80 by -90 from (100, 100) ends at (10, 10), and -200 by 120 from (300, 100) ends at (100, 300).
INSTANTIATE_TEST_SUITE_P(
    Cases, LineConstraint,
    ::testing::Values(
        ConstrainCase{"ShallowBecomesHorizontal", fp(100, 100), fp(300, 190), fp(300, 100)},
        ConstrainCase{"SteeperBecomesDiagonal", fp(100, 100), fp(300, 210), fp(300, 300)},
        ConstrainCase{"EqualDeltasStayDiagonal", fp(100, 100), fp(250, 250), fp(250, 250)},
        ConstrainCase{"TallBecomesVertical", fp(100, 100), fp(140, 300), fp(100, 300)},
        ConstrainCase{"NearVerticalBecomesDiagonal", fp(100, 100), fp(160, 200), fp(200, 200)},
        // Exactly twice: the axis wins.
        ConstrainCase{"TieOnTheWideSideIsHorizontal", fp(100, 100), fp(300, 200), fp(300, 100)},
        ConstrainCase{"TieOnTheTallSideIsVertical", fp(100, 100), fp(200, 300), fp(100, 300)},
        ConstrainCase{"UpAndLeftKeepsItsSigns", fp(100, 100), fp(20, 10), fp(10, 10)},
        ConstrainCase{"LeftAndDownKeepsItsSigns", fp(300, 100), fp(100, 220), fp(100, 300)},
        ConstrainCase{"NoMovementStays", fp(100, 100), fp(100, 100), fp(100, 100)}),
    [](const ::testing::TestParamInfo<ConstrainCase> &info) {
        return std::string(info.param.name);
    });

class LineTool : public PathToolTest {
protected:
    void TearDown() override {
        // A drag a failed test left open must not leak into the next one.
        if (getLineDrag(nullptr, nullptr))
            endLine(draw_, 0, POINT{0, 0});
        // The base teardown comes last, so that endLine above still runs on an intact fixture.
        PathToolTest::TearDown();
    }
};

TEST_F(LineTool, DragMakesALineElementFromStartToEnd) {
    POINT a{400, 400}, mid{600, 480}, b{800, 600};
    ASSERT_EQ(1, startLine(draw_, MK_LBUTTON, a));
    // The intermediate move must leave no trace in the element: the test expects two nodes, the
    // press and the release.
    drawLine(draw_, MK_LBUTTON, mid);
    drawLine(draw_, MK_LBUTTON, b);
    endLine(draw_, 0, b);
    ASSERT_EQ(1, elementCount());
    EXPECT_EQ(PATH_LINE, pathKind(0));
    std::vector<FPOINT> nodes = baselinePoints(0);
    ASSERT_EQ(2u, nodes.size());
    EXPECT_TRUE(samePoint(page(a), nodes[0]));
    EXPECT_TRUE(samePoint(page(b), nodes[1]));
    // The new element is ready for typing.
    EXPECT_EQ(textTool, nWhatTool(toolbox_));
    EXPECT_EQ(0, getLineDrag(nullptr, nullptr));
}

TEST_F(LineTool, ShiftAtTheReleaseConstrainsTheEnd) {
    POINT a{400, 400}, b{800, 440};
    ASSERT_EQ(1, startLine(draw_, MK_LBUTTON, a));
    drawLine(draw_, MK_LBUTTON, b);
    // Shift is held only here; the move before it was free. The release therefore has to apply the
    // constraint from its own flags, not from the band last shown.
    endLine(draw_, MK_SHIFT, b);
    ASSERT_EQ(1, elementCount());
    std::vector<FPOINT> nodes = baselinePoints(0);
    FPOINT expected = page(b);
    // The expected end comes from constrainLine itself, so this test covers the tool's use of the
    // rule; the rule has its own cases above.
    constrainLine(page(a), &expected);
    EXPECT_EQ(page(a).y, expected.y);  // a shallow drag: horizontal
    EXPECT_TRUE(samePoint(expected, nodes[1]));
}

TEST_F(LineTool, ShiftDuringTheDragConstrainsTheRubberBand) {
    POINT a{400, 400}, b{800, 440};
    ASSERT_EQ(1, startLine(draw_, MK_LBUTTON, a));
    drawLine(draw_, MK_LBUTTON | MK_SHIFT, b);
    FPOINT end;
    ASSERT_EQ(1, getLineDrag(nullptr, &end));
    EXPECT_EQ(page(a).y, end.y);
    // The same point without Shift must bring back the free end, which works only if each move
    // starts from the mouse position and not from the end snapped before.
    drawLine(draw_, MK_LBUTTON, b);
    getLineDrag(nullptr, &end);
    EXPECT_TRUE(samePoint(page(b), end));
}

TEST_F(LineTool, ReleaseOnTheStartMakesNothingAndTakesNoSnapshot) {
    POINT a{400, 400};
    ASSERT_EQ(1, startLine(draw_, MK_LBUTTON, a));
    // Moving away first shows that the release point decides, not whether the mouse ever moved.
    drawLine(draw_, MK_LBUTTON, POINT{500, 500});
    // Back where it began: the release makes the end the start again.
    endLine(draw_, 0, a);
    EXPECT_EQ(0, elementCount());
    EXPECT_FALSE(snapshotTaken());
    EXPECT_EQ(0, getLineDrag(nullptr, nullptr));
}

TEST_F(LineTool, PressOffTheCanvasDoesNotStart) {
    for (POINT off : {POINT{-4, 100}, POINT{100, -4}, POINT{2200, 100}, POINT{100, 2200}}) {
        EXPECT_EQ(0, startLine(draw_, MK_LBUTTON, off)) << off.x << ", " << off.y;
        EXPECT_EQ(0, getLineDrag(nullptr, nullptr));
        // These points are on the canvas, so only the refused press keeps the move and the release
        // from making an element.
        drawLine(draw_, MK_LBUTTON, POINT{400, 400});
        endLine(draw_, 0, POINT{400, 400});
    }
    EXPECT_EQ(0, elementCount());
    EXPECT_FALSE(snapshotTaken());
}

TEST_F(LineTool, MovesAndReleasesOffTheCanvasKeepTheLastEnd) {
    POINT a{400, 400}, b{600, 500};
    ASSERT_EQ(1, startLine(draw_, MK_LBUTTON, a));
    drawLine(draw_, MK_LBUTTON, b);
    drawLine(draw_, MK_LBUTTON, POINT{2200, 500});
    FPOINT end;
    getLineDrag(nullptr, &end);
    EXPECT_TRUE(samePoint(page(b), end));
    // A release off the canvas still completes the line, with the end of the last move that was on
    // it.
    endLine(draw_, 0, POINT{-20, -20});
    ASSERT_EQ(1, elementCount());
    EXPECT_TRUE(samePoint(page(b), baselinePoints(0)[1]));
}

TEST_F(LineTool, RubberBandDrawnTwiceLeavesThePixelsExactly) {
    cwHookPump();
    std::vector<uint32_t> before = pixels();
    POINT a{40, 40};
    ASSERT_EQ(1, startLine(draw_, MK_LBUTTON, a));
    drawLine(draw_, MK_LBUTTON, POINT{300, 200});
    std::vector<uint32_t> during = pixels();
    // Without this check a band that never drew would pass the final comparison.
    EXPECT_NE(before, during);  // the band shows
    // Each further move has to remove the band before it; any remnant would show up in the last
    // comparison.
    drawLine(draw_, MK_LBUTTON, POINT{200, 300});
    drawLine(draw_, MK_LBUTTON, POINT{60, 350});
    endLine(draw_, 0, a);  // creates nothing, removes the band
    EXPECT_EQ(before, pixels());
}

}  // namespace
