// What the screen shows is the document: a seeded run of random user actions
// through the running program, each followed by a comparison of the drawing
// window as the program left it with a full repaint of the same state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/hooks.h"
#include "type/caret.h"
#include "view/draw.h"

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
        resetCaretState();
    }
    static std::string folder() {
        const char *t = getenv("TMPDIR");
        return std::string(t ? t : "/tmp") + "/curvewise-display";
    }
};

class DisplaySequenceSeeds : public DisplaySequenceTest,
                             public ::testing::WithParamInterface<uint32_t> {};

TEST_P(DisplaySequenceSeeds, EveryActionLeavesWhatAFullRepaintDraws) {
    displaytest::DisplaySequence run(main_, draw_, toolbox_, GetParam(), folder());
    run.run(120);
    for (const displaytest::Difference &d : run.differences())
        ADD_FAILURE() << d.pixels << " pixels differ (" << d.kind << ") after action " << d.action
                      << " (" << run.actions()[(size_t)d.action] << ")"
                      << (d.path.empty() ? "" : "; pictures and actions in " + d.path);
    cwHookClearMessageBoxes();
}

INSTANTIATE_TEST_SUITE_P(Seeds, DisplaySequenceSeeds, ::testing::Values(1u, 2u, 3u));

}  // namespace
