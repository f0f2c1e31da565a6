// The select and rotate tools driven through their handlers on a small
// running program: page point (0, 0) at pixel (0, 0), 4/3 pixel per point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../model/model_fixture.h"
#include "core/misc.h"
#include "view/select.h"
#include "view/status.h"

namespace {

using namespace modeltest;

const double kPi = 3.14159265358979323846;

// Fixture that puts a status window under the model's main window and calls the select tool's
// handlers directly, so no mouse message is needed. Since the handlers keep the drag mode between
// calls, a gesture has to run press, moves, release in that order. Results are read back from
// copies of the elements and from the status text.
class SelectTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The class has to be registered before CreateWindow can name it.
        registerClass("CWstatusClass", StatusWndProc, 0);
        status_ = CreateWindow("CWstatusClass", "", WS_CHILD | WS_VISIBLE, 0, 410, 600, 20, main_,
                               (HMENU)(uintptr_t)4, cwProgramInstance(), nullptr);
        ASSERT_NE(nullptr, status_);
        {
            // The inner block ends the lock's life before the handler calls below run.
            MainEDLock ed(main_);
            ed->hwndStatus = status_;
            // Counted in pixels on either axis: with 2, a pointer offset of (2, 2) is still a
            // click, while (3, 0) is a drag.
            ed->moveThreshold = 2;
            ed->rulerUnits = UNITS_INCHES;
        }
        // A quarter of an inch, 0.25 * 72 = 18 points, is the grid the snapping tests calculate
        // with.
        setGridSpacing(draw_, 0.25);
        // The mode lives outside the fixture, so a gesture left open by an earlier test would
        // otherwise carry over into this one.
        resetSelectState();
    }
    void TearDown() override {
        resetSelectState();
        // The window goes before its class, because UnregisterClass fails while a window of the
        // class exists. The check also covers a SetUp that stopped before the window was made.
        if (status_ && IsWindow(status_))
            DestroyWindow(status_);
        UnregisterClass("CWstatusClass", cwProgramInstance());
        ModelTest::TearDown();
    }

    // Elements as the select tool finds them: made, then the select tool current.
    void selectToolWith(std::initializer_list<int> selected) {
        // The tool is set first and the selection rebuilt afterwards, so the test starts with
        // exactly the listed elements selected, whatever creating them or changing the tool had
        // left selected.
        setTool(selectTool);
        for (int i = 0; i < count(); ++i)
            setSelected(i, 0);
        for (int i : selected)
            setSelected(i, 1);
        // Handles pending messages now, so that they do not run in the middle of a gesture.
        cwHookPump();
    }

    // Pixels are whole and 0.75 point wide, so a page point may fall between two of them. 300
    // points is pixel 400 exactly, but 160 points is 213.33; tests that need an exact landing use
    // points which convert evenly.
    static POINT px(double x, double y) { return pixelOf(x, y); }
    // Replaces the whole flag byte, so passing 0 turns snapping off together with the other view
    // flags.
    void setViewFlags(BYTE flags) {
        MainEDLock ed(main_);
        ed->viewFlags = flags;
    }
    // For functions that take page points in fixed-point form instead of pixels, such as the hit
    // test.
    static FPOINT pt(double x, double y) { return FPOINT{fx(x), fx(y)}; }

    void press(POINT p, UINT keys = MK_LBUTTON) { startSelection(draw_, keys, p); }
    void moveTo(POINT p) { continueSelection(draw_, p); }
    void release(POINT p) { endSelection(draw_, p.x, p.y, 1); }
    // Passes through the middle, so the handlers see a move before the final one. The halving is
    // in whole pixels: for an offset of 3 the first move is at 1, still under the threshold, and
    // only the second crosses it.
    void drag(POINT from, POINT to, UINT keys = MK_LBUTTON) {
        press(from, keys);
        moveTo(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
        moveTo(to);
        release(to);
    }

    // Path 0 is the baseline. The point comes from a fresh image, so the call shows the element as
    // it is now, not as it was in an image taken earlier.
    FPOINT baseNode(int element, int node) { return image(element).paths[0][node].pt; }
    int nodeCount(int element) { return image(element).record.nodeCount; }

    // Follows window word 0 to the StatusData block and from there to the text block. Missing data
    // or text gives an empty string, so a check that a word is absent also passes when there is no
    // text.
    std::string statusText() {
        HGLOBAL data = (HGLOBAL)GetWindowWord(status_, 0);
        BlockLock<StatusData> d(data);
        if (!d || !d->hText)
            return "";
        BlockLock<char> text(d->hText);
        return text ? std::string(text.get()) : std::string();
    }
    // Goes through formatStatusLength, so an expected text built from it follows the ruler units
    // set in SetUp instead of repeating the conversion here.
    std::string length(double points) {
        char out[32];
        formatStatusLength(draw_, fx(points), out, sizeof out);
        return out;
    }

    HWND status_ = 0;
};

::testing::AssertionResult nearPoint(double x, double y, FPOINT p, double tolerance) {
    // The tolerance applies to each axis separately, so the accepted area is a square around (x,
    // y), not a circle.
    if (std::fabs(x - dbl(p.x)) <= tolerance && std::fabs(y - dbl(p.y)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << dbl(p.x) << ", " << dbl(p.y) << ") is not ("
                                         << x << ", " << y << ") within " << tolerance;
}

// ---- hit test ----

TEST_F(SelectTest, HitTestTakesNodesThenHandlesThenTheBodyFrontmostFirst) {
    // The creation order gives both the index and the depth: the line made later lies in front.
    ASSERT_TRUE(line(100, 200, 300, 200));  // 0, at the back
    ASSERT_TRUE(line(150, 200, 250, 200));  // 1, in front
    ASSERT_TRUE(line(100, 300, 300, 300));  // 2, never selected
    selectToolWith({0, 1});
    ElementImage front = image(1);
    FPOINT topNode = front.paths[1][1].pt;
    // Node 0 of the front line adjusting, so that its handles can be grabbed.
    with(1, [&](cwElement *e) { selectNode(draw_, e, 0, 14); });
    // The first image is a copy from before the node was selected, so the handle has to be read
    // from a new one.
    front = image(1);
    FPOINT outHandle = {front.paths[0][0].pt.x + front.paths[0][0].outVec.x,
                        front.paths[0][0].pt.y + front.paths[0][0].outVec.y};
    // Nodes are tried before handles and reach 3.75 points to each side. A handle closer than that
    // to the node at x = 150 would be answered as the node, and the handle case would prove
    // nothing.
    ASSERT_GT(dbl(outHandle.x), 155.0) << "the handle lies away from the node";

    struct Case {
        const char *what;
        FPOINT p;
        int index, answer;
    } cases[] = {
        {"body where both lines lie: the front one", pt(200, 200), 1, HIT_BODY},
        {"body of the back line only", pt(120, 200), 0, HIT_BODY},
        {"baseline node of the back line", pt(300, 200), 0, 1},
        {"node within 5 pixels (3.75 points) on both axes", pt(303.75, 196.25), 0, 1},
        {"top node: node count + index", topNode, 1, 2 + 1},
        {"outgoing handle of an adjusting node", outHandle, 1, HIT_OUT_HANDLE},
        {"unselected element: only its body", pt(100, 300), 2, HIT_BODY},
        {"empty canvas", pt(400, 50), -1, HIT_NOTHING},
    };
    for (const Case &c : cases) {
        // Preset to a value no case expects, so an answer the function did not write shows up as a
        // failure, also for the empty canvas.
        int answer = 99;
        EXPECT_EQ(c.index, hitTestSelection(draw_, c.p, &answer)) << c.what;
        EXPECT_EQ(c.answer, answer) << c.what;
    }
}

// A handle counts only from node state 2 upward. On this straight line the handle lies on the
// body, so in states 0 and 1 the same point answers as body and not as nothing.
TEST_F(SelectTest, HandlesOfAPlainlySelectedNodeCannotBeGrabbed) {
    ASSERT_TRUE(line(100, 200, 300, 200));
    selectToolWith({0});
    ElementImage e = image(0);
    FPOINT handle = {e.paths[0][0].pt.x + e.paths[0][0].outVec.x,
                     e.paths[0][0].pt.y + e.paths[0][0].outVec.y};
    for (int state : {0, 1, 2}) {
        with(0, [&](cwElement *el) { selectNode(draw_, el, 0, state); });
        int answer = 0;
        hitTestSelection(draw_, handle, &answer);
        EXPECT_EQ(state > 1 ? HIT_OUT_HANDLE : HIT_BODY, answer) << "state " << state;
        // The node itself always answers.
        hitTestSelection(draw_, e.paths[0][0].pt, &answer);
        EXPECT_EQ(0, answer) << "state " << state;
    }
}

// ---- marquee ----

TEST_F(SelectTest, MarqueeSelectsWhatItMeetsAndAPressOnEmptyCanvasDeselects) {
    ASSERT_TRUE(line(100, 100, 200, 100));
    ASSERT_TRUE(line(100, 250, 200, 250));
    selectToolWith({0, 1});
    // A click on empty canvas: everything deselected, even released at once.
    press(px(350, 50));
    // The press alone enters marquee mode; no movement is needed for it.
    EXPECT_EQ(SELECT_MARQUEE, getSelectMode());
    release(px(350, 50));
    EXPECT_FALSE(getDocumentSelect(draw_));

    // Taken after the click has deselected both lines, so the reference picture holds no selection
    // marks.
    std::vector<uint32_t> before = settledPixels();
    press(px(50, 50));
    // The marquee first reaches over both lines, down to y = 290, and then shrinks to y = 180,
    // above the second line at 250. Only the box at the release may count, so the second line has
    // to stay unselected.
    moveTo(px(300, 290));
    moveTo(px(250, 180));
    EXPECT_NE(std::string::npos, statusText().find("Start: "));
    EXPECT_NE(std::string::npos, statusText().find("End: "));
    release(px(250, 180));
    EXPECT_EQ(1, getElementSelect(draw_, 0));
    EXPECT_EQ(0, getElementSelect(draw_, 1));
    // The marquee is gone: between the two outlines, across its left and
    // bottom edges, the pixels are those from before.
    std::vector<uint32_t> after = pixels();
    int changed = 0;
    // Rows 170 to 249 are 127.5 to 186.75 points, between the lines at 100 and 250. The final
    // bottom edge, 180 points or pixel row 240, lies inside this band, and so do parts of the side
    // edges, while the marks of the newly selected line stay out of the comparison.
    for (int y = 170; y < 250; ++y)
        for (int x = 0; x < 600; ++x)
            changed += at(before, x, y) != at(after, x, y);
    EXPECT_EQ(0, changed);
}

// ---- moving elements ----

TEST_F(SelectTest, ADragWithinTheThresholdMovesNothingAndBeyondItMovesByThePixels) {
    struct Case {
        int dx, dy;
        bool moves;
    } cases[] = {{0, 0, false}, {2, 2, false}, {-2, 1, false}, {3, 0, true}, {0, -3, true},
                 {30, 15, true}};
    for (const Case &c : cases) {
        // Starts each case with an empty document, so that the new line is element 0 again and has
        // not been moved by the case before.
        deleteDocument(main_);
        ASSERT_TRUE(line(100, 200, 300, 200));
        selectToolWith({0});
        FPOINT before = baseNode(0, 0);
        // The press is at the middle of the line, far from the nodes at x = 100 and 300, so it
        // grabs the element and not a node.
        POINT from = px(200, 200), to = {from.x + c.dx, from.y + c.dy};
        drag(from, to);
        FPOINT after = baseNode(0, 0);
        // Once the threshold is passed the full offset counts, with nothing taken off for the
        // threshold: 3 pixels give 3 * 0.75 = 2.25 points, 30 x 15 pixels give 22.5 x 11.25
        // points.
        double ex = c.moves ? c.dx * 0.75 : 0, ey = c.moves ? c.dy * 0.75 : 0;
        EXPECT_NEAR(dbl(before.x) + ex, dbl(after.x), 1e-3) << c.dx << "," << c.dy;
        EXPECT_NEAR(dbl(before.y) + ey, dbl(after.y), 1e-3) << c.dx << "," << c.dy;
        EXPECT_EQ(1, getElementSelect(draw_, 0));
    }
}

TEST_F(SelectTest, AnElementMoveTakesOneUndoSnapshotAtThePress) {
    ASSERT_TRUE(line(100, 200, 300, 200));
    ASSERT_TRUE(line(100, 300, 300, 300));
    selectToolWith({0, 1});
    std::vector<ElementImage> start = document();
    POINT from = px(200, 200);
    press(from);
    EXPECT_EQ(SELECT_ELEMENTS, getSelectMode());
    // Six moves of 5 x 2 pixels. Were a snapshot taken on a move instead of at the press, the
    // single undo at the end would stop part of the way back.
    for (int k = 1; k <= 6; ++k)
        moveTo(POINT{from.x + 5 * k, from.y + 2 * k});
    EXPECT_NE(std::string::npos, statusText().find("dx: "));
    release(POINT{from.x + 30, from.y + 12});
    // Both selected elements moved by 30 x 12 pixels.
    EXPECT_TRUE(nearPoint(122.5, 209.0, baseNode(0, 0), 1e-3));
    EXPECT_TRUE(nearPoint(122.5, 309.0, baseNode(1, 0), 1e-3));
    // The release replaces the distances by the magnification alone.
    EXPECT_NE(std::string::npos, statusText().find("Magnification"));
    EXPECT_EQ(std::string::npos, statusText().find("dx: "));
    {
        MainEDLock ed(main_);
        EXPECT_TRUE(ed->docFlags & DOC_CHANGED);
    }
    // One undo brings back the state before the press: no snapshot came later.
    undoDocument(draw_);
    EXPECT_TRUE(nearPoint(100.0, 200.0, baseNode(0, 0), 1e-3));
    EXPECT_TRUE(nearPoint(100.0, 300.0, baseNode(1, 0), 1e-3));
}

// The crossing follows from the anchor: 486 - 21 * 18 = 108 and 396 - 11 * 18 = 198.
TEST_F(SelectTest, WithSnappingPressAndReleaseNearOneCrossingMoveNothing) {
    // Grid of 18 points anchored on the page corner (486, 396): (108, 198) is a crossing.
    ASSERT_TRUE(line(60, 198, 300, 198));
    selectToolWith({0});
    setViewFlags(VIEW_SNAP);
    std::vector<ElementImage> start = document();
    // 0.4 spacing (7.2 points) either side of the crossing.
    POINT from = px(108 - 7.2, 198), to = px(108 + 7.2, 198);
    // The pointer goes from x = 100.8 to 115.2, about 19 pixels and far over the threshold, so the
    // threshold cannot be what holds the line still. Both ends are nearest to 108, since the
    // neighbouring crossings take over only beyond 99 and 117, and the snapped distance is
    // therefore zero.
    drag(from, to);
    expectSameDocument(start, document());
}

TEST_F(SelectTest, AReleaseBackAtThePressAfterMovingLeavesNodesWhereTheyWere) {
    ASSERT_TRUE(wave(100, 200, 60, 4));
    selectToolWith({0});
    std::vector<ElementImage> start = document();
    // The node falls between pixels: 160 points is pixel 213.33. As the test wants it back within
    // 0.001 point, the node has to move by the pointer's offset and not jump to the pointer
    // itself.
    POINT node = px(160, 185);
    press(node);
    ASSERT_EQ(SELECT_NODES, getSelectMode());
    moveTo(POINT{node.x + 40, node.y + 20});
    // After a real move, a release at the press point is a drag of zero length and not a click: it
    // has to undo the 40 x 20 pixels of the last move.
    release(node);
    std::vector<ElementImage> now = document();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nearPoint(dbl(start[0].paths[0][i].pt.x), dbl(start[0].paths[0][i].pt.y),
                          now[0].paths[0][i].pt, 1e-3));
}

// ---- nodes and handles ----

TEST_F(SelectTest, DraggingANodeMovesOnlyThatNodeAndCanBeUndone) {
    ASSERT_TRUE(wave(100, 200, 60, 4));  // nodes at (100,215) (160,185) (220,215) (280,185)
    selectToolWith({0});
    POINT from = px(160, 185);
    press(from);
    ASSERT_EQ(SELECT_NODES, getSelectMode());
    moveTo(POINT{from.x + 10, from.y});
    // 20 x 40 pixels are 15 x 30 points, which takes node 1 from (160, 185) to (175, 215).
    moveTo(POINT{from.x + 20, from.y + 40});
    release(POINT{from.x + 20, from.y + 40});
    EXPECT_TRUE(nearPoint(175.0, 215.0, baseNode(0, 1), 1e-3));
    EXPECT_TRUE(nearPoint(100.0, 215.0, baseNode(0, 0), 1e-3));
    EXPECT_TRUE(nearPoint(220.0, 215.0, baseNode(0, 2), 1e-3));
    // The element was rebuilt: its segment lengths follow the new node.
    ElementImage e = image(0);
    // The moved node is level with node 0, so the chord is 75 points. A curve between two points
    // cannot be shorter than its chord, so a stored length clearly below it would be left over
    // from before the drag; 0.5 allows for the flattening of the curve.
    double chord = std::hypot(175.0 - 100.0, 0.0);
    EXPECT_GE(dbl(e.paths[0][1].segLen), chord - 0.5);
    undoDocument(draw_);
    EXPECT_TRUE(nearPoint(160.0, 185.0, baseNode(0, 1), 1e-3));
}

TEST_F(SelectTest, DraggingAHandleFollowsThePointerUnsnapped) {
    ASSERT_TRUE(wave(100, 200, 60, 4));
    selectToolWith({0});
    setViewFlags(VIEW_SNAP);
    // The double-click puts node 1 in the adjusting state, without which its handles cannot be
    // grabbed. Snapping stays on, so a snapped handle would show as a wrong vector.
    doubleClickSelect(draw_, px(160, 185));
    ElementImage e = image(0);
    ASSERT_EQ(14, e.paths[0][1].nodeState);
    FPOINT handle = {e.paths[0][1].pt.x + e.paths[0][1].outVec.x,
                     e.paths[0][1].pt.y + e.paths[0][1].outVec.y};
    POINT grab = pixelOf(dbl(handle.x), dbl(handle.y));
    press(grab);
    ASSERT_EQ(SELECT_OUT_HANDLE, getSelectMode());
    POINT to = {grab.x + 13, grab.y - 7};
    moveTo(POINT{grab.x + 5, grab.y});
    moveTo(to);
    release(to);
    e = image(0);
    // The expected point goes through the program's own pixel conversion, so the vectors can be
    // compared exactly in fixed point, without a tolerance.
    FPOINT m = {0, 0};
    convertBufferToGlobal(draw_, &to, &m, 1);
    // The vector is relative to the node, so this puts the handle's end right at the pointer, with
    // no offset kept from where it was grabbed.
    EXPECT_EQ(m.x - e.paths[0][1].pt.x, e.paths[0][1].outVec.x);
    EXPECT_EQ(m.y - e.paths[0][1].pt.y, e.paths[0][1].outVec.y);
    EXPECT_TRUE(nearPoint(160.0, 185.0, e.paths[0][1].pt, 1e-3)) << "the node stays";
    undoDocument(draw_);
    EXPECT_EQ(handle.x, image(0).paths[0][1].pt.x + image(0).paths[0][1].outVec.x);
}

// The cases run one after the other on the same wave, so their order matters: 4 nodes, 3 after the
// deletion, 4 again after the insertion.
TEST_F(SelectTest, CtrlClickDeletesANodeAddsOneOnThePathAndLeavesUnselectedElements) {
    ASSERT_TRUE(wave(100, 200, 60, 4));
    ASSERT_TRUE(line(100, 320, 300, 320));
    selectToolWith({0});
    struct Case {
        const char *what;
        double x, y;
        int element, nodes;
    } cases[] = {
        {"on node 2 of the selected wave: deleted", 220, 215, 0, 3},
        {"on the wave between its first two nodes: added", 0, 0, 0, 4},
        {"on the unselected line: nothing", 200, 320, 1, 2},
    };
    for (const Case &c : cases) {
        double x = c.x, y = c.y;
        // Picks out the insertion case. Its point cannot be given in the table, because the
        // deletion before it has changed the curve; it is read from the flattened segment that
        // ends at node 1.
        if (c.element == 0 && c.nodes == 4) {
            // A point on the curve half way along its first segment.
            ElementImage e = image(0);
            x = dbl(e.paths[0][1].flat[7].x);
            y = dbl(e.paths[0][1].flat[7].y);
        }
        press(px(x, y), MK_LBUTTON | MK_CONTROL);
        // The mode is the same whether a node was deleted, added or nothing was hit, and it makes
        // the rest of the gesture idle.
        EXPECT_EQ(SELECT_CTRL_DONE, getSelectMode()) << c.what;
        // Moves and the release of a Ctrl-click do nothing.
        std::vector<ElementImage> mid = document();
        // 40 points are about 53 pixels on both axes, far over the threshold, so a drag wrongly in
        // progress would change the document.
        moveTo(px(x + 40, y + 40));
        release(px(x + 40, y + 40));
        expectSameDocument(mid, document());
        EXPECT_EQ(c.nodes, nodeCount(c.element)) << c.what;
    }
    // The Ctrl-click left the unselected line a line and did not select it either.
    EXPECT_EQ(PATH_LINE, image(1).record.pathKind);
    EXPECT_EQ(0, getElementSelect(draw_, 1));
}

TEST_F(SelectTest, CtrlClickOnASelectedLineMakesAFreePathOfThreeNodes) {
    ASSERT_TRUE(line(100, 200, 300, 200));
    selectToolWith({0});
    // The press does the whole change; the undo below works without a release having come first.
    press(px(180, 200), MK_LBUTTON | MK_CONTROL);
    ElementImage e = image(0);
    ASSERT_EQ(3, e.record.nodeCount);
    // A line has just two nodes, so the third one turns it into an open path.
    EXPECT_EQ(PATH_OPEN, e.record.pathKind);
    EXPECT_TRUE(nearPoint(180.0, 200.0, e.paths[0][1].pt, 1.0));
    undoDocument(draw_);
    EXPECT_EQ(2, nodeCount(0));
}

TEST_F(SelectTest, DoubleClickOnANodeMakesItTheAdjustingNode) {
    ASSERT_TRUE(wave(100, 200, 60, 4));
    ASSERT_TRUE(line(100, 320, 300, 320));
    selectToolWith({0, 1});
    // Gives another node a state beforehand, so the loop below shows that the double-click clears
    // it.
    with(0, [&](cwElement *e) { selectNode(draw_, e, 3, NODE_SELECTED); });
    doubleClickSelect(draw_, px(160, 185));
    ElementImage e = image(0);
    EXPECT_EQ(14, e.paths[0][1].nodeState);
    for (int i : {0, 2, 3})
        EXPECT_EQ(0, e.paths[0][i].nodeState) << "node " << i;
    EXPECT_EQ(1, getElementSelect(draw_, 0));
    EXPECT_EQ(0, getElementSelect(draw_, 1)) << "the other element is deselected";
    // A double-click opens no drag, so later moves find nothing to move.
    EXPECT_EQ(SELECT_IDLE, getSelectMode());

    // Away from every node, or on a node of an unselected element: nothing.
    std::vector<ElementImage> now = document();
    doubleClickSelect(draw_, px(200, 100));
    // This is the end node of the line that the first double-click has just deselected, so it no
    // longer answers.
    doubleClickSelect(draw_, px(300, 320));
    expectSameDocument(now, document());
}

// ---- arrow keys ----

TEST_F(SelectTest, ArrowKeysNudgeByAPixelOrOntoTheGrid) {
    // Without snapping a key moves by one pixel, 0.75 point, so 100.3 becomes 101.05 or 99.55.
    // With snapping, up aims at (100.3, 82), whose nearest crossing is (108, 90): x changes too,
    // although the key is vertical. A key that is no arrow leaves the node in place.
    struct Case {
        int key;
        bool snap;
        double x, y;  // where the first node lands, from (100.3, 100)
        // The snapped cases allow one pixel, 0.75 point.
        double tolerance;
    } cases[] = {
        {VK_RIGHT, false, 101.05, 100.0, 1e-3},
        {VK_LEFT, false, 99.55, 100.0, 1e-3},
        {VK_DOWN, false, 100.3, 100.75, 1e-3},
        {VK_UP, false, 100.3, 99.25, 1e-3},
        // 18-point grid anchored on (486, 396): right to the crossing nearest
        // (118.3, 100), which is (126, 108), to a pixel.
        {VK_RIGHT, true, 126.0, 108.0, 0.75},
        {VK_UP, true, 108.0, 90.0, 0.75},
        {VK_HOME, false, 100.3, 100.0, 1e-4},
    };
    for (const Case &c : cases) {
        deleteDocument(main_);
        ASSERT_TRUE(line(100.3, 100, 300, 100));
        selectToolWith({0});
        // Set for both kinds of case, since the flags would otherwise stay as the case before left
        // them.
        setViewFlags(c.snap ? VIEW_SNAP : 0);
        handleSelectCursor(draw_, c.key);
        FPOINT p = baseNode(0, 0);
        EXPECT_NEAR(c.x, dbl(p.x), c.tolerance) << c.key << " snap " << c.snap;
        EXPECT_NEAR(c.y, dbl(p.y), c.tolerance) << c.key << " snap " << c.snap;
    }
}

TEST_F(SelectTest, ArrowKeysWithoutASelectionDoNothingAndANudgeCanBeUndone) {
    ASSERT_TRUE(line(100, 100, 300, 100));
    selectToolWith({});
    std::vector<ElementImage> start = document();
    handleSelectCursor(draw_, VK_RIGHT);
    expectSameDocument(start, document());
    // The same key now acts, so it was the missing selection that stopped it before.
    setSelected(0, 1);
    handleSelectCursor(draw_, VK_RIGHT);
    EXPECT_NEAR(100.75, dbl(baseNode(0, 0).x), 1e-3);
    undoDocument(draw_);
    EXPECT_NEAR(100.0, dbl(baseNode(0, 0).x), 1e-3);
}

// ---- rotation ----

class RotateTest : public SelectTest {
protected:
    // The centre at C = (252, 150), pixel (336, 200) exactly; presses 100
    // points to its right, on its row.
    static constexpr double CX = 252, CY = 150;
    // Adds a horizontal line from (200, 100) to (300, 100), selects it and fixes the centre at the
    // point that the expected positions are calculated from.
    void SetUp() override {
        SelectTest::SetUp();
        ASSERT_TRUE(line(200, 100, 300, 100));
        selectToolWith({0});
        setRotateCenter(draw_, px(CX, CY));
    }
    // With y downward, positive degrees run clockwise on screen. The result is a whole pixel, and
    // at a radius of 133 pixels one pixel is about 0.4 degree, so tests that need the exact angle
    // read it back from the pixel.
    POINT onCircle(double degrees) {
        double a = degrees * kPi / 180;
        return px(CX + 100 * std::cos(a), CY + 100 * std::sin(a));
    }
    // A rotation drag through the angles given (page degrees, y downward).
    void turn(std::initializer_list<double> angles, UINT keys) {
        // The press at 0 degrees is the reference direction, so the angle of a later point is also
        // the size of the turn.
        startRotation(draw_, keys, onCircle(0));
        double last = 0;
        for (double a : angles) {
            continueRotation(draw_, keys, onCircle(a));
            last = a;
        }
        // Releases where the last move ended; with an empty list that is the press point.
        endRotation(draw_, keys, onCircle(last));
    }
    // Where a point ends turned by degrees about the centre.
    static XY turned(double x, double y, double degrees) {
        // The usual rotation matrix in page coordinates. For (200, 100) and 90 degrees, dx = -52
        // and dy = -50 give (252 + 50, 150 - 52) = (302, 98).
        double a = degrees * kPi / 180, dx = x - CX, dy = y - CY;
        return {CX + dx * std::cos(a) - dy * std::sin(a), CY + dx * std::sin(a) + dy * std::cos(a)};
    }
};

// With Shift the total turn goes to the nearest multiple of 45: 20 lies under the halfway mark of
// 22.5 and gives 0, 30 gives 45, 80 gives 90. Without Shift the turn is the pointer's own angle.
TEST_F(RotateTest, ATurnWithShiftGoesInStepsOf45Degrees) {
    struct Case {
        double drag;
        UINT keys;
        double expected;
    } cases[] = {
        {90, MK_LBUTTON, 90},          {30, MK_LBUTTON, 30},
        {30, MK_LBUTTON | MK_SHIFT, 45}, {-30, MK_LBUTTON | MK_SHIFT, -45},
        {20, MK_LBUTTON | MK_SHIFT, 0}, {80, MK_LBUTTON | MK_SHIFT, 90},
    };
    for (const Case &c : cases) {
        // Only the element is renewed. The centre set in SetUp stays, and the expected positions
        // rely on that.
        deleteDocument(main_);
        ASSERT_TRUE(line(200, 100, 300, 100));
        selectToolWith({0});
        std::vector<ElementImage> start = document();
        // Angles on the way are pixel points: the turn is their own angle.
        turn({c.drag / 3, c.drag / 2, c.drag}, c.keys);
        // At 20 degrees the earlier steps of 6.7 and 10 also come to 0, so nothing turns at any
        // moment and the document has to be identical, not just close.
        if (c.expected == 0) {
            expectSameDocument(start, document());
            continue;
        }
        // The last point's own angle, for drags without the constraint.
        POINT last = onCircle(c.drag);
        FPOINT lp;
        convertBufferToGlobal(draw_, &last, &lp, 1);
        // The pixel's true angle differs a little from the one asked for, and at 0.05 point
        // tolerance that difference would count.
        double own = std::atan2(dbl(lp.y) - CY, dbl(lp.x) - CX) * 180 / kPi;
        double want = (c.keys & MK_SHIFT) ? c.expected : own;
        XY a = turned(200, 100, want), b = turned(300, 100, want);
        EXPECT_TRUE(nearPoint(a.x, a.y, baseNode(0, 0), 0.05)) << c.drag << " shift " << !!(c.keys & MK_SHIFT);
        EXPECT_TRUE(nearPoint(b.x, b.y, baseNode(0, 1), 0.05)) << c.drag << " shift " << !!(c.keys & MK_SHIFT);
    }
}

TEST_F(RotateTest, OneUndoSnapshotPerRotationAndNoneForTheCentre) {
    std::vector<ElementImage> start = document();
    // Four moves on one press. If each took its own snapshot, the one undo below would only go
    // back to the turn of 70 degrees.
    turn({10, 40, 70, 90}, MK_LBUTTON);
    XY a = turned(200, 100, 90);
    EXPECT_TRUE(nearPoint(a.x, a.y, baseNode(0, 0), 0.05));
    undoDocument(draw_);
    expectSameDocument(start, document());
}

TEST_F(RotateTest, AShiftTurnBackToNothingAtTheReleaseLeavesTheElementRebuilt) {
    std::vector<ElementImage> start = document();
    startRotation(draw_, MK_LBUTTON | MK_SHIFT, onCircle(0));
    continueRotation(draw_, MK_LBUTTON | MK_SHIFT, onCircle(40));  // 45 degrees on the way
    endRotation(draw_, MK_LBUTTON | MK_SHIFT, onCircle(10));       // 0 at the release
    std::vector<ElementImage> now = document();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(nearPoint(dbl(start[0].paths[0][i].pt.x), dbl(start[0].paths[0][i].pt.y),
                          now[0].paths[0][i].pt, 0.01));
        // The positions alone could be right while the lengths are stale. The element was turned
        // on the way, so the release has to rebuild it even though its own turn is zero.
        EXPECT_NEAR(dbl(start[0].paths[0][i].segLen), dbl(now[0].paths[0][i].segLen), 0.01);
    }
}

TEST_F(RotateTest, PressingOnTheCentreDragsIt) {
    // (2, 3) points off the centre is inside its box, so the press takes the centre instead of
    // starting a turn.
    startRotation(draw_, MK_LBUTTON, px(CX + 2, CY + 3));
    EXPECT_EQ(SELECT_NODES, getSelectMode());
    continueRotation(draw_, MK_LBUTTON, px(400, 100));
    endRotation(draw_, MK_LBUTTON, px(420, 120));
    // The centre ends at the release point and not at the last move, (400, 100). The point is
    // pixel (560, 160) exactly, which is why 0.01 is enough.
    EXPECT_TRUE(nearPoint(420.0, 120.0, getRotateCenter(), 0.01));
    EXPECT_TRUE(nearPoint(200.0, 100.0, baseNode(0, 0), 1e-3)) << "nothing turned";
    EXPECT_EQ(std::string::npos, statusText().find("Angle"));
}

TEST_F(RotateTest, TheCentreBoxRunsFromEightPointsBeforeToNinePast) {
    setRotateCenter(draw_, px(249.6, 300.3));  // rounds to (250, 300)
    // Around (250, 300) the box starts at 242 and 292 and includes 258 and even 258.4, but 259 and
    // 309 are outside.
    struct Case {
        double x, y;
        int in;
    } cases[] = {{250, 300, 1}, {242, 292, 1}, {258, 308, 1}, {258.4, 292, 1},
                 {241.4, 300, 0}, {259, 300, 0}, {250, 291, 0}, {250, 309, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(c.in, inRotateCenter(draw_, pt(c.x, c.y))) << c.x << "," << c.y;
}

TEST_F(RotateTest, TheCentreIsTheMiddleOfTheSelectionAndStaysWithoutOne) {
    initializeRotateCenter(draw_);
    FPOINT c = getRotateCenter();
    // The line runs from x = 200 to 300, so its middle is 250; the tolerance leaves room for
    // rounding to whole points.
    EXPECT_NEAR(250.0, dbl(c.x), 1.0);
    // The low 16 bits of a coordinate are its fraction.
    EXPECT_EQ(0, c.x & 0xFFFF) << "whole points";
    // With nothing selected there is no middle to take, so the call has to leave the earlier
    // centre alone.
    setSelected(0, 0);
    initializeRotateCenter(draw_);
    EXPECT_EQ(c.x, getRotateCenter().x);
    EXPECT_EQ(c.y, getRotateCenter().y);
}

TEST_F(RotateTest, TheMarkIsShownOnceForNestedShowsAndErasedExactly) {
    // Finishes outstanding painting first; otherwise it would appear as a difference between the
    // pictures.
    cwHookPump();
    std::vector<uint32_t> clean = pixels();
    POINT c = px(CX, CY);
    showRotateCenter(draw_);
    std::vector<uint32_t> shown = pixels();
    EXPECT_NE(at(clean, c.x + 4, c.y), at(shown, c.x + 4, c.y)) << "the cross";
    // Shows are counted, not repeated: a second drawing could change or cancel the first. The
    // first hide only lowers the count, and the second one erases the mark.
    showRotateCenter(draw_);
    hideRotateCenter(draw_);
    EXPECT_EQ(shown, pixels()) << "still shown once";
    hideRotateCenter(draw_);
    EXPECT_EQ(clean, pixels());
    // One hide too many must not take the count below zero, or the next show would not bring the
    // mark back.
    hideRotateCenter(draw_);
    EXPECT_EQ(0, getRotateCenterShown());
    EXPECT_EQ(clean, pixels());
}

TEST_F(RotateTest, HoverCursorChangesOnlyOnEnteringAndLeavingTheCentre) {
    HCURSOR select = LoadCursor(cwProgramInstance(), "selectcur");
    HCURSOR rotate = LoadCursor(cwProgramInstance(), "rotatecur");
    ASSERT_NE(nullptr, select);
    ASSERT_NE(nullptr, rotate);
    // A zero class cursor serves as a marker: it remains until the hover code sets a cursor, so
    // calls that change nothing can be told from calls that set the same cursor again.
    SetClassWord(draw_, GCW_HCURSOR, 0);
    hoverRotateCenter(draw_, px(400, 400));
    EXPECT_EQ(0u, GetClassWord(draw_, GCW_HCURSOR)) << "outside at the start: no change";
    hoverRotateCenter(draw_, px(CX + 1, CY + 1));
    EXPECT_EQ((uintptr_t)select, GetClassWord(draw_, GCW_HCURSOR));
    // The marker is put back while the pointer counts as inside, so a move within the box has to
    // leave it at zero.
    SetClassWord(draw_, GCW_HCURSOR, 0);
    hoverRotateCenter(draw_, px(CX + 2, CY - 1));
    EXPECT_EQ(0u, GetClassWord(draw_, GCW_HCURSOR)) << "no change inside";
    // Inside, the select cursor was set; leaving the box sets the rotate cursor.
    hoverRotateCenter(draw_, px(CX + 50, CY));
    EXPECT_EQ((uintptr_t)rotate, GetClassWord(draw_, GCW_HCURSOR));
}

TEST_F(RotateTest, TheStatusShowsTheCentreAndTheAngleCounterClockwisePositive) {
    FPOINT zero;
    getStatusZeroPoint(draw_, &zero);
    FPOINT c = getRotateCenter();
    // The status gives the centre relative to the rulers' zero point, so that point is subtracted
    // before formatting.
    std::string center =
        "Center: " + length(dbl(c.x - zero.x)) + ", " + length(dbl(c.y - zero.y));
    struct Case {
        std::vector<double> path;  // page degrees, y downward
        double shown;              // about what the status says
    } cases[] = {
        {{-90, -180, -190}, -170},  // counter-clockwise on screen by 190
        {{90, 180, 190}, 170},      // clockwise by 190
        {{-45, -90}, 90},
    };
    for (const Case &k : cases) {
        startRotation(draw_, MK_LBUTTON, onCircle(0));
        std::string atPress = statusText();
        EXPECT_NE(std::string::npos, atPress.find("Angle: 0.00")) << atPress;
        POINT last = onCircle(0);
        // Keeps the last pixel too, since the expected angle is calculated from it below.
        for (double a : k.path)
            continueRotation(draw_, MK_LBUTTON, last = onCircle(a));
        std::string text = statusText();
        EXPECT_EQ(0u, text.find("Magnification: 100%\n")) << text;
        EXPECT_NE(std::string::npos, text.find(center + "\n")) << text;
        size_t at = text.find("Angle: ");
        ASSERT_NE(std::string::npos, at) << text;
        // The pointer's own angle (its pixel), turned to counter-clockwise positive.
        FPOINT lp;
        convertBufferToGlobal(draw_, &last, &lp, 1);
        // Negated because the page's y grows downward. A path to -190 page degrees ends at the
        // same pixel as +170, and the status has to show -170.
        double turn = -std::atan2(dbl(lp.y) - CY, dbl(lp.x) - CX) * 180 / kPi;
        if (turn > 180)
            turn -= 360;
        char want[32];
        snprintf(want, sizeof want, "Angle: %.2f", turn);
        // Compares everything from the angle to the end of the text, so the angle also has to be
        // the last field.
        EXPECT_EQ(std::string(want), text.substr(at)) << text;
        // Checks the calculated angle against the table; half a degree covers the rounding of the
        // pointer to a pixel.
        EXPECT_NEAR(k.shown, turn, 0.5);
        // Releasing at the press direction makes the turn zero, so the next case starts with the
        // line where it was.
        endRotation(draw_, MK_LBUTTON, onCircle(0));
        EXPECT_EQ("Magnification: 100%", statusText());
    }
}

}  // namespace
