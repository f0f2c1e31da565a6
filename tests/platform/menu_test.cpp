// Menus: items by command and position, check and grey states, pop-ups, menus
// from resources, and what the owner hears when the menu is used.
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidgetAction>

#include <cstring>

#include "platform/resource.h"
#include "tests/platform/window_recorder.h"

namespace {

// Works the menu calls on handles and checks both sides of them: what the calls answer, and the Qt
// menu bar, pop-ups and actions that appear once SetMenu ties a menu to a window. MenuTest
// registers a small resource table for LoadMenu and restores the earlier one afterwards. What the
// owner window hears is read from recorderLog, or handled by a recorderReaction that a test
// installs for owner drawing or key states. Choosing an item posts WM_COMMAND, so a test has to
// peek or pump before it can see the command.
const CWMenuItemResource kItems[] = {
    {0, MF_POPUP, 0, "&File"},  {1, 0, 4097, "&New"},         {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_POPUP, 0, "&Export"}, {2, 0, 4200, "EPS..."},      {1, MF_GRAYED, 4105, "E&xit"},
    {0, MF_POPUP, 0, "&Edit"},  {1, MF_CHECKED, 8194, "Cu&t\tCtrl+X"}};
// The first number of an item is its depth, and an item belongs to the nearest pop-up before it
// that is one level up: "EPS..." at depth 2 lies in "&Export", and "E&xit" at depth 1 is back in
// "&File". The 8 must match the number of entries in kItems.
const CWMenuResource kMenus[] = {{"TestMenu", kItems, 8}};

class MenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Kept apart from saved, so that TearDown can tell "no tables were registered" from a
        // table that was merely empty.
        hadTables = cwResources() != nullptr;
        saved = hadTables ? *cwResources() : CWResourceTables{};
        CWResourceTables t{};
        t.menus = kMenus;
        t.menuCount = 1;
        cwRegisterResources(&t);
    }
    void TearDown() override {
        cwRegisterResources(hadTables ? &saved : nullptr);
        WindowTest::TearDown();
    }
    // The bar hangs on the top-level Qt window and not on the client widget, so the search starts
    // from window(). Null means no widget or no bar.
    QMenuBar *barOf(HWND hwnd) {
        QWidget *client = clientWidgetOf(hwnd);
        return client ? client->window()->findChild<QMenuBar *>() : nullptr;
    }
    CWResourceTables saved;
    bool hadTables = false;
};

TEST_F(MenuTest, ResourceMenuKeepsItsShape) {
    HMENU m = LoadMenu(cwProgramInstance(), "TestMenu");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetMenuItemCount(m), 2);
    HMENU file = GetSubMenu(m, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), 4097u);
    EXPECT_EQ(GetMenuItemID(file, 1), 0u) << "separator";
    EXPECT_EQ(GetMenuItemID(file, 2), (UINT)-1) << "pop-up";
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, 2)), 1);
    EXPECT_EQ(GetMenuItemID(file, 3), 4105u) << "back at depth 1 after the nested pop-up";
    EXPECT_EQ(GetMenuState(m, 4105, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
    EXPECT_EQ(GetMenuState(m, 8194, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
    // For a pop-up the item count sits in the high byte: "&File" has 4 items, hence 4 << 8 beside
    // the flag.
    EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION), (4u << 8) | MF_POPUP);
    char buf[32];
    // The length counts the ampersand and the tab but not the ending NUL: 4 + 1 + 6 = 11.
    EXPECT_EQ(GetMenuString(m, 8194, buf, sizeof buf, MF_BYCOMMAND), 11);
    EXPECT_STREQ(buf, "Cu&t\tCtrl+X");
    EXPECT_EQ(LoadMenu(cwProgramInstance(), "NoSuchMenu"), nullptr);
    DestroyMenu(m);
}

TEST_F(MenuTest, CheckAndGreyStatesRoundTripAndAnswerThePreviousState) {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 100, "One");
    AppendMenu(m, MF_STRING, 101, "Two");
    EXPECT_EQ(CheckMenuItem(m, 101, MF_BYCOMMAND | MF_CHECKED), (UINT)MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(m, 101, MF_BYCOMMAND | MF_CHECKED), (UINT)MF_CHECKED);
    EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION) & MF_CHECKED, (UINT)MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(m, 1, MF_BYPOSITION | MF_UNCHECKED), (UINT)MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(m, 100, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(m, 100, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(m, 100, MF_BYCOMMAND), (UINT)MF_ENABLED);
    // An item that is not found gives -1, by command or by position; position 5 lies past the two
    // items here.
    EXPECT_EQ(CheckMenuItem(m, 999, MF_BYCOMMAND | MF_CHECKED), (UINT)-1);
    EXPECT_EQ(EnableMenuItem(m, 5, MF_BYPOSITION | MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(m, 999, MF_BYCOMMAND), (UINT)-1);
    DestroyMenu(m);
}

TEST_F(MenuTest, ItemsAreInsertedModifiedAndRemovedByCommandOrPosition) {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 1, "A");
    AppendMenu(m, MF_STRING, 3, "C");
    // By command, the new item goes in front of the one named: 1, 3 becomes 1, 2, 3. Position 0
    // then puts "Zero" before them all.
    InsertMenu(m, 3, MF_BYCOMMAND | MF_STRING, 2, "B");
    InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 0, "Zero");
    ASSERT_EQ(GetMenuItemCount(m), 4);
    UINT ids[4];
    for (int i = 0; i < 4; ++i)
        ids[i] = GetMenuItemID(m, i);
    EXPECT_EQ(std::vector<UINT>(ids, ids + 4), (std::vector<UINT>{0, 1, 2, 3}));
    // The command changes along with the text, so from here the item answers to 22 and no longer
    // to 2.
    EXPECT_TRUE(ModifyMenu(m, 2, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 22, "Bee"));
    char buf[8];
    GetMenuString(m, 22, buf, sizeof buf, MF_BYCOMMAND);
    EXPECT_STREQ(buf, "Bee");
    EXPECT_EQ(GetMenuState(m, 22, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 50, "Inner");
    AppendMenu(m, MF_POPUP, (uintptr_t)sub, "Sub");
    EXPECT_EQ(CheckMenuItem(m, 50, MF_BYCOMMAND | MF_CHECKED), (UINT)MF_UNCHECKED)
        << "commands are found inside pop-ups";
    // Four items stand before "Sub", so it is at position 4. RemoveMenu just detaches the pop-up,
    // whose handle can be appended again below; DeleteMenu destroys it too, and its dead handle
    // then counts -1.
    EXPECT_TRUE(RemoveMenu(m, 4, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(sub), 1) << "removed, not destroyed";
    AppendMenu(m, MF_POPUP, (uintptr_t)sub, "Sub");
    EXPECT_TRUE(DeleteMenu(m, 4, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(sub), -1) << "deleted with its item";
    EXPECT_TRUE(DeleteMenu(m, 1, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(m, 1, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(m), 3);
    DestroyMenu(m);
    EXPECT_FALSE(DestroyMenu(m));
}

TEST_F(MenuTest, MenuBarTakesRoomAndChoosingAnItemPostsItsCommand) {
    RECT before;
    GetClientRect(main, &before);
    HMENU m = LoadMenu(cwProgramInstance(), "TestMenu");
    ASSERT_TRUE(SetMenu(main, m));
    EXPECT_EQ(GetMenu(main), m);
    RECT after;
    GetClientRect(main, &after);
    EXPECT_LT(after.bottom, before.bottom);
    QMenuBar *bar = barOf(main);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    QMenu *edit = bar->actions()[1]->menu();
    ASSERT_NE(edit, nullptr);
    drainQueue();
    // SetMenu may have caused messages of its own; with the queue and the log empty, what is found
    // below comes from using the menu.
    recorderLog().clear();
    // Emitting the signal plays the opening of the pop-up without putting it on the screen.
    emit edit->aboutToShow();
    const Logged *init = lastOf(main, WM_INITMENU);
    ASSERT_NE(init, nullptr);
    EXPECT_EQ((HMENU)init->wParam, m);
    const Logged *popup = lastOf(main, WM_INITMENUPOPUP);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ((HMENU)popup->wParam, GetSubMenu(m, 1));
    EXPECT_EQ(LOWORD(popup->lParam), 1);
    ASSERT_EQ(edit->actions().size(), 1);
    EXPECT_TRUE(edit->actions()[0]->isChecked());
    edit->actions()[0]->trigger();
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 8194u);
    // A menu choice leaves lParam 0, where a control's WM_COMMAND carries its notification code.
    EXPECT_EQ(msg.lParam, 0);
    emit edit->aboutToHide();
    const Logged *closed = lastOf(main, WM_MENUSELECT);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(LOWORD(closed->lParam), 0xFFFF);
}

TEST_F(MenuTest, ChangesShowInTheQtMenusAtOnce) {
    HMENU m = LoadMenu(cwProgramInstance(), "TestMenu");
    SetMenu(main, m);
    QMenu *file = barOf(main)->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    QAction *exitItem = file->actions().last();
    EXPECT_FALSE(exitItem->isEnabled());
    EnableMenuItem(m, 4105, MF_BYCOMMAND | MF_ENABLED);
    // Fetched again and not read through exitItem, so the check holds even if the change replaced
    // the Qt actions.
    EXPECT_TRUE(file->actions().last()->isEnabled());
    EnableMenuItem(m, 0, MF_BYPOSITION | MF_GRAYED);
    DrawMenuBar(main);
    EXPECT_FALSE(barOf(main)->actions()[0]->isEnabled());
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
    // Installed before SetMenu, because the measuring and drawing messages are looked for straight
    // after that call, with no pop-up opened.
    recorderReaction() = [](HWND, UINT msg, WPARAM, LPARAM l, LRESULT *r) {
        if (msg == WM_MEASUREITEM) {
            auto *mis = (MEASUREITEMSTRUCT *)l;
            mis->itemWidth = 30;
            mis->itemHeight = 12;
            *r = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto *dis = (DRAWITEMSTRUCT *)l;
            HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
            FillRect(dis->hDC, &dis->rcItem, br);
            DeleteObject(br);
            *r = TRUE;
            return true;
        }
        return false;
    };
    HMENU bar = CreateMenu(), colours = CreatePopupMenu();
    // For an owner-drawn item the last argument is a value handed to the owner as itemData, not a
    // pointer to text.
    AppendMenu(colours, MF_OWNERDRAW, 300, (const char *)(uintptr_t)5);
    AppendMenu(bar, MF_POPUP, (uintptr_t)colours, "&Colors");
    SetMenu(main, bar);
    const Logged *measure = lastOf(main, WM_MEASUREITEM);
    ASSERT_NE(measure, nullptr);
    const Logged *draw = lastOf(main, WM_DRAWITEM);
    ASSERT_NE(draw, nullptr);
    QMenu *q = barOf(main)->actions()[0]->menu();
    ASSERT_EQ(q->actions().size(), 1);
    QImage pic = q->actions()[0]->icon().pixmap(30, 12).toImage();
    ASSERT_FALSE(pic.isNull());
    // The mask drops the alpha byte. A COLORREF keeps blue in its high byte, RGB(0, 0, 255) being
    // 0xFF0000, while QImage keeps it in the low one, so swapped channels would show here as red.
    EXPECT_EQ(pic.pixel(pic.width() / 2, pic.height() / 2) & 0xFFFFFF, 0x0000FFu);
}

// A menu with column breaks is laid out in columns; owner-drawn items are
// drawn again with ODA_SELECT as the selection moves over them.
TEST_F(MenuTest, ColumnBreaksGiveColumnsAndSelectionRedrawsOwnerDrawnItems) {
    struct Draw {
        UINT id, action, state;
    };
    // Static, so the lambda can reach it without a capture; it also outlives one run of the test,
    // hence the clear.
    static std::vector<Draw> draws;
    draws.clear();
    recorderReaction() = [](HWND, UINT msg, WPARAM, LPARAM l, LRESULT *r) {
        if (msg == WM_MEASUREITEM) {
            auto *mis = (MEASUREITEMSTRUCT *)l;
            mis->itemWidth = 30;
            mis->itemHeight = 12;
            *r = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto *dis = (DRAWITEMSTRUCT *)l;
            draws.push_back({dis->itemID, dis->itemAction, dis->itemState});
            HBRUSH br = CreateSolidBrush(dis->itemData ? RGB(255, 0, 0) : RGB(0, 0, 255));
            if (dis->itemAction == ODA_DRAWENTIRE)
                FillRect(dis->hDC, &dis->rcItem, br);
            DeleteObject(br);
            *r = TRUE;
            return true;
        }
        return false;
    };
    HMENU bar = CreateMenu(), colours = CreatePopupMenu(), words = CreatePopupMenu();
    // The break on i == 2 starts the second column: 300 and 301 stand on the left with itemData 0
    // (blue), 302 and 303 on the right with itemData 1 (red).
    for (UINT i = 0; i < 4; i++)
        AppendMenu(colours, MF_OWNERDRAW | (i == 2 ? MF_MENUBREAK : 0u), 300 + i,
                   (const char *)(uintptr_t)(i >= 2));
    AppendMenu(words, MF_STRING, 400, "One");
    AppendMenu(words, MF_STRING | MF_MENUBARBREAK, 401, "Two");
    AppendMenu(bar, MF_POPUP, (uintptr_t)colours, "&Colors");
    AppendMenu(bar, MF_POPUP, (uintptr_t)words, "&Words");
    SetMenu(main, bar);

    QMenu *q = barOf(main)->actions()[0]->menu();
    ASSERT_EQ(q->actions().size(), 1);
    // A menu with breaks becomes a single widget action whose widget holds all the items, so the
    // mouse events below go to that widget.
    auto *grid = qobject_cast<QWidgetAction *>(q->actions()[0]);
    ASSERT_NE(grid, nullptr);
    QWidget *w = grid->defaultWidget();
    ASSERT_NE(w, nullptr);
    // Cells are 30 by 12 as the owner measured them: 2 * 30 = 60 wide and 2 * 12 = 24 high. The
    // points used below follow from this.
    EXPECT_EQ(w->sizeHint(), QSize(60, 24)) << "two columns of two";
    w->resize(w->sizeHint());
    QImage pic = w->grab().toImage();
    EXPECT_EQ(pic.pixel(15, 6) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pic.pixel(15, 18) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pic.pixel(45, 6) & 0xFFFFFF, 0xFF0000u) << "the second column";

    QWidget *two = qobject_cast<QWidgetAction *>(barOf(main)->actions()[1]->menu()->actions()[0])
                       ->defaultWidget();
    // The text size depends on the font, so the shape is compared and not exact numbers.
    EXPECT_GT(two->sizeHint().width(), 2 * two->sizeHint().height()) << "side by side";

    draws.clear();
    recorderLog().clear();
    // Column 45 / 30 = 1 and row 18 / 12 = 1 give the second item of the second column, 303.
    QMouseEvent over(QEvent::MouseMove, QPointF(45, 18), QPointF(45, 18), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &over);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].id, 303u);
    EXPECT_EQ(draws[0].action, (UINT)ODA_SELECT);
    EXPECT_EQ(draws[0].state & ODS_SELECTED, (UINT)ODS_SELECTED);
    const Logged *sel = lastOf(main, WM_MENUSELECT);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->wParam, 303u);
    QMouseEvent back(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &back);
    // One draw from the first move and two from this one: 303 loses the selection, then 300 at (5,
    // 5) gains it.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[1].id, 303u);
    EXPECT_EQ(draws[1].state & ODS_SELECTED, 0u) << "the old one unselected first";
    EXPECT_EQ(draws[2].id, 300u);

    drainQueue();
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 300u);
}

TEST_F(MenuTest, DestroyingTheWindowDestroysItsMenu) {
    // A window of its own, so that the fixture's main window is still there for TearDown.
    HWND top = CreateWindow("CWTestRecorder", "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                            nullptr, cwProgramInstance(), nullptr);
    HMENU m = LoadMenu(cwProgramInstance(), "TestMenu");
    SetMenu(top, m);
    DestroyWindow(top);
    EXPECT_EQ(GetMenuItemCount(m), -1);
    EXPECT_FALSE(DestroyMenu(m)) << "a second destroy is refused, not a double free";
}

}  // namespace

namespace {

// The keys held while an item is chosen are those of the moment: a key the
// open pop-up receives (the program's windows never see it) still counts,
// and so do the modifiers the click on the item carries.
TEST_F(MenuTest, TheCommandSeesTheKeysHeldWhenTheItemWasChosen) {
    HMENU m = LoadMenu(cwProgramInstance(), "TestMenu");
    ASSERT_TRUE(SetMenu(main, m));
    QMenu *edit = barOf(main)->actions()[1]->menu();
    ASSERT_NE(edit, nullptr);
    int ctrl = 0, insert = 0, commands = 0;
    // The key states are read while WM_COMMAND is being handled, since that is the moment the
    // program would ask; a negative answer means the key is down. The lambda refers to locals of
    // this test, so it must be taken out again before they go, as the last line does.
    recorderReaction() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT *) {
        if (msg == WM_COMMAND) {
            ++commands;
            ctrl = GetKeyState(VK_CONTROL) < 0;
            insert = GetKeyState(VK_INSERT) < 0;
        }
        return false;
    };
    // Opens the pop-up and lets Qt lay it out, so that actionGeometry has a real place to give,
    // then moves, presses and releases over the first item with the given modifiers. The closing
    // pump delivers the posted command, so the counters are up to date on return.
    auto choose = [&](Qt::KeyboardModifiers mods) {
        edit->popup(QPoint(20, 20));
        QCoreApplication::processEvents();
        QAction *cut = edit->actions()[0];
        const QPoint at = edit->actionGeometry(cut).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(edit->mapToGlobal(at)),
                         Qt::NoButton, Qt::NoButton, mods);
        QApplication::sendEvent(edit, &move);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(edit->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(edit, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at),
                            QPointF(edit->mapToGlobal(at)), Qt::LeftButton, Qt::NoButton, mods);
        QApplication::sendEvent(edit, &release);
        cwHookPump();
    };

    // Ctrl goes down while the pop-up is open: the pop-up gets the key.
    edit->popup(QPoint(20, 20));
    QCoreApplication::processEvents();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(edit, &down);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    choose(Qt::ControlModifier);
    EXPECT_EQ(1, commands);
    EXPECT_EQ(1, ctrl);
    // Insert was not touched, so it must not be reported along with Ctrl.
    EXPECT_EQ(0, insert);
    EXPECT_EQ(0, countOf(main, WM_KEYDOWN)) << "the key was the pop-up's";

    // Let go while a pop-up is open, then chosen: no Ctrl.
    edit->popup(QPoint(20, 20));
    QCoreApplication::processEvents();
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(edit, &up);
    EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0);
    choose(Qt::NoModifier);
    EXPECT_EQ(2, commands);
    EXPECT_EQ(0, ctrl);

    // Held outside the program's knowledge (pressed in another program): the
    // click's own modifiers tell.
    choose(Qt::ControlModifier);
    // No key event was sent this time, so Ctrl can come from nowhere but the mouse events.
    EXPECT_EQ(3, commands);
    EXPECT_EQ(1, ctrl);
    choose(Qt::NoModifier);
    // The modifiers of the last click must not stick. The value was 1 before, so a 0 also shows
    // that a fresh command arrived.
    EXPECT_EQ(0, ctrl);
    recorderReaction() = nullptr;
}

// Ctrl held when another program takes the focus and let go there: the
// release never reaches us, and Ctrl must not stay held for the next command.
TEST_F(MenuTest, KeysHeldWhenTheProgramLosesTheFocusCountAsUp) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // Sent to the application object, so no window or pop-up needs the focus for the key to count.
    QApplication::sendEvent(QCoreApplication::instance(), &down);
    ASSERT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    // The low bit is the toggle, apart from the high bit that tells a held key, so it has to
    // survive when held keys are dropped.
    const int capsBefore = GetKeyState(VK_CAPITAL) & 1;
    QEvent away(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(QCoreApplication::instance(), &away);
    EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_EQ(capsBefore, GetKeyState(VK_CAPITAL) & 1) << "a toggle is not a held key";
}

}  // namespace
