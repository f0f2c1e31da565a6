// The file dialog in the running program, driven as a user would: its lists,
// patterns typed into the name field, folders, the type list, "&Info..." and
// the overwrite question.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/mained.h"
#include "io/filedlg.h"
#include "io/nativefmt.h"
#include "io/wd_open.h"
#include "platform/dialog.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "tests/io/native_bytes.h"
#include "tests/shell/running_program.h"
#include "type/caret.h"
#include "tests/support/dialog_steps.h"

using namespace nativetest;

namespace {

// Steps that end the dialog with 0 when they run out.
struct Steps : testsupport::DialogSteps {
    // The fallback closes a dialog that is still open after its last step, so a failed expectation
    // cannot leave the modal loop running for ever.
    explicit Steps(std::vector<Step> steps) : DialogSteps(std::move(steps), [](HWND dlg) { EndDialog(dlg, 0); }) {}
};

// The dialog's control numbers. The helpers below reach the controls through these alone, so they
// must stay in step with the dialog itself.
enum { ID_NAME = 102, ID_FOLDER = 104, ID_FILES = 106, ID_FOLDERS = 107, ID_TYPES = 109, ID_INFO = 112, ID_TYPE_LABEL = 113 };

typedef testsupport::DialogSteps::Step Step;


// Reads the items in the order shown. List boxes and combo boxes answer to different message
// numbers, so combo must be true for ID_TYPES and false for the file and folder lists.
std::vector<std::string> listItems(HWND dlg, int id, bool combo = false) {
    std::vector<std::string> out;
    // An error answer is negative and gives an empty result, since the loop then never runs.
    int n = (int)SendDlgItemMessage(dlg, id, combo ? (UINT)CB_GETCOUNT : (UINT)LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        // Cleared on each pass, so an item that cannot be fetched shows as an empty string and not
        // as the one before it. The fetch takes no length, so items must stay under 512 bytes.
        char text[512] = "";
        SendDlgItemMessage(dlg, id, combo ? (UINT)CB_GETLBTEXT : (UINT)LB_GETTEXT, (WPARAM)i, (LPARAM)text);
        out.push_back(text);
    }
    return out;
}

// Longer text is cut to 4095 bytes.
std::string itemText(HWND dlg, int id) {
    char text[4096] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

std::string caption(HWND dlg) {
    char text[256] = "";
    GetWindowText(dlg, text, sizeof text);
    return text;
}

// The user's hands in the dialog.
void typeName(HWND dlg, const std::string &text) { SetDlgItemText(dlg, ID_NAME, text.c_str()); }
// SendMessage returns only after the click has been handled, so whatever the button does, even
// closing the dialog, has happened before the step goes on.
void press(HWND dlg, int id) { SendMessage(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }
// Selects an item and reports it as the list itself would. A missing item fails the test but
// returns from this helper only; the calling step runs on.
void pick(HWND dlg, int list, const std::string &item, UINT code) {
    int i = (int)SendDlgItemMessage(dlg, list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)item.c_str());
    ASSERT_GE(i, 0) << item;
    SendDlgItemMessage(dlg, list, LB_SETCURSEL, (WPARAM)i, 0);
    // Setting the selection by message sends no notification, so the dialog would not learn of it
    // without this. The control's number travels in wParam and the notification code in the high
    // word of lParam.
    SendMessage(dlg, WM_COMMAND, (WPARAM)list, MAKELPARAM(0, LBN_SELCHANGE));
    // A double click comes after the selection change, in the order a mouse would cause them.
    if (code == LBN_DBLCLK)
        SendMessage(dlg, WM_COMMAND, (WPARAM)list, MAKELPARAM(0, LBN_DBLCLK));
}
// The same for the type list: CB_SETCURSEL alone would leave title, pattern and name as they were.
void chooseType(HWND dlg, const std::string &type) {
    int i = (int)SendDlgItemMessage(dlg, ID_TYPES, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)type.c_str());
    ASSERT_GE(i, 0) << type;
    SendDlgItemMessage(dlg, ID_TYPES, CB_SETCURSEL, (WPARAM)i, 0);
    SendMessage(dlg, WM_COMMAND, ID_TYPES, MAKELPARAM(0, CBN_SELCHANGE));
}

// Gives each test the running program with an empty document and a new folder of known contents,
// where the dialog starts.
class FileDialog : public shelltest::RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        // The quit message an earlier test's program posted at its end would
        // end the first dialog's loop.
        MSG m;
        while (PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        char tmpl[] = "/tmp/cwdialog.XXXXXX";
        dir_ = mkdtemp(tmpl);
        setFileChooser(nullptr);  // the real dialog
        // The two names differ in letter case to try both the pattern and the sorting. The
        // documents are real, as a.cwl is opened by the tests.
        writeFile(dir_ + "/a.cwl", sampleDocument());
        writeFile(dir_ + "/B.CWL", sampleDocument());
        // Only ever listed, so its contents need not be a metafile.
        writeFile(dir_ + "/c.wmf", Bytes{1, 2, 3});
        mkdir((dir_ + "/sub").c_str(), 0755);
        // Must not turn up in the folder list; the first test compares that list whole.
        mkdir((dir_ + "/.hidden").c_str(), 0755);
        writeFile(dir_ + "/sub/inner.cwl", sampleDocument());
        // The dialog starts in the folder held here, so it has to be set before a test calls
        // run().
        MainEDLock ed(main_);
        strcpy(ed->dialogDir, dir_.c_str());
    }
    void TearDown() override {
        cwHookWhenIdle(nullptr);
        stopCaretBlink(draw_);
        // A test may have closed the window already. Otherwise the changed mark is cleared, so
        // that the program's end finds no unsaved document to ask about.
        if (main_ && IsWindow(main_)) {
            MainEDLock ed(main_);
            ed->docFlags &= (BYTE)~DOC_CHANGED;
        }
        RunningProgramTest::TearDown();
        resetCaretState();
        std::string cmd = "rm -rf " + dir_;
        (void)system(cmd.c_str());
    }
    // Runs one file command with its steps. The steps object has to exist before doFile opens the
    // dialog and outlive it. The tests see 4098 bring up Open, 4100 Save As, and 4099 the save
    // with the native type alone. The result is 1 when a file was opened or saved and 0 after
    // Cancel or when the steps ran out; done receives the number of steps that ran, which tells
    // those last two apart.
    int run(UINT command, std::vector<Step> steps, size_t *done = nullptr) {
        Steps s(std::move(steps));
        int r = doFile(main_, command);
        if (done)
            *done = s.done();
        return r;
    }
    // The lock ends with the call, so nothing stays locked while a later dialog runs.
    int elements() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
    std::string dialogDir() {
        MainEDLock ed(main_);
        return ed->dialogDir;
    }
    std::string dir_;
};

TEST_F(FileDialog, OpenListsTheFolderAndOpensTheChosenFile) {
    int r = run(4098, {[&](HWND dlg) {
                           EXPECT_EQ(caption(dlg), "Open");
                           // B.CWL matches the lower-case pattern and follows a.cwl, although a
                           // plain byte order would put the capital first.
                           EXPECT_EQ(listItems(dlg, ID_FILES), (std::vector<std::string>{"a.cwl", "B.CWL"}));
                           EXPECT_EQ(listItems(dlg, ID_FOLDERS),
                                     (std::vector<std::string>{"..", "sub/", "~", "/"}));
                           EXPECT_EQ(itemText(dlg, ID_FOLDER), dir_);
                           EXPECT_EQ(itemText(dlg, ID_NAME), "*.cwl");
                           // Opening has no type to choose, so the list and its label are hidden.
                           // Info stays disabled until a file is picked.
                           EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, ID_TYPES)));
                           EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, ID_TYPE_LABEL)));
                           EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, ID_INFO)));
                       },
                       [&](HWND dlg) {
                           pick(dlg, ID_FILES, "a.cwl", LBN_SELCHANGE);
                           EXPECT_EQ(itemText(dlg, ID_NAME), "a.cwl");
                           EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, ID_INFO)));
                       },
                       [&](HWND dlg) { pick(dlg, ID_FILES, "a.cwl", LBN_DBLCLK); }});
    EXPECT_EQ(r, 1);
    // Two is the number of elements that sampleDocument() writes.
    EXPECT_EQ(elements(), 2);
    MainEDLock ed(main_);
    EXPECT_EQ(std::string(ed->docPath), dir_ + "/a.cwl");
}

TEST_F(FileDialog, PatternsAndFoldersTypedOrChosenKeepTheDialogOpen) {
    size_t done = 0;
    int r = run(4098,
                {[&](HWND dlg) {
                     typeName(dlg, "*.WMF");
                     press(dlg, IDOK);
                 },
                 [&](HWND dlg) {
                     EXPECT_EQ(listItems(dlg, ID_FILES), (std::vector<std::string>{"c.wmf"}));
                     // Folder and pattern in one entry: the dialog enters sub and lists by the
                     // pattern there.
                     typeName(dlg, "sub/*.cwl");
                     press(dlg, IDOK);
                 },
                 [&](HWND dlg) {
                     EXPECT_EQ(itemText(dlg, ID_FOLDER), dir_ + "/sub");
                     EXPECT_EQ(listItems(dlg, ID_FILES), (std::vector<std::string>{"inner.cwl"}));
                     // A single click only proposes the parent with the current pattern in the
                     // name field. The double click goes there, after which the name is the bare
                     // pattern again.
                     pick(dlg, ID_FOLDERS, "..", LBN_SELCHANGE);
                     EXPECT_EQ(itemText(dlg, ID_NAME), dir_ + "/*.cwl");
                     pick(dlg, ID_FOLDERS, "..", LBN_DBLCLK);
                 },
                 [&](HWND dlg) {
                     EXPECT_EQ(itemText(dlg, ID_FOLDER), dir_);
                     EXPECT_EQ(itemText(dlg, ID_NAME), "*.cwl");
                     typeName(dlg, "missing");  // gets the type: missing.cwl
                     press(dlg, IDOK);
                 },
                 [&](HWND dlg) {
                     // Exactly one box so far also shows that the pattern and folder steps before
                     // raised none.
                     ASSERT_EQ(cwHookMessageBoxes().size(), 1u);
                     EXPECT_EQ(cwHookMessageBoxes()[0].text, "\"" + dir_ + "/missing.cwl\" could not be found.");
                     typeName(dlg, "sub");  // a folder by name is entered
                     press(dlg, IDOK);
                 },
                 [&](HWND dlg) {
                     EXPECT_EQ(itemText(dlg, ID_FOLDER), dir_ + "/sub");
                     pick(dlg, ID_FOLDERS, "/", LBN_DBLCLK);
                 },
                 [&](HWND dlg) {
                     EXPECT_EQ(itemText(dlg, ID_FOLDER), "/");
                     auto folders = listItems(dlg, ID_FOLDERS);
                     EXPECT_EQ(std::count(folders.begin(), folders.end(), ".."), 0);  // nothing above the root
                     EXPECT_EQ(std::count(folders.begin(), folders.end(), "tmp/"), 1);
                     pick(dlg, ID_FOLDERS, "~", LBN_DBLCLK);
                 },
                 [&](HWND dlg) {
                     EXPECT_EQ(itemText(dlg, ID_FOLDER), cwHomeFolder());
                     press(dlg, IDCANCEL);
                 }},
                &done);
    // Cancel and the fallback for exhausted steps both give 0, so only this count proves that the
    // last step was reached.
    EXPECT_EQ(done, 8u);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(elements(), 0);
}

TEST_F(FileDialog, SaveAsAsksBeforeOverwritingAndAddsTheType) {
    // Opening a.cwl first gives the document the name that Save As proposes later.
    ASSERT_EQ(run(4098, {[&](HWND dlg) {
                  typeName(dlg, "a.cwl");
                  press(dlg, IDOK);
              }}),
              1);
    // The answers are used up in order, one for each question. The first save below asks nothing,
    // so both are left for the second: No, then Yes.
    cwHookScriptAnswers({IDNO, IDYES});
    size_t done = 0;
    int r = run(4100,
                {[&](HWND dlg) {
                     EXPECT_EQ(caption(dlg), "Save As");
                     EXPECT_EQ(listItems(dlg, ID_TYPES, true),
                               (std::vector<std::string>{"CWL", "EPS", "VX", "WMF", "PDF", "SVG"}));
                     EXPECT_EQ(itemText(dlg, ID_NAME), "a.cwl");  // the document's name proposed
                     // The folder's B.CWL is another file, since names on disk differ by letter
                     // case.
                     typeName(dlg, "B");
                     press(dlg, IDOK);  // B.cwl does not exist: saved without a question
                 }},
                &done);
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(cwHookMessageBoxes().empty());
    EXPECT_TRUE(cwFileExists((dir_ + "/B.cwl").c_str()));
    r = run(4100, {[&](HWND dlg) {
                       // A name ending in a dot is completed too: "a." becomes a.cwl.
                       typeName(dlg, "a.");
                       press(dlg, IDOK);  // a.cwl exists: No keeps the dialog
                   },
                   [&](HWND dlg) {
                       ASSERT_EQ(cwHookMessageBoxes().size(), 1u);
                       EXPECT_EQ(cwHookMessageBoxes()[0].text, "\"" + dir_ + "/a.cwl\" already exists. Overwrite the file?");
                       press(dlg, IDOK);  // Yes
                   }});
    EXPECT_EQ(r, 1);
    // Pressing OK again after No asks the question afresh, hence two boxes.
    EXPECT_EQ(cwHookMessageBoxes().size(), 2u);
    MainEDLock ed(main_);
    EXPECT_EQ(std::string(ed->docPath), dir_ + "/a.cwl");
}

TEST_F(FileDialog, TheTypeListSetsTitlePatternAndName) {
    // The first type adds an ending to "report"; the next one replaces it, and the file list
    // follows. EPS is chosen last because the second dialog checks that the choice survives
    // Cancel.
    run(4100, {[&](HWND dlg) {
                   typeName(dlg, "report");
                   chooseType(dlg, "EPS");
                   EXPECT_EQ(caption(dlg), "Export");
                   EXPECT_EQ(itemText(dlg, ID_NAME), "report.eps");
                   chooseType(dlg, "WMF");
                   EXPECT_EQ(itemText(dlg, ID_NAME), "report.wmf");
                   EXPECT_EQ(listItems(dlg, ID_FILES), (std::vector<std::string>{"c.wmf"}));
                   chooseType(dlg, "CWL");
                   EXPECT_EQ(caption(dlg), "Save As");
                   chooseType(dlg, "EPS");
                   press(dlg, IDCANCEL);
               }});
    // Save As opens again on the type last chosen
    run(4100, {[&](HWND dlg) {
                   EXPECT_EQ(caption(dlg), "Export");
                   press(dlg, IDCANCEL);
               }});
    // the save the close question asks for offers the native type only
    run(4099, {[&](HWND dlg) {
                   EXPECT_EQ(listItems(dlg, ID_TYPES, true), (std::vector<std::string>{"CWL"}));
                   EXPECT_EQ(caption(dlg), "Save As");
                   press(dlg, IDCANCEL);
               }});
}

TEST_F(FileDialog, InfoTellsSizeAndTime) {
    long long size = 0;
    // The expected size is read from the file, so the test holds if the sample document changes.
    cwFileInfo((dir_ + "/a.cwl").c_str(), &size, nullptr);
    run(4098, {[&](HWND dlg) {
                   pick(dlg, ID_FILES, "a.cwl", LBN_SELCHANGE);
                   press(dlg, ID_INFO);
               },
               [&](HWND dlg) {
                   ASSERT_EQ(cwHookMessageBoxes().size(), 1u);
                   const CWRecordedBox &b = cwHookMessageBoxes()[0];
                   EXPECT_EQ(b.caption, dir_ + "/a.cwl");
                   // Searching backwards from position 0 tests for a prefix. The date after it
                   // varies from run to run and is not compared.
                   EXPECT_EQ(b.text.rfind(std::to_string(size) + " bytes, modified on ", 0), 0u) << b.text;
                   EXPECT_EQ(b.text.back(), '\n');
                   EXPECT_TRUE(b.style & MB_SYSTEMMODAL);
                   press(dlg, IDCANCEL);
               }});
}

// A pattern has to cover the whole name, so "*.cwl" rejects a name that goes on after .cwl. A star
// may stand for nothing, while a question mark needs one character.
TEST(NameMatches, PatternsIgnoreCase) {
    EXPECT_TRUE(cwNameMatches("*.cwl", "card.CWL"));
    EXPECT_TRUE(cwNameMatches("c?rd.*", "Card.eps"));
    EXPECT_FALSE(cwNameMatches("*.cwl", "card.cwl.bak"));
    EXPECT_TRUE(cwNameMatches("*", ""));
    EXPECT_FALSE(cwNameMatches("?", ""));
}

}  // namespace
