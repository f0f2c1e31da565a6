// The help engine: pages by context, the contents page, the page on using
// help, HELP_QUIT; a missing or damaged file told once in words; F1 in an
// open menu reaching its owner, and presses on frame parts asked first.
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

#include <cstdio>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/help.h"
#include "tests/platform/window_recorder.h"

namespace {

// Runs the help engine through WinHelp on a small help file, then checks the window side of F1 in
// a menu and of presses on frame parts. A HelpEngine test starts with kFile on disk, asks for a
// page, and reads the outcome back through the cwHook calls: the shown context, the page text, the
// recorded message boxes and beeps. The later tests use WindowTest directly. They install a
// recorderReaction that answers chosen messages, send Qt events to the real widgets, and read the
// logged messages with lastOf and countOf.
const char kFile[] =
    "CWHELP 1\n"
    ".title Test Help\n"
    ".contents 1\n"
    ".page 1 Contents\n"
    "Start with [[207|Duplicate]].\n"
    ".page 207 Duplicate (Edit menu)\n"
    "Copies the *selected* elements.\n";

// Gives a test its own folder with a readable help file, and starts it with empty records of
// message boxes and beeps, so that counts such as 1u refer to that test alone.
class HelpEngine : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // mkdtemp replaces the X's in place, so the template must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/cwhelptest.XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/cwhelp.hlp";
        // Needs path, so it comes after the folder is made. A test that wants another content
        // simply writes again.
        write(kFile);
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        cwHookClearBeeps();
    }
    void TearDown() override {
        // The engine is told to quit while main and the file still exist; the base class is torn
        // down last for the same reason.
        WinHelp(main, path.c_str(), HELP_QUIT, 0);
        cwHookRecordMessageBoxes(false);
        cwHookClearMessageBoxes();
        remove(path.c_str());
        // rmdir removes only an empty folder, so the file has to go first.
        rmdir(dir.c_str());
        WindowTest::TearDown();
    }
    // Replaces the whole file. A failed ASSERT leaves only this function, not the test that called
    // it.
    void write(const std::string &s) {
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fwrite(s.data(), 1, s.size(), f);
        fclose(f);
        // The engine rereads a file whose time or size changed; make sure one does.
        static int tick = 0;
        // tick is static and keeps rising across tests, so two writes never share a time: the
        // first gives 1000001, the next 1000002. Without this, two quick writes of equal size
        // could look like an unchanged file. Braced initialisers are evaluated left to right, so
        // the access and the modification time both get the raised value.
        struct timespec t[2] = {{1000000 + ++tick, 0}, {1000000 + tick, 0}};
        utimensat(AT_FDCWD, path.c_str(), t, 0);
    }
    // Finds the window by its object name. A hidden one counts as none, so after HELP_QUIT the
    // answer is nullptr whether the engine hides the window or deletes it.
    QWidget *helpWindow() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "cwHelpWindow" && w->isVisible())
                return w;
        return nullptr;
    }
    std::string dir, path;
};

TEST_F(HelpEngine, ShowsThePageOfAContextAndQuitCloses) {
    ASSERT_TRUE(WinHelp(main, path.c_str(), HELP_CONTEXT, 207));
    EXPECT_EQ(207u, cwHookHelpShownContext());
    std::string text = cwHookHelpPageText();
    // Position 0 means that the page text begins with the page title. The next check also shows
    // that the asterisks around "selected" are markup and do not reach the reader.
    EXPECT_EQ(0u, text.find("Duplicate (Edit menu)")) << text;
    EXPECT_NE(std::string::npos, text.find("Copies the selected elements.")) << text;
    QWidget *w = helpWindow();
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(QString("Test Help - Duplicate (Edit menu)"), w->windowTitle());

    // The index is the page named by .contents, here 1, and it replaces page 207 in the window.
    ASSERT_TRUE(WinHelp(main, path.c_str(), HELP_INDEX, 0));
    EXPECT_EQ(1u, cwHookHelpShownContext());
    ASSERT_TRUE(WinHelp(main, nullptr, HELP_HELPONHELP, 0)) << "needs no file";
    EXPECT_EQ(CW_HELP_USING_PAGE, cwHookHelpShownContext());

    EXPECT_TRUE(WinHelp(main, path.c_str(), HELP_QUIT, 0));
    // Lets pending events run before the window is looked for, in case closing is finished by the
    // event loop.
    cwHookPump();
    // 0 stands for "no page shown"; it cannot be confused with a page, since the file reader
    // refuses page number 0.
    EXPECT_EQ(0u, cwHookHelpShownContext());
    EXPECT_EQ(nullptr, helpWindow());
    EXPECT_TRUE(cwHookMessageBoxes().empty());
}

TEST_F(HelpEngine, KeyFindsAPageByAWordOfItsTitle) {
    // For HELP_KEY the last argument carries a pointer to the word. The lower-case word finds
    // "Duplicate (Edit menu)", so case does not matter. Page 1 has the word too, but only in its
    // body, and it is not the one chosen.
    ASSERT_TRUE(WinHelp(main, path.c_str(), HELP_KEY, (uintptr_t) "duplicate"));
    EXPECT_EQ(207u, cwHookHelpShownContext());
}

TEST_F(HelpEngine, AContextWithoutAPageIsToldAndShowsNothing) {
    // The file itself is good, so the refusal comes from the number alone.
    EXPECT_FALSE(WinHelp(main, path.c_str(), HELP_CONTEXT, 9999));
    ASSERT_EQ(1u, cwHookMessageBoxes().size());
    EXPECT_NE(std::string::npos, cwHookMessageBoxes()[0].text.find("no page")) << cwHookMessageBoxes()[0].text;
    EXPECT_EQ(0u, cwHookHelpShownContext());
}

TEST_F(HelpEngine, MissingFileIsToldInWordsOnceThenOnlyBeeps) {
    std::string gone = dir + "/nothing.hlp";
    EXPECT_TRUE(WinHelp(main, gone.c_str(), HELP_HELPONHELP, 0));
    EXPECT_TRUE(cwHookMessageBoxes().empty()) << "the page on using help needs no file";
    EXPECT_FALSE(WinHelp(main, gone.c_str(), HELP_CONTEXT, 207));
    ASSERT_EQ(1u, cwHookMessageBoxes().size());
    EXPECT_NE(std::string::npos, cwHookMessageBoxes()[0].text.find(gone + " cannot be found"))
        << cwHookMessageBoxes()[0].text;
    // Another command on the same missing file fails as well, but adds no second box. After the
    // two failed calls the totals are one box and one beep.
    EXPECT_FALSE(WinHelp(main, gone.c_str(), HELP_INDEX, 0));
    EXPECT_EQ(1u, cwHookMessageBoxes().size()) << "told once";
    EXPECT_EQ(1u, cwHookBeeps().size());
}

TEST_F(HelpEngine, DamagedFileShowsAMessageOnceAndARepairedOneIsReadAgain) {
    write("CWHELP 1\n.page 1 A\nA link to [[404|nowhere]].\n");
    EXPECT_FALSE(WinHelp(main, path.c_str(), HELP_CONTEXT, 1));
    ASSERT_EQ(1u, cwHookMessageBoxes().size());
    const std::string &said = cwHookMessageBoxes()[0].text;
    EXPECT_NE(std::string::npos, said.find("is damaged (line 3: a link to page 404")) << said;
    EXPECT_FALSE(WinHelp(main, path.c_str(), HELP_CONTEXT, 1));
    EXPECT_EQ(1u, cwHookMessageBoxes().size());

    // The new file time makes the engine read again, so the earlier failure does not stick to the
    // path.
    write(kFile);
    EXPECT_TRUE(WinHelp(main, path.c_str(), HELP_CONTEXT, 207));
    EXPECT_EQ(207u, cwHookHelpShownContext());
    // Damaged again, after a good read: told again.
    write(std::string("\x7f" "ELF\x02\x01\x01", 7));
    EXPECT_FALSE(WinHelp(main, path.c_str(), HELP_CONTEXT, 207));
    // One box from the first damage and one from the second: the good read in between ended the
    // silence.
    EXPECT_EQ(2u, cwHookMessageBoxes().size());
}

TEST_F(HelpEngine, LinksAndBackWalkThePages) {
    ASSERT_TRUE(WinHelp(main, path.c_str(), HELP_INDEX, 0));
    QWidget *w = helpWindow();
    ASSERT_NE(nullptr, w);
    auto *browser = w->findChild<QTextBrowser *>();
    ASSERT_NE(nullptr, browser);
    // Emits the signal a click on a link would give, which spares finding the link's place on
    // screen. "cw:" and the page number is the address form the page renderer writes into its
    // links.
    emit browser->anchorClicked(QUrl("cw:207"));
    EXPECT_EQ(207u, cwHookHelpShownContext());
    QPushButton *back = nullptr;
    // The button has no name to search by, so it is found by its label, which includes the & of
    // the shortcut.
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == "&Back")
            back = b;
    ASSERT_NE(nullptr, back);
    EXPECT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(1u, cwHookHelpShownContext());
    // One link was followed, so one step back uses up the history and the button goes grey.
    EXPECT_FALSE(back->isEnabled());
}

// ---- F1 in an open menu ----

TEST_F(WindowTest, F1InAnOpenMenuReachesTheOwnerAndAPostedReturnChoosesTheItem) {
    int sawF1 = 0;
    // Returning true with *r set answers the message here; false leaves it to the normal handling.
    // sawF1 is raised only if the key state shows F1 down (a negative value) while WM_ENTERIDLE is
    // being handled.
    recorderReaction() = [&](HWND h, UINT msg, WPARAM w, LPARAM, LRESULT *r) {
        if (msg == WM_ENTERIDLE && w == MSGF_MENU) {
            sawF1 += GetKeyState(VK_F1) < 0;
            // Posted rather than sent, so the Return waits in the queue until this handler is done
            // and the menu can take it.
            PostMessage(h, WM_KEYDOWN, VK_RETURN, 0);
            *r = 0;
            return true;
        }
        return false;
    };
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 4097, "&New");
    AppendMenu(file, MF_STRING, 4099, "&Save");
    AppendMenu(bar, MF_POPUP, (uintptr_t)file, "&File");
    SetMenu(main, bar);
    QWidget *client = clientWidgetOf(main);
    ASSERT_NE(nullptr, client);
    // The menu bar sits in the top-level window around the client widget, so the search starts
    // from window().
    QMenuBar *qbar = client->window()->findChild<QMenuBar *>();
    ASSERT_NE(nullptr, qbar);
    QMenu *q = qbar->actions()[0]->menu();
    ASSERT_NE(nullptr, q);
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    q->popup(QPoint(20, 20));
    cwHookPump();
    ASSERT_EQ(q, QApplication::activePopupWidget());
    // Highlights the second item, so that command 4099 proves the highlight was used; choosing the
    // first item would give 4097.
    q->setActiveAction(q->actions()[1]);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(q, &f1);
    EXPECT_EQ(1, sawF1) << "WM_ENTERIDLE with F1 down";
    EXPECT_GE(0, GetKeyState(VK_F1)) << "F1 is not left down afterwards";
    cwHookPump();
    const Logged *cmd = lastOf(main, WM_COMMAND);
    ASSERT_NE(nullptr, cmd) << "the posted Return chose the highlighted item";
    EXPECT_EQ(4099u, LOWORD(cmd->wParam));
    EXPECT_EQ(0, countOf(main, WM_KEYDOWN)) << "the key went to the menu, not to the window";
    q->hide();
}

// ---- presses on frame parts ----

TEST_F(WindowTest, AScrollBarActsOnAPressOnlyWhenTheProgramPassesItOn) {
    HWND w = CreateWindow("CWTestRecorder", "Bars", WS_OVERLAPPED | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                          10, 10, 200, 150, nullptr, nullptr, cwProgramInstance(), nullptr);
    ASSERT_NE(nullptr, w);
    cwHookPump();
    QWidget *client = clientWidgetOf(w);
    ASSERT_NE(nullptr, client);
    QScrollBar *vbar = nullptr;
    // The window has both bars, so the upright one is picked by its orientation.
    for (QScrollBar *b : client->window()->findChildren<QScrollBar *>())
        if (b->orientation() == Qt::Vertical)
            vbar = b;
    ASSERT_NE(nullptr, vbar);
    // A full click. The release matters because a QScrollBar goes on stepping while its arrow is
    // held down.
    auto press = [&] {
        QPoint at(vbar->width() / 2, vbar->height() - 4);  // the down arrow
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), QPointF(vbar->mapToGlobal(at)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vbar, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(vbar->mapToGlobal(at)),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vbar, &up);
        cwHookPump();
    };
    // Captured by reference, so one reaction serves both halves of the test: refuse first, then
    // let through.
    bool refuse = true;
    recorderReaction() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT *r) {
        if (msg == WM_NCLBUTTONDOWN && refuse) {
            *r = 0;
            return true;
        }
        return false;
    };
    press();
    const Logged *nc = lastOf(w, WM_NCLBUTTONDOWN);
    ASSERT_NE(nullptr, nc);
    // wParam of a non-client press tells which frame part was hit.
    EXPECT_EQ((WPARAM)HTVSCROLL, nc->wParam);
    EXPECT_EQ(0, countOf(w, WM_VSCROLL)) << "refused: the bar did not scroll";
    refuse = false;
    press();
    // Only "at least one" is asked for, since a single click may report both a step and the end of
    // scrolling.
    EXPECT_LT(0, countOf(w, WM_VSCROLL)) << "passed on: the bar scrolled";
    // This window was made by the test itself, beside main, so the test destroys it.
    DestroyWindow(w);
}

TEST_F(WindowTest, TheMenuBarOpensOnAPressOnlyWhenTheProgramPassesItOn) {
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 4097, "&New");
    AppendMenu(bar, MF_POPUP, (uintptr_t)file, "&File");
    SetMenu(main, bar);
    QMenuBar *qbar = clientWidgetOf(main)->window()->findChild<QMenuBar *>();
    ASSERT_NE(nullptr, qbar);
    QRect item = qbar->actionGeometry(qbar->actions()[0]);
    bool refuse = true;
    recorderReaction() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT *r) {
        if (msg == WM_NCLBUTTONDOWN && refuse) {
            *r = 0;
            return true;
        }
        return false;
    };
    // No release is sent: a QMenuBar opens its menu on the press itself.
    auto press = [&] {
        QPoint at = item.center();
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), QPointF(qbar->mapToGlobal(at)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(qbar, &down);
        cwHookPump();
    };
    press();
    const Logged *nc = lastOf(main, WM_NCLBUTTONDOWN);
    ASSERT_NE(nullptr, nc);
    EXPECT_EQ((WPARAM)HTMENU, nc->wParam);
    EXPECT_EQ(0, countOf(main, WM_INITMENUPOPUP)) << "refused: the menu stayed shut";
    refuse = false;
    press();
    EXPECT_EQ(1, countOf(main, WM_INITMENUPOPUP)) << "passed on: the menu opened";
    // An open popup would otherwise stay the active one and take input beyond this test.
    if (QWidget *open = QApplication::activePopupWidget())
        open->hide();
}

}  // namespace
