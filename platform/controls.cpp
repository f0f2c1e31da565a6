// The controls of dialogs: edit, push button, check box, radio button, group
// box, static, combo box and scroll bar. Each is a window of the program (an
// HWND answering its classic messages) whose face is a real toolkit widget.
// Keys for a focused control go through the program's queue (so that the
// dialog manager sees Tab, Enter and Esc first, and a subclassed control sees
// its keys) and are handed to the widget when the control's procedure gets them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/stringlist.h"
#include "platform/window_internal.h"

namespace {

// A depth rather than a flag, because scopes nest: a BM_CLICK handler may send WM_SETTEXT to an
// edit, and the inner scope's end must not end the outer one.
int gSync = 0;        // CWSyncScope depth
// While this is above zero CWKeyFilter lets key events through to the widget. Without it the event
// that cwDeliverKey sends would be caught and queued again without end.
int gDelivering = 0;  // a queued key is being handed to a widget

// ---- keys ----

class CWKeyFilter : public QObject {
public:
    // The filter is a child of the widget it watches, so it is freed together with that widget.
    CWKeyFilter(HWND h, QObject *parent) : QObject(parent), hwnd(h) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (gDelivering)
            return false;
        switch (e->type()) {
        case QEvent::ShortcutOverride:
            // No toolkit shortcut may take a key: it goes through the queue.
            e->accept();
            return true;
        // Both directions are swallowed here and passed to cwKeyInput. The widget sees the key
        // later, when the control's procedure receives the message and calls cwDeliverKey.
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            cwKeyInput(hwnd, static_cast<QKeyEvent *>(e));
            return true;
        default:
            return false;
        }
    }
    HWND hwnd;
};

// Turns a virtual key back into a toolkit key by inverting cwVirtualKey. The table is built at the
// first call and kept for the life of the process; a virtual key that no scanned toolkit key
// produces gives 0, and cwDeliverKey then sends nothing.
int qtKeyOfVk(int vk) {
    static std::map<int, int> *table = nullptr;
    if (!table) {
        table = new std::map<int, int>;
        auto add = [&](int from, int to) {
            // The first toolkit key found for a virtual key stays, so the order of the add calls
            // below decides ties. Where '1' and '!' share a virtual key, the digit is entered
            // first and the later pass over 0x20 to 0x7E leaves it alone.
            for (int k = from; k <= to; ++k)
                if (int v = cwVirtualKey(k, false); v && !table->count(v))
                    (*table)[v] = k;
        };
        add(0x30, 0x39);  // digits and letters before the symbols that share their keys
        add(0x41, 0x5A);
        add(0x20, 0x7E);
        add(Qt::Key_Escape, Qt::Key_Escape + 0x120);
    }
    auto it = table->find(vk);
    return it == table->end() ? 0 : it->second;
}

// GetKeyState reports a held key in the top bit of a 16-bit value, so a negative result means the
// key is down.
Qt::KeyboardModifiers modifiersNow() {
    Qt::KeyboardModifiers m;
    if (GetKeyState(VK_SHIFT) < 0)
        m |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) < 0)
        m |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) < 0)
        m |= Qt::AltModifier;
    return m;
}

// ---- records ----

struct EditData {
    QLineEdit *edit = nullptr;
};

// For a group box button stays null and the widget is reached through the window's native pointer,
// so code that uses button has to test it first. check is the state BM_GETCHECK answers;
// setChecked and the clicked handler keep it in step with the widget.
struct ButtonData {
    QAbstractButton *button = nullptr;
    DWORD kind = 0;
    UINT check = BST_UNCHECKED;
};

// label stays null for the styles that show no text, the rectangles and frames that WM_PAINT
// draws.
struct StaticData {
    QLabel *label = nullptr;
};

// items holds the strings in the program's 8-bit form, with the same indexes as the entries of
// combo, so every insert and removal must be made in both. sel is the chosen index or -1 and is
// what CB_GETCURSEL answers; comboShowSel forces the widget to follow it.
struct ComboData {
    QComboBox *combo = nullptr;
    std::vector<std::string> items;
    int sel = -1;
    bool sorted = false;
    bool editable = false;
};

struct ScrollData {
    CWScrollState state;
};

// Looks the record up by handle each time. The widgets' signal handlers use this instead of
// keeping a pointer, since the record goes at WM_DESTROY and the result is then null. T must be
// the record type of the window's class, as the cast is not checked.
template <class T>
T *dataOf(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w ? static_cast<T *>(w->classData) : nullptr;
}

// The kind of a button or static is a number in the low four bits, not a set of flags. A style of
// 0x50010009 gives 9, BS_AUTORADIOBUTTON.
DWORD kindOf(DWORD style) { return style & 0x0F; }

std::string textOf(const QString &s) { return cwEncodeText(s); }

// Copies at most max - 1 bytes and always ends them with a zero byte, returning the length without
// it. With max 5, "abcdef" is written as "abcd" and 4 is returned. A null buffer or a max of 0
// writes nothing and returns 0.
LRESULT copyOut(const std::string &s, WPARAM max, LPARAM out) {
    char *buf = (char *)out;
    int n = (int)max;
    if (!buf || n <= 0)
        return 0;
    int len = std::min<int>((int)s.size(), n - 1);
    memcpy(buf, s.data(), (size_t)len);
    buf[len] = 0;
    return len;
}

// What every control does with its record before its own messages: the record
// goes with WM_DESTROY, and a window without one gets the default handling.
// True when the message is done, with its result.
template <class T>
bool controlRecord(HWND hwnd, CWWindow *w, UINT msg, WPARAM wParam, LPARAM lParam, T **data, LRESULT *result) {
    *data = static_cast<T *>(w->classData);
    if (msg == WM_DESTROY) {
        // The pointer is cleared before the record is deleted, so that a later lookup through
        // dataOf finds null and not freed memory. The widget is not deleted here: it is a child of
        // the window's frame.
        w->classData = nullptr;
        delete *data;
        *data = nullptr;
        *result = 0;
        return true;
    }
    // Messages can arrive before WM_CREATE has stored a record and after WM_DESTROY has removed
    // it. Handling them here lets the code after controlRecord use the record without a test.
    if (!*data) {
        *result = DefWindowProc(hwnd, msg, wParam, lParam);
        return true;
    }
    return false;
}

// Key and focus messages every control handles the same way, WM_GETDLGCODE
// answered with the control's own code; true when handled.
bool commonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT dlgCode, LRESULT *result) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // The result is 0 and DefWindowProc is not called: an ordinary key ends with the widget.
        cwDeliverKey(hwnd, msg, wParam, lParam);
        *result = 0;
        return true;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        // System keys go on to DefWindowProc after the widget has had them, so that the default
        // handling of Alt combinations still takes place. For WM_SYSCHAR cwDeliverKey sends the
        // widget nothing.
        cwDeliverKey(hwnd, msg, wParam, lParam);
        *result = DefWindowProc(hwnd, msg, wParam, lParam);
        return true;
    case WM_GETDLGCODE:
        *result = dlgCode;
        return true;
    default:
        return false;
    }
}

// ---- edit ----

LRESULT EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    // Creation comes before controlRecord, which would hand WM_CREATE to DefWindowProc because
    // there is no record yet. A result of -1 makes the creation of the window fail.
    if (msg == WM_CREATE) {
        auto *d = new (std::nothrow) EditData;
        if (!d)
            return -1;
        w->classData = d;
        d->edit = new QLineEdit(w->frame);
        d->edit->setText(cwDecodeText(w->text.c_str()));
        d->edit->setMaxLength(32767);
        d->edit->setFrame((w->style & WS_BORDER) != 0);
        // The two low bits hold the alignment; a value that is neither ES_CENTER nor ES_RIGHT is
        // shown at the left.
        DWORD align = w->style & 3;
        d->edit->setAlignment(align == ES_RIGHT    ? Qt::AlignRight | Qt::AlignVCenter
                              : align == ES_CENTER ? Qt::AlignCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
        d->edit->setReadOnly((w->style & ES_READONLY) != 0);
        if (w->style & ES_PASSWORD)
            d->edit->setEchoMode(QLineEdit::Password);
        // No composing: every key reaches the program as a key.
        d->edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        // textEdited reports changes by the user and is not raised by setText, which is why
        // WM_SETTEXT below sends its own EN_CHANGE. The widget is the context object, so the
        // connection ends with it.
        QObject::connect(d->edit, &QLineEdit::textEdited, d->edit,
                         [hwnd](const QString &) { cwNotifyParent(hwnd, EN_CHANGE); });
        cwAttachNative(w, d->edit);
        return 0;
    }
    EditData *d;
    LRESULT r;
    if (controlRecord(hwnd, w, msg, wParam, lParam, &d, &r))
        return r;
    if (commonMessage(hwnd, msg, wParam, lParam, DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS, &r))
        return r;
    QLineEdit *e = d->edit;
    switch (msg) {
    case WM_SETTEXT: {
        cwDefaultText(hwnd, msg, wParam, lParam);
        {
            // Signals are held back only while the text is replaced; the block ends before the
            // notification, so the parent finds the new text in place.
            QSignalBlocker block(e);
            e->setText(cwDecodeText(lParam ? (const char *)lParam : ""));
        }
        // The classic single-line edit reports a text the program set, too.
        CWSyncScope sync;
        // The scope makes this a SendMessage: the parent has handled EN_CHANGE by the time the
        // program's WM_SETTEXT returns.
        cwNotifyParent(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT:
        // The text is read from the widget and not from the window's stored text, which does not
        // follow what the user types.
        return copyOut(textOf(e->text()), wParam, lParam);
    case EM_LIMITTEXT:
        // A limit of 0 asks for the largest one, 32767, and greater limits are cut down to it.
        e->setMaxLength(wParam ? std::min<int>((int)wParam, 32767) : 32767);
        return 0;
    case EM_SETSEL: {
        // Start and end are packed as signed 16-bit halves of lParam. With a text of 5 characters,
        // 0 and -1 select everything, since a negative end becomes 5; a start of -1 removes the
        // selection; 2 and 99 select from 2 to 5.
        int start = (int16_t)LOWORD((uintptr_t)lParam), end = (int16_t)HIWORD((uintptr_t)lParam);
        int len = (int)e->text().size();
        if (start < 0) {
            e->deselect();
            return 0;
        }
        if (end < 0 || end > len)
            end = len;
        start = std::min(start, len);
        // An end before the start gives a negative length, which the widget accepts: 4 and 2
        // select two characters backwards from 4.
        e->setSelection(start, end - start);
        return 0;
    }
    case EM_GETSEL: {
        // Without a selection both halves of the answer are the cursor position, so an empty range
        // still tells the caller where the cursor is.
        int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        int end = e->hasSelectedText() ? e->selectionEnd() : start;
        return MAKELONG(start, end);
    }
    case EM_REPLACESEL: {
        CWSyncScope sync;
        // insert replaces the selected text, or inserts at the cursor when nothing is selected.
        e->insert(cwDecodeText(lParam ? (const char *)lParam : ""));
        cwNotifyParent(hwnd, EN_CHANGE);
        return 0;
    }
    case EM_SETREADONLY:
        e->setReadOnly(wParam != 0);
        return TRUE;
    case WM_SETFOCUS:
        cwNotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        cwNotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ---- buttons ----

// A check box or radio button that only changes when it is "auto": the others
// change when the program says so.
template <class Base>
class CWCheckable : public Base {
public:
    // With autoCheck false a click leaves the mark alone but still raises clicked, so the parent
    // gets BN_CLICKED and can answer with BM_SETCHECK.
    CWCheckable(bool autoCheck, QWidget *parent) : Base(parent), autoCheck_(autoCheck) {}

protected:
    // The toolkit calls this for a click only. setCheckState and setChecked do not pass through
    // it, so setChecked below works on the non-auto kinds as well.
    void nextCheckState() override {
        if (autoCheck_)
            Base::nextCheckState();
    }

private:
    bool autoCheck_;
};

QString buttonText(const std::string &t) { return cwDecodeText(t.c_str()); }

// Stores the state for BM_GETCHECK and shows it in the widget without any signal. A push button
// only records the value, and a radio button shows every value but BST_CHECKED as off. The button
// must not be null; both callers see to that.
void setChecked(ButtonData *d, UINT check) {
    d->check = check;
    QSignalBlocker block(d->button);
    if (auto *c = qobject_cast<QCheckBox *>(d->button)) {
        c->setCheckState(check == BST_CHECKED         ? Qt::Checked
                         : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
    } else if (d->button->isCheckable()) {
        d->button->setChecked(check == BST_CHECKED);
    }
}

// An auto radio button that was chosen clears the others of its group
// (the controls from the last WS_GROUP before it to the next WS_GROUP).
void clearRadioGroup(HWND button) {
    CWWindow *w = cwWindow(button);
    CWWindow *p = w ? cwWindow(w->parent) : nullptr;
    if (!p)
        return;
    // The parent's children are read from the back to get the order in which groups are counted.
    // This is a copy of the handles, so the walk below does not depend on the parent's own list.
    std::vector<HWND> order(p->children.rbegin(), p->children.rend());
    auto at = std::find(order.begin(), order.end(), button);
    if (at == order.end())
        return;
    // Walks back to the nearest control with WS_GROUP, which may be the button itself, or to the
    // first child when there is none. For A (group), B, C, D (group) with C chosen, first ends at
    // A; the loop below then clears A and B, skips C and stops at D.
    auto first = at;
    while (first != order.begin()) {
        CWWindow *c = cwWindow(*first);
        if (c && (c->style & WS_GROUP))
            break;
        --first;
    }
    for (auto it = first; it != order.end(); ++it) {
        // The control at first is exempt from the test: its own WS_GROUP opens this group, while
        // the next one found belongs to the following group.
        if (it != first)
            if (CWWindow *c = cwWindow(*it); c && (c->style & WS_GROUP))
                break;
        if (*it == button)
            continue;
        CWWindow *c = cwWindow(*it);
        // The class name is checked before the cast because the classData of another class points
        // to a different record. Edits and statics within the group are passed over in this way.
        auto *bd = c && c->cls && c->cls->name == "button" ? static_cast<ButtonData *>(c->classData)
                                                           : nullptr;
        // Only auto radio buttons are cleared; a plain BS_RADIOBUTTON in the same group is left
        // for the program to change.
        if (bd && bd->kind == BS_AUTORADIOBUTTON)
            setChecked(bd, BST_UNCHECKED);
    }
}

LRESULT ButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    if (msg == WM_CREATE) {
        auto *d = new (std::nothrow) ButtonData;
        if (!d)
            return -1;
        w->classData = d;
        d->kind = kindOf(w->style);
        QString text = buttonText(w->text);
        switch (d->kind) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: {
            // Only the auto kinds advance their mark by themselves; tristate, set below, is a
            // separate matter and only adds the third state.
            bool autoCheck = d->kind == BS_AUTOCHECKBOX || d->kind == BS_AUTO3STATE;
            auto *c = new CWCheckable<QCheckBox>(autoCheck, w->frame);
            c->setText(text);
            c->setTristate(d->kind == BS_3STATE || d->kind == BS_AUTO3STATE);
            d->button = c;
            break;
        }
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
            auto *r = new CWCheckable<QRadioButton>(d->kind == BS_AUTORADIOBUTTON, w->frame);
            r->setText(text);
            r->setAutoExclusive(false);
            d->button = r;
            break;
        }
        case BS_GROUPBOX: {
            auto *g = new QGroupBox(text, w->frame);
            g->setFocusPolicy(Qt::NoFocus);
            w->native = g;
            // A group box returns early: d->button stays null, no click handler is connected, and
            // ButtonWndProc later answers WM_GETDLGCODE for it with DLGC_STATIC.
            cwAttachNative(w, g);
            // A group box is a frame drawn behind the controls it surrounds.
            w->frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            w->frame->lower();
            return 0;
        }
        default: {
            auto *b = new QPushButton(text, w->frame);
            // The default button is chosen by the program through its style and BM_SETSTYLE, so
            // the toolkit must not pass that role to whichever button has the focus.
            b->setAutoDefault(false);
            b->setDefault(d->kind == BS_DEFPUSHBUTTON);
            d->button = b;
            break;
        }
        }
        QAbstractButton *b = d->button;
        QObject::connect(b, &QAbstractButton::clicked, b, [hwnd] {
            // The record may be gone by the time a click is reported, so it is looked up again
            // through the handle.
            auto *bd = dataOf<ButtonData>(hwnd);
            if (!bd)
                return;
            if (auto *c = qobject_cast<QCheckBox *>(bd->button)) {
                // clicked comes after the widget has changed its mark, or left it alone for a
                // non-auto kind, so reading the widget here gives the right state either way.
                // check must be up to date before BN_CLICKED goes out, since the parent may ask
                // for it in its handler.
                Qt::CheckState s = c->checkState();
                bd->check = s == Qt::Checked ? BST_CHECKED
                          : s == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
            } else if (bd->button->isCheckable()) {
                bd->check = bd->button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
                if (bd->kind == BS_AUTORADIOBUTTON && bd->check == BST_CHECKED)
                    clearRadioGroup(hwnd);
            }
            cwNotifyParent(hwnd, BN_CLICKED);
        });
        cwAttachNative(w, b);
        return 0;
    }
    ButtonData *d;
    LRESULT r;
    if (controlRecord(hwnd, w, msg, wParam, lParam, &d, &r))
        return r;
    // The answer is worked out for each message from the current kind, so a push button made the
    // default by BM_SETSTYLE reports its new role at the next WM_GETDLGCODE.
    LRESULT code = !d->button                  ? DLGC_STATIC
                 : d->kind == BS_DEFPUSHBUTTON ? DLGC_BUTTON | DLGC_DEFPUSHBUTTON
                 : d->kind == BS_PUSHBUTTON    ? DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON
                 : (d->kind == BS_RADIOBUTTON || d->kind == BS_AUTORADIOBUTTON) ? DLGC_BUTTON | DLGC_RADIOBUTTON
                                                                                : DLGC_BUTTON;
    if (commonMessage(hwnd, msg, wParam, lParam, code, &r))
        return r;
    switch (msg) {
    case WM_SETTEXT:
        // This has to run first: the lines after it read the new caption from w->text.
        cwDefaultText(hwnd, msg, wParam, lParam);
        if (d->button)
            d->button->setText(buttonText(w->text));
        else if (auto *g = qobject_cast<QGroupBox *>(w->native))
            g->setTitle(buttonText(w->text));
        return TRUE;
    case BM_GETCHECK:
        return d->check;
    case BM_SETCHECK:
        if (d->button)
            setChecked(d, (UINT)wParam);
        return 0;
    case BM_GETSTATE:
        // The check state and the value 4 for a button held down share one number: a checked box
        // (1) being pressed gives 5.
        return d->check | (d->button && d->button->isDown() ? 4 : 0);
    case BM_SETSTATE:
        if (d->button)
            d->button->setDown(wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // Only a push button can change, and only between plain and default. Turning it into a
        // check box would need another widget, so such requests are ignored. The record, the style
        // bits and the widget are changed together.
        if (auto *p = qobject_cast<QPushButton *>(d->button)) {
            DWORD kind = kindOf((DWORD)wParam);
            if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
                d->kind = kind;
                w->style = (w->style & ~0x0Fu) | kind;
                p->setDefault(kind == BS_DEFPUSHBUTTON);
            }
        }
        return 0;
    case BM_CLICK:
        if (d->button && d->button->isEnabled() && IsWindowEnabled(hwnd)) {
            // With the scope open, BN_CLICKED is sent and not posted, so the parent has dealt with
            // the click before BM_CLICK returns.
            CWSyncScope sync;
            d->button->click();
        }
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ---- static ----

Qt::Alignment staticAlignment(DWORD style) {
    switch (kindOf(style)) {
    case SS_CENTER: return Qt::AlignHCenter | Qt::AlignTop;
    case SS_RIGHT: return Qt::AlignRight | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

// The styles not listed get no label: their window stays free for what WM_PAINT or the program
// draws.
bool staticShowsText(DWORD style) {
    DWORD k = kindOf(style);
    return k == SS_LEFT || k == SS_CENTER || k == SS_RIGHT || k == SS_SIMPLE ||
           k == SS_LEFTNOWORDWRAP;
}

void setStaticText(StaticData *d, DWORD style, const std::string &text) {
    QString t = cwDecodeText(text.c_str());
    if (style & SS_NOPREFIX)
        t.replace("&", "&&");
    d->label->setText(t);
}

LRESULT StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    if (msg == WM_CREATE) {
        auto *d = new (std::nothrow) StaticData;
        if (!d)
            return -1;
        w->classData = d;
        // Statics are transparent to the mouse, as the classic ones are: clicks
        // go to the dialog beneath.
        w->frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (staticShowsText(w->style)) {
            // The label lies over the window's own pixels, so that what the
            // program draws into the static (pictures) shows under its text.
            d->label = new QLabel(w->frame);
            d->label->setAlignment(staticAlignment(w->style));
            DWORD k = kindOf(w->style);
            // Long text wraps at the label's width except in the two styles meant to stay on one
            // line.
            d->label->setWordWrap(k != SS_SIMPLE && k != SS_LEFTNOWORDWRAP);
            d->label->setTextFormat(Qt::PlainText);
            setStaticText(d, w->style, w->text);
            d->label->show();
        }
        return 0;
    }
    StaticData *d;
    LRESULT r;
    if (controlRecord(hwnd, w, msg, wParam, lParam, &d, &r))
        return r;
    switch (msg) {
    case WM_SIZE:
        // The label is not attached as the window's native widget, so it has to be fitted to the
        // client area here at each change of size.
        if (d->label && w->client)
            d->label->setGeometry(w->client->geometry());
        return 0;
    case WM_SETTEXT:
        cwDefaultText(hwnd, msg, wParam, lParam);
        if (d->label)
            setStaticText(d, w->style, w->text);
        return TRUE;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETFONT:
        if (d->label && wParam) {
            // A font the program made: the classic face names stand for the desktop's face.
            LOGFONT lf{};
            // The font's description is copied into a toolkit font and the handle is not kept. The
            // label's current font is the starting point, so a classic face or a height of 0
            // leaves that part as it was.
            if (GetObject((HGDIOBJ)wParam, sizeof lf, &lf)) {
                QFont f = d->label->font();
                static const char *const kClassic[] = {"Helv", "MS Sans Serif", "System", ""};
                bool classic = false;
                for (const char *n : kClassic)
                    classic = classic || strcasecmp(lf.lfFaceName, n) == 0;
                if (!classic)
                    f.setFamily(QString::fromLatin1(lf.lfFaceName));
                // The sign of the height is dropped: -12 and 12 both give 12 pixels.
                if (lf.lfHeight)
                    f.setPixelSize(std::abs(lf.lfHeight));
                // A weight of 700 is shown bold and 500 is not.
                f.setBold(lf.lfWeight >= 600);
                f.setItalic(lf.lfItalic != 0);
                d->label->setFont(f);
            }
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Text styles come through here too: stock stays -1 and nothing is filled, but BeginPaint
        // and EndPaint still have to run to mark the area as painted.
        HDC dc = BeginPaint(hwnd, &ps);
        if (!dc)
            return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        int stock = -1;
        bool frame = false;
        switch (kindOf(w->style)) {
        case SS_BLACKRECT: stock = BLACK_BRUSH; break;
        case SS_GRAYRECT: stock = GRAY_BRUSH; break;
        case SS_WHITERECT: stock = WHITE_BRUSH; break;
        case SS_BLACKFRAME: stock = BLACK_BRUSH; frame = true; break;
        case SS_GRAYFRAME: stock = GRAY_BRUSH; frame = true; break;
        case SS_WHITEFRAME: stock = WHITE_BRUSH; frame = true; break;
        default: break;
        }
        if (stock >= 0) {
            if (frame)
                FrameRect(dc, &r, (HBRUSH)GetStockObject(stock));
            else
                FillRect(dc, &r, (HBRUSH)GetStockObject(stock));
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ---- combo box ----

void comboShowSel(ComboData *d) {
    // Blocked, so that moving the widget to the stored selection raises no signal. With no
    // selection an editable box also loses its text; callers that must keep what the user typed
    // save it beforehand and put it back.
    QSignalBlocker block(d->combo);
    d->combo->setCurrentIndex(d->sel);
    if (d->sel < 0 && d->editable)
        d->combo->setEditText(QString());
}

LRESULT ComboWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    if (msg == WM_CREATE) {
        auto *d = new (std::nothrow) ComboData;
        if (!d)
            return -1;
        w->classData = d;
        d->sorted = (w->style & CBS_SORT) != 0;
        // The type is a number in the two low bits, and every type but CBS_DROPDOWNLIST gets an
        // edit field.
        d->editable = (w->style & 3) != CBS_DROPDOWNLIST;
        d->combo = new QComboBox(w->frame);
        d->combo->setEditable(d->editable);
        d->combo->setInsertPolicy(QComboBox::NoInsert);
        d->combo->setMaxVisibleItems(10);
        if (d->editable) {
            // The classic edit neither completes nor inserts what is typed.
            d->combo->setCompleter(nullptr);
            // Nor does leaving it choose the list item that matches the text:
            // the toolkit's own handling of that would send CBN_SELCHANGE for
            // a name the user only typed.
            QObject::disconnect(d->combo->lineEdit(), &QLineEdit::editingFinished, d->combo, nullptr);
            // This reaches the line edit itself, which exists only because setEditable came first.
            // It also has to exist before cwAttachNative, which puts the key filter on the child
            // widgets it finds at that moment.
            d->combo->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
            QObject::connect(d->combo->lineEdit(), &QLineEdit::textEdited, d->combo,
                             [hwnd](const QString &) { cwNotifyParent(hwnd, CBN_EDITCHANGE); });
        }
        // activated is raised for a choice by the user, not for setCurrentIndex, so CB_SETCURSEL
        // sends no CBN_SELCHANGE.
        QObject::connect(d->combo, QOverload<int>::of(&QComboBox::activated), d->combo,
                         [hwnd](int index) {
                             auto *cd = dataOf<ComboData>(hwnd);
                             if (!cd)
                                 return;
                             // Stored before the notification, because the parent commonly asks
                             // for CB_GETCURSEL while handling it.
                             cd->sel = index;
                             cwNotifyParent(hwnd, CBN_SELCHANGE);
                         });
        // The window is as high as the closed box: the list opens over the dialog.
        int h = std::max(d->combo->sizeHint().height(), 1);
        // The height is set before cwAttachNative, which lays the window out again and gives the
        // combo the resulting client area.
        w->frame->resize(w->frame->width(), h);
        cwAttachNative(w, d->combo);
        return 0;
    }
    ComboData *d;
    LRESULT r;
    if (controlRecord(hwnd, w, msg, wParam, lParam, &d, &r))
        return r;
    LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | (d->editable ? (UINT)DLGC_HASSETSEL : 0u);
    if (commonMessage(hwnd, msg, wParam, lParam, code, &r))
        return r;
    QComboBox *c = d->combo;
    int n = (int)d->items.size();
    // wParam is read as signed so that -1, which CB_SETCURSEL uses for no selection, survives the
    // conversion.
    int index = (int)(intptr_t)wParam;
    try {
        switch (msg) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            std::string s = lParam ? (const char *)lParam : "";
            int at = cwInsertPosition(d->items, s, msg == CB_ADDSTRING, d->sorted, index);
            if (at < 0)
                return CB_ERR;
            d->items.insert(d->items.begin() + at, s);
            // The selection follows its string and not its position: with item 1 chosen, inserting
            // at 1 moves the selection to 2, and inserting at 2 leaves it at 1.
            if (d->sel >= at)
                d->sel++;
            // The typed text is saved first, because the toolkit makes the first item of an empty
            // list current and comboShowSel empties the field when nothing is chosen.
            QString edit = d->editable ? c->currentText() : QString();
            {
                QSignalBlocker block(c);
                c->insertItem(at, cwDecodeText(s.c_str()));
            }
            comboShowSel(d);
            if (d->editable && d->sel < 0) {
                QSignalBlocker block(c);
                c->setEditText(edit);
            }
            return at;
        }
        case CB_DELETESTRING: {
            if (index < 0 || index >= n)
                return CB_ERR;
            d->items.erase(d->items.begin() + index);
            QString edit = d->editable ? c->currentText() : QString();
            // Deleting the chosen item leaves no selection; deleting one before it moves the index
            // down by one. With item 3 chosen, removing 1 gives 2.
            if (d->sel == index)
                d->sel = -1;
            else if (d->sel > index)
                d->sel--;
            {
                QSignalBlocker block(c);
                c->removeItem(index);
            }
            comboShowSel(d);
            if (d->editable) {
                QSignalBlocker block(c);
                // An editable box keeps its text even when the item it came from has been deleted.
                c->setEditText(edit);
            }
            // n was counted before the removal, so this is the number of items left: 0 after the
            // last one.
            return n - 1;
        }
        case CB_RESETCONTENT: {
            d->items.clear();
            d->sel = -1;
            QSignalBlocker block(c);
            c->clear();
            if (d->editable)
                c->setEditText(QString());
            return CB_OKAY;
        }
        case CB_GETCOUNT:
            return n;
        case CB_GETCURSEL:
            return d->sel;
        case CB_SETCURSEL:
            // An index out of range acts like -1: it clears the selection and returns CB_ERR.
            // CB_ERR is therefore also the answer to a deliberate -1.
            if (index < -1 || index >= n)
                index = -1;
            d->sel = index;
            comboShowSel(d);
            return index == -1 ? CB_ERR : index;
        case CB_GETLBTEXT:
            if (index < 0 || index >= n || !lParam)
                return CB_ERR;
            // The message carries no buffer size. The caller must provide room for the length
            // CB_GETLBTEXTLEN gives plus one byte for the zero.
            memcpy((char *)lParam, d->items[(size_t)index].c_str(), d->items[(size_t)index].size() + 1);
            return (LRESULT)d->items[(size_t)index].size();
        case CB_GETLBTEXTLEN:
            if (index < 0 || index >= n)
                return CB_ERR;
            return (LRESULT)d->items[(size_t)index].size();
        case CB_FINDSTRING:
            return cwFindString(d->items, index, (const char *)lParam, false);
        case CB_FINDSTRINGEXACT:
            return cwFindString(d->items, index, (const char *)lParam, true);
        case CB_SELECTSTRING: {
            int i = cwFindString(d->items, index, (const char *)lParam, false);
            if (i == CB_ERR)
                return CB_ERR;
            d->sel = i;
            comboShowSel(d);
            return i;
        }
        case CB_LIMITTEXT:
            if (d->editable)
                c->lineEdit()->setMaxLength(wParam ? std::min<int>((int)wParam, 32767) : 32767);
            return TRUE;
        case CB_GETEDITSEL: {
            if (!d->editable)
                return CB_ERR;
            QLineEdit *e = c->lineEdit();
            // As for EM_GETSEL, both ends are the cursor position when nothing is selected.
            int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            int end = e->hasSelectedText() ? e->selectionEnd() : start;
            return MAKELONG(start, end);
        }
        case CB_SETEDITSEL: {
            if (!d->editable)
                return CB_ERR;
            QLineEdit *e = c->lineEdit();
            int start = (int16_t)LOWORD((uintptr_t)lParam), end = (int16_t)HIWORD((uintptr_t)lParam);
            int len = (int)e->text().size();
            if (start < 0) {
                e->deselect();
                return TRUE;
            }
            // The same rules as EM_SETSEL, but the answer is TRUE: a negative end means the end of
            // the text, and both ends are cut to its length.
            if (end < 0 || end > len)
                end = len;
            start = std::min(start, len);
            e->setSelection(start, end - start);
            return TRUE;
        }
        case CB_SHOWDROPDOWN:
            if (wParam)
                c->showPopup();
            else
                c->hidePopup();
            return TRUE;
        case WM_SETTEXT:
            // For a drop-down list this is all that happens: its shown text comes from the chosen
            // item and cannot be set freely.
            cwDefaultText(hwnd, msg, wParam, lParam);
            if (d->editable) {
                QSignalBlocker block(c);
                c->setEditText(cwDecodeText(lParam ? (const char *)lParam : ""));
            }
            return TRUE;
        case WM_GETTEXT:
            if (d->editable)
                return copyOut(textOf(c->currentText()), wParam, lParam);
            // A drop-down list answers with the chosen item's own 8-bit string, or with an empty
            // text when nothing is chosen.
            return copyOut(d->sel >= 0 ? d->items[(size_t)d->sel] : std::string(), wParam, lParam);
        case WM_SETFOCUS:
            cwNotifyParent(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            cwNotifyParent(hwnd, CBN_KILLFOCUS);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    } catch (...) {
        // Nothing thrown while a message is handled leaves the procedure; the caller gets the
        // combo box's code for lack of space.
        return CB_ERRSPACE;
    }
}

// ---- scroll bar ----

LRESULT ScrollWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    if (msg == WM_CREATE) {
        auto *d = new (std::nothrow) ScrollData;
        if (!d)
            return -1;
        w->classData = d;
        bool vert = (w->style & SBS_VERT) != 0;
        auto *bar = new QScrollBar(vert ? Qt::Vertical : Qt::Horizontal, w->frame);
        // The bar and the numbers beside it form the state that cwControlScrollState hands out.
        // They start out the same as the widget's range and value set below, and pos is what the
        // handlers put the thumb back to.
        d->state.bar = bar;
        d->state.shown = true;
        d->state.minPos = 0;
        d->state.maxPos = 100;
        d->state.pos = 0;
        {
            QSignalBlocker block(bar);
            bar->setRange(0, 100);
            bar->setPageStep(10);
        }
        UINT scrollMsg = vert ? WM_VSCROLL : WM_HSCROLL;
        auto send = [hwnd, scrollMsg](int code, int pos) {
            CWWindow *cw = cwWindow(hwnd);
            if (!cw)
                return;
            // The position travels in the low 16 bits and the control's handle in the high 16, so
            // of a larger position only the low 16 bits arrive.
            LPARAM lp = MAKELPARAM(pos, LOWORD((uintptr_t)hwnd));
            if (cwNotifyAtOnce())
                SendMessage(cw->parent, scrollMsg, (WPARAM)code, lp);
            else
                PostMessage(cw->parent, scrollMsg, (WPARAM)code, lp);
        };
        // This signal comes after the slider position has moved but before the value follows it,
        // which is what makes it possible to take the step back here.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [hwnd, bar, send](int action) {
            CWHandlerScope scope;
            auto *sd = dataOf<ScrollData>(hwnd);
            if (!sd)
                return;
            int code = -1;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            // While the thumb is dragged it is left where the user holds it and the live position
            // is reported. The end of the scroll is reported by the sliderReleased handler.
            case QAbstractSlider::SliderMove: send(SB_THUMBTRACK, bar->sliderPosition()); return;
            default: return;
            }
            // The program moves the thumb itself in answer.
            bar->setSliderPosition(sd->state.pos);
            send(code, sd->state.pos);
            send(SB_ENDSCROLL, sd->state.pos);
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [hwnd, bar, send] {
            CWHandlerScope scope;
            auto *sd = dataOf<ScrollData>(hwnd);
            if (!sd)
                return;
            // Read before the thumb is put back, since this is the place where the user let go and
            // the position both messages must carry.
            int at = bar->sliderPosition();
            {
                // Blocked because putting the thumb back would otherwise raise actionTriggered and
                // reach the parent as another SB_THUMBTRACK.
                QSignalBlocker block(bar);
                bar->setSliderPosition(sd->state.pos);
                bar->setValue(sd->state.pos);
            }
            send(SB_THUMBPOSITION, at);
            send(SB_ENDSCROLL, at);
        });
        cwAttachNative(w, bar);
        return 0;
    }
    ScrollData *d;
    LRESULT r;
    if (controlRecord(hwnd, w, msg, wParam, lParam, &d, &r))
        return r;
    if (commonMessage(hwnd, msg, wParam, lParam, DLGC_WANTARROWS, &r))
        return r;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// ---- shared with the dialog manager ----

CWSyncScope::CWSyncScope() { gSync++; }
CWSyncScope::~CWSyncScope() { gSync--; }

// Tells whether a notification is sent or posted. It is sent while the program waits for the
// result of its own message or a queued key is being handed over, and posted when the widget
// reports something by itself, such as a mouse click, so that the program handles it from its
// message queue.
bool cwNotifyAtOnce() { return gSync > 0 || gDelivering > 0; }

bool cwDeliveringKey() { return gDelivering > 0; }

void cwNotifyParent(HWND control, UINT code) {
    CWWindow *w = cwWindow(control);
    if (!w || !cwWindow(w->parent))
        return;
    // The handle's low word and the notification code share lParam: control 0x0042 with EN_CHANGE
    // (0x0300) gives 0x03000042. The control's id goes in wParam, cut to 16 bits.
    LPARAM lp = MAKELPARAM(LOWORD((uintptr_t)control), code);
    if (cwNotifyAtOnce())
        SendMessage(w->parent, WM_COMMAND, (WPARAM)(WORD)w->id, lp);
    else
        PostMessage(w->parent, WM_COMMAND, (WPARAM)(WORD)w->id, lp);
}

void cwAttachNative(CWWindow *w, QWidget *native) {
    // The widget scrolls itself: the window's own bars (WS_VSCROLL in a
    // template) would only take its room.
    for (CWScrollState *s : {&w->hscroll, &w->vscroll}) {
        if (s->bar) {
            s->bar->hide();
            s->bar->deleteLater();
            s->bar = nullptr;
        }
        s->shown = false;
    }
    // Laid out after the bars are gone, so that the client area, whose geometry the widget takes
    // over below, covers their room as well.
    cwRelayout(w);
    w->native = native;
    native->setGeometry(w->client->geometry());
    native->show();
    // The widget takes the place of the client area, which stays as a hidden widget.
    w->client->hide();
    auto *filter = new CWKeyFilter(w->handle, native);
    native->installEventFilter(filter);
    // Keys may go to an inner part, such as the line edit of a combo box, so each part gets the
    // filter. Only parts that exist now are covered: a control must be fully built before it is
    // attached.
    for (QWidget *part : native->findChildren<QWidget *>())
        part->installEventFilter(filter);
    // Tab and a click give the focus but the mouse wheel does not. A widget that takes no focus,
    // like a group box, stays that way.
    if (native->focusPolicy() != Qt::NoFocus)
        native->setFocusPolicy(Qt::StrongFocus);
}

void cwDeliverKey(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWWindow *w = cwWindow(hwnd);
    if (!w || !w->native)
        return;
    // The key goes to the focused widget if that is the control's own or lies within it. Otherwise
    // the focus is elsewhere, as when the program sends the key itself, and the control's focus
    // proxy or the widget gets it.
    QWidget *target = QApplication::focusWidget();
    if (!target || (target != w->native && !w->native->isAncestorOf(target)))
        target = w->native->focusProxy() ? w->native->focusProxy() : w->native;
    // Bit 30 says that the key was down before. It is set on every release too, so it counts as a
    // repeat only together with a press.
    bool autoRepeat = (lParam & (1 << 30)) != 0;
    cwGuardVoid([&] {
        gDelivering++;
        if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYUP) {
            int key = qtKeyOfVk((int)wParam);
            if (key) {
                bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
                // The event carries no text, so it moves the cursor or deletes but inserts
                // nothing. The character comes with WM_CHAR; text in both would enter each letter
                // twice.
                QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiersNow(),
                             QString(), down && autoRepeat);
                // sendEvent returns after the widget has handled the key, so notifications raised
                // meanwhile find gDelivering above zero and are sent at once.
                QCoreApplication::sendEvent(target, &ev);
            }
        } else if (msg == WM_CHAR && wParam >= 32 && wParam != 127) {
            // The character the key made (TranslateMessage) is what the widget inserts.
            char c = (char)wParam;
            QString text = cwDecodeText(&c, 1);
            // Neither a real key nor a modifier is given, so the widget has only the text to act
            // on.
            QKeyEvent ev(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QCoreApplication::sendEvent(target, &ev);
        }
        gDelivering--;
    });
}

CWScrollState *cwControlScrollState(CWWindow *w) {
    // The class name guards the cast below, as classData has another type in other classes. The
    // pointer returned is into the control's record and is valid only until its WM_DESTROY.
    if (!w || !w->cls || w->cls->name != "scrollbar")
        return nullptr;
    auto *d = static_cast<ScrollData *>(w->classData);
    return d ? &d->state : nullptr;
}

std::vector<CWBuiltinClass> cwControlClasses() {
    // clearRadioGroup and cwControlScrollState compare the names "button" and "scrollbar"
    // literally, so a change of spelling here has to be made there too.
    return {
        {"button", ButtonWndProc, CS_DBLCLKS},
        {"edit", EditWndProc, CS_DBLCLKS},
        {"static", StaticWndProc, 0},
        {"combobox", ComboWndProc, CS_DBLCLKS},
        {"scrollbar", ScrollWndProc, CS_DBLCLKS},
        {"#32770", DefDlgProc, CS_SAVEBITS},
    };
}
