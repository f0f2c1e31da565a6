// The File commands in the running program: Save As, Open, New, Revert, Exit
// and the close question, saving that never destroys the previous file, files
// that cannot be opened, large documents and the document named at start-up.
// The file dialog is stood in for by a chooser that answers with a scripted name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "io/nativefmt.h"
#include "io/wd_open.h"
#include "model/document.h"
#include "model/element.h"
#include "platform/file.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "tests/io/native_bytes.h"
#include "tests/shell/running_program.h"
#include "tests/support/program_fixture.h"
#include "type/caret.h"

using namespace nativetest;

namespace {

// The command numbers as the menu sends them. The file dialog is handed the same number, which is
// how a test can tell for which command it was shown.
enum : UINT { CMD_NEW = 4097, CMD_OPEN = 4098, CMD_SAVE = 4099, CMD_SAVEAS = 4100, CMD_REVERT = 4101 };

// The scripted file dialog: each use takes the next answer; an empty path is Cancel.
struct Choice {
    // With the native type as the default, a choice of just a path, as in {{path}}, stands for a
    // native document.
    std::string path;
    std::string type = "CWL";
};
// These live outside the fixture because the chooser is a plain function with no object to keep
// its state in. SetUp empties both, so no answer carries over from one test to the next.
std::vector<Choice> choices;
std::vector<UINT> dialogsShown;

// Returns 1 with path and type filled in, or 0 for Cancel. The command is noted first, so dialogs
// that end in Cancel are recorded too.
int scriptedChooser(HWND, UINT command, char *path, int size, char *type) {
    dialogsShown.push_back(command);
    // A dialog the test did not plan for counts as cancelled instead of waiting for a user.
    if (choices.empty())
        return 0;
    Choice c = choices.front();
    // The answer is used up before it is looked at, so a scripted Cancel does not come round
    // again.
    choices.erase(choices.begin());
    // The path needs one byte more than its length for the closing zero, so a length equal to size
    // is already too long.
    if (c.path.empty() || (int)c.path.size() >= size)
        return 0;
    strcpy(path, c.path.c_str());
    // The extra byte copies the closing zero. No size comes with this buffer, so a scripted type
    // has to stay as short as the real ones, three letters here.
    memcpy(type, c.type.c_str(), c.type.size() + 1);
    return 1;
}

// The template has to be a writable array because mkdtemp puts the chosen name into it. The result
// points into that array and is copied into the string before the array goes away.
std::string tempDir() {
    char tmpl[] = "/tmp/cwfiles.XXXXXX";
    return mkdtemp(tmpl);
}

// Looks beside the source folder named by CW_SOURCE_DIR first and takes that file only if it
// exists. The fixed path is the fallback and is returned without a check.
std::string fixture(const char *name) {
    if (const char *src = getenv("CW_SOURCE_DIR")) {
        std::string beside = std::string(src) + "/../shared/fixtures/" + name;
        if (cwFileExists(beside.c_str()))
            return beside;
    }
    return std::string("/work/shared/fixtures/") + name;
}

// Runs the File commands in the whole program, with a fresh folder and an empty dialog script for
// each test. The helpers send commands and then read the state back from the document record, the
// window title and the recorded message boxes.
class FileCommands : public shelltest::RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        dir_ = tempDir();
        choices.clear();
        dialogsShown.clear();
        setFileChooser(scriptedChooser);
        // The type list test counts beeps exactly, so those of earlier tests must not be left.
        cwHookClearBeeps();
    }
    void TearDown() override {
        stopCaretBlink(draw_);
        // The program closes without asking whatever a test left changed.
        if (main_ && IsWindow(main_)) {
            // The exit test has already destroyed the window by now, hence the check above. The
            // lock ends with this block, before the base class closes the program.
            MainEDLock ed(main_);
            ed->docFlags &= (BYTE)~DOC_CHANGED;
        }
        RunningProgramTest::TearDown();
        resetCaretState();
        setFileChooser(nullptr);
        // The read-only folder test leaves the folder at 0555, and files cannot be removed from a
        // folder without write permission.
        chmod(dir_.c_str(), 0755);
        std::string cmd = "chmod -R u+rwx " + dir_ + "; rm -rf " + dir_;
        (void)system(cmd.c_str());
    }

    // SendMessage returns when the command has been handled; the pump then works off what it
    // posted, so a test sees the settled state.
    void command(UINT c) {
        SendMessage(main_, WM_COMMAND, c, 0);
        cwHookPump();
    }
    // Creates an open path through the points and types the text as key messages, which go to the
    // element just made. A failed creation ends only this helper, so tests go on to check the
    // element count themselves.
    void makeElement(const std::vector<programtest::XY> &points, const char *text) {
        HGLOBAL nodes = programtest::nodeArray(points, PATH_OPEN);
        ASSERT_TRUE(createElement(draw_, nodes, (int)points.size(), PATH_OPEN));
        // The cast keeps characters above 127 from turning into negative key codes.
        for (const char *c = text; *c; c++)
            SendMessage(draw_, WM_CHAR, (BYTE)*c, 1);
        cwHookPump();
    }
    void makeTwoElements() {
        makeElement({{500, 600}, {700, 560}, {900, 620}}, "Curve");
        makeElement({{500, 800}, {900, 800}}, "wise");
    }
    // Like flags and docPath, this holds the record's lock only while it reads, so a command sent
    // afterwards finds it unlocked.
    int elements() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
    BYTE flags() {
        MainEDLock ed(main_);
        return ed->docFlags;
    }
    std::string docPath() {
        MainEDLock ed(main_);
        return ed->docPath;
    }
    std::string title() {
        char t[512] = "";
        GetWindowText(main_, t, sizeof t);
        return t;
    }
    // Lists every box recorded since the last clear, so a test that counts them has to clear the
    // list first.
    std::vector<std::string> texts() {
        std::vector<std::string> t;
        for (auto &b : cwHookMessageBoxes())
            t.push_back(b.text);
        return t;
    }
    // A saved document of two elements at dir/name, the program showing it.
    std::string savedDocument(const char *name = "card.cwl") {
        // The document is untitled at this point, so it gets its file through Save As and one
        // scripted dialog answer.
        makeTwoElements();
        std::string path = dir_ + "/" + name;
        choices = {{path}};
        command(CMD_SAVEAS);
        return path;
    }
    // Nothing of the document, MainED or the element array is left locked.
    void expectNothingLocked() {
        HGLOBAL record = (HGLOBAL)GetWindowWord(main_, 0);
        // The count is read before MainEDLock is taken below, because that lock would itself raise
        // it.
        EXPECT_EQ(GlobalFlags(record) & GMEM_LOCKCOUNT, 0u);
        MainEDLock ed(main_);
        // A document may have no element array, and then there is nothing to check.
        if (ed->hElements) {
            EXPECT_EQ(GlobalFlags(ed->hElements) & GMEM_LOCKCOUNT, 0u);
        }
    }

    std::string dir_;
};

TEST_F(FileCommands, SaveAsNewAndOpenBringTheDocumentBack) {
    std::string path = savedDocument();
    EXPECT_EQ(dialogsShown, (std::vector<UINT>{CMD_SAVEAS}));
    EXPECT_EQ(title(), "Curvewise - card.cwl");
    EXPECT_EQ(docPath(), path);
    // Comparing both bits with one of them demands two things at once: the file bit is set and the
    // changed bit is clear.
    EXPECT_EQ(flags() & (DOC_HAS_FILE | DOC_CHANGED), DOC_HAS_FILE);
    Bytes saved = readFile(path);
    ASSERT_GT(saved.size(), 18u);

    command(CMD_NEW);  // unchanged: no question
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(elements(), 0);
    EXPECT_EQ(title(), "Curvewise - Untitled");
    EXPECT_EQ(docPath(), "");

    choices = {{path}};
    command(CMD_OPEN);
    EXPECT_EQ(elements(), 2);
    EXPECT_EQ(title(), "Curvewise - card.cwl");
    EXPECT_EQ(flags() & (DOC_HAS_FILE | DOC_CHANGED), DOC_HAS_FILE);
    // saving what was opened writes the same bytes
    MainEDLock(main_)->docFlags |= DOC_CHANGED;
    command(CMD_SAVE);
    // Equal bytes show that opening loses nothing that saving writes.
    EXPECT_EQ(readFile(path), saved);
    expectNothingLocked();
}

TEST_F(FileCommands, TheTypeListDecidesTheFormat) {
    makeTwoElements();
    // a native document under another extension
    choices = {{dir_ + "/report.txt", "CWL"}};
    command(CMD_SAVEAS);
    // The file opens as a metafile with two native elements although its name ends in .txt, so the
    // format came from the type and not from the name.
    HMETAFILE mf = GetMetaFile((dir_ + "/report.txt").c_str());
    ASSERT_TRUE(mf);
    EXPECT_EQ(cwCountNativeElements(mf), 2);
    DeleteMetaFile(mf);
    // an export writes its format and leaves the document's name and title alone
    choices = {{dir_ + "/report", "EPS"}};
    command(CMD_SAVEAS);
    EXPECT_EQ(docPath(), dir_ + "/report.txt");
    EXPECT_EQ(title(), "Curvewise - report.txt");
    const auto eps = readFile(dir_ + "/report");
    ASSERT_GT(eps.size(), 30u);
    // The first and last of the four opening bytes of the binary EPS header: the export with a
    // preview, not plain PostScript text.
    EXPECT_EQ(0xC5, eps[0]);
    EXPECT_EQ(0xC6, eps[3]);
    EXPECT_EQ(cwHookBeeps().size(), 0u);
    choices = {{dir_ + "/report", "XYZ"}};
    command(CMD_SAVEAS);
    // An unknown type is answered with a beep; the zero count before it shows that the two good
    // saves were silent.
    EXPECT_EQ(cwHookBeeps().size(), 1u);
}

// One row is one way through the close question: the document's state, the user's answers, and
// what must be true afterwards.
struct Answer {
    const char *name;
    int answer;        // to question 240
    bool titled;       // the document has a file
    bool dialogSaves;  // untitled: the dialog names a file (else Cancel)
    bool goesOn;       // New went ahead
    bool saved;        // the document's file holds the change
};

class CloseQuestion : public FileCommands, public ::testing::WithParamInterface<Answer> {};

// Builds a changed document of three elements, with a file or without, then chooses New and
// answers as the row says. With a file, the file holds two elements and the change is the third,
// so the count in the file tells whether the change was saved.
TEST_P(CloseQuestion, OnNew) {
    const Answer &a = GetParam();
    std::string path;
    if (a.titled)
        path = savedDocument();
    else
        makeTwoElements();
    makeElement({{300, 300}, {600, 300}}, "more");  // the change
    ASSERT_TRUE(flags() & DOC_CHANGED);
    // Clearing here makes the close question the first box in the list.
    cwHookClearMessageBoxes();
    cwHookScriptAnswers({a.answer});
    std::string target = a.titled ? path : dir_ + "/named.cwl";
    if (!a.titled)
        choices = {{a.dialogSaves ? target : "", "EPS"}};  // the type is ignored here
    command(CMD_NEW);
    ASSERT_GE(cwHookMessageBoxes().size(), 1u);
    const std::string q = cwHookMessageBoxes()[0].text;
    EXPECT_NE(q.find(a.titled ? path : "\"Untitled\""), std::string::npos) << q;
    EXPECT_NE(q.find("has been changed"), std::string::npos);
    // New leaves nothing; a New that was stopped leaves the two elements and the added one.
    EXPECT_EQ(elements(), a.goesOn ? 0 : 3);
    if (!a.goesOn) {
        EXPECT_TRUE(flags() & DOC_CHANGED);
        EXPECT_EQ(docPath(), a.titled ? path : "");
    }
    if (a.saved) {
        HMETAFILE mf = GetMetaFile(target.c_str());
        ASSERT_TRUE(mf);
        EXPECT_EQ(cwCountNativeElements(mf), 3);  // native, with the change
        DeleteMetaFile(mf);
    } else if (a.titled) {
        // The user declined the save or cancelled, so the file must still be the version without
        // the third element.
        HMETAFILE mf = GetMetaFile(target.c_str());
        EXPECT_EQ(cwCountNativeElements(mf), 2);
        DeleteMetaFile(mf);
    }
}

// In the last row the answer is Yes, but the dialog gets an empty path, which the chooser reports
// as Cancel. Nothing is saved, so New must stop as well, with all three elements kept and still
// marked as changed.
INSTANTIATE_TEST_SUITE_P(Answers, CloseQuestion,
                         ::testing::Values(Answer{"Cancel", IDCANCEL, true, false, false, false},
                                           Answer{"No", IDNO, true, false, true, false},
                                           Answer{"Yes", IDYES, true, false, true, true},
                                           Answer{"YesUntitledNamed", IDYES, false, true, true, true},
                                           Answer{"YesUntitledCancelled", IDYES, false, false, false, false}),
                         [](const ::testing::TestParamInfo<Answer> &i) { return std::string(i.param.name); });

TEST_F(FileCommands, ExitAsksAndCancelKeepsTheProgram) {
    // unchanged, and changed but empty: closes without a question
    EXPECT_EQ(doFile(main_, 4105), 1);
    // The temporary lock lasts only to the end of the statement, so the record is unlocked again
    // when doFile runs.
    MainEDLock(main_)->docFlags |= DOC_CHANGED;
    EXPECT_EQ(doFile(main_, 4105), 1);
    EXPECT_TRUE(texts().empty());

    makeTwoElements();
    cwHookScriptAnswers({IDCANCEL});
    SendMessage(main_, WM_CLOSE, 0, 0);
    cwHookPump();
    ASSERT_TRUE(IsWindow(main_));
    EXPECT_EQ(elements(), 2);
    EXPECT_TRUE(flags() & DOC_CHANGED);
    cwHookScriptAnswers({IDCANCEL});
    // A zero answer refuses the end of the session, just as Cancel refuses the close above.
    EXPECT_EQ(SendMessage(main_, WM_QUERYENDSESSION, 0, 0), 0);
    ASSERT_TRUE(IsWindow(main_));
    // One question for the close and one for the end of the session.
    EXPECT_EQ(cwHookMessageBoxes().size(), 2u);

    // a save that fails does not let the program close
    std::string path = dir_ + "/exit.cwl";
    choices = {{path}};
    // Two answers are needed: Yes to the question and OK to the message that the save failed.
    cwHookScriptAnswers({IDYES, IDOK});
    cwHookFailFileWrite(1);
    SendMessage(main_, WM_CLOSE, 0, 0);
    cwHookFailFileWrite(0);
    cwHookPump();
    ASSERT_TRUE(IsWindow(main_));
    EXPECT_EQ(elements(), 2);
    // The path had no file before, so a failed save must not leave one there.
    EXPECT_FALSE(cwFileExists(path.c_str()));

    // Yes with a name that saves: the window closes
    choices = {{path}};
    cwHookScriptAnswers({IDYES});
    // Here the save works, so the answer is 1 and the window is gone once the messages have been
    // handled.
    EXPECT_EQ(SendMessage(main_, WM_QUERYENDSESSION, 0, 0), 1);
    cwHookPump();
    EXPECT_FALSE(IsWindow(main_));
    HMETAFILE mf = GetMetaFile(path.c_str());
    EXPECT_EQ(cwCountNativeElements(mf), 2);
    DeleteMetaFile(mf);
}

TEST_F(FileCommands, RevertBringsTheSavedVersionBackOnlyWhenItCanBeRead) {
    command(CMD_REVERT);  // untitled: nothing
    EXPECT_TRUE(texts().empty());
    std::string path = savedDocument();
    makeElement({{300, 300}, {600, 300}}, "x");
    ASSERT_EQ(elements(), 3);
    cwHookClearMessageBoxes();
    cwHookScriptAnswers({IDNO});
    command(CMD_REVERT);
    EXPECT_EQ(elements(), 3);
    // One box only: answering No ends the command without a further message.
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], "Discard changes to \"" + path + "\"?");
    cwHookScriptAnswers({IDYES});
    command(CMD_REVERT);
    EXPECT_EQ(elements(), 2);
    EXPECT_EQ(flags() & (DOC_HAS_FILE | DOC_CHANGED), DOC_HAS_FILE);

    // the file damaged or gone: the document on the screen stays
    makeElement({{300, 300}, {600, 300}}, "y");
    // The plus turns each lambda into a plain function pointer. Without it the two would have
    // different types and could not stand in one list.
    for (auto damage : {+[](const std::string &p) { writeFile(p, Bytes{1, 2, 3}); },
                        +[](const std::string &p) { unlink(p.c_str()); }}) {
        damage(path);
        cwHookClearMessageBoxes();
        // Yes discards the changes, OK closes the message that the file could not be read; both
        // boxes are counted below.
        cwHookScriptAnswers({IDYES, IDOK});
        command(CMD_REVERT);
        // Two saved elements and the added "y" remain: the document on the screen may be given up
        // only after the file has been read. Open behaves differently and ends with an empty
        // document, as the tests below show.
        EXPECT_EQ(elements(), 3);
        EXPECT_EQ(docPath(), path);
        EXPECT_EQ(texts().size(), 2u);
    }
}

// The path comes from a function because the test's folder exists only once the test runs; the
// function also writes the file the case needs. A %s in the message stands for that path.
struct Unopenable {
    const char *name;
    std::function<std::string(const std::string &dir)> make;  // the path to open
    const char *message;
};

class OpenRefuses : public FileCommands, public ::testing::WithParamInterface<Unopenable> {};

// A saved document is showing when the open fails. It has to be gone afterwards, with no name, no
// flags and no memory left behind, while its file stays on disk.
TEST_P(OpenRefuses, WithTheRightMessageAndAnUntitledEmptyDocument) {
    std::string saved = savedDocument();
    std::string path = GetParam().make(dir_);
    DWORD blocksBefore = cwGlobalBlockCount();
    cwHookClearMessageBoxes();
    choices = {{path}};
    command(CMD_OPEN);
    ASSERT_EQ(texts().size(), 1u);
    std::string want = GetParam().message;
    size_t at = want.find("%s");
    // Not every message names the file; those that do not are compared as they stand.
    if (at != std::string::npos)
        want.replace(at, 2, path);  // the name as typed, not upper-cased
    EXPECT_EQ(texts()[0], want);
    EXPECT_EQ(elements(), 0);
    EXPECT_EQ(docPath(), "");
    EXPECT_EQ(title(), "Curvewise - Untitled");
    EXPECT_EQ(flags() & (DOC_HAS_FILE | DOC_CHANGED), 0);
    // The count may fall, since the two-element document has been freed, but a rise would be
    // memory lost by the failed open.
    EXPECT_LE(cwGlobalBlockCount(), blocksBefore);
    expectNothingLocked();
    EXPECT_EQ(readFile(saved).size() > 0, true);
}

const char *k224 = "Only Curvewise format files can be opened.";

INSTANTIATE_TEST_SUITE_P(
    Files, OpenRefuses,
    ::testing::Values(
        Unopenable{"Missing", [](const std::string &d) { return d + "/Missing.CWL"; }, "\"%s\" could not be found."},
        Unopenable{"Folder", [](const std::string &d) { return d; }, k224},
        Unopenable{"ZeroLength",
                   [](const std::string &d) {
                       writeFile(d + "/zero.cwl", {});
                       return d + "/zero.cwl";
                   },
                   k224},
        Unopenable{"Truncated",
                   [](const std::string &d) {
                       Bytes b = sampleDocument();
                       // The beginning is a valid document, so the damage shows only on reading
                       // further.
                       b.resize(b.size() / 2);
                       writeFile(d + "/half.cwl", b);
                       return d + "/half.cwl";
                   },
                   k224},
        Unopenable{"Huge",
                   [](const std::string &d) {
                       writeFile(d + "/huge.cwl", sampleDocument());
                       // Growing the file this way fills it with zeros, so it starts as a valid
                       // document and is wrong only in its length. If that fails, the empty path
                       // makes the chooser cancel, no message appears and the test fails.
                       if (truncate((d + "/huge.cwl").c_str(), 65 * 1024 * 1024) != 0)
                           return std::string();
                       return d + "/huge.cwl";
                   },
                   k224},
        Unopenable{"Text",
                   [](const std::string &d) {
                       writeFile(d + "/notes.cwl", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
                       return d + "/notes.cwl";
                   },
                   k224},
        Unopenable{"ForeignPlaceable", [](const std::string &) { return fixture("foreign-placeable.wmf"); }, k224},
        Unopenable{"ForeignPlain", [](const std::string &) { return fixture("foreign-plain.wmf"); }, k224}),
    [](const ::testing::TestParamInfo<Unopenable> &i) { return std::string(i.param.name); });

// Covers both kinds of large: 1000 elements without text, and 10 elements with 1000 characters
// each. The files are built in memory, opened, and saved over themselves.
TEST_F(FileCommands, LargeDocumentsOpenAndSave) {
    struct Size {
        int elements, charsEach;
    } sizes[] = {{1000, 0}, {10, 1000}};
    for (const Size &sz : sizes) {
        File f;
        f.signature().windowExt(1584, 1584).doc();
        for (int i = 0; i < sz.elements; i++) {
            Element e;
            // Elements fill columns of 150 rows, 10 apart, with 200 between columns. Element 999
            // lands in row 99 of column 6, at x = 1220 and y = 1010, so even its right end at 1370
            // is inside the 1584 page.
            int y = 20 + (i % 150) * 10, x = 20 + (i / 150) * 200;
            e.base = {{whole(x), whole(y), whole(30), 0, 0, 0}, {whole(x + 150), whole(y), 0, 0, whole(-30), 0}};
            e.top = {{whole(x), whole(y - 9), whole(30), 0, 0, 0}, {whole(x + 150), whole(y - 9), 0, 0, whole(-30), 0}};
            if (sz.charsEach) {
                // Elements with text run on to 1500 instead of 150 past their start.
                e.base[1].x = whole(1500);
                e.top[1].x = whole(1500);
            }
            for (int k = 0; k < sz.charsEach; k++) {
                Char c;
                c.code = 'a' + k % 26;
                c.size = 9;
                e.chars.push_back(c);
            }
            f.element(e);
        }
        Bytes file = f.end().finish();
        std::string path = dir_ + "/large.cwl";
        writeFile(path, file);
        choices = {{path}};
        command(CMD_OPEN);
        ASSERT_EQ(elements(), sz.elements);
        EXPECT_TRUE(texts().empty());
        MainEDLock(main_)->docFlags |= DOC_CHANGED;
        command(CMD_SAVE);
        // The saver has to produce exactly the bytes the test's own builder made, at this size
        // too.
        EXPECT_EQ(readFile(path), file);
    }
}

// Memory running out at any allocation of an open leaves either the whole
// document or an empty untitled one, never a part, and nothing allocated behind.
TEST_F(FileCommands, OpenSurvivesMemoryRunningOutAtEveryAllocation) {
    std::string path = dir_ + "/two.cwl";
    writeFile(path, sampleDocument());
    // Counted with an empty untitled document, the state that New returns to after every round.
    DWORD blocks = cwGlobalBlockCount();
    int opened = 0;
    // Each round lets a later allocation fail. An open may succeed in spite of a failure, so one
    // success does not prove that the last allocation has been passed; three are asked for, and
    // 400 rounds bound the search.
    for (int nth = 1; nth <= 400 && opened < 3; nth++) {
        cwHookClearMessageBoxes();
        choices = {{path}};
        cwHookFailAllocation(nth);
        command(CMD_OPEN);
        // Switched off before the checks, which must not run into the planned failure themselves.
        cwHookFailAllocation(0);
        int n = elements();
        EXPECT_TRUE(n == 0 || n == 2) << nth;
        if (n == 2) {
            opened++;
            EXPECT_EQ(docPath(), path);
        } else {
            EXPECT_EQ(docPath(), "") << nth;
            EXPECT_FALSE(texts().empty()) << nth;  // "Out of memory." at least
        }
        // New frees whatever was opened, so the block count has to return to exactly its starting
        // value, whether the open worked or not.
        command(CMD_NEW);
        EXPECT_EQ(cwGlobalBlockCount(), blocks) << nth;
        expectNothingLocked();
    }
    EXPECT_EQ(opened, 3);  // past the last allocation the open goes through
}

TEST_F(FileCommands, AFailedSaveLeavesThePreviousFileAtEveryWritePoint) {
    std::string path = savedDocument();
    Bytes before = readFile(path);
    makeElement({{300, 300}, {600, 300}}, "change");
    cwHookFailFileWrite(0);
    MainEDLock(main_)->docFlags |= DOC_CHANGED;
    // count the write points of a save that works, into a copy
    choices = {{dir_ + "/count.cwl"}};
    // Saving to a copy counts the write points while the old file stays as it is. It also makes
    // the copy the document's file, so a second Save As has to lead back to the first path.
    command(CMD_SAVEAS);
    int points = cwHookFileWritePoints();
    ASSERT_GE(points, 3);
    choices = {{path}};
    command(CMD_SAVEAS);
    Bytes changed = readFile(path);
    // The old bytes go back in place so that a failed save, which must keep them, can be told from
    // one that went through.
    writeFile(path, before);
    for (int nth = 1; nth <= points; nth++) {
        cwHookClearMessageBoxes();
        MainEDLock(main_)->docFlags |= DOC_CHANGED;
        cwHookFailFileWrite(nth);
        command(CMD_SAVE);
        cwHookFailFileWrite(0);
        EXPECT_EQ(readFile(path), before) << nth;
        ASSERT_EQ(texts().size(), 1u) << nth;
        EXPECT_EQ(texts()[0], "\"" + path + "\" could not be saved. Check disk for sufficient storage space.");
        EXPECT_TRUE(flags() & DOC_CHANGED);
        std::string listing = "ls -A " + dir_ + " | grep -c '~CW'";
        FILE *p = popen(listing.c_str(), "r");
        // Starting at -1 keeps a missing answer from looking like zero; grep prints a count even
        // when nothing matches.
        int strays = -1;
        ASSERT_EQ(fscanf(p, "%d", &strays), 1);
        pclose(p);
        EXPECT_EQ(strays, 0) << nth;
    }
    // With no failure planned the same save works, so the failed ones did the document on the
    // screen no harm.
    command(CMD_SAVE);
    EXPECT_EQ(readFile(path), changed);
}

TEST_F(FileCommands, AReadOnlyFolderIsRefusedWith272) {
    std::string path = savedDocument();
    Bytes before = readFile(path);
    makeElement({{300, 300}, {600, 300}}, "change");
    chmod(dir_.c_str(), 0555);
    // root writes anywhere: the save runs in a child process without privileges
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The group is dropped before the user, since without root's rights it could no longer be
        // changed. Code 100 reports that the rights could not be dropped.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        cwHookClearMessageBoxes();
        int ok = doFile(main_, 1026);
        bool told = cwHookMessageBoxes().size() == 1 &&
                    cwHookMessageBoxes()[0].text ==
                        "\"" + path +
                            "\" could not be saved. Either the file name is invalid or the disk is write protected.";
        // Only the exit code gets back to the parent: 0 for a refusal with the right message, 1
        // for a save that went through, 2 for any other message. _exit leaves without running the
        // test program's own closing steps a second time.
        _exit(ok ? 1 : told ? 0 : 2);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(path), before);
}

// The program started with a document named on the command line.
class StartWithDocument : public ::testing::Test {
protected:
    void start(const std::string &commandLine) {
        registerCurvewiseResources();
        // Recording starts before the program does, because a missing document is reported during
        // start-up.
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        HACCEL accel;
        ASSERT_EQ(1, startupCurvewise(0, cwProgramInstance(), &accel, &main_, commandLine.c_str(), SW_SHOW));
        cwHookPump();
    }
    void TearDown() override {
        if (main_ && IsWindow(main_))
            SendMessage(main_, WM_CLOSE, 0, 0);
        // The window must be completely gone before its classes are unregistered, as a class with
        // a window left cannot be removed; the next test then registers them afresh.
        cwHookPump();
        shelltest::unregisterProgramClasses();
        cwHookRecordMessageBoxes(false);
        resetCaretState();
    }
    HWND main_ = 0;
};

TEST_F(StartWithDocument, TheNamedDocumentOpens) {
    std::string dir = tempDir();
    std::string path = dir + "/My Card.cwl";  // a space: the whole command line is one name
    writeFile(path, sampleDocument());
    start(path);
    // The lock is held to the end of the test body and is released before TearDown closes the
    // window.
    MainEDLock ed(main_);
    EXPECT_EQ(ed->elementCount, 2);
    EXPECT_EQ(std::string(ed->docPath), path);
    char t[256];
    GetWindowText(main_, t, sizeof t);
    EXPECT_STREQ(t, "Curvewise - My Card.cwl");
    EXPECT_TRUE(cwHookMessageBoxes().empty());
}

TEST_F(StartWithDocument, AMissingDocumentIsNamedAndTheProgramRunsUntitled) {
    start("/nowhere/Card.CWL");
    ASSERT_EQ(cwHookMessageBoxes().size(), 1u);
    // The name appears in the message exactly as it was given, upper and lower case kept.
    EXPECT_EQ(cwHookMessageBoxes()[0].text, "\"/nowhere/Card.CWL\" could not be found.");
    MainEDLock ed(main_);
    EXPECT_EQ(ed->elementCount, 0);
    char t[256];
    GetWindowText(main_, t, sizeof t);
    EXPECT_STREQ(t, "Curvewise - Untitled");
}

}  // namespace
