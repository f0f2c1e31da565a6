#include "model/document.h"

#include <string>

#include "model_fixture.h"
#include "paths/chordcache.h"

namespace modeltest {
namespace {

using DocumentTest = ModelTest;

TEST_F(DocumentTest, UndoBeforeAnySnapshotEmptiesTheDocumentAndUndoAgainRestoresIt) {
    ASSERT_EQ(1, line(50, 50, 250, 50));
    ASSERT_EQ(1, oval(200, 200, 80, 50));
    ASSERT_EQ(1, wave(40, 300, 40, 6));
    // A document as it stands after opening: elements, but no undo copy.
    {
        MainEDLock ed(draw_);
        ASSERT_TRUE(ed->hUndoElements != 0);
        HGLOBAL undo = ed->hUndoElements;
        int n = ed->undoElementCount;
        ed->hUndoElements = 0;
        ed->undoElementCount = 0;
        BlockLock<cwElement> copies(undo);
        for (int i = 0; i < n; ++i)
            deleteElementContent(draw_, &copies[i]);
        copies.unlock();
        floatfree(undo);
    }
    setSelected(1, 0);
    std::vector<ElementImage> before = document();
    undoDocument(draw_);
    EXPECT_EQ(0, count());
    {
        MainEDLock ed(draw_);
        EXPECT_EQ(0u, ed->hElements);
    }
    undoDocument(draw_);
    expectSameDocument(before, document());
}

TEST_F(DocumentTest, UndoTwiceRestoresTheUndoneStateExactly) {
    ASSERT_EQ(1, line(50, 50, 250, 50));
    ASSERT_EQ(1, oval(200, 200, 80, 50));
    setSelected(0, 1);
    std::vector<ElementImage> two = document();
    ASSERT_EQ(1, wave(40, 300, 40, 6));
    std::vector<ElementImage> three = document();
    undoDocument(draw_);
    expectSameDocument(two, document());
    undoDocument(draw_);
    expectSameDocument(three, document());
    // The exchange keeps the change mark: the document differs from its file.
    MainEDLock ed(draw_);
    EXPECT_TRUE(ed->docFlags & DOC_CHANGED);
}

// After a failed snapshot the change cannot be undone: Undo does nothing
// (rather than bring in the copy that was never made and empty the document),
// and the next snapshot that succeeds makes Undo available again.
TEST_F(DocumentTest, UndoAfterAFailedSnapshotLeavesTheDocument) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(1, line(50, 50 + 40 * i, 250, 50 + 40 * i));
    registerDocument(draw_);
    cwHookFailAllocations(1, 3);
    registerDocument(draw_);
    cwHookFailAllocation(0);
    {
        MainEDLock ed(draw_);
        EXPECT_TRUE(ed->docFlags & DOC_NO_UNDO);
    }
    undoDocument(draw_);
    {
        MainEDLock ed(draw_);
        EXPECT_EQ(3, ed->elementCount) << "Undo emptied the document";
        EXPECT_NE(0u, ed->hElements);
    }
    registerDocument(draw_);
    MainEDLock ed(draw_);
    EXPECT_FALSE(ed->docFlags & DOC_NO_UNDO);
    EXPECT_EQ(3, ed->undoElementCount);
    EXPECT_EQ(3, ed->elementCount);
}

TEST_F(DocumentTest, FailedSnapshotLeavesNoUndoCopyAndLetsTheChangeHappen) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(1, line(50, 50 + 40 * i, 250, 50 + 40 * i));
    DWORD blocks;
    for (int nth : {1, 2, 5, 10}) {
        SCOPED_TRACE(nth);
        registerDocument(draw_);
        blocks = cwGlobalBlockCount();
        cwHookClearMessageBoxes();
        cwHookFailAllocation(nth);
        // The old copy goes first, so there is one element's worth less to free.
        registerDocument(draw_);
        cwHookFailAllocation(0);
        EXPECT_EQ(1, boxes());
        MainEDLock ed(draw_);
        EXPECT_EQ(0u, ed->hUndoElements);
        EXPECT_EQ(0, ed->undoElementCount);
        EXPECT_EQ(blocks - (1 + 3 * 3), cwGlobalBlockCount());
    }
    // Deleting still works without an undo copy.
    selectDocument(draw_, 0);
    setSelected(2, 1);
    cwHookFailAllocation(1);
    deleteSelectedElements(draw_);
    cwHookFailAllocation(0);
    EXPECT_EQ(2, count());
}

// Back-to-front orders named by letters, '*' after a selected one.
struct RestackCase {
    const char *name;
    void (*op)(HWND);
    const char *before;
    const char *after;
};

class RestackTest : public ModelTest, public ::testing::WithParamInterface<RestackCase> {
protected:
    // One short line per letter; the letter goes in reservedWord to tell them apart.
    void build(const std::string &order) {
        int i = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            if (order[k] == '*')
                continue;
            ASSERT_EQ(1, line(20, 20 + 30 * i, 120, 20 + 30 * i));
            with(i, [&](cwElement *e) { e->reservedWord = order[k]; });
            ++i;
        }
        selectDocument(draw_, 0);
        i = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            if (order[k] == '*')
                setSelected(i - 1, 1);
            else
                ++i;
        }
    }
    std::string order() {
        std::string s;
        for (const ElementImage &e : document()) {
            s += (char)e.record.reservedWord;
            if (e.record.selected)
                s += '*';
        }
        return s;
    }
};

TEST_P(RestackTest, Order) {
    const RestackCase &c = GetParam();
    build(c.before);
    std::vector<ElementImage> before = document();
    c.op(draw_);
    EXPECT_EQ(c.after, order());
    // Every restacking can be undone.
    undoDocument(draw_);
    expectSameDocument(before, document());
}

INSTANTIATE_TEST_SUITE_P(
    Examples, RestackTest,
    ::testing::Values(
        RestackCase{"ForwardRuns", shiftElementsForward, "A*BC*D*E", "BA*EC*D*"},
        RestackCase{"ForwardAllSelected", shiftElementsForward, "A*B*C*", "A*B*C*"},
        RestackCase{"ForwardFrontOnly", shiftElementsForward, "ABC*", "ABC*"},
        RestackCase{"ForwardNothingSelected", shiftElementsForward, "ABC", "ABC"},
        RestackCase{"BackwardRuns", shiftElementsBackward, "A*BC*D*E", "A*C*D*BE"},
        RestackCase{"BackwardBackOnly", shiftElementsBackward, "A*BC", "A*BC"},
        RestackCase{"ToFrontAlreadyThere", shiftElementsToFront, "AB*C*", "AB*C*"},
        RestackCase{"ToFrontKeepsOrders", shiftElementsToFront, "A*BC*", "BA*C*"},
        RestackCase{"ToFrontMixed", shiftElementsToFront, "A*BC*DE*F", "BDFA*C*E*"},
        RestackCase{"ToBackAlreadyThere", shiftElementsToBack, "A*B*C", "A*B*C"},
        RestackCase{"ToBackKeepsOrders", shiftElementsToBack, "A*BC*", "A*C*B"},
        RestackCase{"ToBackMixed", shiftElementsToBack, "AB*CD*EF*", "B*D*F*ACE"}),
    [](const ::testing::TestParamInfo<RestackCase> &i) { return std::string(i.param.name); });

TEST_F(DocumentTest, RestackingAnEmptyDocumentTakesNoSnapshot) {
    shiftElementsForward(draw_);
    shiftElementsToBack(draw_);
    MainEDLock ed(draw_);
    EXPECT_EQ(0, ed->docFlags & DOC_CHANGED);
}

TEST_F(DocumentTest, DuplicateCopiesSelectedElementsAndDeselectsTheSources) {
    ASSERT_EQ(1, line(50, 50, 250, 50));
    ASSERT_EQ(1, oval(200, 200, 80, 50));
    ASSERT_EQ(1, wave(40, 300, 40, 6));
    selectDocument(draw_, 0);
    setSelected(0, 1);
    setSelected(2, 1);
    std::vector<ElementImage> before = document();
    duplicateDocument(draw_);
    ASSERT_EQ(5, count());
    std::vector<ElementImage> after = document();
    const int sources[2] = {0, 2};
    for (int k = 0; k < 2; ++k) {
        const ElementImage &src = before[sources[k]], &copy = after[3 + k];
        EXPECT_EQ(1, copy.record.selected);
        EXPECT_EQ(0, after[sources[k]].record.selected);
        EXPECT_EQ(src.record.nodeCount, copy.record.nodeCount);
        EXPECT_NE(src.record.hBaseNodes, copy.record.hBaseNodes);
        for (int p = 0; p < 3; ++p)
            for (int i = 0; i < src.record.nodeCount; ++i) {
                // 36 pixels at 4/3 pixel per point.
                EXPECT_NEAR(27, dbl(copy.paths[p][i].pt.x - src.paths[p][i].pt.x), 0.001);
                EXPECT_NEAR(27, dbl(copy.paths[p][i].pt.y - src.paths[p][i].pt.y), 0.001);
            }
        // The sources themselves did not move.
        expectSameDocument({src}, {[&] {
                               ElementImage e = after[sources[k]];
                               e.record.selected = src.record.selected;
                               return e;
                           }()});
    }
    EXPECT_EQ(0, after[1].record.selected);
    undoDocument(draw_);
    expectSameDocument(before, document());
}

TEST_F(DocumentTest, DocumentRectangles) {
    RECT r;
    getDocumentRect(draw_, DOC_RECT_CANVAS, &r);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(1584, r.right);
    getDocumentRect(draw_, DOC_RECT_ALL, &r);
    EXPECT_EQ(1584, r.left);
    EXPECT_EQ(0, r.right);
    ASSERT_EQ(1, line(100, 100, 300, 100));
    ASSERT_EQ(1, line(200, 300, 400, 300));
    selectDocument(draw_, 0);
    EXPECT_EQ(0, getDocumentSelect(draw_));
    getDocumentRect(draw_, DOC_RECT_SELECTED, &r);
    EXPECT_EQ(1584, r.left);
    EXPECT_EQ(1584, r.top);
    EXPECT_EQ(0, r.right);
    EXPECT_EQ(0, r.bottom);
    setSelected(1, 1);
    EXPECT_NE(0, getDocumentSelect(draw_));
    ElementImage a = image(0), b = image(1);
    getDocumentRect(draw_, DOC_RECT_SELECTED, &r);
    EXPECT_EQ(b.record.bounds[0], r.left);
    EXPECT_EQ(b.record.bounds[3], r.bottom);
    getDocumentRect(draw_, DOC_RECT_ALL, &r);
    EXPECT_EQ(a.record.bounds[0], r.left);
    EXPECT_EQ(a.record.bounds[1], r.top);
    EXPECT_EQ(b.record.bounds[2], r.right);
    EXPECT_EQ(b.record.bounds[3], r.bottom);
}

TEST_F(DocumentTest, MarqueeSelectsElementsWhoseBandItCrosses) {
    ASSERT_EQ(1, line(100, 100, 300, 100));   // band from y 52 to 112
    ASSERT_EQ(1, line(100, 250, 300, 250));
    ASSERT_EQ(1, oval(200, 380, 60, 30));
    selectDocument(draw_, 0);
    // Crosses the first band between its nodes, touches nothing else.
    selectElementsInMarquee(draw_, FPOINT{fx(210), fx(108)}, FPOINT{fx(190), fx(150)});
    EXPECT_EQ(1, getElementSelect(draw_, 0));
    EXPECT_EQ(0, getElementSelect(draw_, 1));
    EXPECT_EQ(0, getElementSelect(draw_, 2));
    // Empty canvas selects nothing and deselects nothing.
    selectElementsInMarquee(draw_, FPOINT{fx(500), fx(10)}, FPOINT{fx(550), fx(40)});
    EXPECT_EQ(1, getElementSelect(draw_, 0));
    EXPECT_EQ(0, getElementSelect(draw_, 1));
    // Just past the end of a line, within the band's extension.
    selectElementsInMarquee(draw_, FPOINT{fx(305), fx(230)}, FPOINT{fx(308), fx(240)});
    EXPECT_EQ(1, getElementSelect(draw_, 1));
    // A marquee in the oval's empty middle misses its band.
    selectElementsInMarquee(draw_, FPOINT{fx(195), fx(375)}, FPOINT{fx(205), fx(385)});
    EXPECT_EQ(0, getElementSelect(draw_, 2));
    {
        ElementsLock lock(draw_);
        EXPECT_TRUE(lock.at(0)->flags & ELEMENT_OUTLINE_SHOWN);
        EXPECT_TRUE(lock.at(1)->flags & ELEMENT_OUTLINE_SHOWN);
    }
    deselectElementsExceptTop(draw_);
    EXPECT_EQ(0, getElementSelect(draw_, 0));
    EXPECT_EQ(1, getElementSelect(draw_, 1));
}

TEST_F(DocumentTest, DeletingSelectedAndAllElements) {
    ASSERT_EQ(1, line(50, 50, 250, 50));
    ASSERT_EQ(1, oval(200, 200, 80, 50));
    ASSERT_EQ(1, wave(40, 300, 40, 6));
    selectDocument(draw_, 0);
    setSelected(0, 1);
    setSelected(2, 1);
    std::vector<ElementImage> all = document();
    deleteSelectedElements(draw_);
    ASSERT_EQ(1, count());
    expectSameDocument({all[1]}, document());
    undoDocument(draw_);
    expectSameDocument(all, document());

    // The chords kept for drawn outlines come and go with the screen: they
    // are left out of the counts.
    DWORD blocks = cwGlobalBlockCount() - pathChordCount();
    deleteAllElements(draw_);
    EXPECT_EQ(0, count());
    {
        MainEDLock ed(draw_);
        EXPECT_EQ(0u, ed->hElements);
        EXPECT_EQ(3, ed->undoElementCount);
    }
    // The document's ten blocks (three elements of three node arrays, and the
    // array) are gone; the undo copy grew from one element (four blocks) to
    // all three (ten).
    EXPECT_EQ(blocks - 10 + 6, cwGlobalBlockCount() - pathChordCount());
    undoDocument(draw_);
    expectSameDocument(all, document());

    // The only element: its deletion frees the array.
    deleteDocument(draw_);
    ASSERT_EQ(1, line(50, 50, 250, 50));
    deleteSelectedElements(draw_);
    MainEDLock ed(draw_);
    EXPECT_EQ(0, ed->elementCount);
    EXPECT_EQ(0u, ed->hElements);
}

TEST_F(DocumentTest, DeleteDocumentFreesEverything) {
    DWORD blocks = cwGlobalBlockCount();
    ASSERT_EQ(1, line(50, 50, 250, 50));
    ASSERT_EQ(1, oval(200, 200, 80, 50));
    deleteDocument(draw_);
    MainEDLock ed(draw_);
    EXPECT_EQ(0u, ed->hElements);
    EXPECT_EQ(0u, ed->hUndoElements);
    EXPECT_EQ(0, ed->elementCount);
    EXPECT_EQ(0, ed->undoElementCount);
    EXPECT_EQ(blocks, cwGlobalBlockCount());
}

}  // namespace
}  // namespace modeltest
