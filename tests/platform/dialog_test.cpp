// Dialogs from templates: layout in dialog units, the modal loop on the queue,
// the dialog manager's keys, and each control answering its classic messages
// while real toolkit input reaches it.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include <cstring>
#include <string>

#include "platform/dialog.h"
#include "tests/platform/window_recorder.h"
#include "tests/support/dialog_steps.h"

namespace {

// Steps that end the dialog with -2 when they run out.
struct Steps : testsupport::DialogSteps {
    // The fallback keeps a script that forgets to close its dialog from leaving the modal loop
    // running for ever. Its -2 differs from the -1 of a missing template and from the button ids,
    // so the cause can be told from the result.
    explicit Steps(std::vector<Step> steps) : DialogSteps(std::move(steps), [](HWND dlg) { EndDialog(dlg, -2); }) {}
};

// The ids start well above IDOK and IDCANCEL, so a WM_COMMAND from one of these controls cannot be
// taken for one of those buttons.
enum { ID_NAME = 101, ID_LIST = 102, ID_COMBO = 103, ID_CHECK = 104, ID_AUTO = 105,
       ID_BAR = 106, ID_SPLAT = 107, ID_LABEL = 108, ID_OTHER = 109 };

// The order of the entries matters as much as their positions. It is the tab order, so the edit is
// the first stop and Cancel the last, and the label must stand right before the edit for its
// mnemonic to lead there. The label, scroll bar and recorder window have no WS_TABSTOP and are
// skipped. Positions and sizes are in dialog units.
const CWDialogItemResource kItems[] = {
    {"static", ID_LABEL, 6, 8, 40, 8, SS_RIGHT, "&Name:"},
    {"edit", ID_NAME, 50, 6, 60, 12, WS_BORDER | WS_TABSTOP, "start"},
    {"listbox", ID_LIST, 6, 24, 60, 40, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP, ""},
    {"combobox", ID_COMBO, 72, 24, 60, 60, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, ""},
    {"button", ID_CHECK, 72, 44, 60, 10, BS_CHECKBOX | WS_TABSTOP, "&Bold"},
    {"button", ID_AUTO, 72, 56, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "&Italic"},
    {"scrollbar", ID_BAR, 140, 6, 9, 60, SBS_VERT, ""},
    {"CWTestRecorder", ID_SPLAT, 154, 6, 16, 16, 0, ""},
    {"button", ID_OTHER, 6, 70, 40, 14, BS_PUSHBUTTON | WS_TABSTOP, "&Other..."},
    {"button", IDOK, 176, 6, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK"},
    {"button", IDCANCEL, 176, 24, 40, 14, BS_PUSHBUTTON | WS_TABSTOP, "Cancel"},
};
// One default button is enough for both the nested and the modeless dialog, which share this
// table.
const CWDialogItemResource kSmallItems[] = {
    {"button", IDOK, 4, 4, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK"},
};
// The first template is found by number, the others by string. "Modeless" carries WS_VISIBLE
// because CreateDialog shows a window only when its template asks for it. SetUp passes the number
// of entries by hand, so it has to change when a template is added.
const CWDialogResource kDialogs[] = {
    {MAKEINTRESOURCE(900), "Test Dialog", 10, 10, 222, 90,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, nullptr, kItems,
     (int)(sizeof kItems / sizeof kItems[0])},
    {"Nested", "Nested", 0, 0, 60, 24, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, nullptr,
     kSmallItems, 1},
    {"Modeless", "Modeless", 0, 0, 60, 24, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, nullptr,
     kSmallItems, 1},
};

// One message as TestDlgProc received it, unpacked so that the tests need not know how the
// parameters are packed.
struct Note {
    UINT msg;
    // For WM_COMMAND this is the control's id, but for WM_VSCROLL it is the scroll position, so
    // notes must be filtered by msg before it is read.
    int id;
    UINT code;
    HWND control;
};
// The list outlives a single test and a single dialog: SetUp empties it, and nested dialogs add to
// the same one.
std::vector<Note> &notes() {
    static std::vector<Note> n;
    return n;
}
// A test's own handler, asked before the defaults of TestDlgProc. It may hold references to the
// test's locals, so it must be cleared before the next test.
std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> &reaction() {
    static std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> r;
    return r;
}

// Serves all the templates. It notes the message first, then offers it to the reaction, and only
// then applies its defaults, so a message taken by the reaction is still counted.
BOOL TestDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND)
        notes().push_back({msg, GET_WM_COMMAND_ID(wParam, lParam),
                           GET_WM_COMMAND_CMD(wParam, lParam), GET_WM_COMMAND_HWND(wParam, lParam)});
    if (msg == WM_VSCROLL)
        notes().push_back({msg, GET_WM_VSCROLL_POS(wParam, lParam),
                           (UINT)GET_WM_VSCROLL_CODE(wParam, lParam),
                           GET_WM_VSCROLL_HWND(wParam, lParam)});
    // A zero answer means not handled and falls through to the defaults, so a reaction can also
    // merely watch or add to a message.
    if (reaction()) {
        BOOL r = reaction()(dlg, msg, wParam, lParam);
        if (r)
            return r;
    }
    // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab stop.
    if (msg == WM_INITDIALOG)
        return TRUE;
    // BN_CLICKED is 0, so for a click wParam is equal to the bare id. The id then becomes the
    // result of the dialog.
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dlg, (int)wParam);
        return TRUE;
    }
    return FALSE;
}

// The toolkit widget that is the face of a control.
QWidget *faceOf(HWND control) {
    // A control's window is a widget carrying its handle in the cwHwnd property, and the face is a
    // direct child of it. A child that has the property itself is another window, not a face, and
    // is passed over. A control without such a child gives null.
    for (QWidget *w : QApplication::allWidgets()) {
        QWidget *p = w->parentWidget();
        if (p && (HWND)p->property("cwHwnd").value<quintptr>() == control &&
            !w->property("cwHwnd").isValid())
            return w;
    }
    return nullptr;
}

// A key as the toolkit delivers it to the focused widget.
void typeKey(int key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The target starts from the platform's focus, not the toolkit's: the face of the focused
    // control, or the client widget of a window that has no face.
    QWidget *w = nullptr;
    if (HWND f = GetFocus())
        w = faceOf(f) ? faceOf(f) : clientWidgetOf(f);
    // If the toolkit's focus lies deeper inside that widget, as with the line edit in an editable
    // combo box, the key has to go there to be seen.
    if (QWidget *q = QApplication::focusWidget(); q && w && (q == w || w->isAncestorOf(q)))
        w = q;
    ASSERT_NE(w, nullptr);
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack.
    // Messages that the key puts in the queue are still handled later, which is why tests look at
    // the outcome in a following step.
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}

void typeText(const char *s) {
    for (; *s; ++s) {
        // Toolkit key codes for letters are those of the capitals, so 'c' becomes Key_A + 2 =
        // Key_C. Digits and capitals already equal their character code. The text passed along
        // keeps the real case.
        int k = *s >= 'a' && *s <= 'z' ? Qt::Key_A + (*s - 'a') : (int)(unsigned char)*s;
        typeKey(k, QString(QChar(*s)));
    }
}

// Gives the text back as a string, cut at 255 characters by the buffer.
std::string itemText(HWND dlg, int id) {
    char buf[256];
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
}


// Fixture for the dialog tests: it registers the templates and clears the shared recorders. A test
// passes run() a list of steps, which act on the dialog from inside its modal loop, and checks the
// notes and the result once the loop has ended.
class DialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        cwRegisterDialogTemplates(kDialogs, 3);
        notes().clear();
        // Notes and reaction are static, so anything left by an earlier test would otherwise reach
        // this one.
        reaction() = nullptr;
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        cwHookClearBeeps();
    }
    void TearDown() override {
        // The hooks and the reaction may refer to locals of the finished test, so they are dropped
        // before the windows are torn down by the base class.
        cwHookOnDialogInit(nullptr);
        cwHookWhenIdle(nullptr);
        reaction() = nullptr;
        cwHookRecordMessageBoxes(false);
        WindowTest::TearDown();
    }
    // DialogBox returns only when the dialog has ended, so the steps must be in place before the
    // call. The result is the value given to EndDialog, or -2 if the steps ran out.
    int run(std::vector<std::function<void(HWND)>> steps) {
        Steps s(std::move(steps));
        return DialogBox(cwProgramInstance(), MAKEINTRESOURCE(900), main, TestDlgProc);
    }
    int countNotes(UINT msg, int id, UINT code) {
        int n = 0;
        // Each comparison yields 0 or 1, so the sum is the number of notes that match on all three
        // values.
        for (const Note &x : notes())
            n += x.msg == msg && x.id == id && x.code == code;
        return n;
    }
};

TEST_F(DialogTest, ControlsAreLaidOutInDialogUnitsAndNothingIsClipped) {
    int result = run({[&](HWND dlg) {
        // The right and bottom edges are given as position plus size, since MapDialogRect converts
        // the four values of a rectangle and knows nothing of widths.
        RECT want{50, 6, 50 + 60, 6 + 12};
        MapDialogRect(dlg, &want);
        RECT got;
        GetWindowRect(GetDlgItem(dlg, ID_NAME), &got);
        // GetWindowRect answers in screen coordinates, so the dialog's client origin is taken to
        // the screen as well and subtracted.
        POINT o{0, 0};
        ClientToScreen(dlg, &o);
        EXPECT_EQ(got.left - o.x, want.left);
        EXPECT_EQ(got.top - o.y, want.top);
        EXPECT_EQ(got.right - got.left, want.right - want.left);
        RECT client;
        GetClientRect(dlg, &client);
        // The template's 222 by 90 units describe the client area; caption and frame come on top
        // of it.
        RECT all{0, 0, 222, 90};
        MapDialogRect(dlg, &all);
        EXPECT_EQ(client.right, all.right);
        EXPECT_EQ(client.bottom, all.bottom);
        // Every text fits its control at the dialog's font.
        for (int id : std::initializer_list<int>{ID_LABEL, ID_CHECK, ID_AUTO, ID_OTHER, IDOK, IDCANCEL}) {
            QWidget *face = faceOf(GetDlgItem(dlg, id));
            // A failed ASSERT leaves only this step, not the test. EndDialog is then not reached,
            // and the result is no longer 7.
            ASSERT_NE(face, nullptr) << id;
            // The ampersand only marks the mnemonic and takes up no width on the screen.
            QString text = QString::fromLatin1(itemText(dlg, id).c_str()).remove('&');
            // Push buttons keep 8 pixels back for their border, while a label may use its full
            // width.
            int room = qobject_cast<QAbstractButton *>(face) && !qobject_cast<QLabel *>(face)
                           ? face->width() - 8 : face->width();
            if (id == ID_CHECK || id == ID_AUTO)
                room = face->width() - 20;  // the box before the text
            EXPECT_LE(face->fontMetrics().horizontalAdvance(text), room) << id;
            EXPECT_GE(face->height(), face->fontMetrics().height()) << id;
        }
        EndDialog(dlg, 7);
    }});
    EXPECT_EQ(result, 7);
}

TEST_F(DialogTest, ModalLoopDisablesTheOwnerAndEndsWithTheButtonPressed) {
    // Results are carried out in locals, because the dialog no longer exists when run() returns.
    bool ownerDisabled = false;
    int result = run({[&](HWND dlg) {
                          ownerDisabled = !IsWindowEnabled(main);
                          EXPECT_EQ(GetParent(dlg), main) << "a dialog's parent is its owner";
                          EXPECT_EQ(itemText(dlg, ID_NAME), "start");
                          SetDlgItemText(dlg, ID_NAME, "typed");
                      },
                      [&](HWND dlg) { SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0); }});
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(cwHookTopDialog(), nullptr);
    // Exactly one change: the template's initial "start" is not reported, only the text set by the
    // step.
    EXPECT_EQ(countNotes(WM_COMMAND, ID_NAME, EN_CHANGE), 1) << "SetDlgItemText reports the change";
    EXPECT_EQ(countNotes(WM_COMMAND, IDCANCEL, BN_CLICKED), 1);
}

TEST_F(DialogTest, MissingTemplateAnswersMinusOne) {
    EXPECT_EQ(DialogBox(cwProgramInstance(), "NoSuchDialog", main, TestDlgProc), -1);
    EXPECT_EQ(CreateDialog(cwProgramInstance(), "NoSuchDialog", main, TestDlgProc), nullptr);
    // The owner must not stay disabled when no dialog came up to enable it again.
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(DialogTest, TypedKeysReachTheEditThroughTheQueueAndTabEnterEscAreTheDialogs) {
    std::string typed;
    int focusAfterTab = 0;
    int result = run({[&](HWND dlg) {
                          EXPECT_EQ(GetFocus(), GetDlgItem(dlg, ID_NAME)) << "first tab stop";
                          // The limit applies to typing: of "12x45" the fifth character is
                          // refused, which leaves "12x4".
                          SendDlgItemMessage(dlg, ID_NAME, EM_LIMITTEXT, 4, 0);
                          // From 0 to -1 selects the whole text, so the first typed character
                          // replaces "start" and does not join it.
                          SendDlgItemMessage(dlg, ID_NAME, EM_SETSEL, 0, MAKELONG(0, -1));
                          typeText("12x45");
                      },
                      [&](HWND dlg) {
                          typed = itemText(dlg, ID_NAME);
                          typeKey(Qt::Key_Tab, "\t");
                      },
                      [&](HWND dlg) {
                          focusAfterTab = GetDlgCtrlID(GetFocus());
                          typeKey(Qt::Key_Return, "\r");
                      }});
    EXPECT_EQ(typed, "12x4") << "the limit holds; the selection was replaced";
    // One change for each accepted character, as a minimum.
    EXPECT_GE(countNotes(WM_COMMAND, ID_NAME, EN_CHANGE), 4);
    EXPECT_EQ(result, IDOK) << "Enter presses the default button";
    EXPECT_EQ(countNotes(WM_COMMAND, IDOK, BN_CLICKED), 1);
    EXPECT_EQ(focusAfterTab, ID_LIST);

    // The same recorder serves the second dialog, which is run only to see Escape answer IDCANCEL.
    notes().clear();
    result = run({[&](HWND) { typeKey(Qt::Key_Escape, "\x1b"); }});
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DialogTest, ShiftTabGoesBackAndWrapsAndEnterOnAFocusedButtonPressesIt) {
    // The focus starts on the edit, the first tab stop, so one step back has to wrap round to the
    // last one, Cancel.
    int result = run({[&](HWND) { typeKey(Qt::Key_Backtab, QString(), Qt::ShiftModifier); },
                      [&](HWND dlg) {
                          EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
                          // This button is not the default one, so Enter shows whether the focused
                          // button takes precedence over OK. Its click does not close the dialog,
                          // which leaves the third step to end it.
                          SetFocus(GetDlgItem(dlg, ID_OTHER));
                          typeKey(Qt::Key_Return, "\r");
                      },
                      [&](HWND dlg) { EndDialog(dlg, 3); }});
    EXPECT_EQ(result, 3);
    EXPECT_EQ(countNotes(WM_COMMAND, ID_OTHER, BN_CLICKED), 1);
    EXPECT_EQ(countNotes(WM_COMMAND, IDOK, BN_CLICKED), 0);
}

TEST_F(DialogTest, AltMnemonicsPressButtonsAndFocusTheControlAfterALabel) {
    run({[&](HWND dlg) {
             // The focus is put on the list, so Alt+B has to find the check box from another
             // control, and the later move to the edit cannot be mistaken for the initial focus.
             SetFocus(GetDlgItem(dlg, ID_LIST));
             typeKey(Qt::Key_B, "b", Qt::AltModifier);
         },
         [&](HWND) { typeKey(Qt::Key_N, "n", Qt::AltModifier); },
         [&](HWND dlg) {
             // Alt+N belongs to the label "&Name:". A label cannot take the focus, so it passes to
             // the control that follows it in the template.
             EXPECT_EQ(GetFocus(), GetDlgItem(dlg, ID_NAME));
             EndDialog(dlg, 0);
         }});
    EXPECT_EQ(countNotes(WM_COMMAND, ID_CHECK, BN_CLICKED), 1);
}

TEST_F(DialogTest, ListBoxInADialogShowsItsStringsAndReportsKeyboardAndDoubleClicks) {
    run({[&](HWND dlg) {
             HWND lb = GetDlgItem(dlg, ID_LIST);
             for (const char *s : {"Inches", "Points", "Picas"})
                 SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s);
             // A selection made by the program must reach the widget but send no notification; the
             // count of one at the end depends on that.
             SendMessage(lb, LB_SETCURSEL, 1, 0);
             auto *face = qobject_cast<QListWidget *>(faceOf(lb));
             ASSERT_NE(face, nullptr);
             EXPECT_EQ(face->count(), 3);
             EXPECT_EQ(face->currentRow(), 1);
             SetFocus(lb);
             // Down moves from row 1 to row 2, which the next step reads once the key has been
             // through the queue.
             typeKey(Qt::Key_Down);
         },
         [&](HWND dlg) {
             HWND lb = GetDlgItem(dlg, ID_LIST);
             EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
             auto *face = qobject_cast<QListWidget *>(faceOf(lb));
             // The signal is raised directly, so the test needs no mouse position or double click
             // timing.
             emit face->itemDoubleClicked(face->item(2));
         },
         [&](HWND dlg) { EndDialog(dlg, 0); }});
    // The one change comes from the Down key, not from LB_SETCURSEL.
    EXPECT_EQ(countNotes(WM_COMMAND, ID_LIST, LBN_SELCHANGE), 1);
    EXPECT_EQ(countNotes(WM_COMMAND, ID_LIST, LBN_DBLCLK), 1);
    for (const Note &n : notes()) {
        if (n.id == ID_LIST) {
            EXPECT_NE(n.control, nullptr) << "the control is found from its handle word";
        }
    }
}

TEST_F(DialogTest, ListBoxWithoutASelectionKeepsNoneWhenItGetsTheFocus) {
    // It starts at 0, a valid row, so LB_ERR can only have come from the step.
    int sel = 0;
    run({[&](HWND dlg) {
             HWND lb = GetDlgItem(dlg, ID_LIST);
             SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "Times");
             SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "Courier");
             // A Qt item view may make its first row current when it receives the focus. The list
             // box must hide that, or merely tabbing through a dialog would choose something.
             typeKey(Qt::Key_Tab, "\t");
         },
         [&](HWND dlg) {
             EXPECT_EQ(GetFocus(), GetDlgItem(dlg, ID_LIST));
             sel = (int)SendDlgItemMessage(dlg, ID_LIST, LB_GETCURSEL, 0, 0);
             EndDialog(dlg, 0);
         }});
    EXPECT_EQ(sel, LB_ERR);
    EXPECT_EQ(countNotes(WM_COMMAND, ID_LIST, LBN_SELCHANGE), 0);
}

TEST_F(DialogTest, SortedComboBoxAnswersItsMessagesAndReportsSelectionAndTyping) {
    run({[&](HWND dlg) {
             HWND cb = GetDlgItem(dlg, ID_COMBO);
             // Each answer is the index at which the string was sorted in, ignoring case:
             // "Standard" goes to 0, "autumn" goes before it to 0, and "Sea" between them to 1.
             EXPECT_EQ(SendMessage(cb, CB_ADDSTRING, 0, (LPARAM) "Standard"), 0);
             EXPECT_EQ(SendMessage(cb, CB_ADDSTRING, 0, (LPARAM) "autumn"), 0);
             EXPECT_EQ(SendMessage(cb, CB_ADDSTRING, 0, (LPARAM) "Sea"), 1);
             EXPECT_EQ(SendMessage(cb, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "standard"), 2);
             // The exact search ignores case but needs the whole string, so a mere beginning
             // fails. CB_SELECTSTRING below does accept a beginning.
             EXPECT_EQ(SendMessage(cb, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "Stand"), CB_ERR);
             EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "se"), 1);
             EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
             EXPECT_EQ(itemText(dlg, ID_COMBO), "Sea");
             char buf[32];
             // The answer is the length without the terminating zero, 8 for "Standard".
             EXPECT_EQ(SendMessage(cb, CB_GETLBTEXT, 2, (LPARAM)buf), 8);
             EXPECT_STREQ(buf, "Standard");
             // Deleting answers how many items are left. "autumn" stood before the selected "Sea",
             // whose index therefore drops from 1 to 0.
             EXPECT_EQ(SendMessage(cb, CB_DELETESTRING, 0, 0), 2);
             EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0) << "the selection moves with its item";
             SendMessage(cb, CB_LIMITTEXT, 5, 0);
             SetFocus(cb);
             // Selecting all of the edit makes the typing replace "Sea"; with the limit of 5,
             // "abcdefg" then ends as "abcde".
             SendMessage(cb, CB_SETEDITSEL, 0, MAKELONG(0, -1));
             typeText("abcdefg");
         },
         [&](HWND dlg) {
             EXPECT_EQ(itemText(dlg, ID_COMBO), "abcde");
             EXPECT_EQ(SendMessage(GetDlgItem(dlg, ID_COMBO), CB_GETCOUNT, 0, 0), 2)
                 << "typing inserts nothing";
             // The typed text matches no item, yet the selection is still at 0, so Down goes on to
             // item 1.
             typeKey(Qt::Key_Down);
         },
         [&](HWND dlg) {
             EXPECT_EQ(SendMessage(GetDlgItem(dlg, ID_COMBO), CB_GETCURSEL, 0, 0), 1);
             // Emptying the list must also take the selection with it, not leave an index to an
             // item that is gone.
             SendDlgItemMessage(dlg, ID_COMBO, CB_RESETCONTENT, 0, 0);
             EXPECT_EQ(SendDlgItemMessage(dlg, ID_COMBO, CB_GETCOUNT, 0, 0), 0);
             EXPECT_EQ(SendDlgItemMessage(dlg, ID_COMBO, CB_GETCURSEL, 0, 0), CB_ERR);
             EndDialog(dlg, 0);
         }});
    EXPECT_GE(countNotes(WM_COMMAND, ID_COMBO, CBN_EDITCHANGE), 5);
    // Only the Down key counts here; the selection made by CB_SELECTSTRING is not reported.
    EXPECT_EQ(countNotes(WM_COMMAND, ID_COMBO, CBN_SELCHANGE), 1);
}

// A name typed into the edit of a combo box stays typed when the focus moves
// on: the list item of that name is not chosen behind the user's back.
TEST_F(DialogTest, LeavingAComboBoxAfterTypingAnItemsNameChoosesNothing) {
    run({[&](HWND dlg) {
             HWND cb = GetDlgItem(dlg, ID_COMBO);
             SendMessage(cb, CB_ADDSTRING, 0, (LPARAM) "Sea");
             SendMessage(cb, CB_ADDSTRING, 0, (LPARAM) "Sky");
             // Item 0, "Sea", is selected while the text typed next is exactly that of item 1, so
             // a selection made by matching the text would show as index 1.
             SendMessage(cb, CB_SETCURSEL, 0, 0);
             SetFocus(cb);
             SendMessage(cb, CB_SETEDITSEL, 0, MAKELONG(0, -1));
             typeText("Sky");
         },
         [&](HWND dlg) {
             // The focus moves in a step of its own, after the typed characters have gone through
             // the queue.
             SetFocus(GetDlgItem(dlg, ID_NAME));
         },
         [&](HWND dlg) {
             EXPECT_EQ(itemText(dlg, ID_COMBO), "Sky");
             // Text and selection may differ: the edit says "Sky" while the list still has "Sea"
             // selected.
             EXPECT_EQ(SendDlgItemMessage(dlg, ID_COMBO, CB_GETCURSEL, 0, 0), 0);
             EndDialog(dlg, 0);
         }});
    EXPECT_EQ(countNotes(WM_COMMAND, ID_COMBO, CBN_SELCHANGE), 0);
}

TEST_F(DialogTest, PlainCheckBoxChangesOnlyWhenTheProgramSaysAutoOneByItself) {
    run({[&](HWND dlg) {
             faceOf(GetDlgItem(dlg, ID_CHECK))->setFocus();
             // Both boxes are clicked through their widgets. The plain one only reports the click
             // and waits for the program to set its state; the automatic one changes by itself.
             static_cast<QAbstractButton *>(faceOf(GetDlgItem(dlg, ID_CHECK)))->click();
             static_cast<QAbstractButton *>(faceOf(GetDlgItem(dlg, ID_AUTO)))->click();
         },
         [&](HWND dlg) {
             EXPECT_EQ(IsDlgButtonChecked(dlg, ID_CHECK), BST_UNCHECKED);
             EXPECT_EQ(IsDlgButtonChecked(dlg, ID_AUTO), BST_CHECKED);
             CheckDlgButton(dlg, ID_CHECK, BST_CHECKED);
             EXPECT_EQ(IsDlgButtonChecked(dlg, ID_CHECK), BST_CHECKED);
             // The state set by the program has to appear on the widget too, not just in the
             // answer of the control.
             EXPECT_TRUE(static_cast<QAbstractButton *>(faceOf(GetDlgItem(dlg, ID_CHECK)))->isChecked());
             EndDialog(dlg, 0);
         }});
    EXPECT_EQ(countNotes(WM_COMMAND, ID_CHECK, BN_CLICKED), 1) << "a click from the mouse is posted";
    EXPECT_EQ(countNotes(WM_COMMAND, ID_AUTO, BN_CLICKED), 1);
}

TEST_F(DialogTest, ScrollBarControlTellsTheDialogWithItsHandle) {
    // Kept outside the steps, so the handle can still be compared with the recorded one after the
    // dialog has closed.
    HWND bar = nullptr;
    run({[&](HWND dlg) {
             bar = GetDlgItem(dlg, ID_BAR);
             // SB_CTL says that the handle is the scroll bar itself and not a window that has one.
             SetScrollRange(bar, SB_CTL, 0, 255, FALSE);
             SetScrollPos(bar, SB_CTL, 128, TRUE);
             EXPECT_EQ(GetScrollPos(bar, SB_CTL), 128);
             auto *face = qobject_cast<QScrollBar *>(faceOf(bar));
             ASSERT_NE(face, nullptr);
             EXPECT_EQ(face->maximum(), 255);
             EXPECT_EQ(face->value(), 128);
             // This stands for one click on the lower arrow and yields two messages, the line step
             // and the end of scrolling.
             face->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         },
         [&](HWND dlg) {
             // The widget's own step must not stick. The test's procedure never sets a new
             // position, so it stays at 128.
             EXPECT_EQ(GetScrollPos(bar, SB_CTL), 128) << "the program moves the thumb";
             EndDialog(dlg, 0);
         }});
    std::vector<Note> scrolls;
    for (const Note &n : notes())
        if (n.msg == WM_VSCROLL)
            scrolls.push_back(n);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].code, (UINT)SB_LINEDOWN);
    // In a scroll note this field holds the position, not a control id.
    EXPECT_EQ(scrolls[0].id, 128);
    EXPECT_EQ(scrolls[0].control, bar);
    EXPECT_EQ(scrolls[1].code, (UINT)SB_ENDSCROLL);
}

TEST_F(DialogTest, ProgramClassInATemplateIsAChildWindowWithItsId) {
    run({[&](HWND dlg) {
        HWND splat = GetDlgItem(dlg, ID_SPLAT);
        ASSERT_NE(splat, nullptr);
        EXPECT_EQ(GetParent(splat), dlg);
        // The window must run the procedure of its registered class, with no control wrapped
        // around it.
        EXPECT_EQ(GetWindowProc(splat), (WNDPROC)RecorderWndProc);
        EXPECT_GT(countOf(splat, WM_CREATE), 0);
        EndDialog(dlg, 0);
    }});
}

TEST_F(DialogTest, QuitTakenByTheModalLoopEndsItAndIsPostedAgain) {
    int result = run({[&](HWND) { PostQuitMessage(5); }});
    // The result is 0 because no one called EndDialog; the exit code 5 travels only in the message
    // that is posted again.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(IsWindowEnabled(main));
    MSG m;
    // The filter lets only WM_QUIT through, and PM_REMOVE keeps it from ending the loops of later
    // tests.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 5u);
}

TEST_F(DialogTest, DialogsNestAndEachOwnerComesBack) {
    HWND outer = nullptr;
    int inner = 0;
    // The inner dialog runs its own loop while the outer one is still handling WM_COMMAND. The
    // steps go on inside that inner loop, so the second one is given the nested dialog and the
    // third the outer one again.
    reaction() = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
        if (msg == WM_COMMAND && wParam == ID_OTHER) {
            inner = DialogBox(cwProgramInstance(), "Nested", dlg, TestDlgProc);
            return TRUE;
        }
        return FALSE;
    };
    int result = run({[&](HWND dlg) {
                          outer = dlg;
                          SendDlgItemMessage(dlg, ID_OTHER, BM_CLICK, 0, 0);
                      },
                      [&](HWND dlg) {
                          EXPECT_NE(dlg, outer);
                          EXPECT_FALSE(IsWindowEnabled(outer));
                          // The reaction declines this message, so the default in TestDlgProc ends
                          // the inner dialog with IDOK.
                          SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
                      },
                      [&](HWND dlg) {
                          EXPECT_EQ(dlg, outer);
                          EXPECT_TRUE(IsWindowEnabled(outer));
                          EndDialog(dlg, 9);
                      }});
    // Each DialogBox call gets the value its own dialog was ended with.
    EXPECT_EQ(inner, IDOK);
    EXPECT_EQ(result, 9);
}

// The procedure that the edit had before; CountingProc depends on it for all real work.
WNDPROC gSaved = nullptr;
int gSeenKeys = 0;
// Counts the characters and forwards every message unchanged. Without the forwarding the edit
// would neither take text nor answer any message.
LRESULT CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CHAR)
        ++gSeenKeys;
    return CallWindowProc(gSaved, h, m, w, l);
}

TEST_F(DialogTest, SubclassedEditSeesItsCharactersBeforeTheWidget) {
    // The counter is global, so it is reset here for repeated runs.
    gSeenKeys = 0;
    std::string text;
    run({[&](HWND dlg) {
             HWND e = GetDlgItem(dlg, ID_NAME);
             // SetWindowLong returns the procedure it replaces, which has to be kept for the
             // forwarding.
             gSaved = (WNDPROC)SetWindowLong(e, GWL_WNDPROC, (uintptr_t)CountingProc);
             EXPECT_EQ(GetWindowProc(e), (WNDPROC)CountingProc);
             SendMessage(e, EM_SETSEL, 0, MAKELONG(0, -1));
             typeText("ab");
         },
         [&](HWND dlg) {
             text = itemText(dlg, ID_NAME);
             EndDialog(dlg, 0);
         }});
    EXPECT_EQ(gSeenKeys, 2);
    // The text shows that the characters were passed on as well as counted.
    EXPECT_EQ(text, "ab");
}

TEST_F(DialogTest, ModelessDialogLivesUnderTheCallersLoop) {
    HWND dlg = CreateDialog(cwProgramInstance(), "Modeless", main, TestDlgProc);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_TRUE(IsWindowEnabled(main)) << "a modeless box leaves its owner alone";
    EXPECT_EQ(cwHookTopDialog(), dlg);
    // No modal loop runs here, so the key's effect waits in the queue until the loop below takes
    // it out.
    SetFocus(GetDlgItem(dlg, IDOK));
    typeKey(Qt::Key_Return, "\r");
    MSG m;
    // IsDialogMessage must come first, as it is what turns Enter into a button press. A message it
    // has handled must not be dispatched again. The loop ends as soon as the queue is empty.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    EXPECT_EQ(countNotes(WM_COMMAND, IDOK, BN_CLICKED), 1);
    // The OK click led TestDlgProc to call EndDialog. For a modeless box that leaves the window in
    // existence, so the caller has to destroy it.
    EXPECT_FALSE(IsWindowVisible(dlg)) << "EndDialog hides a modeless box";
    DestroyWindow(dlg);
    EXPECT_EQ(cwHookTopDialog(), nullptr);
}

TEST_F(DialogTest, InitHookSeesEveryDialogAfterItsInitialisation) {
    std::string seen;
    // The hook ends the dialog itself, so no steps are needed and the result is its 4.
    cwHookOnDialogInit([&](HWND dlg) {
        seen = itemText(dlg, ID_NAME);
        EndDialog(dlg, 4);
    });
    // The reaction replaces the template's "start" during WM_INITDIALOG. Seeing the new text
    // proves that the hook runs after that message.
    reaction() = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> BOOL {
        if (msg == WM_INITDIALOG)
            SetDlgItemText(dlg, ID_NAME, "from init");
        return FALSE;
    };
    EXPECT_EQ(DialogBox(cwProgramInstance(), MAKEINTRESOURCE(900), main, TestDlgProc), 4);
    EXPECT_EQ(seen, "from init");
}

TEST_F(DialogTest, ProcInstancesAreCounted) {
    // Only the difference is checked, so instances made elsewhere do not matter.
    int before = cwHookLiveProcInstances();
    FARPROC p = MakeProcInstance((FARPROC)TestDlgProc, cwProgramInstance());
    EXPECT_EQ(p, (FARPROC)TestDlgProc);
    EXPECT_EQ(cwHookLiveProcInstances(), before + 1);
    FreeProcInstance(p);
    EXPECT_EQ(cwHookLiveProcInstances(), before);
}

TEST(WindowWords, NoTwoLiveWindowsShareALowWord) {
    // This test does not use the fixture, so it registers the window classes itself.
    registerRecorderClasses();
    HWND keep = CreateWindow("CWTestRecorder", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                             cwProgramInstance(), nullptr);
    ASSERT_NE(keep, nullptr);
    // Enough windows for the handle counter to come round to the kept one's low word.
    for (int i = 0; i < 4200; ++i) {
        HWND h = CreateWindow("CWTestPlain", "", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                              cwProgramInstance(), nullptr);
        ASSERT_NE(h, nullptr);
        // Zero has to stay free, since the lookup at the end uses it to mean no window.
        ASSERT_NE(LOWORD((uintptr_t)h), 0);
        // Messages can carry a window as its low word alone, so two living windows sharing one
        // could not be told apart.
        ASSERT_NE(LOWORD((uintptr_t)h), LOWORD((uintptr_t)keep));
        EXPECT_EQ(cwWindowFromWord(LOWORD((uintptr_t)h)), h);
        // Destroyed at once, so only the kept window and the current one need different words at
        // any time.
        DestroyWindow(h);
    }
    EXPECT_EQ(cwWindowFromWord(LOWORD((uintptr_t)keep)), keep);
    DestroyWindow(keep);
    EXPECT_EQ(cwWindowFromWord(0), nullptr);
}

// A text to read, whether a sign is allowed, and the success flag and number expected; a refused
// text gives 0.
struct IntCase {
    const char *text;
    BOOL isSigned;
    BOOL ok;
    int value;
};
// DialogTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second test base.
class DlgItemInt : public DialogTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(DlgItemInt, ReadsWholeNumbersOnly) {
    const IntCase &c = GetParam();
    run({[&](HWND dlg) {
        SetDlgItemText(dlg, ID_NAME, c.text);
        // 7 is neither TRUE nor FALSE, so the comparison fails if the call does not write the
        // flag.
        BOOL ok = 7;
        UINT v = GetDlgItemInt(dlg, ID_NAME, &ok, c.isSigned);
        EXPECT_EQ(ok, c.ok);
        // The result is unsigned; the cast turns 4294967287 back into -9.
        EXPECT_EQ((int)v, c.value);
        EndDialog(dlg, 0);
    }});
}

// Blanks around the number are accepted, but a minus sign only in signed reading. Empty text, a
// trailing letter and a number too large for 32 bits are refused as a whole, so "1a" does not give
// 1.
INSTANTIATE_TEST_SUITE_P(Cases, DlgItemInt,
                         ::testing::Values(IntCase{"42", TRUE, TRUE, 42},
                                           IntCase{" -9 ", TRUE, TRUE, -9},
                                           IntCase{"-9", FALSE, FALSE, 0},
                                           IntCase{"", TRUE, FALSE, 0},
                                           IntCase{"1a", TRUE, FALSE, 0},
                                           IntCase{"99999999999", TRUE, FALSE, 0}));

}  // namespace
