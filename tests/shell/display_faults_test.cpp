// Single display faults that the random sequence found, each as the user
// meets it in the running program: after the steps, the drawing window must
// equal a full repaint of the same state.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/hooks.h"
#include "type/caret.h"
#include "model/docview.h"
#include "model/document.h"
#include "model/element.h"
#include "view/draw.h"
#include "view/select.h"
#include "view/toolbox.h"

#include "display_sequence.h"
#include "running_program.h"

namespace {

using displaytest::DisplaySequence;

class DisplayFaults : public shelltest::RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        SendMessage(main_, WM_COMMAND, displaytest::CMD_ACTUAL, 0);
        cwHookPump();
        seq_.reset(new DisplaySequence(main_, draw_, toolbox_, 1, ""));
    }
    void TearDown() override {
        seq_.reset();
        stopCaretBlink(draw_);
        if (main_ && IsWindow(main_))
            SendMessage(main_, WM_COMMAND, displaytest::CMD_ACTUAL, 0);
        RunningProgramTest::TearDown();
        // Program-wide display state goes with the program: the next test
        // starts a new one.
        resetCaretState();
        resetSelectState();
    }
    // A line dragged with the line tool and text typed along it, in colour
    // (a Color menu entry from 0) when one is given.
    void lineWithText(POINT a, POINT b, const char *text, int colour = -1) {
        seq_->clickCell(lineTool);
        while (getPathTool(toolbox_) != lineTool)
            seq_->doubleClickCell(lineTool);
        seq_->drag(a, b);
        if (colour >= 0)
            seq_->command(displaytest::CMD_COLOUR_FIRST + (UINT)colour);
        type(text);
    }
    void type(const char *text) {
        for (const char *c = text; *c; ++c)
            PostMessage(draw_, WM_CHAR, (BYTE)*c, 1);
        cwHookPump();
    }
    // Pixels that differ between a full repaint and a full repaint after
    // every glyph was bent afresh from its outline: glyphs kept from an
    // earlier state.
    long staleGlyphPixels() {
        InvalidateRect(draw_, nullptr, FALSE);
        cwHookPump();
        stopCaretBlink(draw_);
        int w, h;
        std::vector<uint32_t> a = cwHookWindowPixels(draw_, &w, &h);
        reshapeDocument(draw_);
        InvalidateRect(draw_, nullptr, FALSE);
        cwHookPump();
        stopCaretBlink(draw_);
        std::vector<uint32_t> b = cwHookWindowPixels(draw_, &w, &h);
        long n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i];
        return n;
    }
    std::unique_ptr<DisplaySequence> seq_;
};

// ---- the outline after a tool change ----

// Steps after a line was drawn and "Hi" typed (the text tool is current):
// toolbox cells, or -1 for Select All.
struct ToolChange {
    const char *name;
    std::vector<int> steps;
};

void PrintTo(const ToolChange &c, std::ostream *os) { *os << c.name; }

class OutlineAfterToolChange : public DisplayFaults,
                               public ::testing::WithParamInterface<ToolChange> {};

TEST_P(OutlineAfterToolChange, ShowsTheNewToolsStyleOnly) {
    lineWithText(POINT{300, 300}, POINT{600, 300}, "Hi");
    ASSERT_EQ(textTool, nWhatTool(main_));
    for (int step : GetParam().steps) {
        if (step < 0)
            seq_->command(displaytest::CMD_SELECT_ALL);
        else
            seq_->clickCell(step);
        EXPECT_EQ(0, seq_->differingPixels()) << "after step " << step;
    }
    // A click on the empty canvas deselects: nothing of the outline stays.
    seq_->clickCell(selectTool);
    seq_->click(POINT{150, 600});
    EXPECT_EQ(0, seq_->differingPixels()) << "after deselecting";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutlineAfterToolChange,
    ::testing::Values(ToolChange{"TextToSelect", {selectTool}},
                      ToolChange{"TextToPath", {lineTool}},
                      ToolChange{"TextToRotateAndBack", {rotateTool, textTool}},
                      ToolChange{"TextToZoom", {zoomTool}},
                      ToolChange{"SelectAllThenSelect", {selectTool, -1, textTool, -1, selectTool}}),
    [](const ::testing::TestParamInfo<ToolChange> &i) { return std::string(i.param.name); });

// ---- a repaint of part of the window ----

// With the caret (text tool) or the rotation centre (rotate tool) on the
// screen, a repaint of one element's area must leave the others alone.
class PartialRepaint : public DisplayFaults, public ::testing::WithParamInterface<int> {};

TEST_P(PartialRepaint, LeavesElementsOutsideItsAreaOnTheScreen) {
    lineWithText(POINT{100, 150}, POINT{400, 150}, "left");
    lineWithText(POINT{500, 450}, POINT{800, 450}, "right");
    if (nWhatTool(main_) != GetParam())
        seq_->clickCell(GetParam());
    ASSERT_EQ(GetParam(), nWhatTool(main_));
    RECT area = {90, 80, 410, 170};
    InvalidateRect(draw_, &area, FALSE);
    cwHookPump();
    EXPECT_EQ(0, seq_->differingPixels());
}

INSTANTIATE_TEST_SUITE_P(Tools, PartialRepaint, ::testing::Values(textTool, rotateTool),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return std::string(i.param == textTool ? "Text" : "Rotate");
                         });

// ---- typing ----

TEST_F(DisplayFaults, TypingAroundASmallOvalKeepsItsBaselineExact) {
    // The glyphs of a small oval cover parts of the path far from where
    // each one sits.
    seq_->clickCell(lineTool);
    while (getPathTool(toolbox_) != ovalOutTool)
        seq_->doubleClickCell(lineTool);
    seq_->drag(POINT{400, 300}, POINT{440, 330});
    for (const char *word : {"Wa", "vy", "Qm"}) {
        type(word);
        EXPECT_EQ(0, seq_->differingPixels()) << "after typing " << word;
    }
}

// A glyph typed on an element that lies behind another goes under that
// element's glyphs, as a repaint puts it.
TEST_F(DisplayFaults, TypingBehindAnotherElementKeepsItBehind) {
    lineWithText(POINT{180, 120}, POINT{180, 480}, "WWWWWWWWWWWWWWWWWWWWWWWW", 2);
    lineWithText(POINT{140, 300}, POINT{600, 300}, "W", 0);
    seq_->command(displaytest::CMD_BACK);
    EXPECT_EQ(0, seq_->differingPixels()) << "sent to back";
    for (const char *c : {"W", "W", "W", "W", "W", "W"}) {
        type(c);
        EXPECT_EQ(0, seq_->differingPixels()) << "after typing behind";
    }
}

// A node added with a Ctrl click reshapes the path between its neighbours:
// the glyphs along it are drawn afresh where they now lie.
TEST_F(DisplayFaults, ANodeAddedByCtrlClickRedrawsTheGlyphsItMoved) {
    seq_->clickCell(lineTool);
    while (getPathTool(toolbox_) != ovalOutTool)
        seq_->doubleClickCell(lineTool);
    seq_->drag(POINT{300, 200}, POINT{620, 440});
    type("Curvewise along an oval, all the way round");
    seq_->clickCell(selectTool);
    ASSERT_EQ(4, seq_->nodeCount(0));
    POINT onPath;
    {
        ElementsLock lock(draw_);
        BlockLock<cwNode> base(lock.at(0)->hBaseNodes);
        onPath = seq_->toClient(base[1].flat[6]);
    }
    seq_->click(onPath, MK_CONTROL);
    ASSERT_EQ(5, seq_->nodeCount(0)) << "the Ctrl click at " << onPath.x << "," << onPath.y;
    EXPECT_EQ(0, seq_->differingPixels());
}

// A glyph stretched along a top path high above its baseline, in draft mode
// at 400 %: its baseline point, where its outline is placed from, lies
// thousands of pixels below the window, and so does all of its ink, though
// the element's top path passes through the window. The glyph shows nowhere,
// neither in the paint that bends it nor in the next.
TEST_F(DisplayFaults, AGlyphFarBelowTheWindowShowsNowhere) {
    lineWithText(POINT{150, 300}, POINT{600, 300}, "I");
    seq_->command(displaytest::CMD_DRAFT);
    seq_->clickCell(selectTool);
    {
        ElementsLock lock(draw_);
        cwElement *e = lock.at(0);
        ASSERT_TRUE(e);
        ASSERT_EQ(2, e->nodeCount);
        BlockLock<cwNode> base(e->hBaseNodes), top(e->hTopNodes);
        for (int i = 0; i < 2; ++i) {
            base[i].pt = FPOINT{(760 + 240 * i) << 16, 1500 << 16};
            top[i].pt = FPOINT{(760 + 240 * i) << 16, (900 - 160 * i) << 16};
        }
        base.unlock();
        top.unlock();
        reshapeElement(draw_, e);
    }
    // The view at 400 % about the page's middle: 701 to 882 points across,
    // 727 to 857 down.
    setDocumentSize(draw_, 2);
    cwHookPump();
    EXPECT_EQ(0, seq_->differingPixels());
}

// An undo can leave several elements selected in the text tool; the screen
// shows the first one's selection only, and choosing words or all the text
// keeps to that.
class ChoosingText : public DisplayFaults, public ::testing::WithParamInterface<bool> {};

TEST_P(ChoosingText, WithSeveralElementsSelectedShowsOneSelection) {
    lineWithText(POINT{150, 200}, POINT{550, 200}, "first");
    lineWithText(POINT{150, 400}, POINT{550, 400}, "second words here");
    seq_->clickCell(selectTool);
    seq_->command(displaytest::CMD_SELECT_ALL);
    seq_->command(displaytest::CMD_TOP);
    seq_->clickCell(textTool);
    seq_->command(displaytest::CMD_UNDO);
    EXPECT_EQ(0, seq_->differingPixels()) << "undo";
    if (GetParam())
        seq_->command(displaytest::CMD_SELECT_ALL);
    else
        seq_->doubleClick(POINT{200, 190});
    EXPECT_EQ(0, seq_->differingPixels());
}

INSTANTIATE_TEST_SUITE_P(AllOrAWord, ChoosingText, ::testing::Bool());

}  // namespace

namespace {

// ---- undo with words chosen ----

TEST_F(DisplayFaults, UndoInTheTextToolLeavesOneCaretOnTheScreen) {
    lineWithText(POINT{150, 200}, POINT{550, 200}, "first words");
    lineWithText(POINT{150, 450}, POINT{550, 450}, "second words");
    seq_->clickCell(selectTool);
    seq_->command(displaytest::CMD_SELECT_ALL);
    seq_->command(displaytest::CMD_UNDO);
    EXPECT_EQ(0, seq_->differingPixels()) << "after the first undo";
    seq_->clickCell(textTool);
    POINT word;
    ASSERT_TRUE(seq_->bodyPoint(1, &word));
    seq_->doubleClick(word);
    EXPECT_EQ(0, seq_->differingPixels()) << "after the double click";
    seq_->command(displaytest::CMD_UNDO);
    EXPECT_EQ(0, seq_->differingPixels()) << "after the second undo";
}

}  // namespace

namespace {

// ---- glyphs kept from an earlier state ----

TEST_F(DisplayFaults, UndoAfterAZoomBendsTheGlyphsForTheNewMagnification) {
    lineWithText(POINT{250, 300}, POINT{650, 260}, "Zoomed");
    type(" out");  // a change the undo takes back
    // Undo keeps the undone state, with the glyphs it drew, for a redo.
    seq_->command(displaytest::CMD_UNDO);
    seq_->command(displaytest::CMD_FIT);
    EXPECT_EQ(0, staleGlyphPixels()) << "after the zoom";
    seq_->command(displaytest::CMD_UNDO);
    EXPECT_EQ(0, staleGlyphPixels()) << "after redo";
}

}  // namespace

namespace {

// ---- deleting at the end: only the removed glyph's area is repainted ----

// Where a glyph shows belongs to the view it was drawn in: after a scroll or
// a zoom the places kept from before say nothing, and the whole element is
// repainted again.
TEST_F(DisplayFaults, BackspaceAndDeleteAtTheEndRepaintExactlyAfterScrollAndZoom) {
    lineWithText(POINT{120, 300}, POINT{700, 340}, "Waves of quick glyphs");
    struct Step {
        const char *name;
        UINT msg;
        int code;
    };
    const Step steps[] = {
        {"before any scroll", 0, 0},
        {"after scrolling down", WM_VSCROLL, SB_LINEDOWN},
        {"after scrolling right", WM_HSCROLL, SB_LINEDOWN},
        {"after zooming in", WM_COMMAND, displaytest::CMD_ACTUAL},
    };
    for (const Step &s : steps) {
        if (s.msg == WM_COMMAND)
            seq_->command(displaytest::CMD_FIT);
        else if (s.msg)
            PostMessage(main_, s.msg, s.code, 0);
        cwHookPump();
        seq_->key(VK_END);
        seq_->key(VK_BACK);
        EXPECT_EQ(0, seq_->differingPixels()) << "Backspace " << s.name;
        seq_->key(VK_LEFT);
        seq_->key(VK_DELETE);
        EXPECT_EQ(0, seq_->differingPixels()) << "Delete " << s.name;
        type("zW");
        EXPECT_EQ(0, seq_->differingPixels()) << "typing " << s.name;
    }
}

}  // namespace

namespace {

// ---- deleting where the glyphs after it move ----

// The glyphs that move are repainted where they were and where they go, the
// rest of the element is left alone: left-aligned text after a Backspace in
// the middle, centred text (every glyph moves) after one at the end.
TEST_F(DisplayFaults, DeletingWhereGlyphsMoveRepaintsExactly) {
    enum { CMD_CENTRE = 25602 };
    lineWithText(POINT{100, 250}, POINT{650, 330}, "Moving glyphs along");
    for (int k = 0; k < 6; ++k)
        seq_->key(VK_LEFT);
    seq_->key(VK_BACK);
    EXPECT_EQ(0, seq_->differingPixels()) << "Backspace in the middle";
    seq_->key(VK_DELETE);
    EXPECT_EQ(0, seq_->differingPixels()) << "Delete in the middle";
    seq_->command(CMD_CENTRE);
    EXPECT_EQ(0, seq_->differingPixels()) << "centring";
    seq_->key(VK_END);
    seq_->key(VK_BACK);
    EXPECT_EQ(0, seq_->differingPixels()) << "Backspace in centred text";
    seq_->key(VK_HOME);
    seq_->key(VK_DELETE);
    EXPECT_EQ(0, seq_->differingPixels()) << "Delete in centred text";
}

}  // namespace

namespace {

// ---- centred text: every glyph moves ----

// Each moved glyph is built at the edit and its old and new places are
// repainted; the path under them is redrawn only where its segments reach
// the repaint. On a straight line, round a large oval (bent glyphs) and along
// a freehand wave (many segments, most outside the repaint), before and
// after a scroll.
struct CentredPath {
    const char *name;
    int tool;
    POINT from, to;
};

class CentredEdits : public DisplayFaults, public ::testing::WithParamInterface<CentredPath> {};

TEST_P(CentredEdits, RepaintExactly) {
    enum { CMD_CENTRE = 25602 };
    const CentredPath &c = GetParam();
    seq_->clickCell(lineTool);
    while (getPathTool(toolbox_) != c.tool)
        seq_->doubleClickCell(lineTool);
    if (c.tool == freehandTool) {
        // A wave of many short segments from one point to the other.
        auto at = [](POINT p) { return (LPARAM)MAKELONG(p.x, p.y); };
        PostMessage(draw_, WM_LBUTTONDOWN, MK_LBUTTON, at(c.from));
        for (int k = 1; k <= 40; ++k) {
            POINT p = {c.from.x + (c.to.x - c.from.x) * k / 40,
                       c.from.y + (c.to.y - c.from.y) * k / 40 + (int)std::lround(50 * std::sin(k / 3.0))};
            PostMessage(draw_, WM_MOUSEMOVE, MK_LBUTTON, at(p));
        }
        PostMessage(draw_, WM_LBUTTONUP, 0, at(c.to));
        cwHookPump();
    } else {
        seq_->drag(c.from, c.to);
    }
    type("Centred, they all move");
    seq_->command(CMD_CENTRE);
    EXPECT_EQ(0, seq_->differingPixels()) << "centring";
    for (int pass = 0; pass < 2; ++pass) {
        const char *when = pass ? " after a scroll" : "";
        seq_->key(VK_END);
        seq_->key(VK_BACK);
        EXPECT_EQ(0, seq_->differingPixels()) << "Backspace at the end" << when;
        seq_->key(VK_BACK);
        EXPECT_EQ(0, seq_->differingPixels()) << "a second Backspace" << when;
        seq_->key(VK_HOME);
        seq_->key(VK_DELETE);
        EXPECT_EQ(0, seq_->differingPixels()) << "Delete at the start" << when;
        for (int k = 0; k < 9; ++k)
            seq_->key(VK_RIGHT);
        seq_->key(VK_BACK);
        EXPECT_EQ(0, seq_->differingPixels()) << "Backspace in the middle" << when;
        EXPECT_EQ(0, staleGlyphPixels()) << "glyphs kept from before the edits" << when;
        PostMessage(main_, WM_VSCROLL, SB_LINEDOWN, 0);
        cwHookPump();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, CentredEdits,
                         ::testing::Values(CentredPath{"Line", lineTool, {100, 260}, {680, 320}},
                                           CentredPath{"Oval", ovalOutTool, {220, 140}, {620, 460}},
                                           CentredPath{"Freehand", freehandTool, {60, 300}, {720, 300}}),
                         [](const ::testing::TestParamInfo<CentredPath> &i) { return std::string(i.param.name); });

}  // namespace
