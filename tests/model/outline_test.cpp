#include "model/outline.h"

#include "model_fixture.h"
#include "paths/measure.h"

namespace modeltest {
namespace {

class OutlineTest : public ModelTest {
protected:
    // Pixels that differ between two images of the window.
    std::vector<POINT> changed(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
        std::vector<POINT> out;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (at(a, x, y) != at(b, x, y))
                    out.push_back(POINT{x, y});
        return out;
    }
    // Whether any pixel within 1 of p differs.
    bool changedNear(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, POINT p) {
        for (int y = p.y - 1; y <= p.y + 1; ++y)
            for (int x = p.x - 1; x <= p.x + 1; ++x)
                if (at(a, x, y) != at(b, x, y))
                    return true;
        return false;
    }
    bool shown(int index) {
        bool s = false;
        with(index, [&](cwElement *e) { s = (e->flags & ELEMENT_OUTLINE_SHOWN) != 0; });
        return s;
    }
    // Draws on the window's own context as the editing commands do.
    template <class F>
    void onWindow(int index, F f) {
        int saved = 0;
        HDC hdc = getClippedWindowDC(draw_, &saved);
        ASSERT_NE(nullptr, hdc);
        with(index, [&](cwElement *e) { f(e, hdc); });
        releaseClippedWindowDC(draw_, hdc, saved);
    }
};

TEST_F(OutlineTest, ShownTwiceIsDrawnOnceAndHidingRestoresThePixels) {
    ASSERT_EQ(1, line(100, 100, 300, 100));
    setTool(selectTool);
    std::vector<uint32_t> painted = settledPixels();
    // The repaint drew the selection outline.
    EXPECT_TRUE(shown(0));
    hideAllOutlines(draw_);
    EXPECT_FALSE(shown(0));
    std::vector<uint32_t> clean = pixels();
    EXPECT_FALSE(changed(painted, clean).empty());
    // Nothing of the outline is left: the node square and the line are gone.
    POINT node = pixelOf(100, 100), mid = pixelOf(200, 100);
    EXPECT_EQ(0xFFFFFFu, at(clean, node.x, node.y));
    EXPECT_EQ(0xFFFFFFu, at(clean, mid.x, mid.y));
    EXPECT_EQ(painted, [&] {
        showAllOutlines(draw_);
        return pixels();
    }());

    hideAllOutlines(draw_);
    hideAllOutlines(draw_);  // not shown: nothing drawn
    EXPECT_EQ(clean, pixels());
    showAllOutlines(draw_);
    std::vector<uint32_t> once = pixels();
    showAllOutlines(draw_);
    EXPECT_EQ(once, pixels());
    EXPECT_TRUE(shown(0));
    EXPECT_NE(0xFFFFFFu, at(once, mid.x, mid.y));
    hideAllOutlines(draw_);
    EXPECT_EQ(clean, pixels());

    // An unselected element shows nothing, and its outline bit stays clear.
    setSelected(0, 0);
    onWindow(0, [&](cwElement *e, HDC hdc) { showOutline(draw_, e, hdc, 0, 0); });
    EXPECT_EQ(clean, pixels());
    EXPECT_FALSE(shown(0));
}

TEST_F(OutlineTest, RepaintMarksOutlinesHiddenAndDrawsTheSelectedOnesAgain) {
    ASSERT_EQ(1, line(100, 100, 300, 100));
    ASSERT_EQ(1, line(100, 200, 300, 200));
    setSelected(0, 0);
    std::vector<uint32_t> painted = settledPixels();
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(1));
    with(1, [&](cwElement *e) { markOutlineAsHidden(draw_, e); });
    EXPECT_FALSE(shown(1));
    EXPECT_EQ(painted, pixels());
    InvalidateRect(draw_, nullptr, FALSE);
    EXPECT_EQ(painted, settledPixels());
    EXPECT_TRUE(shown(1));
}

// A repaint draws the outlines of neighbouring elements together. What it
// draws must be each element's own outline: taken off one by one they leave
// the picture of a repaint with nothing selected, and put back one by one
// they give the repaint's picture again.
TEST_F(OutlineTest, RepaintDrawsEachOutlineAsItWouldAlone) {
    // More elements than are drawn in one go, of every kind, some overlapping
    // and one reaching past the window's right edge (450 points).
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(1, wave(20 + (i % 5) * 80, 40 + (i / 5) * 45, 18, 4));
    ASSERT_EQ(1, wave(50, 60, 30, 5));
    ASSERT_EQ(1, oval(200, 250, 60, 30));
    ASSERT_EQ(1, create({{300, 220}, {380, 230}, {360, 290}, {310, 280}}, PATH_CLOSED));
    ASSERT_EQ(1, line(30, 270, 480, 285));
    const int n = count();
    for (int i = 0; i < n; ++i)
        setSelected(i, 1);
    // Handles of adjusting nodes: the first and last of an open path (one
    // handle each), node 0 of a closed path (both), a top path's node; a
    // selected node's black square.
    const int both = NODE_ADJUSTING | NODE_IN_SELECTED | NODE_OUT_SELECTED;
    with(0, [&](cwElement *e) { selectNode(draw_, e, 0, NODE_ADJUSTING | NODE_OUT_SELECTED); });
    with(1, [&](cwElement *e) { selectNode(draw_, e, 3, NODE_ADJUSTING | NODE_IN_SELECTED); });
    with(2, [&](cwElement *e) { selectNode(draw_, e, 4 + 2, both); });
    with(5, [&](cwElement *e) { selectNode(draw_, e, 1, NODE_SELECTED); });
    with(17, [&](cwElement *e) { selectNode(draw_, e, 2, both); });
    with(21, [&](cwElement *e) { selectNode(draw_, e, 0, both); });
    with(22, [&](cwElement *e) { selectNode(draw_, e, 4 + 1, NODE_ADJUSTING); });
    setTool(selectTool);
    InvalidateRect(draw_, nullptr, FALSE);
    std::vector<uint32_t> painted = settledPixels();
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(shown(i)) << i;
        onWindow(i, [&](cwElement *e, HDC hdc) { hideOutline(draw_, e, hdc, 0, 0); });
    }
    std::vector<uint32_t> clean = pixels();
    EXPECT_GT(changed(painted, clean).size(), 1000u);
    for (int i = 0; i < n; ++i)
        setSelected(i, 0);
    InvalidateRect(draw_, nullptr, FALSE);
    EXPECT_TRUE(changed(clean, settledPixels()).empty());
    for (int i = 0; i < n; ++i) {
        setSelected(i, 1);
        onWindow(i, [&](cwElement *e, HDC hdc) { showOutline(draw_, e, hdc, 0, 0); });
    }
    EXPECT_TRUE(changed(painted, pixels()).empty());
    // The whole selection taken off and put back together, as a drag does.
    hideAllOutlines(draw_);
    EXPECT_TRUE(changed(clean, pixels()).empty());
    showAllOutlines(draw_);
    EXPECT_TRUE(changed(painted, pixels()).empty());
}

TEST_F(OutlineTest, TypeToolShowsTheBaselineOnly) {
    ASSERT_EQ(1, line(100, 150, 300, 150));
    settledPixels();
    int ascent = 0;
    with(0, [&](cwElement *e) { ascent = e->ascent; });
    ASSERT_GT(ascent, 8);
    const int baseRow = pixelOf(0, 150).y, topRow = pixelOf(0, 150 - ascent).y;
    struct Case {
        int tool;
        bool top;
    };
    for (Case c : {Case{textTool, false}, Case{kernInTool, false}, Case{kernOutTool, false},
                   Case{selectTool, true}, Case{rotateTool, true}}) {
        SCOPED_TRACE(c.tool);
        setTool(c.tool);
        // The tool's own marks (the text tool's caret, the rotate tool's
        // centre) stay on the reference: only the outline is compared.
        hideAllOutlines(draw_);
        std::vector<uint32_t> clean = pixels();
        showAllOutlines(draw_);
        std::vector<POINT> diff = changed(clean, pixels());
        ASSERT_FALSE(diff.empty());
        bool nearTop = false, farFromBase = false;
        for (POINT p : diff) {
            nearTop |= std::abs(p.y - topRow) <= 1;
            farFromBase |= std::abs(p.y - baseRow) > 1;
        }
        EXPECT_EQ(c.top, nearTop);
        // Nodes (7 x 7 squares) and connectors reach beyond the baseline's row.
        EXPECT_EQ(c.top, farFromBase);
        hideAllOutlines(draw_);
        EXPECT_EQ(clean, pixels());
    }
}

TEST_F(OutlineTest, DragFeedbackDrawsEachMovingSegmentOnce) {
    ASSERT_EQ(1, wave(60, 150, 80, 5));
    setTool(selectTool);
    settledPixels();
    hideAllOutlines(draw_);
    std::vector<uint32_t> clean = pixels();
    ElementImage e = image(0);
    // Midpoints of the baseline's segments: flat[7] of the node each ends at.
    auto midOf = [&](int k) {
        FPOINT p = e.paths[0][k].flat[7];
        return pixelOf(dbl(p.x), dbl(p.y));
    };
    with(0, [&](cwElement *el) {
        selectNode(draw_, el, 1, NODE_SELECTED);
        selectNode(draw_, el, 2, NODE_SELECTED);
    });
    onWindow(0, [&](cwElement *el, HDC hdc) { showTempOutlineParts(draw_, el, hdc); });
    std::vector<uint32_t> drag = pixels();
    EXPECT_TRUE(changedNear(clean, drag, midOf(1)));
    EXPECT_TRUE(changedNear(clean, drag, midOf(2)));  // between the two moving nodes: once
    EXPECT_TRUE(changedNear(clean, drag, midOf(3)));
    EXPECT_FALSE(changedNear(clean, drag, midOf(4)));
    // The top path does not move.
    FPOINT topMid = e.paths[1][2].flat[7];
    EXPECT_FALSE(changedNear(clean, drag, pixelOf(dbl(topMid.x), dbl(topMid.y))));
    onWindow(0, [&](cwElement *el, HDC hdc) { showTempOutlineParts(draw_, el, hdc); });
    EXPECT_EQ(clean, pixels());

    // The end node with its top partner: the end connector is drawn.
    with(0, [&](cwElement *el) {
        selectOutline(draw_, el, 0);
        selectNode(draw_, el, 4, NODE_SELECTED);
    });
    onWindow(0, [&](cwElement *el, HDC hdc) { showTempOutlineParts(draw_, el, hdc); });
    drag = pixels();
    FPOINT b = e.paths[0][4].pt, t = e.paths[1][4].pt;
    EXPECT_TRUE(changedNear(clean, drag, pixelOf((dbl(b.x) + dbl(t.x)) / 2, (dbl(b.y) + dbl(t.y)) / 2)));
    onWindow(0, [&](cwElement *el, HDC hdc) { showTempOutlineParts(draw_, el, hdc); });
    EXPECT_EQ(clean, pixels());

    // Nothing for an unselected element.
    setSelected(0, 0);
    onWindow(0, [&](cwElement *el, HDC hdc) { showTempOutlineParts(draw_, el, hdc); });
    EXPECT_EQ(clean, pixels());
}

TEST_F(OutlineTest, BaselineUnderNewTextIsInvertedAndRestored) {
    ASSERT_EQ(1, wave(60, 150, 80, 5));
    ASSERT_EQ(1, oval(250, 240, 80, 40));
    settledPixels();
    hideAllOutlines(draw_);
    std::vector<uint32_t> clean = pixels();
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        onWindow(i, [&](cwElement *el, HDC hdc) {
            showTempBaselineParts(draw_, el, fx(120), fx(40), hdc);
        });
        EXPECT_NE(clean, pixels());
        onWindow(i, [&](cwElement *el, HDC hdc) {
            showTempBaselineParts(draw_, el, fx(40), fx(120), hdc);
        });
        EXPECT_EQ(clean, pixels());
    }
}

TEST_F(OutlineTest, BandRegion) {
    ASSERT_EQ(1, oval(250, 250, 100, 60));
    ASSERT_EQ(1, line(100, 100, 300, 100));
    with(0, [&](cwElement *e) {
        Fixed length;
        {
            BlockLock<cwNode> base(e->hBaseNodes);
            length = getBezierLength(base.get(), e->nodeCount);
        }
        EXPECT_EQ(nullptr, getOutlineRegion(draw_, e, length + fx(1), length + fx(20), 1));
        HRGN whole = getOutlineRegion(draw_, e, 0, length, 1);
        ASSERT_NE(nullptr, whole);
        // Drawn clockwise on the screen, the oval has its top path outside
        // (ascent) and its descender inside (descent).
        const int a = e->ascent, d = e->descent;
        ASSERT_GT(a, 8);
        ASSERT_GT(d, 8);
        EXPECT_TRUE(PtInRegion(whole, 350 + a - 4, 250));
        EXPECT_TRUE(PtInRegion(whole, 350 - d + 4, 250));
        EXPECT_FALSE(PtInRegion(whole, 350 - d - 4, 250));
        EXPECT_FALSE(PtInRegion(whole, 350 + a + 4, 250));
        EXPECT_FALSE(PtInRegion(whole, 250, 250));
        DeleteObject(whole);
    });
    with(1, [&](cwElement *e) {
        // Either order of the lengths; the part of the band over 50..150.
        HRGN part = getOutlineRegion(draw_, e, fx(150), fx(50), 1);
        ASSERT_NE(nullptr, part);
        EXPECT_TRUE(PtInRegion(part, 200, 80));
        EXPECT_FALSE(PtInRegion(part, 120, 80));
        EXPECT_FALSE(PtInRegion(part, 280, 80));
        DeleteObject(part);
    });
}

struct TailoringCase {
    const char *name;
    WORD flags;
    bool stretched;  // the descender side lies the ascent below, not the descent
};

class BoundsIntersectsTest : public OutlineTest,
                             public ::testing::WithParamInterface<TailoringCase> {};

// A straight baseline from (0, 100) to (300, 100) with its top path the
// ascent higher: every tailoring finds the top point straight above. The
// crossings with the top path are found on whole-point coordinates, so the
// perpendicular and sides rules land within a point along the path.
TEST_P(BoundsIntersectsTest, StraightBaseline) {
    {
        MainEDLock ed(draw_);
        ed->defaultSize = 30;
    }
    ASSERT_EQ(1, line(0, 100, 300, 100));
    with(0, [&](cwElement *e) {
        e->elementFlags = GetParam().flags;
        ASSERT_EQ(defaultAscent(), e->ascent);
        ASSERT_GT(e->ascent, e->descent);
        const double topY = 100 - e->ascent;
        const double descY = 100 + (GetParam().stretched ? e->ascent : e->descent);
        for (double len : {0.0, 100.0, 250.0, 300.0}) {
            SCOPED_TRACE(len);
            FPOINT top, desc;
            ASSERT_EQ(1, getBoundsIntersects(draw_, e, fx(len), &top, &desc));
            EXPECT_NEAR(len, dbl(top.x), 1.0);
            EXPECT_NEAR(topY, dbl(top.y), 0.02);
            EXPECT_NEAR(len, dbl(desc.x), 1.0);
            EXPECT_NEAR(descY, dbl(desc.y), 0.02);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Tailorings, BoundsIntersectsTest,
    ::testing::Values(TailoringCase{"Perpendicular", 3, false}, TailoringCase{"Top", 2, false},
                      TailoringCase{"Skew", 1, false}, TailoringCase{"Sides", 6, false},
                      TailoringCase{"StoredZero", 0, false},
                      TailoringCase{"PerpendicularStretched", 3 | 8, true}),
    [](const ::testing::TestParamInfo<TailoringCase> &i) { return std::string(i.param.name); });

TEST_F(OutlineTest, TailoringsDifferOnAResizedTop) {
    ASSERT_EQ(1, line(100, 200, 300, 200));
    with(0, [&](cwElement *e) {
        // Pull the top's end away: the top path runs from (100, 200 - ascent)
        // to (340, 200 - ascent).
        const double topY = 200 - e->ascent;
        BlockLock<cwNode> top(e->hTopNodes);
        top[1].pt.x = fx(340);
        top.unlock();
        reshapeElement(draw_, e);
        FPOINT t, d;
        e->elementFlags = 3;  // perpendicular: straight above the baseline point
        getBoundsIntersects(draw_, e, fx(100), &t, &d);
        EXPECT_NEAR(200, dbl(t.x), 1.1);
        e->elementFlags = 2;  // proportional: 100 of 200 is half of the top's 240
        getBoundsIntersects(draw_, e, fx(100), &t, &d);
        EXPECT_NEAR(220, dbl(t.x), 0.05);
        e->elementFlags = 6;  // sides: halfway between the connectors' directions
        getBoundsIntersects(draw_, e, fx(100), &t, &d);
        EXPECT_NEAR(220, dbl(t.x), 1.1);
        EXPECT_NEAR(topY, dbl(t.y), 0.05);
    });
}

TEST_F(OutlineTest, OutlineCopiesAndFailures) {
    ASSERT_EQ(1, wave(60, 150, 80, 5));
    with(0, [&](cwElement *e) {
        DWORD blocks = cwGlobalBlockCount();
        for (int nth : {1, 2, 3}) {
            SCOPED_TRACE(nth);
            cwElement copy = *e;
            cwHookClearMessageBoxes();
            cwHookFailAllocation(nth);
            EXPECT_EQ(0, duplicateOutline(draw_, &copy, e));
            cwHookFailAllocation(0);
            EXPECT_EQ(1, boxes());
            EXPECT_EQ(0u, copy.hBaseNodes);
            EXPECT_EQ(0u, copy.hTopNodes);
            EXPECT_EQ(blocks, cwGlobalBlockCount());
        }
        for (int nth : {1, 2}) {
            SCOPED_TRACE(nth);
            cwElement fresh = *e;
            fresh.hTopNodes = fresh.hDescNodes = 0;
            cwHookFailAllocation(nth);
            EXPECT_EQ(0, createOutline(draw_, &fresh));
            cwHookFailAllocation(0);
            EXPECT_EQ(blocks, cwGlobalBlockCount());
        }
        cwElement copy = *e;
        ASSERT_EQ(1, duplicateOutline(draw_, &copy, e));
        EXPECT_EQ(blocks + 3, cwGlobalBlockCount());
        deleteOutline(draw_, &copy);
        EXPECT_EQ(blocks, cwGlobalBlockCount());
    });
}

TEST_F(OutlineTest, WholeOutlineOperations) {
    ASSERT_EQ(1, wave(60, 150, 80, 5));
    ElementImage before = image(0);
    with(0, [&](cwElement *e) {
        e->flags &= (WORD)~ELEMENT_BOUNDS_STALE;
        moveOutline(draw_, e, fx(10), fx(-5));
        EXPECT_TRUE(e->flags & ELEMENT_BOUNDS_STALE);
        selectOutline(draw_, e, 1);
    });
    ElementImage after = image(0);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(before.paths[p][i].pt.x + fx(10), after.paths[p][i].pt.x);
            EXPECT_EQ(before.paths[p][i].segLen, after.paths[p][i].segLen);
            // Node 0 of an open path owns no segment and keeps no flattening.
            if (i > 0) {
                EXPECT_EQ(after.paths[p][i].pt.x, after.paths[p][i].flat[15].x);
            }
            // Selecting the outline selects the editable paths, never the descender.
            EXPECT_EQ(p < 2 ? 1 : 0, after.paths[p][i].nodeState);
        }
}

}  // namespace
}  // namespace modeltest
