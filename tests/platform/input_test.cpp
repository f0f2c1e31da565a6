// Keys: Qt key events become WM_KEYDOWN / WM_SYSKEYDOWN with VK codes, WM_CHAR
// from TranslateMessage, and the key state of the message being handled.
#include "tests/platform/window_recorder.h"

namespace {

// Checks how Qt key and mouse events turn into queued messages and into key state. A test usually
// sets the focus, empties the queue, sends an event to a widget, and reads the result with
// PeekMessage; TranslateMessage then adds the character message. A KeyCase row holds the Qt event
// on one side and the expected message, key code and character on the other. Order matters
// throughout, because GetKeyState follows the messages as they are read, not the events as they
// arrive.
struct KeyCase {
    const char *name;
    int qtKey;
    Qt::KeyboardModifiers mods;
    QString text;
    UINT message;
    int vk;
    int character;  // WM_CHAR / WM_SYSCHAR code, -1 for none
};

// WindowTest is not parameterised itself, so the table is attached through WithParamInterface.
class KeyTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, KeyBecomesMessageAndCharacter) {
    const KeyCase &c = GetParam();
    SetFocus(main);
    // Setting the focus may queue messages of its own; they are dropped so that the next one read
    // comes from the key.
    drainQueue();
    sendKey(main, QEvent::KeyPress, c.qtKey, c.mods, c.text);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.hwnd, main);
    EXPECT_EQ(m.message, c.message);
    EXPECT_EQ((int)m.wParam, c.vk);
    // Bit 31 of lParam is set for a release and clear for a press.
    EXPECT_EQ(m.lParam & 0x80000000, 0) << "a press, not a release";
    // Puts the character in the queue as a separate message and leaves m as it was, hence the
    // second PeekMessage.
    TranslateMessage(&m);
    MSG ch;
    bool got = PeekMessage(&ch, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
    // Keys such as the arrows give no character, so the queue must hold no further key message.
    if (c.character < 0) {
        EXPECT_FALSE(got);
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(ch.message, c.message == WM_SYSKEYDOWN ? (UINT)WM_SYSCHAR : (UINT)WM_CHAR);
    EXPECT_EQ((int)ch.wParam, c.character);
}

// The key code names the key and the character what was typed: Shift and 1 arrive from Qt as
// Key_Exclam, yet give the code '1' and the character '!'. Control and X give 0x18, which is 24,
// the place of X in the alphabet. Delete carries a text in Qt but gives no character. F10 is a
// system key even without Alt.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(
        KeyCase{"letter", Qt::Key_A, Qt::NoModifier, "a", WM_KEYDOWN, 'A', 'a'},
        KeyCase{"shifted", Qt::Key_A, Qt::ShiftModifier, "A", WM_KEYDOWN, 'A', 'A'},
        KeyCase{"digit", Qt::Key_7, Qt::NoModifier, "7", WM_KEYDOWN, '7', '7'},
        KeyCase{"shiftedDigit", Qt::Key_Exclam, Qt::ShiftModifier, "!", WM_KEYDOWN, '1', '!'},
        KeyCase{"control", Qt::Key_X, Qt::ControlModifier, "\x18", WM_KEYDOWN, 'X', 0x18},
        KeyCase{"alt", Qt::Key_F, Qt::AltModifier, "f", WM_SYSKEYDOWN, 'F', 'f'},
        KeyCase{"delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", WM_KEYDOWN, VK_DELETE, -1},
        KeyCase{"arrow", Qt::Key_Left, Qt::NoModifier, "", WM_KEYDOWN, VK_LEFT, -1},
        KeyCase{"backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", WM_KEYDOWN, VK_BACK, 8},
        KeyCase{"tab", Qt::Key_Tab, Qt::NoModifier, "\t", WM_KEYDOWN, VK_TAB, 9},
        KeyCase{"equals", Qt::Key_Equal, Qt::ControlModifier, "", WM_KEYDOWN, VK_OEM_PLUS, -1},
        KeyCase{"keypad", Qt::Key_5, Qt::KeypadModifier, "5", WM_KEYDOWN, VK_NUMPAD0 + 5, '5'},
        KeyCase{"f10", Qt::Key_F10, Qt::NoModifier, "", WM_SYSKEYDOWN, VK_F10, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WindowTest, KeysWithoutAVirtualCodeAreNotQueued) {
    SetFocus(main);
    drainQueue();
    // The event does carry a text, but the text alone is not enough: with no key code there is no
    // message.
    sendKey(main, QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
}

TEST_F(WindowTest, CharactersOfTheCodePageComeAsTheirEightBitCode) {
    SetFocus(main);
    drainQueue();
    // The key is E but the text is the euro sign, so the character has to come from the text of
    // the event.
    sendKey(main, QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QString(QChar(0x20AC)));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    TranslateMessage(&m);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(m.wParam, 0x80u) << "the euro sign of Windows-1252";
}

TEST_F(WindowTest, KeyStateIsThatOfTheMessageLastRead) {
    SetFocus(main);
    drainQueue();
    sendKey(main, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    sendKey(main, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    // Both events are queued but unread, so GetKeyState still shows Shift up. GetAsyncKeyState
    // goes by the events themselves, and there the release has already happened.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "nothing read yet";
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0) << "already released";
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)VK_SHIFT);
    // Reading the press turns Shift down for GetKeyState, although the release is already waiting
    // in the queue; reading that one turns it up again.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE));
    EXPECT_NE(m.lParam & 0x80000000, 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(WindowTest, MouseButtonsAreInTheKeyStateOfTheirMessages) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 50, 50);
    drainQueue();
    sendMouse(a, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier);
    sendMouse(a, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, a, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    ASSERT_TRUE(PeekMessage(&m, a, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    // The release was sent without the Control modifier, so reading it also clears Control.
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(WindowTest, KeysGoToTheFocusWindow) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 50, 50);
    SetFocus(a);
    drainQueue();
    // The event goes to the widget of main on purpose; the message must still carry the handle of
    // the focus window.
    sendKey(main, QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
}

TEST_F(WindowTest, ShortcutsNeverTakeKeysFromAWindow) {
    QWidget *client = clientWidgetOf(main);
    ASSERT_NE(client, nullptr);
    QKeyEvent probe(QEvent::ShortcutOverride, Qt::Key_X, Qt::ControlModifier, "\x18");
    // Starts the event as not accepted, so the acceptance checked below can only come from the
    // widget. Accepting a ShortcutOverride tells Qt to deliver the key as a normal press and not
    // to run a shortcut.
    probe.ignore();
    QApplication::sendEvent(client, &probe);
    EXPECT_TRUE(probe.isAccepted());
}

TEST_F(WindowTest, MovesCoalesceIntoTheNewestOne) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 50, 50);
    drainQueue();
    for (int x = 1; x <= 5; ++x)
        sendMouse(a, QEvent::MouseMove, QPoint(x, 2), Qt::NoButton, Qt::NoButton);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, a, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    // Five moves with x from 1 to 5 leave one message, with the last position (5, 2). A program
    // that reads slowly therefore gets the current place and no backlog.
    EXPECT_EQ(m.lParam, MAKELPARAM(5, 2));
    EXPECT_FALSE(PeekMessage(&m, a, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
}

}  // namespace
