// What the screen shows is the document: a seeded run of random user actions
// through the running program, each followed by a comparison of the drawing
// window as the program left it with a full repaint of the same state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/hooks.h"
#include "type/caret.h"
#include "view/draw.h"
#include "view/select.h"

#include "display_sequence.h"
#include "running_program.h"

namespace {

class DisplaySequenceTest : public shelltest::RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        SendMessage(main_, WM_COMMAND, displaytest::CMD_ACTUAL, 0);
        cwHookPump();
    }
    void TearDown() override {
        stopCaretBlink(draw_);
        if (main_ && IsWindow(main_))
            SendMessage(main_, WM_COMMAND, displaytest::CMD_ACTUAL, 0);
        RunningProgramTest::TearDown();
        // Program-wide display state goes with the program: the next test
        // starts a new one.
        resetCaretState();
        resetSelectState();
    }
    static std::string folder() {
        const char *t = getenv("TMPDIR");
        return std::string(t ? t : "/tmp") + "/curvewise-display";
    }
};

// Each action after which the window differed from a full repaint, with
// where its pictures went.
void expectNoDifferences(displaytest::DisplaySequence &run) {
    for (const displaytest::Difference &d : run.differences())
        ADD_FAILURE() << d.pixels << " pixels differ (" << d.kind << ") after action " << d.action
                      << " (" << run.actions()[(size_t)d.action] << ")"
                      << (d.path.empty() ? "" : "; pictures and actions in " + d.path);
}

class DisplaySequenceSeeds : public DisplaySequenceTest,
                             public ::testing::WithParamInterface<uint32_t> {};

TEST_P(DisplaySequenceSeeds, EveryActionLeavesWhatAFullRepaintDraws) {
    displaytest::DisplaySequence run(main_, draw_, toolbox_, GetParam(), folder());
    run.run(120);
    expectNoDifferences(run);
    cwHookClearMessageBoxes();
}

INSTANTIATE_TEST_SUITE_P(Seeds, DisplaySequenceSeeds, ::testing::Values(1u, 2u, 3u));

// A seed and how many actions to take from it.
struct GlyphRun {
    uint32_t seed;
    int actions;
};

void PrintTo(const GlyphRun &r, std::ostream *os) { *os << "seed " << r.seed << ", " << r.actions; }

class GlyphSequenceSeeds : public DisplaySequenceTest,
                           public ::testing::WithParamInterface<GlyphRun> {};

TEST_P(GlyphSequenceSeeds, ActionsThatShapeGlyphsLeaveWhatAFullRepaintDraws) {
    // Reshaped top paths, Conform to Top, rotation, undo and redo, words
    // chosen by double click, Bold. Seed 33 bends glyphs out past their
    // element's bounds.
    displaytest::DisplaySequence run(main_, draw_, toolbox_, GetParam().seed, folder());
    run.glyphFocus(true);
    run.run(GetParam().actions);
    expectNoDifferences(run);
    cwHookClearMessageBoxes();
}

INSTANTIATE_TEST_SUITE_P(Seeds, GlyphSequenceSeeds,
                         ::testing::Values(GlyphRun{2, 100}, GlyphRun{33, 160}));

// Longer runs of every kind of action. Seed 5 types among glyphs of a
// face that is not installed, bent out past their element's bounds at a
// small magnification.
class LongSequenceSeeds : public DisplaySequenceTest,
                          public ::testing::WithParamInterface<GlyphRun> {};

TEST_P(LongSequenceSeeds, EveryActionLeavesWhatAFullRepaintDraws) {
    displaytest::DisplaySequence run(main_, draw_, toolbox_, GetParam().seed, folder());
    run.run(GetParam().actions);
    expectNoDifferences(run);
    cwHookClearMessageBoxes();
}

INSTANTIATE_TEST_SUITE_P(Seeds, LongSequenceSeeds, ::testing::Values(GlyphRun{5, 476}));

TEST_F(DisplaySequenceTest, GlyphsOnTheScreenAreTheOnesARebuildDraws) {
    // Each full repaint also against one after every glyph was bent afresh:
    // a glyph carried along with a moved element, or kept by the undo copy
    // from another magnification, shows.
    displaytest::DisplaySequence run(main_, draw_, toolbox_, 8, folder());
    run.glyphFocus(true);
    run.checkGlyphs(true);
    run.run(60);
    expectNoDifferences(run);
    cwHookClearMessageBoxes();
}

}  // namespace
