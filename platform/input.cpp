// Input: Qt's mouse and key events become queued messages with MK_ flags,
// client coordinates and VK codes; focus, activation and capture.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/hooks.h"
#include "platform/window_internal.h"

namespace {

// Turns what Qt reports about mouse, keys, focus and activation into window messages. Mouse and
// key events update the live key state and are posted to the queue, aimed at the window with the
// capture or the focus where one applies; changes of focus and activation are sent at once. A
// filter on the application notes key state before the receiver of an event sees it. The handles
// kept here may outlive their windows, so they are looked up with cwWindow before a window is
// used, and a new one is stored before messages go out, since a handler may change it again.
struct InputState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    bool settingFocus = false;
};

// Made on first use and not freed, so the state can still be read while static objects are torn
// down at exit.
InputState &in() {
    static InputState *s = new InputState;
    return *s;
}

// Keys of the US layout that Qt reports by their shifted symbol.
int vkOfShiftedDigit(int key) {
    switch (key) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
    }
}

}  // namespace

// The virtual key of a Qt key; 0 for keys the program has no code for.
int cwVirtualKey(int key, bool keypad) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + (key - Qt::Key_F1);
    // Comes before the general table, because the same Qt key means another virtual key there: "+"
    // on the keypad is VK_ADD, on the main keys VK_OEM_PLUS. Keypad keys without a case here, such
    // as Enter, go on to that table.
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma: return VK_DECIMAL;
        case Qt::Key_Slash: return VK_DIVIDE;
        default: break;
        }
    }
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Select: return VK_SELECT;
    case Qt::Key_Print: return VK_PRINT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    default: return vkOfShiftedDigit(key);
    }
}

namespace {

// Bit 0x80 of an entry says the key is down, bit 0x01 is its toggle. The toggle is kept and the
// down bit is set from Qt's flags, so a Shift whose release was missed is put right by the next
// event.
void noteModifiers(CWKeyState &k, int modifiers) {
    auto set = [&](int vk, bool down) {
        k.keys[vk] = (uint8_t)((k.keys[vk] & 0x01) | (down ? 0x80 : 0));
    };
    set(VK_SHIFT, modifiers & Qt::ShiftModifier);
    set(VK_CONTROL, modifiers & Qt::ControlModifier);
    set(VK_MENU, modifiers & Qt::AltModifier);
}

void noteButtons(CWKeyState &k, int buttons) {
    auto set = [&](int vk, bool down) {
        k.keys[vk] = (uint8_t)((k.keys[vk] & 0x01) | (down ? 0x80 : 0));
    };
    set(VK_LBUTTON, buttons & Qt::LeftButton);
    set(VK_RBUTTON, buttons & Qt::RightButton);
    set(VK_MBUTTON, buttons & Qt::MiddleButton);
}

// Sees every key and mouse event before its receiver does and only notes it;
// the receiver still gets it. An event that climbs to the parents or passes
// through the toolkit's window first is seen more than once, which changes
// nothing: only the down bit of the key is set, the toggle is cwKeyInput's.
// When the program loses the focus, every key counts as up.
class CWKeyWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *e) override {
        CWKeyState &k = cwLiveKeyState();
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto *key = static_cast<QKeyEvent *>(e);
            const int mods = (int)key->modifiers();
            // Modifiers first, then the key itself: the flags of an event may leave out the
            // modifier key that caused it, and the second step then corrects the first.
            noteModifiers(k, mods);
            int vk = cwVirtualKey(key->key(), (mods & Qt::KeypadModifier) != 0);
            if (vk)
                k.keys[vk] = (uint8_t)((k.keys[vk] & 0x01) |
                                       (e->type() == QEvent::KeyPress ? 0x80 : 0));
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(e);
            noteModifiers(k, (int)mouse->modifiers());
            noteButtons(k, (int)mouse->buttons());
            break;
        }
        case QEvent::ApplicationDeactivate:
            // Keys let go while another program has the focus are never
            // seen released here: none counts as held once we lose it.
            for (uint8_t &key : k.keys)
                key &= 0x01;
            break;
        default:
            break;
        }
        return false;
    }
};

}  // namespace

void cwWatchKeyState() {
    // Made again for an application made again (it goes with the old one).
    static QPointer<QObject> watch;
    // Does nothing before there is an application object, so the call that counts has to come
    // after that one is made. With a live filter in place a further call adds no second one.
    if (watch || !QCoreApplication::instance())
        return;
    watch = new CWKeyWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

void cwPostMenuCommand(HWND owner, UINT id) {
    cwPostInput(owner, WM_COMMAND, id, 0, QCursor::pos());
}

void cwMouseInput(HWND hwnd, QWidget *receiver, int qtType, QPoint local, int button,
                  int buttons, int modifiers) {
    CWHandlerScope scope;
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return;
    QPoint screen = cwClientOrigin(w) + local;
    CWKeyState &k = cwLiveKeyState();
    noteModifiers(k, modifiers);
    noteButtons(k, buttons);

    // The capture window takes the event wherever the pointer is, and the point is worked out
    // again from its own client origin. With the pointer at screen (90, 60) and that origin at
    // (100, 50) it gets (-10, 10).
    HWND target = cwWindow(in().capture) ? in().capture : hwnd;
    CWWindow *t = cwWindow(target);
    QPoint pt = screen - cwClientOrigin(t);
    WPARAM mk = 0;
    if (buttons & Qt::LeftButton)
        mk |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        mk |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        mk |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        mk |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mk |= MK_CONTROL;

    // Other buttons give -1 and post nothing for a press or release, though the key state noted
    // above stays updated. A move is posted whatever this value is.
    int which = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1
              : button == Qt::MiddleButton ? 2 : -1;
    static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT ups[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT dbls[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    UINT msg;
    switch (qtType) {
    case QEvent::MouseMove:
        msg = WM_MOUSEMOVE;
        if (!in().capture)
            cwCursorOverWindow(hwnd);
        break;
    case QEvent::MouseButtonPress:
        if (which < 0)
            return;
        msg = downs[which];
        break;
    case QEvent::MouseButtonRelease:
        if (which < 0)
            return;
        msg = ups[which];
        break;
    case QEvent::MouseButtonDblClick:
        if (which < 0)
            return;
        // Only classes that ask for double clicks get them; others see a second press.
        msg = (t->cls && (t->cls->style & CS_DBLCLKS)) ? dbls[which] : downs[which];
        break;
    default:
        return;
    }
    (void)receiver;
    cwPostInput(target, msg, mk, MAKELPARAM(pt.x(), pt.y()), screen);
}

bool cwKeyInput(HWND hwnd, QKeyEvent *e) {
    CWHandlerScope scope;
    // A key the layer hands to a toolkit control and that the control leaves
    // climbs to its parents: it has been through the queue already.
    if (!cwWindow(hwnd) || cwDeliveringKey())
        return false;
    bool down = e->type() == QEvent::KeyPress;
    int mods = (int)e->modifiers();
    int vk = cwVirtualKey(e->key(), (mods & Qt::KeypadModifier) != 0);
    if (!vk)
        return false;
    CWKeyState &k = cwLiveKeyState();
    noteModifiers(k, mods);
    if (down) {
        // The toggle flips once per real press and not on repeats. From 0x00 a first press and
        // release leave 0x81 and then 0x01, a second pair 0x80 and then 0x00.
        if (!e->isAutoRepeat())
            k.keys[vk] ^= 0x01;
        k.keys[vk] |= 0x80;
    } else {
        k.keys[vk] &= 0x01;
    }
    bool alt = (mods & Qt::AltModifier) || (vk == VK_MENU && down);
    bool ctrl = (mods & Qt::ControlModifier) != 0;
    // Alt makes a key a system key unless Ctrl is held too, as AltGr can arrive as Ctrl+Alt and is
    // used to type characters. Alt itself and F10 count as system keys in any case.
    bool sys = vk == VK_MENU || vk == VK_F10 || (alt && !ctrl);
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Laid out as in Win32: repeat count 1, scan code from bit 16, bit 29 for Alt, bit 30 for a
    // key that was down before, bit 31 for a release. Without Alt, scan code 0x1E gives 0x001E0001
    // on a fresh press and 0xC01E0001 on release.
    uint32_t lp = 1u | ((e->nativeScanCode() & 0xFFu) << 16);
    if (alt)
        lp |= 1u << 29;
    if (!down || e->isAutoRepeat())
        lp |= 1u << 30;
    if (!down)
        lp |= 1u << 31;

    // The widget that got the key from Qt need not be the one our focus names; within the same
    // top-level window the focus window gets the key. A focus in a different top-level window is
    // ignored and hwnd keeps it.
    HWND target = hwnd;
    HWND f = in().focus;
    if (cwWindow(f) && cwTopLevelOf(f) == cwTopLevelOf(hwnd))
        target = f;
    cwPostInput(target, msg, (WPARAM)vk, (LPARAM)lp, QCursor::pos(),
                down ? e->text() : QString());
    return true;
}

// ---- focus ----

HWND SetFocus(HWND hwnd) {
    InputState &s = in();
    HWND old = cwWindow(s.focus) ? s.focus : nullptr;
    if (hwnd && !cwWindow(hwnd))
        return nullptr;
    if (hwnd == old)
        return old;
    // Stored before WM_KILLFOCUS is sent, so that GetFocus in the handler already names the new
    // window. The handler may move the focus again or destroy hwnd, so both are tested anew below
    // before Qt's focus moves and WM_SETFOCUS goes out.
    s.focus = hwnd;
    if (old)
        SendMessage(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    CWWindow *w = cwWindow(hwnd);
    if (w && s.focus == hwnd) {
        s.settingFocus = true;
        cwGuardVoid([&] { (w->native ? w->native : w->client)->setFocus(Qt::OtherFocusReason); });
        s.settingFocus = false;
        SendMessage(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
    }
    return old;
}

HWND GetFocus(void) { return cwWindow(in().focus) ? in().focus : nullptr; }

HWND GetActiveWindow(void) { return cwWindow(in().active) ? in().active : nullptr; }

// The counterpart of SetFocus for changes that start in Qt: the same messages in the same order,
// but without moving Qt's focus, which has already moved. While SetFocus itself is moving it, this
// returns at once, so the change is not announced twice.
void cwFocusChangedByQt(HWND now) {
    InputState &s = in();
    if (s.settingFocus)
        return;
    HWND old = cwWindow(s.focus) ? s.focus : nullptr;
    if (now == old)
        return;
    s.focus = now;
    if (old)
        SendMessage(old, WM_KILLFOCUS, (WPARAM)now, 0);
    if (now && cwWindow(now) && s.focus == now)
        SendMessage(now, WM_SETFOCUS, (WPARAM)old, 0);
}

void cwActivatedByQt(HWND top, bool active) {
    InputState &s = in();
    CWWindow *tw = cwWindow(top);
    if (!tw)
        return;
    if (active && (tw->style & WS_DISABLED)) {
        // A window disabled under a dialog is never the active one: the newest
        // shown window it owns takes the activation instead.
        HWND owned = nullptr;
        // The loop does not stop at the first match, so the last one in the list wins. Child,
        // hidden and disabled windows are passed over, and with no match the active window stays
        // as it was.
        for (HWND h : cwAllWindows()) {
            CWWindow *o = cwWindow(h);
            if (o && !(o->style & WS_CHILD) && o->parent == top && cwReallyVisible(o) &&
                !(o->style & WS_DISABLED))
                owned = h;
        }
        if (owned && owned != s.active)
            if (CWWindow *o = cwWindow(owned))
                cwGuardVoid([&] { o->frame->activateWindow(); });
        return;
    }
    if (active) {
        if (s.active == top)
            return;
        HWND old = cwWindow(s.active) ? s.active : nullptr;
        // The old window hears WM_ACTIVATE after the state has changed. Its handler may activate
        // something else, so top is told it is active only if that is still true.
        s.active = top;
        if (old)
            SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
        if (s.active == top)
            SendMessage(top, WM_ACTIVATE, WA_ACTIVE, 0);
    } else if (s.active == top) {
        s.active = nullptr;
        SendMessage(top, WM_ACTIVATE, WA_INACTIVE, 0);
    }
}

// Drops the handle from all three places without sending messages. Left behind, a dead capture
// handle would still count as a capture in cwMouseInput, which tests it bare before updating the
// cursor.
void cwForgetFocus(HWND hwnd) {
    InputState &s = in();
    if (s.focus == hwnd)
        s.focus = nullptr;
    if (s.active == hwnd)
        s.active = nullptr;
    if (s.capture == hwnd)
        s.capture = nullptr;
}

// ---- capture ----

HWND SetCapture(HWND hwnd) {
    InputState &s = in();
    HWND old = cwWindow(s.capture) ? s.capture : nullptr;
    CWWindow *w = cwWindow(hwnd);
    // An unknown or null window leaves the capture as it is; ReleaseCapture is the way to end it.
    if (!w)
        return old;
    if (old && old != hwnd)
        if (CWWindow *o = cwWindow(old))
            cwGuardVoid([&] { o->client->releaseMouse(); });
    // Recorded even when the widget is hidden and no Qt grab is made: cwMouseInput then still
    // redirects the events that reach it to hwnd.
    s.capture = hwnd;
    // Qt sends every mouse event to the grabbing widget, also outside our windows.
    if (w->client->isVisible())
        cwGuardVoid([&] { w->client->grabMouse(); });
    return old;
}

void ReleaseCapture(void) {
    InputState &s = in();
    if (CWWindow *w = cwWindow(s.capture))
        cwGuardVoid([&] { w->client->releaseMouse(); });
    s.capture = nullptr;
}

HWND GetCapture(void) { return cwWindow(in().capture) ? in().capture : nullptr; }

// ---- test hook: a key from the keyboard ----

bool cwHookKeyEvent(int vk, bool down) {
    int key = 0;
    QString text;
    switch (vk) {
    case VK_SHIFT: key = Qt::Key_Shift; break;
    case VK_CONTROL: key = Qt::Key_Control; break;
    case VK_MENU: key = Qt::Key_Alt; break;
    case VK_INSERT: key = Qt::Key_Insert; break;
    case VK_DELETE: key = Qt::Key_Delete; break;
    default:
        // Letters and digits are their own virtual key codes, so 'C' becomes Key_C by its distance
        // of 2 from 'A'. A vk with no match leaves key at 0 and is refused below.
        if (vk >= 'A' && vk <= 'Z')
            key = Qt::Key_A + (vk - 'A');
        else if (vk >= '0' && vk <= '9')
            key = Qt::Key_0 + (vk - '0');
        break;
    }
    if (!key)
        return false;
    // The modifiers as the keyboard reports them with this key: those held,
    // with the key itself held on its press and not after its release.
    const CWKeyState &k = cwLiveKeyState();
    auto held = [&](int m) { return m == vk ? down : (k.keys[m] & 0x80) != 0; };
    Qt::KeyboardModifiers mods;
    if (held(VK_SHIFT))
        mods |= Qt::ShiftModifier;
    if (held(VK_CONTROL))
        mods |= Qt::ControlModifier;
    if (held(VK_MENU))
        mods |= Qt::AltModifier;
    if (down && key >= Qt::Key_A && key <= Qt::Key_Z) {
        const int letter = 'a' + (key - Qt::Key_A);
        // Ctrl gives control characters: for C letter is 99, and 99 - 97 + 1 is 3. Shift takes off
        // 32 to reach upper case, 99 to 67. Ctrl wins when both are held.
        text = (mods & Qt::ControlModifier) ? QString(QChar(letter - 'a' + 1))
               : (mods & Qt::ShiftModifier) ? QString(QChar(letter - 32))
                                            : QString(QChar(letter));
    } else if (down && key >= Qt::Key_0 && key <= Qt::Key_9 && !(mods & Qt::ControlModifier)) {
        text = QString(QChar('0' + (key - Qt::Key_0)));
    }
    return cwGuard(false, [&]() -> bool {
        QWidget *to = QApplication::activePopupWidget();
        if (!to)
            to = QApplication::focusWidget();
        if (!to)
            if (CWWindow *f = cwWindow(GetFocus()))
                to = f->native ? f->native : f->client;
        if (!to)
            return false;
        // sendEvent delivers before it returns, so the event can live on the stack. The live key
        // state is not written here: the application's event filter and cwKeyInput do that on the
        // event's way, as for a real key.
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(to, &e);
        return true;
    });
}
