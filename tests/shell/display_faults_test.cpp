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
#include "model/document.h"
#include "view/draw.h"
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
        resetCaretState();
    }
    // A line dragged with the line tool and text typed along it.
    void lineWithText(POINT a, POINT b, const char *text) {
        seq_->clickCell(lineTool);
        while (getPathTool(toolbox_) != lineTool)
            seq_->doubleClickCell(lineTool);
        seq_->drag(a, b);
        type(text);
    }
    void type(const char *text) {
        for (const char *c = text; *c; ++c)
            PostMessage(draw_, WM_CHAR, (BYTE)*c, 1);
        cwHookPump();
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

}  // namespace

namespace {

// ---- glyphs along a reshaped top path ----

class GlyphsFollowTheTop : public DisplayFaults {
protected:
    // Pixels that differ between a full repaint and a full repaint after
    // every glyph was rebuilt from its outline.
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
};

TEST_F(GlyphsFollowTheTop, AfterRotateUndoRedoDoubleClickAndBold) {
    lineWithText(POINT{250, 400}, POINT{650, 400}, "Hello world");
    // The top path's first node raised: Conform to Top then bends the letters.
    seq_->clickCell(selectTool);
    POINT top0;
    ASSERT_TRUE(seq_->nodePoint(0, 1, 0, &top0));
    seq_->drag(top0, POINT{top0.x, top0.y - 60});
    seq_->command(displaytest::CMD_TOP);
    EXPECT_EQ(0, staleGlyphPixels()) << "after Conform to Top";
    seq_->clickCell(rotateTool);
    seq_->drag(POINT{700, 300}, POINT{600, 200});
    EXPECT_EQ(0, staleGlyphPixels()) << "after rotating";
    seq_->command(displaytest::CMD_UNDO);
    EXPECT_EQ(0, staleGlyphPixels()) << "after undo";
    seq_->command(displaytest::CMD_UNDO);
    EXPECT_EQ(0, staleGlyphPixels()) << "after redo";
    seq_->clickCell(textTool);
    POINT body;
    ASSERT_TRUE(seq_->bodyPoint(0, &body));
    seq_->doubleClick(body);
    EXPECT_EQ(0, staleGlyphPixels()) << "after a double click on a word";
    seq_->command(displaytest::CMD_BOLD);
    EXPECT_EQ(0, staleGlyphPixels()) << "after Bold";
    seq_->command(displaytest::CMD_SELECT_ALL);
    seq_->command(displaytest::CMD_BOLD);
    EXPECT_EQ(0, staleGlyphPixels()) << "after Select All, Bold";
    seq_->command(displaytest::CMD_SIZE_FIRST + 9);
    EXPECT_EQ(0, staleGlyphPixels()) << "after a size";
    seq_->command(displaytest::CMD_FONT_FIRST + 1);
    EXPECT_EQ(0, staleGlyphPixels()) << "after a font";
    if (getenv("CW_SHOT")) cwHookSaveWindowImage(draw_, getenv("CW_SHOT"));
}

}  // namespace

