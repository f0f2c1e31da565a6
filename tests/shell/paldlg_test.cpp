// The Palette dialog in the running program, driven through its controls:
// saving with its refusals and question, typing and scrolling values in CMYK
// and RGB, removing, and what OK and Cancel leave behind.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "colour/palette.h"
#include "colour/paldlg.h"
#include "colour/palmenu.h"
#include "colour/prof_mgr.h"
#include "core/mained.h"
#include "core/memory.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"

#include "shell/dlg_mgr.h"

#include "running_program.h"

namespace {

// Fixture that runs the palette dialog against the running program and compares three places a
// colour can live: the dialog's working copy, the main window's current palette, and the palettes
// stored in the settings file. Each has its own reader below, so a test can show which of them an
// action reached.
class PaletteDialog : public shelltest::RunningProgramTest {
protected:
    void SetUp() override {
        shelltest::RunningProgramTest::SetUp();
        open();
    }
    void TearDown() override {
        // dlg_ keeps its old value after OK or Cancel, so IsWindow decides whether a window is
        // left to destroy. This comes before the base TearDown, while the main window that owns
        // the dialog still exists.
        if (dlg_ && IsWindow(dlg_))
            DestroyWindow(dlg_);
        shelltest::RunningProgramTest::TearDown();
    }
    // Tests call this again midway to start a fresh dialog, for example after changing the store
    // behind its back. A dialog still open is destroyed first, which drops its unsaved edits.
    void open() {
        if (dlg_ && IsWindow(dlg_))
            DestroyWindow(dlg_);
        {
            // As doDialog runs it, without the modal loop.
            MainEDLock ed(main_);
            // Set before CreateDialog because WM_INITDIALOG is sent inside that call. The inner
            // scope releases the lock before the dialog procedure runs.
            ed->dialogCommand = PALETTE_OTHER_ITEM;
        }
        dlg_ = CreateDialog(cwProgramInstance(), MAKEINTRESOURCE(3), main_, DialogsFunc);
        ASSERT_NE(dlg_, nullptr);
        // Boxes recorded before or during opening are dropped, so boxes() reports only what the
        // test does from here on. Check earlier boxes before calling open() again.
        cwHookClearMessageBoxes();
    }
    std::string text(int id) {
        char buf[256] = {};
        GetDlgItemText(dlg_, id, buf, sizeof buf);
        return buf;
    }
    // Setting an edit's text notifies the dialog within the call, as typing does, so tests can
    // read the result on the next line.
    void type(int id, const char *t) { SetDlgItemText(dlg_, id, t); }
    void press(int id) {
        SendDlgItemMessage(dlg_, id, BM_CLICK, 0, 0);
        cwHookPump();
    }
    // The message uses the 16-bit layout: the code in wParam, the position (0) in the low word of
    // lParam, and the low 16 bits of the scroll bar's handle in its high word.
    void scroll(int id, int code) {
        SendMessage(dlg_, WM_VSCROLL, (WPARAM)code,
                    MAKELPARAM(0, LOWORD((uintptr_t)GetDlgItem(dlg_, id))));
    }
    int bar(int id) { return GetScrollPos(GetDlgItem(dlg_, id), SB_CTL); }
    std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const CWRecordedBox &b : cwHookMessageBoxes())
            out.push_back(b.text);
        return out;
    }
    // The dialog's own copy of colour i as cyan, magenta, yellow and black, in percent. Edits land
    // here at once.
    std::vector<int> working(int i) {
        MainEDLock ed(main_);
        BlockLock<CWColorTable> t(ed->hDlgColorTable);
        return {t->entry[i][0], t->entry[i][1], t->entry[i][2], t->entry[i][3]};
    }
    // The same four inks from the main window's table, which changes on OK but not on Cancel.
    std::vector<int> current(int i) {
        MainEDLock ed(main_);
        BlockLock<CWColorTable> t(ed->hColorTable);
        return {t->entry[i][0], t->entry[i][1], t->entry[i][2], t->entry[i][3]};
    }
    // Colour i as red, green and blue from the main window's GDI palette. It is held apart from
    // the ink table, so tests check both.
    COLORREF currentScreen(int i) {
        MainEDLock ed(main_);
        PALETTEENTRY pe{};
        GetPaletteEntries(ed->hPalette, (UINT)i, 1, &pe);
        return RGB(pe.peRed, pe.peGreen, pe.peBlue);
    }
    COLORREF workingScreen(int i) {
        MainEDLock ed(main_);
        PALETTEENTRY pe{};
        GetPaletteEntries(ed->hDlgPalette, (UINT)i, 1, &pe);
        return RGB(pe.peRed, pe.peGreen, pe.peBlue);
    }
    // Reads colour i of a stored palette into a temporary table, leaving the working and current
    // ones alone. If getPalette finds nothing the vector stays empty, so comparing it with four
    // inks fails.
    std::vector<int> stored(const char *name, int i) {
        HGLOBAL t = GlobalAlloc(GHND, CW_COLOR_TABLE_BYTES);
        std::vector<int> out;
        if (getPalette(main_, name, t)) {
            BlockLock<CWColorTable> table(t);
            out = {table->entry[i][0], table->entry[i][1], table->entry[i][2], table->entry[i][3]};
        }
        GlobalFree(t);
        return out;
    }
    std::vector<std::string> paletteItems() {
        HMENU pal = GetSubMenu(GetSubMenu(GetMenu(main_), 5), 0);
        std::vector<std::string> out;
        for (int i = 0; i < GetMenuItemCount(pal); i++) {
            char t[64] = {};
            GetMenuString(pal, (UINT)i, t, sizeof t, MF_BYPOSITION);
            out.push_back(t);
        }
        return out;
    }
    std::string currentName() {
        MainEDLock ed(main_);
        return ed->paletteName;
    }
    HWND dlg_ = 0;
};

const char kStandardRefused[] = "The Standard palette cannot be replaced. Select a different name.";

struct Refusal {
    const char *typed;
    const char *message;
};

class PaletteDialogRefusal : public PaletteDialog, public ::testing::WithParamInterface<Refusal> {};

// The whole settings file is compared before and after, so a stray write to any section fails the
// test, not just a new name.
TEST_P(PaletteDialogRefusal, SaveRefusesWithItsMessageAndWritesNothing) {
    std::ifstream before(std::string(cwSettingsDir()) + "/CWPALETT.INI");
    std::stringstream was;
    was << before.rdbuf();
    type(IDC_PAL_NAMES, GetParam().typed);
    press(IDC_PAL_SAVE);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], GetParam().message);
    std::ifstream after(std::string(cwSettingsDir()) + "/CWPALETT.INI");
    std::stringstream now;
    now << after.rdbuf();
    EXPECT_EQ(now.str(), was.str());
    EXPECT_EQ(paletteItems(), (std::vector<std::string>{"Standard", "&Other..."}));
}

// Only the first word counts and case is ignored: "  StAnDaRd extra" comes down to "StAnDaRd" and
// is refused as Standard. Text of blanks alone leaves no word and gets the same message as an
// empty edit.
INSTANTIATE_TEST_SUITE_P(
    Names, PaletteDialogRefusal,
    ::testing::Values(Refusal{"standard", kStandardRefused}, Refusal{"STANDARD", kStandardRefused},
                      Refusal{"  StAnDaRd extra", kStandardRefused},
                      Refusal{"", "Enter a palette name."}, Refusal{"   ", "Enter a palette name."},
                      Refusal{"a]b", "\"a]b\" cannot be a palette name. A palette name is one word of "
                                     "at most 31 characters, without [ ] = or ;."},
                      Refusal{"x=1", "\"x=1\" cannot be a palette name. A palette name is one word of "
                                     "at most 31 characters, without [ ] = or ;."}));

TEST_F(PaletteDialog, SavesTheFirstWordAndAddsItToTheMenus) {
    type(IDC_PAL_NAMES, "  Sunset glow");
    press(IDC_PAL_SAVE);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(isNameInUse(main_, "Sunset"));
    EXPECT_FALSE(isNameInUse(main_, "glow"));
    EXPECT_EQ(paletteItems(), (std::vector<std::string>{"Standard", "Sunset", "&Other..."}));
    EXPECT_EQ(text(IDC_PAL_NAMES), "Sunset");
}

TEST_F(PaletteDialog, OnlyAnotherExistingNameAsksToOverwrite) {
    HGLOBAL t = GlobalAlloc(GHND, CW_COLOR_TABLE_BYTES);
    ASSERT_TRUE(fillStandardPalette(t, 0));
    // Stored directly, without going through the dialog, so no menu learns of it; the last check
    // relies on that.
    ASSERT_EQ(putPalette(main_, "Other", t), 1);
    GlobalFree(t);
    open();
    type(IDC_PAL_NAMES, "Mine");
    press(IDC_PAL_SAVE);
    type(IDC_PAL_NAMES, "MINE");  // the palette just loaded, in another case
    press(IDC_PAL_SAVE);
    EXPECT_TRUE(boxes().empty());

    // Standard has 0 black in colour 0, so 40 tells an overwritten Other from an untouched one.
    type(IDC_PAL_CMYK_EDIT + 3, "40");  // colour 0's black
    // The answer is queued before the press, because the box is raised and answered while the
    // click is being handled.
    cwHookScriptAnswers({IDNO});
    type(IDC_PAL_NAMES, "other");
    press(IDC_PAL_SAVE);
    ASSERT_EQ(boxes(), std::vector<std::string>{"\"OTHER\" already exists. Overwrite the palette?"});
    EXPECT_EQ(cwHookMessageBoxes()[0].style & (MB_YESNO | MB_ICONQUESTION), (UINT)(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(stored("Other", 0)[3], 0) << "No leaves it as it was";
    cwHookScriptAnswers({IDYES});
    // The edit still names Other, so the same question comes up again and this time takes the Yes.
    press(IDC_PAL_SAVE);
    EXPECT_EQ(stored("Other", 0)[3], 40);
    EXPECT_EQ(paletteItems(), (std::vector<std::string>{"Standard", "Mine", "&Other..."}))
        << "Other was stored before this run's menus were built only in the file";
}

// 50 % red is 50 * 255 / 100 = 127, moved up to 128, the first position that
// shows 50 again; cyan, magenta and yellow follow, black stays.
TEST_F(PaletteDialog, FiftyPercentRedGives128AndKeepsBlack) {
    // Black is made nonzero first; otherwise keeping it could not be told from resetting it to 0.
    type(IDC_PAL_CMYK_EDIT + 3, "20");
    std::vector<int> before = working(0);
    EXPECT_EQ(before[3], 20);
    type(IDC_PAL_RGB_EDIT, "50");
    // In whole numbers 127 * 100 / 255 is 49, while 128 * 100 / 255 is 50.
    EXPECT_EQ(bar(IDC_PAL_RGB_BAR), 128);
    EXPECT_EQ(GetRValue(workingScreen(0)), 128);
    std::vector<int> after = working(0);
    // The expected inks come from the same conversion, fed with the working screen colour, so this
    // checks that the dialog applies it with the old black, not the conversion itself.
    const CWCMYK *expect = RGBtoCMYK(workingScreen(0), 20);
    EXPECT_EQ(after, (std::vector<int>{expect->c, expect->m, expect->y, 20}));
    EXPECT_EQ(text(IDC_PAL_RGB_EDIT), "50");
    EXPECT_EQ(text(IDC_PAL_CMYK_EDIT), std::to_string(expect->c));
    EXPECT_EQ(bar(IDC_PAL_CMYK_BAR), expect->c);
}

struct Typed {
    const char *text;
    int applied;       // the cyan of colour 2 afterwards (Standard red: 0)
    const char *shown; // the edit afterwards
};

class PaletteDialogTyping : public PaletteDialog, public ::testing::WithParamInterface<Typed> {};

TEST_P(PaletteDialogTyping, EditsTakeOnlyNumbersUpTo100) {
    SendMessage(GetDlgItem(dlg_, IDC_PAL_SWATCH_FIRST + 2), WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    // A starting value that differs from Standard's 0, so text that is refused shows as a return
    // to 30 and an empty edit as a drop to 0.
    type(IDC_PAL_CMYK_EDIT, "30");
    type(IDC_PAL_CMYK_EDIT, GetParam().text);
    EXPECT_EQ(working(2)[0], GetParam().applied);
    EXPECT_EQ(bar(IDC_PAL_CMYK_BAR), GetParam().applied);
    EXPECT_EQ(text(IDC_PAL_CMYK_EDIT), GetParam().shown);
    type(IDC_PAL_NAMES, "Typed");
    press(IDC_PAL_SAVE);
    EXPECT_EQ(stored("Typed", 2)[0], GetParam().applied);
}

// Numbers above 100 are cut to 100 and the edit is rewritten. Empty text counts as 0 and
// surrounding blanks are accepted, both left as typed. Anything else, a sign or a stray letter
// included, puts back the previous 30.
INSTANTIATE_TEST_SUITE_P(Texts, PaletteDialogTyping,
                         ::testing::Values(Typed{"55", 55, "55"}, Typed{"100", 100, "100"},
                                           Typed{"999", 100, "100"}, Typed{"12345678", 100, "100"},
                                           Typed{"", 0, ""}, Typed{" 7 ", 7, " 7 "},
                                           Typed{"abc", 30, "30"}, Typed{"-5", 30, "30"},
                                           Typed{"4x", 30, "30"}, Typed{"1e2", 30, "30"}));

TEST_F(PaletteDialog, ScrollArrowsStepByOneShownPercent) {
    SendMessage(GetDlgItem(dlg_, IDC_PAL_SWATCH_FIRST), WM_LBUTTONDOWN, 0, 0);  // black
    scroll(IDC_PAL_RGB_BAR, SB_LINEUP);
    // One percent is 1 * 255 / 100 = 2, but 2 shows as 0 again, so the position moves up to 3,
    // where 3 * 100 / 255 = 1.
    EXPECT_EQ(bar(IDC_PAL_RGB_BAR), 3);
    EXPECT_EQ(text(IDC_PAL_RGB_EDIT), "1");
    scroll(IDC_PAL_RGB_BAR, SB_LINEDOWN);
    // The first step down already reaches 0; the second shows that the bar stops there.
    scroll(IDC_PAL_RGB_BAR, SB_LINEDOWN);
    EXPECT_EQ(bar(IDC_PAL_RGB_BAR), 0);
    scroll(IDC_PAL_RGB_BAR, SB_PAGEUP);
    EXPECT_EQ(bar(IDC_PAL_RGB_BAR), 0) << "only the arrows act";
    scroll(IDC_PAL_CMYK_BAR, SB_LINEUP);
    EXPECT_EQ(working(0)[0], 100) << "held at the top";
    scroll(IDC_PAL_CMYK_BAR, SB_LINEDOWN);
    EXPECT_EQ(working(0)[0], 99);
}

TEST_F(PaletteDialog, CancelLeavesTheSwatchesAndOkChangesThemWithoutSaving) {
    SendMessage(GetDlgItem(dlg_, IDC_PAL_SWATCH_FIRST + 5), WM_LBUTTONDOWN, 0, 0);
    type(IDC_PAL_CMYK_EDIT + 1, "40");
    ASSERT_EQ(working(5)[1], 40);
    std::vector<int> was = current(5);
    COLORREF wasScreen = currentScreen(5);
    press(IDCANCEL);
    EXPECT_EQ(current(5), was);
    EXPECT_EQ(currentScreen(5), wasScreen);

    open();
    EXPECT_EQ(working(5), was) << "the dialog starts from the current palette";
    SendMessage(GetDlgItem(dlg_, IDC_PAL_SWATCH_FIRST + 5), WM_LBUTTONDOWN, 0, 0);
    type(IDC_PAL_CMYK_EDIT + 1, "40");
    press(IDOK);
    EXPECT_EQ(current(5)[1], 40);
    // Only magenta was edited; the other three inks are those colour 5 has in Standard.
    EXPECT_EQ(currentScreen(5), CMYKtoRGB(100, 40, 0, 0));
    EXPECT_EQ(stored("Standard", 5), was) << "nothing saved";
}

TEST_F(PaletteDialog, RemovingTheCurrentPaletteMakesStandardCurrent) {
    // Makes colour 0 differ from Standard's, so the later comparisons prove that the colours were
    // reloaded and not only the name.
    type(IDC_PAL_CMYK_EDIT, "10");
    type(IDC_PAL_NAMES, "Gone");
    press(IDC_PAL_SAVE);
    press(IDOK);
    ASSERT_EQ(currentName(), "Gone");
    open();
    EXPECT_EQ(text(IDC_PAL_NAMES), "Gone");
    // No comes first and must leave the palette in place; the question is then asked again, which
    // is why two identical boxes are expected.
    cwHookScriptAnswers({IDNO});
    press(IDC_PAL_REMOVE);
    EXPECT_TRUE(isNameInUse(main_, "Gone"));
    cwHookScriptAnswers({IDYES});
    press(IDC_PAL_REMOVE);
    EXPECT_EQ(boxes(), (std::vector<std::string>(2, "Are you sure you want to remove this palette?")));
    EXPECT_FALSE(isNameInUse(main_, "Gone"));
    EXPECT_EQ(paletteItems(), (std::vector<std::string>{"Standard", "&Other..."}));
    EXPECT_EQ(currentName(), "Standard");
    EXPECT_EQ(current(0), stored("Standard", 0));
    EXPECT_EQ(working(0), stored("Standard", 0));
    cwHookClearMessageBoxes();
    type(IDC_PAL_NAMES, "standard");
    press(IDC_PAL_REMOVE);
    EXPECT_EQ(boxes(), std::vector<std::string>{kStandardRefused});
}

TEST_F(PaletteDialog, RevertAndChoosingANameLoadTheStoredPalette) {
    type(IDC_PAL_CMYK_EDIT, "10");
    type(IDC_PAL_NAMES, "Keep");
    press(IDC_PAL_SAVE);
    // This value exists only in the working copy, so Revert has to bring back the saved 10.
    type(IDC_PAL_CMYK_EDIT, "77");
    press(IDC_PAL_REVERT);
    EXPECT_EQ(working(0)[0], 10);
    EXPECT_EQ(text(IDC_PAL_CMYK_EDIT), "10");
    LRESULT at = SendDlgItemMessage(dlg_, IDC_PAL_NAMES, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"Standard");
    SendDlgItemMessage(dlg_, IDC_PAL_NAMES, CB_SETCURSEL, (WPARAM)at, 0);
    // CB_SETCURSEL sends no notification to the parent, so the selection change a user would cause
    // is sent by hand, again in the 16-bit layout.
    SendMessage(dlg_, WM_COMMAND, IDC_PAL_NAMES,
                MAKELPARAM(LOWORD((uintptr_t)GetDlgItem(dlg_, IDC_PAL_NAMES)), CBN_SELCHANGE));
    EXPECT_EQ(working(0), stored("Standard", 0));
}

TEST_F(PaletteDialog, AHundredTwentyNinthPaletteIsRefusedWithAMessage) {
    // Fills the name list from 0 to CW_PALETTE_INDEX_MAX - 1, leaving no free number for another
    // palette.
    std::string text = "[Palette Names]\n0=Standard\n";
    for (int i = 1; i < CW_PALETTE_INDEX_MAX; i++)
        text += std::to_string(i) + "=P" + std::to_string(i) + "\n";
    std::ifstream in(std::string(cwSettingsDir()) + "/CWPALETT.INI");
    std::stringstream standard;
    standard << in.rdbuf();
    // Everything from the Standard section on is kept, so Standard's colours survive the rewrite
    // of the name list.
    std::string sections = standard.str().substr(standard.str().find("[Standard]"));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the dialog is opened again.
    std::ofstream(std::string(cwSettingsDir()) + "/CWPALETT.INI") << text << sections;
    open();
    type(IDC_PAL_NAMES, "OneMore");
    press(IDC_PAL_SAVE);
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "No more palettes can be saved. Remove a palette you no longer use first."});
    EXPECT_FALSE(isNameInUse(main_, "OneMore"));
    // The menus were built before the file was rewritten, so they still hold just Standard and
    // "&Other...".
    EXPECT_EQ(paletteItems().size(), 2u);
}

}  // namespace
