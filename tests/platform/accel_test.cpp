// Accelerators: a key with the right Shift / Ctrl / Alt state becomes the
// table's WM_COMMAND, with 1 in the high word of lParam.
#include "platform/resource.h"
#include "resources/resources.h"
#include "tests/platform/window_recorder.h"

namespace {

// Checks that a key press becomes the command of the table entry whose modifiers match exactly, or
// no command at all. The fixture swaps in small resource tables, loads the accelerator table from
// them and puts the earlier tables back at the end. press() sends one key, takes its message off
// the queue, offers it to the table and reads the resulting WM_COMMAND from the recorder's log.
// The parameterised cases run first against the small table, then against the program's own.
const CWAccelResource kKeys[] = {{FVIRTKEY | FCONTROL, 'X', 4105},
                                 {FVIRTKEY | FCONTROL | FSHIFT, 'X', 4106},
                                 {FVIRTKEY | FALT, VK_BACK, 8193},
                                 {FVIRTKEY, VK_DELETE, 8200},
                                 {0, 'q', 4300}};
// The last entry lacks FVIRTKEY, so it matches the character 'q' and not a key code. The 5 must
// follow the length of kKeys.
const CWAccelTableResource kTables[] = {{"TestKeys", kKeys, 5}};
// Clear shares command 8200 with the Delete key above and starts greyed; the greyed-item test
// depends on both.
const CWMenuItemResource kItems[] = {{0, MF_POPUP, 0, "&Edit"}, {1, MF_GRAYED, 8200, "Clear"}};
const CWMenuResource kMenus[] = {{"AccelMenu", kItems, 2}};

class AccelTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        hadTables = cwResources() != nullptr;
        // The tables are copied, not just pointed to, so TearDown can hand them back whatever
        // registering does to the object behind cwResources().
        saved = hadTables ? *cwResources() : CWResourceTables{};
        CWResourceTables t{};
        t.accels = kTables;
        t.accelCount = 1;
        t.menus = kMenus;
        t.menuCount = 1;
        cwRegisterResources(&t);
        // The table is found by name among the registered resources, so this has to follow the
        // registration.
        table = LoadAccelerators(cwProgramInstance(), "TestKeys");
        SetFocus(main);
        drainQueue();
    }
    void TearDown() override {
        cwRegisterResources(hadTables ? &saved : nullptr);
        WindowTest::TearDown();
    }
    // Presses the key and runs the program's loop step: answers the command sent, 0 for none.
    WPARAM press(int qtKey, Qt::KeyboardModifiers mods, const QString &text = QString()) {
        // Without this, lastOf() could find the command of an earlier press in the same test.
        recorderLog().clear();
        sendKey(main, QEvent::KeyPress, qtKey, mods, text);
        MSG m;
        // A lost key message answers -1, not 0, so it cannot pass for a key that rightly sends no
        // command.
        if (!PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            return (WPARAM)-1;
        // A key that matches no entry gets its second chance as a character: Q fails as a key
        // press, TranslateMessage queues WM_CHAR 'q', and that matches 4300.
        if (!TranslateAccelerator(main, table, &m)) {
            TranslateMessage(&m);
            if (PeekMessage(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE) &&
                TranslateAccelerator(main, table, &m) == 0)
                return 0;
        }
        // A translated key need not have sent a command: for a greyed menu item nothing is logged
        // and the answer is 0.
        const Logged *c = lastOf(main, WM_COMMAND);
        if (!c)
            return 0;
        EXPECT_EQ(HIWORD(c->lParam), 1) << "accelerator, not menu";
        return c->wParam;
    }
    HACCEL table = nullptr;
    CWResourceTables saved;
    bool hadTables = false;
};

// One key press and the command it should send, 0 for none. The text is what the key event
// carries; with Ctrl held that is a control code, as 'X' 0x58 - 0x40 = 0x18.
struct AccelCase {
    const char *name;
    int qtKey;
    Qt::KeyboardModifiers mods;
    const char *text;
    WPARAM command;
};

class AccelKeyTest : public AccelTest, public ::testing::WithParamInterface<AccelCase> {};

TEST_P(AccelKeyTest, ExactModifierStateSelectsTheEntry) {
    ASSERT_NE(table, nullptr);
    const AccelCase &c = GetParam();
    EXPECT_EQ(press(c.qtKey, c.mods, c.text), c.command);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AccelKeyTest,
    ::testing::Values(AccelCase{"ctrlX", Qt::Key_X, Qt::ControlModifier, "\x18", 4105},
                      AccelCase{"ctrlShiftX", Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier,
                                "\x18", 4106},
                      AccelCase{"plainX", Qt::Key_X, Qt::NoModifier, "x", 0},
                      AccelCase{"altX", Qt::Key_X, Qt::AltModifier, "x", 0},
                      AccelCase{"altBackspace", Qt::Key_Backspace, Qt::AltModifier, "\b", 8193},
                      AccelCase{"character", Qt::Key_Q, Qt::NoModifier, "q", 4300}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AccelTest, CommandOfAGreyedMenuItemIsSwallowed) {
    HMENU m = LoadMenu(cwProgramInstance(), "AccelMenu");
    SetMenu(main, m);
    EXPECT_EQ(press(Qt::Key_Delete, Qt::NoModifier), 0u);
    EXPECT_EQ(countOf(main, WM_INITMENU), 1) << "the menu could bring itself up to date";
    // The second press differs only in that the item is enabled while the popup is being
    // initialised, so the greyed state must be read after that message, not before it.
    recorderReaction() = [m](HWND, UINT msg, WPARAM, LPARAM, LRESULT *) {
        if (msg == WM_INITMENUPOPUP)
            EnableMenuItem(m, 8200, MF_BYCOMMAND | MF_ENABLED);
        return false;
    };
    EXPECT_EQ(press(Qt::Key_Delete, Qt::NoModifier), 8200u);
}

TEST_F(AccelTest, OnlyKeyMessagesAreTranslated) {
    MSG m{main, WM_KEYUP, 'X', 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(main, table, &m), 0);
    EXPECT_EQ(TranslateAccelerator(main, nullptr, &m), 0);
    EXPECT_EQ(LoadAccelerators(cwProgramInstance(), "Missing"), nullptr);
}

// The program's own table: Ctrl+Z and Ctrl+V beside the keys it always had.
class ProgramKeysTest : public AccelTest, public ::testing::WithParamInterface<AccelCase> {
protected:
    // The base SetUp runs first so that the earlier tables are already saved when the program's
    // own replace the small ones; the table handle must then be loaded again.
    void SetUp() override {
        AccelTest::SetUp();
        registerCurvewiseResources();
        table = LoadAccelerators(cwProgramInstance(), "Curvewise");
    }
};

TEST_P(ProgramKeysTest, KeySendsItsCommand) {
    ASSERT_NE(table, nullptr);
    const AccelCase &c = GetParam();
    EXPECT_EQ(press(c.qtKey, c.mods, c.text), c.command);
}

// Two keys may share a command, as 8193 and 8197 show. Ctrl+Shift+Z carries the same text as
// Ctrl+Z and still sends nothing, because the extra Shift breaks the match.
INSTANTIATE_TEST_SUITE_P(
    Keys, ProgramKeysTest,
    ::testing::Values(AccelCase{"ctrlZUndoes", Qt::Key_Z, Qt::ControlModifier, "\x1a", 8193},
                      AccelCase{"altBackspaceStillUndoes", Qt::Key_Backspace, Qt::AltModifier, "\b", 8193},
                      AccelCase{"ctrlVPastes", Qt::Key_V, Qt::ControlModifier, "\x16", 8197},
                      AccelCase{"shiftInsertStillPastes", Qt::Key_Insert, Qt::ShiftModifier, "", 8197},
                      AccelCase{"ctrlCStaysActualSize", Qt::Key_C, Qt::ControlModifier, "\x03", 12292},
                      AccelCase{"ctrlXStaysExit", Qt::Key_X, Qt::ControlModifier, "\x18", 4105},
                      AccelCase{"ctrlShiftZIsNothing", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a", 0},
                      AccelCase{"plainZIsTyped", Qt::Key_Z, Qt::NoModifier, "z", 0}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
