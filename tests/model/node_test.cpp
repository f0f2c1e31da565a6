/*
 * Tests selecting, moving, adding, deleting and drawing path nodes on elements that live in a real
 * drawing window. A test typically creates an element, sets its node states, calls the function
 * with the element locked, then compares fresh states, images or window pixels with what it
 * expects. Images are copies, so one taken earlier keeps the old geometry, and the new one has to
 * be taken after the call. Node indexes run through the baseline first and then the top path, so
 * top node i of an n-node element is n + i. A node state is 0, 1 for plainly selected, or bit 2
 * for adjusting, with 4 added for the incoming and 8 for the outgoing handle.
 */
#include "model/node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "paths/curve.h"
#include "paths/measure.h"
#include "tests/model/model_fixture.h"

namespace {

using modeltest::dbl;
using modeltest::ElementImage;
using modeltest::fx;
using modeltest::XY;

class NodeTest : public modeltest::ModelTest {
protected:
    // Copies the states out while the element array is locked. If the element does not exist,
    // with() records a failure and returns, so the result is an empty list and the caller's
    // comparison fails too.
    std::vector<int> states(int index) {
        std::vector<int> out;
        with(index, [&](cwElement *e) {
            for (int i = 0; i < 2 * e->nodeCount; ++i)
                out.push_back(getNodeSelect(e, i));
        });
        return out;
    }
    // Goes through selectNode, the same setter the tests exercise elsewhere, starting at baseline
    // node 0. A list shorter than twice the node count leaves the remaining nodes as they are.
    void setStates(int index, const std::vector<int> &s) {
        with(index, [&](cwElement *e) {
            for (int i = 0; i < (int)s.size(); ++i)
                selectNode(draw_, e, i, s[i]);
        });
    }
};

// ---- clicks ----

struct ClickCase {
    // Becomes the suffix of the test name, so it must be unique within its suite and hold nothing
    // but letters, digits and underscores.
    const char *name;
    std::vector<int> before;  // baseline nodes 0-2, then top nodes 0-2
    // Index over both paths: with three nodes, 4 is top node 1.
    int node;
    UINT keys;
    // All six states, so a case also pins down the nodes the click must leave alone.
    std::vector<int> after;
};

class ChoseNode : public NodeTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ChoseNode, UpdatesTheNodeSelection) {
    const ClickCase &c = GetParam();
    ASSERT_TRUE(create({{100, 200}, {200, 150}, {300, 200}}, PATH_OPEN));
    setTool(selectTool);
    // A fresh start for each case: the states are written after the tool change, so nothing the
    // change does to the selection can disturb them.
    setStates(0, c.before);
    choseNode(draw_, 0, c.node, c.keys);
    EXPECT_EQ(c.after, states(0));
}

// Without Shift, a click on an unselected node leaves that node alone selected, while a click on a
// selected one keeps the rest. Adjusting nodes drop to plain selection either way: 14 and 10 both
// become 1. Shift changes just the clicked node, and there an adjusting node goes to 1 rather than
// to 0.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ChoseNode,
    ::testing::Values(
        ClickCase{"plainOnUnselectedClearsTheOthers", {1, 0, 1, 0, 0, 1}, 1, 0, {0, 1, 0, 0, 0, 0}},
        ClickCase{"plainOnSelectedKeepsTheOthers", {1, 1, 0, 0, 0, 1}, 1, 0, {1, 1, 0, 0, 0, 1}},
        ClickCase{"plainDemotesAdjusting", {14, 1, 0, 0, 10, 0}, 1, 0, {1, 1, 0, 0, 1, 0}},
        ClickCase{"shiftOnSelectedDeselects", {1, 1, 0, 0, 0, 0}, 1, MK_SHIFT, {1, 0, 0, 0, 0, 0}},
        ClickCase{"shiftOnUnselectedAdds", {1, 0, 0, 0, 0, 0}, 4, MK_SHIFT, {1, 0, 0, 0, 1, 0}},
        ClickCase{"shiftOnAdjustingSelects", {14, 0, 0, 0, 0, 0}, 0, MK_SHIFT, {1, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<ClickCase> &i) { return std::string(i.param.name); });

TEST_F(NodeTest, ChoseNodeDeselectsTheOtherElements) {
    ASSERT_TRUE(line(100, 100, 300, 100));
    ASSERT_TRUE(line(100, 300, 300, 300));
    setTool(selectTool);
    // Both elements start selected, so the 0 expected for the first one can come from the click
    // alone.
    setSelected(0, 1);
    setSelected(1, 1);
    choseNode(draw_, 1, 0, 0);
    EXPECT_EQ(0, getElementSelect(draw_, 0));
    EXPECT_EQ(1, getElementSelect(draw_, 1));
    EXPECT_EQ(1, states(1)[0]);
}

struct ControlCase {
    const char *name;
    std::vector<int> before;
    // The handle clicked: 8 is the outgoing one, 4 the incoming one.
    int bit;
    UINT keys;
    std::vector<int> after;
};

class ChoseControl : public NodeTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ChoseControl, SelectsOrTogglesTheHandleOfAdjustingNodes) {
    const ControlCase &c = GetParam();
    ASSERT_TRUE(create({{100, 200}, {200, 150}, {300, 200}}, PATH_OPEN));
    setTool(selectTool);
    setStates(0, c.before);
    choseControl(draw_, 0, c.bit, c.keys);
    EXPECT_EQ(c.after, states(0));
}

// Just the nodes with bit 2 respond; states 0 and 1 pass through unchanged. A plain click on
// handle 8 turns 2 into 10 and 6 into 10, since the incoming bit is replaced, but 14 stays because
// it already holds 8. Shift flips the one bit: with 4, 14 becomes 10, 2 becomes 6 and 6 becomes 2.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ChoseControl,
    ::testing::Values(
        ControlCase{"plainSelectsOnlyThatHandle", {14, 2, 1, 0, 6, 0}, 8, 0, {14, 10, 1, 0, 10, 0}},
        ControlCase{"plainKeepsAnAlreadySelectedHandle", {14, 0, 0, 0, 0, 0}, 4, 0, {14, 0, 0, 0, 0, 0}},
        ControlCase{"shiftToggles", {14, 2, 1, 0, 6, 0}, 4, MK_SHIFT, {10, 6, 1, 0, 2, 0}}),
    [](const ::testing::TestParamInfo<ControlCase> &i) { return std::string(i.param.name); });

TEST_F(NodeTest, UnSuperSelectAndTheAdjustedNode) {
    ASSERT_TRUE(create({{100, 200}, {200, 150}, {300, 200}}, PATH_OPEN));
    cwNode found{};
    with(0, [&](cwElement *e) {
        EXPECT_EQ(0, getNodeBeingAdjusted(draw_, e, &found));
        // Index 4 is top node 1 and 10 is adjusting with the outgoing handle selected. Baseline
        // node 2 gets plain selection, which must not count as being adjusted.
        selectNode(draw_, e, 4, 10);
        selectNode(draw_, e, 2, 1);
        ASSERT_EQ(1, getNodeBeingAdjusted(draw_, e, &found));
        // Cleared so that the stale-bounds flag checked below can come from unSuperSelectAllNodes
        // alone.
        e->flags = 0;
        unSuperSelectAllNodes(e);
        EXPECT_TRUE(e->flags & ELEMENT_BOUNDS_STALE);
        EXPECT_EQ(0, getNodeBeingAdjusted(draw_, e, &found));
    });
    // The last lookup found nothing and left its output untouched, so this is still the node
    // copied by the successful one, with the state it had before being demoted to 1.
    EXPECT_EQ(10, found.nodeState);
    EXPECT_EQ(fx(200), found.pt.x);  // the top node over baseline node 1
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 1, 0}), states(0));
}

// ---- moving nodes and handles ----

TEST_F(NodeTest, MoveSelectedNodesMovesOnlyPlainlySelectedOnes) {
    ASSERT_TRUE(oval(300, 300, 100, 60));
    // Baseline node 0 and top node 2 are plainly selected and should move. Baseline node 1 is
    // adjusting and should stay, although its state is not zero.
    setStates(0, {1, 14, 0, 0, 0, 0, 1, 0});
    ElementImage before = image(0);
    // 4 pixels are 3 points at 100 %.
    with(0, [&](cwElement *e) { moveSelectedNodes(draw_, e, 4, -8); });
    ElementImage after = image(0);
    // Moving single nodes breaks the ellipse, so the kind drops from oval to general closed path.
    EXPECT_EQ(PATH_CLOSED, after.record.pathKind);
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 4; ++i) {
            int state = states(0)[p * 4 + i];
            // Pixels become points at 3/4, so (4, -8) is (3, -6).
            double dx = state == 1 ? 3 : 0, dy = state == 1 ? -6 : 0;
            EXPECT_NEAR(dbl(before.paths[p][i].pt.x) + dx, dbl(after.paths[p][i].pt.x), 1e-3);
            EXPECT_NEAR(dbl(before.paths[p][i].pt.y) + dy, dbl(after.paths[p][i].pt.y), 1e-3);
            // Control vectors are relative to their node, so they stay exactly equal even where
            // the node has moved.
            EXPECT_EQ(before.paths[p][i].outVec.x, after.paths[p][i].outVec.x);
        }
}

struct HandleCase {
    const char *name;
    // 14 has both handles selected and makes the node behave as smooth. 10 and 6 have just the
    // dragged handle selected and make it a corner.
    int state;
    int bit;
    bool otherTurns;
};

class MoveSelectedControls : public NodeTest, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(MoveSelectedControls, DraggedHandleFollowsAndASmoothNodeTurnsTheOther) {
    const HandleCase &c = GetParam();
    ASSERT_TRUE(create({{100, 200}, {200, 150}, {300, 200}}, PATH_OPEN));
    setStates(0, {0, c.state, 0, 0, 0, 0});
    ElementImage before = image(0);
    // Refers into the image taken before the drag, so it keeps the old vectors.
    const cwNode &n = before.paths[0][1];
    // The mouse at page point (240, 90): pixel (320, 120).
    POINT mouse = {320, 120};
    with(0, [&](cwElement *e) { moveSelectedControls(draw_, e, mouse, c.bit); });
    ElementImage after = image(0);
    const cwNode &m = after.paths[0][1];
    const FPOINT &dragged = c.bit == 8 ? m.outVec : m.inVec;
    // The handle ends at the mouse: page (240, 90) minus the node at (200, 150) is (40, -60).
    EXPECT_NEAR(40, dbl(dragged.x), 1e-3);
    EXPECT_NEAR(-60, dbl(dragged.y), 1e-3);
    const FPOINT &oldDragged = c.bit == 8 ? n.outVec : n.inVec;
    const FPOINT &oldOther = c.bit == 8 ? n.inVec : n.outVec;
    const FPOINT &newOther = c.bit == 8 ? m.inVec : m.outVec;
    if (c.otherTurns) {
        // The other handle must turn by the angle the dragged one turned, keeping its own length.
        // The difference may lie outside -pi to pi, which does no harm because it is used through
        // sine and cosine alone.
        double turn = std::atan2(-60.0, 40.0) - std::atan2(dbl(oldDragged.y), dbl(oldDragged.x));
        double a = std::atan2(dbl(oldOther.y), dbl(oldOther.x)) + turn;
        double len = std::hypot(dbl(oldOther.x), dbl(oldOther.y));
        EXPECT_NEAR(len, std::hypot(dbl(newOther.x), dbl(newOther.y)), 0.01);
        EXPECT_NEAR(len * std::cos(a), dbl(newOther.x), 0.01);
        EXPECT_NEAR(len * std::sin(a), dbl(newOther.y), 0.01);
    } else {
        // Compared exactly, without a tolerance: a corner's other handle is not recomputed at all.
        EXPECT_EQ(oldOther.x, newOther.x);
        EXPECT_EQ(oldOther.y, newOther.y);
    }
    EXPECT_EQ(n.pt.x, m.pt.x);
    EXPECT_EQ(PATH_OPEN, after.record.pathKind);
}

INSTANTIATE_TEST_SUITE_P(
    States, MoveSelectedControls,
    ::testing::Values(HandleCase{"smoothOut", 14, 8, true}, HandleCase{"smoothIn", 14, 4, true},
                      HandleCase{"cornerOut", 10, 8, false}, HandleCase{"cornerIn", 6, 4, false}),
    [](const ::testing::TestParamInfo<HandleCase> &i) { return std::string(i.param.name); });

// The end node of an open path has no outgoing handle to turn.
TEST_F(NodeTest, MoveSelectedControlsOnALineMakesItFree) {
    ASSERT_TRUE(line(100, 100, 400, 100));
    // State 14 is the one that turns the opposite handle at a middle node, so the unchanged
    // outgoing vector below comes from this node being the end of the path.
    setStates(0, {0, 14, 0, 0});
    ElementImage before = image(0);
    with(0, [&](cwElement *e) { moveSelectedControls(draw_, e, POINT{400, 200}, 4); });
    ElementImage after = image(0);
    EXPECT_EQ(PATH_OPEN, after.record.pathKind);
    EXPECT_EQ(before.paths[0][1].outVec.x, after.paths[0][1].outVec.x);
    EXPECT_EQ(before.paths[0][1].outVec.y, after.paths[0][1].outVec.y);
    // Pixel (400, 200) is page (300, 150).
    EXPECT_NEAR(-100, dbl(after.paths[0][1].inVec.x), 0.01);
    EXPECT_NEAR(50, dbl(after.paths[0][1].inVec.y), 0.01);
}

// ---- adding and deleting ----

// Every node and flattened point of open path (0 or 1) lies on the
// horizontal line y, every handle along it.
void expectStraightAt(const ElementImage &img, int path, double y) {
    for (size_t i = 0; i < img.paths[path].size(); ++i) {
        const cwNode &n = img.paths[path][i];
        EXPECT_NEAR(y, dbl(n.pt.y), 1e-3);
        EXPECT_NEAR(0, dbl(n.inVec.y), 1e-3);
        EXPECT_NEAR(0, dbl(n.outVec.y), 1e-3);
        // Flattened points belong to the segment that ends at their node, and the first node of an
        // open path ends none.
        if (i == 0)
            continue;
        for (const FPOINT &f : n.flat)
            EXPECT_NEAR(y, dbl(f.y), 1e-3);
    }
}

TEST_F(NodeTest, AddNodeOnALineMakesAStraightThreeNodeFreePath) {
    ASSERT_TRUE(line(100, 100, 400, 100));
    ElementImage before = image(0);
    int ascent = before.record.ascent;
    int ok = 0;
    // The offset is a distance along the segment after node 0: 100 + 120 puts the new node at x =
    // 220.
    with(0, [&](cwElement *e) { ok = addNode(draw_, e, 0, fx(120)); });
    ASSERT_EQ(1, ok);
    ElementImage after = image(0);
    EXPECT_EQ(PATH_OPEN, after.record.pathKind);
    ASSERT_EQ(3, after.record.nodeCount);
    EXPECT_NEAR(220, dbl(after.paths[0][1].pt.x), 0.01);
    EXPECT_NEAR(220, dbl(after.paths[1][1].pt.x), 0.01);
    expectStraightAt(after, 0, 100);
    // The top path runs one ascent above the baseline, and y grows downwards.
    expectStraightAt(after, 1, 100 - ascent);
    EXPECT_NEAR(300, dbl(getBezierLength(after.paths[0].data(), 3)), 0.05);
    EXPECT_NEAR(300, dbl(getBezierLength(after.paths[2].data(), 3)), 0.1);
    EXPECT_EQ(0, after.paths[0][1].nodeState);
}

// A click on the top path names the segment by its top node index; the
// baseline gets its node at the same fraction of its own segment.
TEST_F(NodeTest, AddNodeOnTheTopPathOfAnOvalKeepsBothShapes) {
    ASSERT_TRUE(oval(300, 300, 120, 80));
    ElementImage before = image(0);
    Fixed topSeg = before.paths[1][0].segLen;  // the closing segment, after node 3
    int ok = 0;
    // Index 7 is top node 3, whose following segment closes the loop back to node 0. The offset is
    // a quarter of that segment.
    with(0, [&](cwElement *e) { ok = addNode(draw_, e, 4 + 3, topSeg / 4); });
    ASSERT_EQ(1, ok);
    ElementImage after = image(0);
    EXPECT_EQ(PATH_CLOSED, after.record.pathKind);
    ASSERT_EQ(5, after.record.nodeCount);
    for (int p = 0; p < 2; ++p) {
        // The first four nodes stay; the new one closes the loop.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(before.paths[p][i].pt.x, after.paths[p][i].pt.x);
        EXPECT_NEAR(dbl(getBezierLength(before.paths[p].data(), 4)),
                    dbl(getBezierLength(after.paths[p].data(), 5)), 1.0)
            << p;
        // Points along the old path are still on the new one.
        Fixed total = getBezierLength(before.paths[p].data(), 4);
        // Forty points spread evenly over the old loop. Each is cut to whole points before the hit
        // test, so the curve is matched within the hit test's tolerance, not exactly.
        for (int s = 0; s < 40; ++s) {
            FPOINT old;
            findPointAtLength(total / 40 * s, before.paths[p].data(), 4, PATH_OVAL, &old);
            Fixed hitOffset;
            int hit = isPointOnCurve(after.paths[p].data(), 5, POINT{old.x >> 16, old.y >> 16},
                                     PATH_CLOSED, &hitOffset);
            EXPECT_GE(hit, 0) << p << " sample " << s;
        }
    }
    // The same fraction of each path's closing segment.
    double fTop = dbl(after.paths[1][4].segLen) / dbl(before.paths[1][0].segLen);
    // A segment's length is stored at its end node. The new node 4 therefore holds the part from
    // node 3 up to itself, and the old node 0 held the whole closing segment. The offset was given
    // on the top path, so a baseline ratio of 0.25 shows that it was carried over as a fraction.
    double fBase = dbl(after.paths[0][4].segLen) / dbl(before.paths[0][0].segLen);
    EXPECT_NEAR(0.25, fTop, 0.02);
    EXPECT_NEAR(0.25, fBase, 0.02);
}

TEST_F(NodeTest, AddNodeAfterTheEndOfAnOpenPathDoesNothing) {
    ASSERT_TRUE(line(100, 100, 400, 100));
    ElementImage before = image(0);
    // Node 1 is the last one, so no segment follows it and the call returns 0.
    with(0, [&](cwElement *e) { EXPECT_EQ(0, addNode(draw_, e, 1, fx(10))); });
    expectSameDocument({before}, {image(0)});
}

TEST_F(NodeTest, AddNodeWithoutMemoryLeavesThePath) {
    ASSERT_TRUE(line(100, 100, 400, 100));
    ElementImage before = image(0);
    // Armed after the element and its image exist, so the failure falls inside addNode, and
    // disarmed before the next image is taken.
    cwHookFailAllocation(2);
    with(0, [&](cwElement *e) { EXPECT_EQ(0, addNode(draw_, e, 0, fx(100))); });
    cwHookFailAllocation(0);
    ElementImage after = image(0);
    EXPECT_EQ(2, after.record.nodeCount);
    EXPECT_EQ(PATH_LINE, after.record.pathKind);
    // All three paths must be byte for byte as before; a node added to just one or two would leave
    // them with different counts.
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(0, memcmp(before.paths[p].data(), after.paths[p].data(), 2 * sizeof(cwNode)));
    EXPECT_EQ(1, boxes());  // "Out of memory." once
}

struct DeleteCase {
    const char *name;
    std::vector<XY> points;
    int kind;
    // May be a top path index; modulo the node count it gives the position removed from every
    // path.
    int index;
    int kindAfter;
};

class DeleteNode : public NodeTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteNode, RemovesThePositionFromAllThreePaths) {
    const DeleteCase &c = GetParam();
    ASSERT_TRUE(create(c.points, c.kind));
    ElementImage before = image(0);
    int n = before.record.nodeCount;
    int k = c.index % n;
    with(0, [&](cwElement *e) { EXPECT_EQ(1, deleteNode(draw_, e, c.index)); });
    ElementImage after = image(0);
    ASSERT_EQ(n - 1, after.record.nodeCount);
    EXPECT_EQ(c.kindAfter, after.record.pathKind);
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < n - 1; ++i) {
            // Nodes before the removed position keep their index, and later ones move down by one:
            // with k = 1, new node 1 is old node 2.
            int from = i < k ? i : i + 1;
            EXPECT_EQ(before.paths[p][from].pt.x, after.paths[p][i].pt.x) << p << " " << i;
            EXPECT_EQ(before.paths[p][from].pt.y, after.paths[p][i].pt.y) << p << " " << i;
        }
    // The caches describe the shorter path (an open path's start owns none).
    if (!isClosedPath(c.kindAfter)) {
        EXPECT_EQ(0, after.paths[0][0].segLen);
    }
    // n - 2 is the last node of the shorter path. The last flattened point of its segment must
    // land exactly on it, which fails if the cache still describes the old neighbours.
    EXPECT_EQ(after.paths[0][n - 2].pt.x, after.paths[0][n - 2].flat[15].x);
}

// A path left with two nodes becomes a line just when its handles lie along the chord; the curved
// case also ends with two nodes but stays free. Index 3 means top node 0 in the three-node case
// and the last baseline node in the four-node one. Index 6 on the oval is position 2.
INSTANTIATE_TEST_SUITE_P(
    Nodes, DeleteNode,
    ::testing::Values(
        // Handles of a straight free path point along the chord: a line again.
        DeleteCase{"straightMiddle", {{100, 100}, {250, 100}, {400, 100}}, PATH_OPEN, 1, PATH_LINE},
        DeleteCase{"straightFirstByTopIndex", {{100, 100}, {250, 100}, {400, 100}}, PATH_OPEN, 3,
                   PATH_LINE},
        DeleteCase{"bentStaysFree", {{100, 100}, {250, 40}, {400, 100}, {500, 200}}, PATH_OPEN, 3,
                   PATH_OPEN},
        DeleteCase{"curvedTwoNodesStayFree", {{100, 100}, {250, 40}, {400, 100}}, PATH_OPEN, 0,
                   PATH_OPEN},
        DeleteCase{"ovalStaysOval", {{420, 300}, {300, 380}, {180, 300}, {300, 220}}, PATH_OVAL, 6,
                   PATH_OVAL}),
    [](const ::testing::TestParamInfo<DeleteCase> &i) { return std::string(i.param.name); });

TEST_F(NodeTest, DeleteNodeOfATwoNodePathBeeps) {
    ASSERT_TRUE(line(100, 100, 400, 100));
    ElementImage before = image(0);
    cwHookClearBeeps();
    with(0, [&](cwElement *e) { EXPECT_EQ(0, deleteNode(draw_, e, 1)); });
    // A refused deletion gives one beep of type 0 and changes nothing, since a path needs at least
    // two nodes.
    ASSERT_EQ(1u, cwHookBeeps().size());
    EXPECT_EQ(0u, cwHookBeeps()[0]);
    expectSameDocument({before}, {image(0)});
}

// ---- drawing ----

TEST_F(NodeTest, ShowNodesDrawsSquaresAndHandlesAndInvertsBack) {
    ASSERT_TRUE(create({{100, 200}, {200, 150}, {300, 200}}, PATH_OPEN));
    setStates(0, {1, 14, 0, 0, 0, 0});
    // Pending paints are finished first, so none can later wipe what is drawn straight to the
    // window.
    std::vector<uint32_t> clean = settledPixels();
    ElementImage img = image(0);
    POINT node0 = pixelOf(100, 200), node2 = pixelOf(300, 200);
    FPOINT h = {img.paths[0][1].pt.x + img.paths[0][1].outVec.x,
                img.paths[0][1].pt.y + img.paths[0][1].outVec.y};
    POINT handle = pixelOf(dbl(h.x), dbl(h.y));

    HDC dc = GetDC(draw_);
    with(0, [&](cwElement *e) { showNodes(draw_, e, 0, dc, 0, 0); });
    std::vector<uint32_t> drawn = pixels();
    EXPECT_EQ(0u, at(drawn, node0.x, node0.y));                 // selected: filled black
    EXPECT_EQ(0xFFFFFFu, at(drawn, node2.x + 1, node2.y + 1));  // unselected: white inside
    // Node squares reach 3 pixels from their centre, while handle squares, checked next, reach 2.
    EXPECT_EQ(0u, at(drawn, node2.x + 3, node2.y));             // framed by the pen
    EXPECT_EQ(0u, at(drawn, handle.x + 1, handle.y + 1));       // outgoing handle selected
    EXPECT_EQ(0x007FFFu, at(drawn, handle.x + 2, handle.y + 2));  // the handle pen frames it
    EXPECT_NE(0u, at(drawn, handle.x + 3, handle.y + 3));         // 5 x 5 only

    // Under NOT-XOR a second drawing removes the first.
    int saved = SaveDC(dc);
    // The window class has its own device context, which keeps its settings after ReleaseDC, so
    // the drawing mode must be restored explicitly.
    SetROP2(dc, R2_NOTXORPEN);
    with(0, [&](cwElement *e) { showNodes(draw_, e, 0, dc, 5, 7); });
    EXPECT_NE(clean, pixels());
    with(0, [&](cwElement *e) { showNodes(draw_, e, 0, dc, 5, 7); });
    RestoreDC(dc, saved);
    ReleaseDC(draw_, dc);
    // Compared with the first, plainly drawn picture: the inverted pair at offset (5, 7) must
    // cancel out and leave it intact.
    EXPECT_EQ(drawn, pixels());
}

// Handles are drawn by inversion on whatever lies beneath: they must stand
// out from it everywhere, also where a straight line's handles lie along
// its own baseline.
struct HandleGround {
    const char *name;
    COLORREF ground;
    bool baselineUnder;  // the baseline, drawn by inversion, lies under the handle
};

// Lets googletest print the ground's name for a parameter instead of its raw bytes.
void PrintTo(const HandleGround &g, std::ostream *os) { *os << g.name; }

class HandleOnGround : public NodeTest, public ::testing::WithParamInterface<HandleGround> {};

// Perceived brightness from 0 to 255 of a 0xRRGGBB pixel, with green weighted most.
double luminance(uint32_t rgb) {
    return 0.299 * ((rgb >> 16) & 0xFF) + 0.587 * ((rgb >> 8) & 0xFF) + 0.114 * (rgb & 0xFF);
}

TEST_P(HandleOnGround, HandleLineStandsOutFromTheCanvasAroundIt) {
    const HandleGround &g = GetParam();
    ASSERT_TRUE(create({{100, 200}, {400, 200}}, PATH_LINE));
    setStates(0, {14, 0, 0, 0});
    HDC dc = GetDC(draw_);
    RECT all;
    GetClientRect(draw_, &all);
    HBRUSH b = CreateSolidBrush(g.ground);
    FillRect(dc, &all, b);
    DeleteObject(b);
    int saved = SaveDC(dc);
    SetROP2(dc, R2_NOTXORPEN);
    // Both drawings invert, so with equal pens the handle line would cancel the baseline and bring
    // back the bare ground.
    if (g.baselineUnder)
        with(0, [&](cwElement *e) { showCurve(draw_, e, PATH_BASE, dc, 0, 0); });
    with(0, [&](cwElement *e) { showNodes(draw_, e, PATH_BASE, dc, 0, 0); });
    RestoreDC(dc, saved);
    ReleaseDC(draw_, dc);
    // Halfway between node 0 and its outgoing handle, a third along the line.
    ElementImage img = image(0);
    const cwNode &n0 = img.paths[0][0];
    POINT mid = pixelOf(dbl(n0.pt.x + n0.outVec.x / 2), dbl(n0.pt.y + n0.outVec.y / 2));
    // A COLORREF keeps red in its low byte and the window pixels keep blue there, so the outer
    // bytes are swapped.
    const uint32_t ground = ((g.ground & 0xFF) << 16) | (g.ground & 0xFF00) | ((g.ground >> 16) & 0xFF);
    EXPECT_GE(std::abs(luminance(at(pixels(), mid.x, mid.y)) - luminance(ground)), 60.0)
        << std::hex << at(pixels(), mid.x, mid.y) << " on " << ground;
}

// Mid grey is the hard case for inversion: a black pen under NOT-XOR turns 128 into 127, which
// cannot be seen, so the handle pen needs a colour that still shifts the brightness by 60.
INSTANTIATE_TEST_SUITE_P(
    Grounds, HandleOnGround,
    ::testing::Values(HandleGround{"White", RGB(255, 255, 255), false},
                      HandleGround{"Black", RGB(0, 0, 0), false},
                      HandleGround{"TracingGrey", RGB(128, 128, 128), false},
                      HandleGround{"OnTheBaselineOverWhite", RGB(255, 255, 255), true}),
    [](const ::testing::TestParamInfo<HandleGround> &i) { return std::string(i.param.name); });

}  // namespace
