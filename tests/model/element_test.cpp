#include "model/element.h"

#include "model/textcalls.h"
#include "model_fixture.h"
#include "paths/chordcache.h"
#include "paths/measure.h"

namespace modeltest {
namespace {

using ElementTest = ModelTest;

struct KindCase {
    const char *name;
    int kind;
    std::vector<XY> points;
};

class CreateElementTest : public ModelTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(CreateElementTest, SelectsSnapshotsAndSwitchesToText) {
    const KindCase &c = GetParam();
    {
        MainEDLock ed(draw_);
        ed->defaultJustification = 2;
        ed->defaultElementFlags = 6;
    }
    ASSERT_EQ(1, line(20, 20, 120, 20));
    setTool(selectTool);
    {
        MainEDLock ed(draw_);
        ed->docFlags = 0;
    }
    ASSERT_EQ(1, create(c.points, c.kind));
    ASSERT_EQ(2, count());
    ElementImage made = image(1);
    EXPECT_EQ(1, made.record.selected);
    EXPECT_EQ(c.kind, made.record.pathKind);
    EXPECT_EQ((int)c.points.size(), made.record.nodeCount);
    EXPECT_EQ(defaultAscent(), made.record.ascent);
    EXPECT_EQ(defaultDescent(), made.record.descent);
    EXPECT_EQ(2, made.record.justification);
    EXPECT_EQ(6, made.record.elementFlags);
    EXPECT_EQ(0u, made.record.hChars);
    EXPECT_EQ(0, made.record.flags & ELEMENT_OUTLINE_SHOWN);
    EXPECT_NE(0u, made.record.hTopNodes);
    EXPECT_NE(0u, made.record.hDescNodes);
    for (size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_EQ(fx(c.points[i].x), made.paths[0][i].pt.x);
        EXPECT_EQ(fx(c.points[i].y), made.paths[0][i].pt.y);
    }
    // The top path was built from the baseline, the descender below it.
    Fixed baseLen = getBezierLength(made.paths[0].data(), made.record.nodeCount);
    EXPECT_GT(baseLen, 0);
    EXPECT_GT(getBezierLength(made.paths[1].data(), made.record.nodeCount), 0);
    EXPECT_GT(getBezierLength(made.paths[2].data(), made.record.nodeCount), 0);

    MainEDLock ed(draw_);
    EXPECT_TRUE(ed->docFlags & DOC_CHANGED);
    EXPECT_EQ(textTool, nWhatTool(ed->hwndToolbox));
    // The snapshot holds the document as it was before the new element.
    EXPECT_EQ(1, ed->undoElementCount);
    EXPECT_EQ(0, boxes());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CreateElementTest,
    ::testing::Values(KindCase{"line", PATH_LINE, {{100, 100}, {400, 100}}},
                      KindCase{"oval", PATH_OVAL, {{300, 200}, {200, 260}, {100, 200}, {200, 140}}},
                      KindCase{"freehand", PATH_OPEN, {{50, 200}, {120, 170}, {200, 210}, {280, 180}, {350, 200}}}),
    [](const ::testing::TestParamInfo<KindCase> &i) { return std::string(i.param.name); });

TEST_F(ElementTest, LineTopPathLiesAscentAboveAndBoundsCoverTheBand) {
    ASSERT_EQ(1, line(100, 100, 400, 100));
    ElementImage e = image(0);
    const int ascent = e.record.ascent, descent = e.record.descent;
    ASSERT_GT(ascent, 0);
    ASSERT_GT(descent, 0);
    EXPECT_NEAR(100 - ascent, dbl(e.paths[1][0].pt.y), 0.01);
    EXPECT_NEAR(100 - ascent, dbl(e.paths[1][1].pt.y), 0.01);
    // The band reaches a quarter of the ascent past each end; 2 points more around.
    EXPECT_EQ(0, e.record.flags & ELEMENT_BOUNDS_STALE);
    EXPECT_NEAR(100 - ascent / 4.0 - 2, e.record.bounds[0], 1);
    EXPECT_NEAR(400 + ascent / 4.0 + 2, e.record.bounds[2], 1);
    EXPECT_NEAR(100 - ascent - 2, e.record.bounds[1], 1);
    EXPECT_NEAR(100 + descent + 2, e.record.bounds[3], 1);
}

TEST_F(ElementTest, BoundsGoStaleOnChangeAndFollowTheGeometry) {
    ASSERT_EQ(1, wave(60, 120, 50, 5));
    ElementImage before = image(0);
    with(0, [&](cwElement *e) {
        moveElement(draw_, e, 36, 36);  // 27 points at 4/3 pixel per point
        EXPECT_TRUE(e->flags & ELEMENT_BOUNDS_STALE);
        getElementBoundingBox(draw_, e);
        EXPECT_FALSE(e->flags & ELEMENT_BOUNDS_STALE);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(before.record.bounds[k] + 27, e->bounds[k]) << k;
        // Fresh bounds are not recomputed: a forged box survives.
        e->bounds[0] = -5;
        getElementBoundingBox(draw_, e);
        EXPECT_EQ(-5, e->bounds[0]);
        // An adjusting node's handles count; a plainly selected one's do not.
        BlockLock<cwNode> base(e->hBaseNodes);
        base[2].outVec = FPOINT{fx(0), fx(300)};
        base.unlock();
        selectNode(draw_, e, 2, 1);
        e->flags |= ELEMENT_BOUNDS_STALE;
        getElementBoundingBox(draw_, e);
        int plain = e->bounds[3];
        selectNode(draw_, e, 2, 14);
        e->flags |= ELEMENT_BOUNDS_STALE;
        getElementBoundingBox(draw_, e);
        EXPECT_LT(plain, e->bounds[3]);
        // Node 2 lies at y 135 + 27; its outgoing handle 300 points below.
        EXPECT_EQ(162 + 300 + 2, e->bounds[3]);
    });
    // 36 pixels are 27 points to the precision of the view's scale factor;
    // every point of the three paths moves by the same amount.
    ElementImage moved = image(0);
    Fixed dx = moved.paths[0][0].pt.x - before.paths[0][0].pt.x;
    EXPECT_NEAR(27, dbl(dx), 0.001);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(before.paths[p][i].pt.x + dx, moved.paths[p][i].pt.x);
            EXPECT_EQ(before.paths[p][i].segLen, moved.paths[p][i].segLen);
        }
}

TEST_F(ElementTest, DeselectingClearsNodeSelection) {
    ASSERT_EQ(1, wave(60, 120, 50, 4));
    with(0, [&](cwElement *e) {
        selectNode(draw_, e, 1, 1);
        selectNode(draw_, e, 4 + 2, 14);
        selectElement(draw_, e, 1);
        EXPECT_EQ(1, getNodeSelect(e, 1));
        selectElement(draw_, e, 0);
        EXPECT_EQ(0, e->selected);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(0, getNodeSelect(e, i)) << i;
    });
    EXPECT_EQ(0, getElementSelect(draw_, 0));
    EXPECT_EQ(0, getElementSelect(draw_, 7));
}

TEST_F(ElementTest, RotatingAQuarterTurnAboutANodeLeavesItInPlace) {
    ASSERT_EQ(1, line(100, 200, 300, 200));
    with(0, [&](cwElement *e) { rotateElement(draw_, e, fx(100), fx(200), FIXED_ONE, 0); });
    ElementImage r = image(0);
    EXPECT_EQ(fx(100), r.paths[0][0].pt.x);
    EXPECT_EQ(fx(200), r.paths[0][0].pt.y);
    EXPECT_NEAR(100, dbl(r.paths[0][1].pt.x), 0.01);
    EXPECT_NEAR(400, dbl(r.paths[0][1].pt.y), 0.01);
    // The top path turned with it: it was above, now it lies to the right.
    EXPECT_NEAR(100 + r.record.ascent, dbl(r.paths[1][0].pt.x), 0.01);
    EXPECT_TRUE(r.record.flags & ELEMENT_BOUNDS_STALE);
}

TEST_F(ElementTest, ResizeMovesTheTopPathAndRebuildsTheDescender) {
    ASSERT_EQ(1, line(100, 200, 300, 200));
    with(0, [&](cwElement *e) { resizeElement(draw_, e, 96, 24); });
    ElementImage r = image(0);
    EXPECT_EQ(96, r.record.ascent);
    EXPECT_EQ(24, r.record.descent);
    EXPECT_NEAR(200 - 96, dbl(r.paths[1][0].pt.y), 0.01);
    EXPECT_NEAR(200 + 24, dbl(r.paths[2][0].pt.y), 0.01);
}

TEST_F(ElementTest, CopyIsDeepAndDeletingTheOnlyElementFreesTheArray) {
    ASSERT_EQ(1, oval(200, 200, 80, 50));
    DWORD blocks = cwGlobalBlockCount();
    cwElement copy;
    with(0, [&](cwElement *e) {
        ASSERT_EQ(1, copyElementContent(draw_, &copy, e));
        EXPECT_NE(e->hBaseNodes, copy.hBaseNodes);
        EXPECT_NE(e->hTopNodes, copy.hTopNodes);
        EXPECT_NE(e->hDescNodes, copy.hDescNodes);
        BlockLock<cwNode> a(e->hTopNodes), b(copy.hTopNodes);
        EXPECT_EQ(0, memcmp(a.get(), b.get(), 4 * sizeof(cwNode)));
    });
    EXPECT_EQ(blocks + 3, cwGlobalBlockCount());
    deleteElementContent(draw_, &copy);
    EXPECT_EQ(0u, copy.hBaseNodes);
    EXPECT_EQ(blocks, cwGlobalBlockCount());

    deleteElement(draw_, 0, 1);
    MainEDLock ed(draw_);
    EXPECT_EQ(0u, ed->hElements);
    EXPECT_EQ(1, ed->elementCount);  // the caller adjusts the count
    ed->elementCount = 0;
}

TEST_F(ElementTest, FailuresLeaveTheDocumentIntactAndSayOutOfMemoryOnce) {
    // Allocations counted from the call: the snapshot of one element takes
    // four (array, three node arrays); the fifth grows the element array,
    // the sixth would be the new top path.
    struct Case {
        const char *what;
        int nth;
        int elementsBefore;
    };
    const Case cases[] = {{"array of an empty document", 1, 0},
                          {"outline of a first element", 2, 0},
                          {"growing the array", 5, 1},
                          {"top path", 6, 1},
                          {"descender path", 7, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        deleteDocument(draw_);
        for (int i = 0; i < c.elementsBefore; ++i)
            ASSERT_EQ(1, line(50, 50 + 60 * i, 250, 50 + 60 * i));
        std::vector<ElementImage> before = document();
        HGLOBAL base = baseline({{10, 300}, {200, 300}}, PATH_LINE);
        DWORD blocks = cwGlobalBlockCount();
        cwHookClearMessageBoxes();
        cwHookFailAllocation(c.nth);
        EXPECT_EQ(0, createElement(draw_, base, 2, PATH_LINE));
        cwHookFailAllocation(0);
        ASSERT_EQ(1, boxes());
        EXPECT_EQ("Out of memory.", cwHookMessageBoxes()[0].text);
        EXPECT_EQ(c.elementsBefore, count());
        expectSameDocument(before, document());
        // The baseline that was handed over is freed; what is left beside
        // the document is the snapshot taken before the failure.
        MainEDLock ed(draw_);
        DWORD snapshot = ed->hUndoElements ? 1 + 3 * ed->undoElementCount : 0;
        EXPECT_EQ(blocks - 1 + snapshot, cwGlobalBlockCount());
        if (c.elementsBefore == 0) {
            EXPECT_EQ(0u, ed->hElements);
        }
    }
}

TEST_F(ElementTest, FailedDuplicateReturnsMinusOneAndChangesNothing) {
    ASSERT_EQ(1, wave(60, 120, 50, 4));
    std::vector<ElementImage> before = document();
    for (int nth : {1, 2, 3, 4}) {
        SCOPED_TRACE(nth);
        DWORD blocks = cwGlobalBlockCount();
        cwHookClearMessageBoxes();
        cwHookFailAllocation(nth);
        EXPECT_EQ(-1, duplicateElement(draw_, 0, 36, 36));
        cwHookFailAllocation(0);
        EXPECT_EQ(1, boxes());
        EXPECT_EQ(blocks, cwGlobalBlockCount());
        expectSameDocument(before, document());
    }
    EXPECT_EQ(-1, duplicateElement(draw_, 3, 36, 36));
}

TEST_F(ElementTest, LoadAppendsReshapedCopiesMovedIntoView) {
    ASSERT_EQ(1, line(100, 100, 200, 100));
    cwElement source;
    with(0, [&](cwElement *e) { ASSERT_EQ(1, copyElementContent(draw_, &source, e)); });
    source.flags |= ELEMENT_OUTLINE_SHOWN;
    ASSERT_EQ(1, loadElement(draw_, &source, 1, 0));
    const cwElement twice[2] = {source, source};
    ASSERT_EQ(2, loadElement(draw_, twice, 2, 1));
    deleteElementContent(draw_, &source);
    ASSERT_EQ(4, count());
    ElementImage still = image(1), moved = image(2);
    EXPECT_EQ(0, still.record.flags & ELEMENT_OUTLINE_SHOWN);
    EXPECT_EQ(fx(100), still.paths[0][0].pt.x);
    // A quarter into the visible area (450 x 300 points from the corner).
    EXPECT_NEAR(100 + 112, dbl(moved.paths[0][0].pt.x), 0.8);
    EXPECT_NEAR(100 + 75, dbl(moved.paths[0][0].pt.y), 0.8);
    // Loading the same elements twice gives independent copies.
    EXPECT_NE(image(2).record.hBaseNodes, image(3).record.hBaseNodes);
}

TEST_F(ElementTest, ClickSelection) {
    ASSERT_EQ(1, line(50, 50, 150, 50));
    ASSERT_EQ(1, line(50, 120, 150, 120));
    ASSERT_EQ(1, line(50, 190, 150, 190));
    selectDocument(draw_, 0);
    setSelected(0, 1);
    setSelected(1, 1);
    // A plain click on an unselected element selects it alone.
    choseElement(draw_, 2, 0);
    EXPECT_EQ(0, getElementSelect(draw_, 0));
    EXPECT_EQ(0, getElementSelect(draw_, 1));
    EXPECT_EQ(1, getElementSelect(draw_, 2));
    // Shift adds; Shift on a selected one removes it.
    choseElement(draw_, 0, MK_SHIFT);
    EXPECT_EQ(1, getElementSelect(draw_, 0));
    EXPECT_EQ(1, getElementSelect(draw_, 2));
    choseElement(draw_, 2, MK_SHIFT);
    EXPECT_EQ(0, getElementSelect(draw_, 2));
    // A plain click on a selected element keeps the others and clears its nodes.
    setSelected(1, 1);
    with(0, [&](cwElement *e) { selectNode(draw_, e, 1, 1); });
    choseElement(draw_, 0, 0);
    EXPECT_EQ(1, getElementSelect(draw_, 1));
    with(0, [&](cwElement *e) { EXPECT_EQ(0, getNodeSelect(e, 1)); });
}

// Without text nothing overhangs: Extend Path changes no path, for every kind.
TEST_F(ElementTest, ExtendWithoutTextChangesNothing) {
    ASSERT_EQ(1, line(50, 50, 250, 50));
    ASSERT_EQ(1, oval(200, 200, 80, 50));
    ASSERT_EQ(1, wave(40, 300, 40, 6));
    std::vector<ElementImage> before = document();
    // The chords kept for drawn outlines are left out of the counts.
    DWORD blocks = cwGlobalBlockCount() - pathChordCount();
    extendDocument(draw_);
    expectSameDocument(before, document());
    with(2, [&](cwElement *e) {
        EXPECT_EQ(6 * sizeof(cwNode), GlobalSize(e->hBaseNodes));
        EXPECT_EQ(6 * sizeof(cwNode), GlobalSize(e->hDescNodes));
    });
    MainEDLock ed(draw_);
    EXPECT_EQ(3, ed->undoElementCount);
    // the snapshot holds one element more
    EXPECT_EQ(blocks + 3, cwGlobalBlockCount() - pathChordCount());
}

TEST_F(ElementTest, RegionAndPage) {
    ASSERT_EQ(1, line(100, 100, 400, 100));
    with(0, [&](cwElement *e) {
        HRGN r = getElementRegion(draw_, e, 1, 1);
        ASSERT_NE(nullptr, r);
        EXPECT_TRUE(PtInRegion(r, 250, 80));   // between baseline and top
        EXPECT_TRUE(PtInRegion(r, 250, 105));  // above the descender
        EXPECT_TRUE(PtInRegion(r, 92, 90));    // the band's extension past the start
        EXPECT_FALSE(PtInRegion(r, 250, 140));
        EXPECT_FALSE(PtInRegion(r, 80, 90));
        DeleteObject(r);
        // Without the path and without text, the whole canvas stands in.
        r = getElementRegion(draw_, e, 0, 1);
        RECT box;
        GetRgnBox(r, &box);
        EXPECT_EQ(1584, box.right);
        DeleteObject(r);
        // In pixels the band scales with the view.
        r = getElementRegion(draw_, e, 1, 0);
        EXPECT_TRUE(PtInRegion(r, 250 * 4 / 3, 80 * 4 / 3));
        DeleteObject(r);
        // The printable area starts at (504, 414): this element is off the page.
        EXPECT_EQ(0, isElementOnPage(draw_, e));
        moveElement(draw_, e, 600, 600);
        EXPECT_EQ(1, isElementOnPage(draw_, e));
    });
}

}  // namespace
}  // namespace modeltest
