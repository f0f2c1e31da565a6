// Message boxes under the recording hook, and beeps.
#include "platform/hooks.h"
#include "platform/user.h"

#include <gtest/gtest.h>

namespace {

// Runs message boxes and beeps with recording switched on, so no box waits for a user. Answers
// come from a script in order, and once it is used up, or when there is none, the default button
// of the box's style answers. The recorder is shared by the whole process, so the fixture clears
// it before each test and switches it off afterwards.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        cwHookClearBeeps();
    }
    void TearDown() override {
        cwHookClearMessageBoxes();
        cwHookRecordMessageBoxes(false);
    }
};

TEST_F(BoxTest, RecordedBoxesTakeTheScriptedAnswersInOrder) {
    // Two answers for three boxes: the third has to fall back to its default, which for MB_OK is
    // IDOK.
    cwHookScriptAnswers({IDNO, IDCANCEL});
    EXPECT_EQ(MessageBox(nullptr, "Save changes to UNTITLED?", "Korvo Curvewise",
                         MB_YESNOCANCEL | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Again?", "Korvo Curvewise", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, "Done.", "Korvo Curvewise", MB_OK), IDOK) << "script used up";
    const auto &boxes = cwHookMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Save changes to UNTITLED?");
    EXPECT_EQ(boxes[0].caption, "Korvo Curvewise");
    EXPECT_EQ(boxes[0].style, (UINT)(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(boxes[0].answer, IDNO);
    EXPECT_EQ(boxes[2].answer, IDOK);
}

// A box style and the answer expected with no script set.
struct DefaultCase {
    UINT style;
    int answer;
};

// Takes setup and teardown from BoxTest and adds the style as a parameter.
class DefaultAnswerTest : public BoxTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultAnswerTest, WithoutAScriptTheDefaultButtonAnswers) {
    EXPECT_EQ(MessageBox(nullptr, "?", "c", GetParam().style), GetParam().answer);
}

// MB_DEFBUTTON2 and MB_DEFBUTTON3 pick by position, so the second button of abort, retry, ignore
// gives IDRETRY. MB_OK with MB_DEFBUTTON3 names a button the box does not have, and the answer is
// still IDOK.
INSTANTIATE_TEST_SUITE_P(Styles, DefaultAnswerTest,
                         ::testing::Values(DefaultCase{MB_OK, IDOK},
                                           DefaultCase{MB_OKCANCEL, IDOK},
                                           DefaultCase{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                                           DefaultCase{MB_YESNO, IDYES},
                                           DefaultCase{MB_YESNO | MB_DEFBUTTON2, IDNO},
                                           DefaultCase{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                                           DefaultCase{MB_RETRYCANCEL, IDRETRY},
                                           DefaultCase{MB_OK | MB_DEFBUTTON3, IDOK},
                                           DefaultCase{MB_ABORTRETRYIGNORE | MB_DEFBUTTON2,
                                                       IDRETRY}));

TEST_F(BoxTest, BeepsAreRecordedInOrder) {
    MessageBeep(0);
    MessageBeep(MB_ICONEXCLAMATION);
    // A plain beep of type 0 is recorded like any other.
    EXPECT_EQ(cwHookBeeps(), (std::vector<UINT>{0, MB_ICONEXCLAMATION}));
    cwHookClearBeeps();
    EXPECT_TRUE(cwHookBeeps().empty());
}

}  // namespace
