// The dialog driver and the dialogs it runs, in the running program: typed
// values, the checks and their messages, what OK changes, and the about box
// on a faked clock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/hooks.h"
#include "resources/dialogs.h"
#include "shell/about.h"
#include "shell/dlg_mgr.h"
#include "shell/dlg_small.h"
#include "tests/shell/running_program.h"
#include "type/attrs.h"
#include "type/typedlgs.h"
#include "tests/support/dialog_steps.h"

namespace {

using Steps = testsupport::DialogSteps;

using shelltest::RunningProgramTest;


// Text past 1199 characters is cut to leave room for the terminator. page() in AboutTest uses a
// buffer of the same size, so a long credits page is cut alike on both sides of a comparison.
std::string itemText(HWND dlg, int id) {
    char buf[1200];
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
}

// BM_CLICK makes the button notify its dialog as a mouse click would. It is sent, not posted, so
// the dialog has already reacted when press returns and the next line of a step can check the
// outcome.
void press(HWND dlg, int id) { SendDlgItemMessage(dlg, id, BM_CLICK, 0, 0); }

// Dialogs here are modal, so a test hands over its steps before the dialog opens and checks the
// results after it has closed. command() takes the user's route through the main window; dialog()
// calls the driver itself where the result matters.
class DialogsTest : public RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        // The quit message an earlier test's program posted as it closed would end
        // every loop at once.
        MSG m;
        while (PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
            ;
        // Tests compare the recorded boxes and beeps by exact number, so whatever starting the
        // program or an earlier test recorded has to go first.
        cwHookClearMessageBoxes();
        cwHookClearBeeps();
    }
    void TearDown() override {
        // An idle callback can refer to locals of the test that set it. It is dropped before the
        // base closes the program, so that no idle turn on the way down calls it.
        cwHookWhenIdle(nullptr);
        RunningProgramTest::TearDown();
    }
    // Runs the dialog of a command through the menu route, one step per idle turn.
    void command(UINT cmd, std::vector<std::function<void(HWND)>> steps) {
        // The steps hold references to the test's locals and run inside the SendMessage below, so
        // this object has to live until that call returns.
        Steps s(std::move(steps));
        SendMessage(main_, WM_COMMAND, cmd, 0);
    }
    // Gives back the driver's own result, which the WM_COMMAND route does not hand on: in these
    // tests 1 for an accepted OK and 0 for Cancel.
    int dialog(UINT cmd, std::vector<std::function<void(HWND)>> steps) {
        Steps s(std::move(steps));
        MainEDLock ed(main_);
        return doDialog(cmd, main_, ed.get());
    }
    // Copies the texts alone, so that one comparison with a list checks both how many boxes were
    // shown and what they said.
    std::vector<std::string> boxTexts() {
        std::vector<std::string> out;
        for (const CWRecordedBox &b : cwHookMessageBoxes())
            out.push_back(b.text);
        return out;
    }
    // The lock lasts just for this read, and the value is returned as a copy, so no pointer into
    // the locked data gets out.
    int defaultSize() {
        MainEDLock ed(main_);
        return ed->defaultSize;
    }
};

// ---- the driver ----

TEST_F(DialogsTest, DriverRestoresTheServedCommandAndGivesZeroWithoutADialog) {
    // One lock spans both runs, so the fields can be compared before, during and after a dialog
    // through the same pointer.
    MainEDLock ed(main_);
    EXPECT_EQ(doDialog(8201, main_, ed.get()), 0) << "a command without a dialog";
    EXPECT_EQ(ed->dialogCommand, 0);
    UINT seen = 0;
    Steps s({[&](HWND dlg) {
        // This lock is taken through the dialog's own window, not the main one, and must still
        // lead to the data in which the driver noted the command.
        MainEDLock inner(dlg);
        seen = inner->dialogCommand;
        press(dlg, IDCANCEL);
    }});
    EXPECT_EQ(doDialog(25857, main_, ed.get()), 0) << "Cancel";
    EXPECT_EQ(seen, 25857u);
    EXPECT_EQ(ed->dialogCommand, 0) << "put back after the dialog";
    EXPECT_NE(ed->dialogProcInstance, nullptr);
}

TEST_F(DialogsTest, DialogsAreCentredOnTheScreen) {
    dialog(25857, {[&](HWND dlg) {
        RECT r;
        GetWindowRect(dlg, &r);
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        // The sum of two opposite edges is twice the centre. A box from 362 to 662 on a screen
        // 1024 wide gives 1024, so a tolerance of 2 allows the centre to be one pixel off, and the
        // 40 below allows twenty.
        EXPECT_NEAR(r.left + r.right, sw, 2);
        EXPECT_NEAR(r.top + r.bottom, sh, 40) << "the frame's caption may sit above";
        press(dlg, IDCANCEL);
    }});
}

// ---- Font Size ----

struct SizeCase {
    const char *typed;
    // Zero can mark a refusal because the smallest size the dialog accepts is 9.
    int applied;          // 0: refused
    const char *message;  // the box shown, or nullptr
};
class FontSize : public DialogsTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FontSize, AppliesNineToSixHundredAndPutsTheCurrentSizeBackOtherwise) {
    const SizeCase &c = GetParam();
    std::string after;
    bool stayed = false;
    // The second step gets its turn just when OK left the dialog open, so "stayed" tells a refusal
    // from an acceptance. Its Cancel is what then ends the dialog.
    command(25358, {[&](HWND dlg) {
                        EXPECT_EQ(itemText(dlg, ID_SIZE_EDIT), "48");
                        SetDlgItemText(dlg, ID_SIZE_EDIT, c.typed);
                        press(dlg, IDOK);
                    },
                    [&](HWND dlg) {
                        stayed = true;
                        after = itemText(dlg, ID_SIZE_EDIT);
                        // EM_GETSEL packs the start into the low word and the end into the high
                        // word, so 0 and 2 cover both characters of "48".
                        EXPECT_EQ(SendDlgItemMessage(dlg, ID_SIZE_EDIT, EM_GETSEL, 0, 0),
                                  MAKELONG(0, 2))
                            << "selected for typing over";
                        press(dlg, IDCANCEL);
                    }});
    if (c.applied) {
        EXPECT_FALSE(stayed);
        EXPECT_EQ(defaultSize(), c.applied);
        EXPECT_TRUE(boxTexts().empty());
    } else {
        EXPECT_TRUE(stayed);
        EXPECT_EQ(after, "48") << "the current size, not the default of new text";
        EXPECT_EQ(defaultSize(), 48);
        // An assertion that stops the test, as the next line reads the first entry and must not do
        // so on an empty list.
        ASSERT_EQ(boxTexts().size(), 1u);
        EXPECT_EQ(boxTexts()[0], c.message);
    }
}

const char kSizeMsg[] = "The font size must be between 9 and 600 points.";
const char kInvalid[] = "The value entered is invalid.";
// Each limit is tried on both sides: 9 and 600 pass, 8 and 601 do not. "4.5" is below 9 as well,
// yet gets the message for invalid values, so the text must be checked for being a whole number
// before its range is. An empty field counts as out of range, not as invalid.
INSTANTIATE_TEST_SUITE_P(Cases, FontSize,
                         ::testing::Values(SizeCase{"600", 600, nullptr}, SizeCase{"9", 9, nullptr},
                                           SizeCase{"8", 0, kSizeMsg}, SizeCase{"601", 0, kSizeMsg},
                                           SizeCase{"-9", 0, kSizeMsg}, SizeCase{"", 0, kSizeMsg},
                                           SizeCase{"1a", 0, kInvalid},
                                           SizeCase{"4.5", 0, kInvalid}));

TEST_F(DialogsTest, FontSizeFieldTakesThreeCharactersAndAPasteIsCutToThem) {
    command(25358, {[&](HWND dlg) {
                        SetFocus(GetDlgItem(dlg, ID_SIZE_EDIT));
                        // The range is packed in the 16-bit manner, start 0 in the low word and
                        // end -1 in the high word, which selects the whole text. The replacement
                        // below then takes the place of "48" instead of being added to it.
                        SendDlgItemMessage(dlg, ID_SIZE_EDIT, EM_SETSEL, 0, MAKELONG(0, -1));
                        SendDlgItemMessage(dlg, ID_SIZE_EDIT, EM_REPLACESEL, 0, (LPARAM) "72000");
                        EXPECT_EQ(itemText(dlg, ID_SIZE_EDIT), "720");
                        // The three characters that were kept make 720, which is above 600, so OK
                        // must refuse it and put 48 back.
                        press(dlg, IDOK);
                    },
                    [&](HWND dlg) {
                        EXPECT_EQ(itemText(dlg, ID_SIZE_EDIT), "48");
                        press(dlg, IDCANCEL);
                    }});
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kSizeMsg});
}

// ---- Preferences ----

TEST_F(DialogsTest, PreferencesShowsTheSpacingInTheChosenUnit) {
    command(12299, {[&](HWND dlg) {
        EXPECT_EQ(itemText(dlg, ID_PREF_GRID), "0.250");
        EXPECT_EQ(itemText(dlg, ID_PREF_GRID_UNIT), "Inches");
        EXPECT_EQ(itemText(dlg, ID_PREF_MOVE), "2");
        EXPECT_EQ(SendDlgItemMessage(dlg, ID_PREF_UNITS, LB_GETCOUNT, 0, 0), 4);
        SetDlgItemText(dlg, ID_PREF_GRID, "9");  // typed, then replaced by the unit change
        SendDlgItemMessage(dlg, ID_PREF_UNITS, LB_SETCURSEL, 3, 0);
        // Setting the selection by message does not make a list box notify its parent, so the test
        // sends the notification itself, with the control's handle in the low word and the code in
        // the high word.
        SendMessage(dlg, WM_COMMAND, ID_PREF_UNITS,
                    MAKELPARAM(LOWORD((uintptr_t)GetDlgItem(dlg, ID_PREF_UNITS)), LBN_SELCHANGE));
        // The field is worked out from the stored quarter inch, 0.25 * 2.54 = 0.635. Had the typed
        // 9 been converted as inches, it would read 22.860.
        EXPECT_EQ(itemText(dlg, ID_PREF_GRID), "0.635");
        EXPECT_EQ(itemText(dlg, ID_PREF_GRID_UNIT), "Centimeters");
        press(dlg, IDCANCEL);
    }});
    MainEDLock ed(main_);
    EXPECT_EQ(ed->rulerUnits, 1) << "Cancel changes nothing";
    EXPECT_DOUBLE_EQ(ed->gridSpacing, 0.25);
}

struct PrefCase {
    // Counted from 1, as rulerUnits is: 1 is Inches, 2 Points and 4 Centimeters. The list box
    // counts from 0, so its index is one less.
    int unit;
    const char *grid;
    const char *move;
    bool accepted;
    // The spacing is stored in inches whatever unit it was typed in, so 1584 points are expected
    // as 1584 / 72 = 22.0.
    double inches;
    int threshold;
    // A null message does not mean acceptance: a movement of 0, -5 or nothing at all is refused
    // without a box.
    const char *message;
    // When it is the grid that fails, a good movement value stays as typed. With a grid of 1585
    // points the field still shows "5", not the stored 2.
    const char *moveAfter;  // the movement field after a refusal
};
class Preferences : public DialogsTest, public ::testing::WithParamInterface<PrefCase> {};

TEST_P(Preferences, ChecksBothFieldsAndStoresOnlyWhenBothPass) {
    const PrefCase &c = GetParam();
    std::string grid, move;
    bool stayed = false;
    command(12299, {[&](HWND dlg) {
                        // No selection change is notified here, so the dialog has to read the unit
                        // from the list when OK is pressed. Otherwise 1584 would be taken as
                        // inches and refused.
                        SendDlgItemMessage(dlg, ID_PREF_UNITS, LB_SETCURSEL, (WPARAM)(c.unit - 1), 0);
                        SetDlgItemText(dlg, ID_PREF_GRID, c.grid);
                        SetDlgItemText(dlg, ID_PREF_MOVE, c.move);
                        press(dlg, IDOK);
                    },
                    [&](HWND dlg) {
                        stayed = true;
                        grid = itemText(dlg, ID_PREF_GRID);
                        move = itemText(dlg, ID_PREF_MOVE);
                        press(dlg, IDCANCEL);
                    }});
    MainEDLock ed(main_);
    EXPECT_EQ(stayed, !c.accepted);
    if (c.accepted) {
        EXPECT_EQ(ed->rulerUnits, c.unit);
        // Compared with a tolerance, since a value typed in points or centimetres reaches inches
        // through a floating-point conversion.
        EXPECT_NEAR(ed->gridSpacing, c.inches, 1e-12);
        EXPECT_EQ(ed->moveThreshold, c.threshold);
    } else {
        // Nothing may be stored by halves. With a grid of "0.5" and a movement of "x" the grid is
        // good, yet the spacing must still be 0.25.
        EXPECT_EQ(ed->rulerUnits, 1);
        EXPECT_DOUBLE_EQ(ed->gridSpacing, 0.25);
        EXPECT_EQ(ed->moveThreshold, 2);
        EXPECT_EQ(move, c.moveAfter) << "a refused threshold gives the stored one back";
    }
    if (c.message) {
        ASSERT_EQ(boxTexts().size(), 1u);
        EXPECT_EQ(boxTexts()[0], c.message);
    } else {
        EXPECT_TRUE(boxTexts().empty());
    }
}

// The upper limit is the same length in both units tried, 22 inches or 22 * 72 = 1584 points. The
// lower one is not a conversion: 0.1 inch would be 7.2 points, but Points start at 1.000. A lone
// "-" passes as a number and fails on its range, while "abc" is no number at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, Preferences,
    ::testing::Values(
        PrefCase{2, "1584", "5", true, 22.0, 5, nullptr, nullptr},
        PrefCase{2, "1585", "5", false, 0, 0,
                 "The grid spacing must be between 1.000 and 1584.000 Points.", "5"},
        PrefCase{1, "0.5", "99", true, 0.5, 99, nullptr, nullptr},
        PrefCase{1, "0.05", "3", false, 0, 0,
                 "The grid spacing must be between 0.100 and 22.000 Inches.", "3"},
        PrefCase{1, "22", "1", true, 22.0, 1, nullptr, nullptr},
        PrefCase{4, "2.54", "2", true, 1.0, 2, nullptr, nullptr},
        PrefCase{1, "0.5", "0", false, 0, 0, nullptr, "2"},
        PrefCase{1, "0.5", "-5", false, 0, 0, nullptr, "2"},
        PrefCase{1, "0.5", "", false, 0, 0, nullptr, "2"},
        PrefCase{1, "0.5", "x", false, 0, 0, "The value entered is invalid.", "2"},
        PrefCase{1, "abc", "3", false, 0, 0, "The value entered is invalid.", "3"},
        PrefCase{1, "-", "3", false, 0, 0,
                 "The grid spacing must be between 0.100 and 22.000 Inches.", "3"}));

TEST_F(DialogsTest, PreferencesRefusedGridComesBackInTheChosenUnit) {
    std::string grid;
    command(12299, {[&](HWND dlg) {
                        SendDlgItemMessage(dlg, ID_PREF_UNITS, LB_SETCURSEL, 1, 0);
                        SetDlgItemText(dlg, ID_PREF_GRID, "2000");
                        press(dlg, IDOK);
                    },
                    [&](HWND dlg) {
                        grid = itemText(dlg, ID_PREF_GRID);
                        press(dlg, IDCANCEL);
                    }});
    // 2000 points exceed 1584, so the stored spacing returns, in the unit now selected: 0.25 * 72
    // = 18.000. The unit in force before would have given "0.250".
    EXPECT_EQ(grid, "18.000") << "a quarter inch in points";
}

// ---- Kerning ----

struct KernCase {
    const char *typed;
    bool accepted;
    const char *message;
    // An empty field is refused with a beep in place of a box, so the two signals are checked
    // apart.
    bool beeps;
};
class Kerning : public DialogsTest, public ::testing::WithParamInterface<KernCase> {};

TEST_P(Kerning, AcceptsMinusOneToTenEm) {
    const KernCase &c = GetParam();
    std::string after;
    // Run through dialog() because the result itself is under test: 1 for the accepted value, 0
    // once the second step has cancelled a refused one.
    int result = dialog(25857, {[&](HWND dlg) {
                                    EXPECT_EQ(itemText(dlg, ID_KERN_EDIT), "0.000");
                                    SetDlgItemText(dlg, ID_KERN_EDIT, c.typed);
                                    press(dlg, IDOK);
                                },
                                [&](HWND dlg) {
                                    after = itemText(dlg, ID_KERN_EDIT);
                                    press(dlg, IDCANCEL);
                                }});
    EXPECT_EQ(result, c.accepted ? 1 : 0);
    if (!c.accepted) {
        // Checked for refusals alone, since after an accepted value the second step has not run
        // and the string is still empty.
        EXPECT_EQ(after, "0.000") << "the current kerning is back";
    }
    if (c.message)
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.message});
    else
        EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(cwHookBeeps().size(), c.beeps ? 1u : 0u);
}

// The limits themselves pass, and 10.5 and -1.01 fall just outside. Unlike the grid spacing in
// Preferences, a lone "-" is refused here as invalid and not for its range.
INSTANTIATE_TEST_SUITE_P(
    Cases, Kerning,
    ::testing::Values(KernCase{"-1", true, nullptr, false}, KernCase{"10", true, nullptr, false},
                      KernCase{"0.25", true, nullptr, false},
                      KernCase{"10.5", false, "The kern value must be between -1 and 10 em's.", false},
                      KernCase{"-1.01", false, "The kern value must be between -1 and 10 em's.", false},
                      KernCase{"", false, nullptr, true},
                      KernCase{"1-2", false, "The value entered is invalid.", false},
                      KernCase{"-", false, "The value entered is invalid.", false}));

// ---- Type Specs ----

TEST_F(DialogsTest, TypeSpecsStyleBoxesKeepNormalOrBoldAndItalic) {
    // The rule behind the clicks: Normal is checked exactly while Bold and Italic are both off,
    // and those two can be on together. Each press is sent, so the boxes can be read straight
    // after it.
    command(25860, {[&](HWND dlg) {
        auto checked = [&](int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; };
        EXPECT_TRUE(checked(ID_SPECS_NORMAL));
        press(dlg, ID_SPECS_BOLD);
        EXPECT_TRUE(checked(ID_SPECS_BOLD));
        EXPECT_FALSE(checked(ID_SPECS_NORMAL));
        press(dlg, ID_SPECS_ITALIC);
        EXPECT_TRUE(checked(ID_SPECS_ITALIC));
        press(dlg, ID_SPECS_BOLD);
        EXPECT_FALSE(checked(ID_SPECS_BOLD));
        EXPECT_FALSE(checked(ID_SPECS_NORMAL)) << "Italic still on";
        press(dlg, ID_SPECS_ITALIC);
        EXPECT_TRUE(checked(ID_SPECS_NORMAL)) << "both off checks Normal again";
        press(dlg, ID_SPECS_NORMAL);
        EXPECT_TRUE(checked(ID_SPECS_NORMAL)) << "clicking a checked Normal does nothing";
        // The other direction: here Normal is what gets clicked, and it has to switch Bold off
        // itself.
        press(dlg, ID_SPECS_BOLD);
        press(dlg, ID_SPECS_NORMAL);
        EXPECT_FALSE(checked(ID_SPECS_BOLD));
        EXPECT_TRUE(checked(ID_SPECS_NORMAL));
        press(dlg, IDCANCEL);
    }});
}

TEST_F(DialogsTest, TypeSpecsAnotherFaceAloneChangesOnlyTheFace) {
    std::string other;
    command(25860, {[&](HWND dlg) {
        HWND list = GetDlgItem(dlg, ID_SPECS_FACES);
        ASSERT_GE(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
        // "Times" is a stand-in name on this machine: it may have no entry to select.
        int cur = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
        EXPECT_EQ(itemText(dlg, ID_SPECS_SIZE), "48");
        EXPECT_EQ(SendDlgItemMessage(dlg, ID_SPECS_SIZE, CB_GETCOUNT, 0, 0), 13);
        // With nothing selected the current index is -1, and entry 0 is then picked, which is a
        // change too. Entry 1 is needed just when 0 is the current one, hence the check above for
        // at least two faces.
        int pick = cur == 0 ? 1 : 0;
        char face[64];
        SendMessage(list, LB_GETTEXT, (WPARAM)pick, (LPARAM)face);
        other = face;
        SendMessage(list, LB_SETCURSEL, (WPARAM)pick, 0);
        // Sent by hand, because LB_SETCURSEL does not notify the dialog, which copies the chosen
        // name into the face item on this message.
        SendMessage(dlg, WM_COMMAND, ID_SPECS_FACES,
                    MAKELPARAM(LOWORD((uintptr_t)list), LBN_SELCHANGE));
        EXPECT_EQ(itemText(dlg, ID_SPECS_FACE), other);
        press(dlg, IDOK);
    }});
    // OK was pressed with a size and a style showing too, but both equal the stored ones, so just
    // the face may count as changed.
    EXPECT_EQ(typeSpecsChangeMask(), SPECS_FACE);
    MainEDLock ed(main_);
    EXPECT_EQ(std::string(ed->defaultFaceName), other);
    EXPECT_EQ(ed->defaultSize, 48);
    EXPECT_EQ(ed->defaultWeight, 400);
}

TEST_F(DialogsTest, TypeSpecsWithoutASelectedFaceStillSetsSizeAndStyle) {
    std::string face;
    {
        // The block ends the lock before the dialog runs; the name is kept as a copy to compare
        // with afterwards.
        MainEDLock ed(main_);
        face = ed->defaultFaceName;
    }
    command(25860, {[&](HWND dlg) {
        // Index -1 clears the selection of a list box, the same state as when the current face has
        // no entry in the list.
        SendDlgItemMessage(dlg, ID_SPECS_FACES, LB_SETCURSEL, (WPARAM)-1, 0);
        SetDlgItemText(dlg, ID_SPECS_SIZE, "72");
        press(dlg, ID_SPECS_BOLD);
        press(dlg, IDOK);
    }});
    // The face bit must be missing: an empty selection means no change, not a change to an empty
    // name.
    EXPECT_EQ(typeSpecsChangeMask(), SPECS_SIZE | SPECS_STYLE);
    MainEDLock ed(main_);
    EXPECT_EQ(std::string(ed->defaultFaceName), face) << "no selection keeps the face";
    EXPECT_EQ(ed->defaultSize, 72);
    // 700 is the Windows weight for bold and 400, checked in the test before, the one for normal.
    EXPECT_EQ(ed->defaultWeight, 700);
}

struct SpecsSizeCase {
    const char *typed;
    bool accepted;
    const char *message;
};
class TypeSpecsSize : public DialogsTest, public ::testing::WithParamInterface<SpecsSizeCase> {};

TEST_P(TypeSpecsSize, RefusesSizesOutsideNineToSixHundred) {
    const SpecsSizeCase &c = GetParam();
    std::string after;
    // As with Font Size, the second step runs just after a refusal and cancels, which turns the
    // result into 0.
    int result = dialog(25860, {[&](HWND dlg) {
                                    SetDlgItemText(dlg, ID_SPECS_SIZE, c.typed);
                                    press(dlg, IDOK);
                                },
                                [&](HWND dlg) {
                                    after = itemText(dlg, ID_SPECS_SIZE);
                                    press(dlg, IDCANCEL);
                                }});
    EXPECT_EQ(result, c.accepted ? 1 : 0);
    if (!c.accepted) {
        EXPECT_EQ(after, "48");
    }
    if (c.message)
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.message});
    else
        EXPECT_TRUE(boxTexts().empty());
}

// The limits and messages are those of the Font Size dialog. 48 is in the list because pressing OK
// on an unchanged size must be accepted as well. An empty field and a lone "-" fall under the
// range message, "x9" under the invalid one.
INSTANTIATE_TEST_SUITE_P(Cases, TypeSpecsSize,
                         ::testing::Values(SpecsSizeCase{"9", true, nullptr},
                                           SpecsSizeCase{"600", true, nullptr},
                                           SpecsSizeCase{"48", true, nullptr},
                                           SpecsSizeCase{"8", false, kSizeMsg},
                                           SpecsSizeCase{"601", false, kSizeMsg},
                                           SpecsSizeCase{"", false, kSizeMsg},
                                           SpecsSizeCase{"-", false, kSizeMsg},
                                           SpecsSizeCase{"x9", false, kInvalid}));

// ---- Font ----

TEST_F(DialogsTest, FontOkWithoutASelectionStaysOpenAndWithOneAppliesIt) {
    bool stayed = false;
    std::string chosen;
    command(24575, {[&](HWND dlg) {
                        // Clears the selection the dialog may have opened with, so that OK finds
                        // no face to apply.
                        SendDlgItemMessage(dlg, ID_FONTS_LIST, LB_SETCURSEL, (WPARAM)-1, 0);
                        press(dlg, IDOK);
                    },
                    [&](HWND dlg) {
                        stayed = true;
                        HWND list = GetDlgItem(dlg, ID_FONTS_LIST);
                        int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
                        ASSERT_GT(n, 0);
                        char face[64];
                        SendMessage(list, LB_GETTEXT, (WPARAM)(n - 1), (LPARAM)face);
                        chosen = face;
                        // The dialog gets no notification of this selection, so OK has to ask the
                        // list for it. The last entry is taken, so one face is enough for the
                        // test.
                        SendMessage(list, LB_SETCURSEL, (WPARAM)(n - 1), 0);
                        press(dlg, IDOK);
                    }});
    EXPECT_TRUE(stayed);
    MainEDLock ed(main_);
    EXPECT_EQ(std::string(ed->defaultFaceName), chosen);
}

// ---- About ----

class AboutTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        cwHookOnDialogInit(nullptr);
        clock_ = 100000;
        cwHookSetClock(clock_);
    }
    void TearDown() override {
        cwHookSetClock(-1);
        DialogsTest::TearDown();
    }
    // Gives the expected credits from the program's own page function, so the tests compare pages
    // without repeating their text.
    std::string page(HINSTANCE inst, int n) {
        char text[1200];
        aboutPageText(inst, n, text, sizeof text);
        return text;
    }
    // Runs the box on the faked clock, 200 ms per idle turn, noting the credits
    // text at every second; stops after limit ms.
    std::vector<std::string> runAbout(int startup, long limit,
                                      std::function<void(HWND, long)> each = nullptr) {
        std::vector<std::string> seen;
        long start = clock_;
        // Time moves on only in this callback, so how long the box stays open depends on the
        // number of idle turns and not on the speed of the machine.
        cwHookWhenIdle([&] {
            HWND box = cwHookTopDialog();
            if (!box)
                return false;
            long t = clock_ - start;
            // Turns of 200 ms meet every whole second exactly, so seen[n] is the text at n seconds
            // and the number of entries tells how long the box was open.
            if (t % 1000 == 0)
                seen.push_back(itemText(box, ID_ABOUT_CREDITS));
            if (each)
                each(box, t);
            // Ends a box that does not close by itself, through the key press that closes it for a
            // user. The text at the limit has been noted by then, so a limit of 10000 leaves
            // eleven entries, 0 to 10.
            if (t >= limit) {
                PostMessage(box, WM_KEYDOWN, 'Q', 0);
                return true;
            }
            clock_ += 200;
            cwHookSetClock(clock_);
            return true;
        });
        MainEDLock ed(main_);
        // Returns when the box has closed, as doAbout runs its own message loop. All the turns
        // above happen inside this call.
        doAbout(main_, ed.get(), startup);
        // The callback refers to the list and other locals of this function and must not outlive
        // them.
        cwHookWhenIdle(nullptr);
        return seen;
    }
    long clock_ = 0;
};

TEST_F(AboutTest, HelpFormTurnsAPageEveryFourSecondsAndClosesAfterTheThird) {
    HINSTANCE inst = cwProgramInstance();
    bool mainDisabled = false;
    std::string version;
    std::vector<std::string> seen = runAbout(0, 20000, [&](HWND box, long t) {
        if (t == 0) {
            // Noted while the box is up, because the main window is enabled again by the time
            // runAbout returns.
            mainDisabled = !IsWindowEnabled(main_);
            version = itemText(box, ID_ABOUT_VERSION);
        }
    });
    // Guards the indexes below. The exact number is checked further down, after the pages: three
    // pages of four seconds fill entries 0 to 11.
    ASSERT_GE(seen.size(), 12u);
    EXPECT_EQ(seen[0], page(inst, 0));
    EXPECT_EQ(seen[3], page(inst, 0));
    EXPECT_EQ(seen[4], page(inst, 1));
    EXPECT_EQ(seen[8], page(inst, 2));
    EXPECT_EQ(seen[11], page(inst, 2));
    EXPECT_EQ(seen.size(), 12u) << "closed at 12 seconds";
    EXPECT_TRUE(mainDisabled);
    EXPECT_EQ(version, "Version 2.1");
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(cwHookTopDialog(), nullptr);
    EXPECT_NE(page(inst, 0).find("Contributors:"), std::string::npos);
    EXPECT_NE(page(inst, 1).find("Quality assurance:"), std::string::npos);
    EXPECT_NE(page(inst, 2).find("Thanks"), std::string::npos);
}

TEST_F(AboutTest, StartUpFormClosesByItselfAfterAboutFourSeconds) {
    std::vector<std::string> seen = runAbout(1, 20000);
    // The entry for the fourth second shows the box still open at 4000 ms; without one for the
    // fifth it must have closed before 5000.
    EXPECT_EQ(seen.size(), 5u) << "seen at 0 to 4 seconds, gone just after";
    EXPECT_TRUE(IsWindowEnabled(main_));
}

TEST_F(AboutTest, ShiftHeldSlowsTheStartUpFormAndStopsTheHelpForm) {
    cwHookSetKeyDown(VK_SHIFT, true);
    std::vector<std::string> startup = runAbout(1, 20000);
    std::vector<std::string> help = runAbout(0, 10000);
    // The held key is state shared by the whole program, so it is released before the checks, of
    // which the ASSERT can leave the test early.
    cwHookSetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(startup.size(), 8u) << "seen at 0 to 7 seconds, gone at the eighth";
    // Eleven entries mean that the limit of 10000 ms was reached. Without Shift the help form
    // would have turned pages at 4 and 8 seconds by then.
    ASSERT_EQ(help.size(), 11u) << "still open at 10 seconds, then closed by a key";
    EXPECT_EQ(help[10], help[0]) << "no page turned";
}

TEST_F(AboutTest, AnyKeyButShiftClosesItAtOnce) {
    std::vector<std::string> seen = runAbout(0, 20000, [&](HWND box, long t) {
        if (t == 0)
            PostMessage(box, WM_KEYDOWN, VK_SHIFT, 0);
        if (t == 200)  // the release of the Return that chose the menu item
            PostMessage(box, WM_KEYUP, VK_RETURN, 0);
        if (t == 400)
            PostMessage(box, WM_KEYDOWN, VK_SPACE, 0);
    });
    // One entry, the one at 0, means the box closed before a full second had passed; the Space
    // comes at 400 ms.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(IsWindowEnabled(main_));
}

TEST_F(AboutTest, QuitTakenByItsLoopIsPassedOn) {
    runAbout(0, 20000, [&](HWND, long t) {
        // The quit message reaches the box's own loop first. That loop has to end and post it
        // again, or the program's main loop would not learn that it should stop.
        if (t == 200)
            PostQuitMessage(3);
    });
    EXPECT_TRUE(IsWindowEnabled(main_));
    MSG m;
    // Taking the message off the queue proves it was passed on and also keeps it from ending later
    // loops. Its wParam must still hold the exit code 3.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
}

// A control of an unregistered window class cannot be created, and that makes the creation of the
// whole dialog fail.
const CWDialogItemResource kBroken[] = {{"NoSuchClass", 101, 0, 0, 10, 10, 0, ""}};
const CWDialogResource kBrokenAbout[] = {
    {MAKEINTRESOURCE(4), "", 0, 0, 50, 50, WS_POPUP, 0, nullptr, kBroken, 1}};

TEST_F(AboutTest, ABoxThatCannotBeMadeGivesTheMainWindowBack) {
    // Counted beforehand, as the running program may hold instances of its own; what matters is
    // that the failed call leaves none behind.
    int before = cwHookLiveProcInstances();
    cwRegisterDialogTemplates(kBrokenAbout, 1);
    MainEDLock ed(main_);
    EXPECT_EQ(doAbout(main_, ed.get(), 0), 0);
    // Withdrawn before the checks, so that the broken template does not stay in place for later
    // tests.
    cwUnregisterDialogTemplates(kBrokenAbout);
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(cwHookLiveProcInstances(), before) << "every instance freed";
}

}  // namespace
