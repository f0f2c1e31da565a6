// The one message queue: posted and input messages in arrival order, timers,
// the quit flag, WM_PAINT synthesised when nothing else is due, the key state
// as of the last message read, and the default window procedure.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>

#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/window_internal.h"

namespace {

struct Queued {
    MSG msg;
    bool input = false;      // carries the key state of the moment it arrived
    CWKeyState keys;
    QString text;            // what a key produced, for TranslateMessage
};

struct Timer {
    HWND hwnd;
    UINT id;
    UINT ms;
    TIMERPROC proc;
    DWORD due;
};

struct Queue {
    std::deque<Queued> q;
    bool quitPending = false;
    int quitCode = 0;
    CWKeyState live;
    CWKeyState read;         // as of the last message read
    DWORD lastTime = 0;
    POINT lastPos{0, 0};
    MSG lastMsg{};
    QString lastText;
    std::vector<Timer> timers;
    UINT nextTimerId = 0x7F00;
    QTimer *wake = nullptr;
    QElapsedTimer clock;
    long fakeClock = -1;
    std::map<std::string, UINT> atoms;  // key: lower-case name
    UINT nextAtom = 0xC000;
    int handlerDepth = 0;
    DWORD serial = 0;  // messages taken from the queue so far
};

int ncDefaultRuns = 0;  // times DefWindowProc saw WM_NCLBUTTONDOWN

Queue &qu() {
    static Queue *q = new Queue;
    return *q;
}

std::function<bool()> gWhenIdle;

bool inRange(UINT m, UINT first, UINT last) {
    if (first == 0 && last == 0)
        return true;
    return m >= first && m <= last;
}

bool sameTimer(const Timer &t, HWND hwnd, UINT id) { return t.hwnd == hwnd && t.id == id; }

// Arms the one Qt timer that wakes a waiting GetMessage when the next timer is due.
void armWake() {
    Queue &q = qu();
    if (!q.wake || q.timers.empty() || q.fakeClock >= 0) {
        if (q.wake)
            q.wake->stop();
        return;
    }
    DWORD now = GetTickCount();
    int32_t soonest = INT32_MAX;
    for (auto &t : q.timers)
        soonest = std::min(soonest, (int32_t)(t.due - now));
    q.wake->start(std::max(0, soonest));
}

// Due timers post their WM_TIMER, at most one waiting per timer.
void checkTimers() {
    Queue &q = qu();
    if (q.timers.empty())
        return;
    DWORD now = GetTickCount();
    for (auto &t : q.timers) {
        if ((int32_t)(now - t.due) < 0)
            continue;
        t.due = now + t.ms;
        bool pending = std::any_of(q.q.begin(), q.q.end(), [&](const Queued &e) {
            return e.msg.message == WM_TIMER && e.msg.hwnd == t.hwnd && e.msg.wParam == t.id;
        });
        if (pending)
            continue;
        Queued e;
        e.msg = MSG{t.hwnd, WM_TIMER, t.id, (LPARAM)t.proc, now, q.lastPos};
        q.q.push_back(e);
    }
    armWake();
}

void flushDeferredDeletes() {
    if (qu().handlerDepth == 0 && QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void noteRead(const Queued &e) {
    Queue &q = qu();
    if (e.input)
        q.read = e.keys;
    q.lastTime = e.msg.time;
    q.lastPos = e.msg.pt;
    q.lastMsg = e.msg;
    q.lastText = e.text;
}

// One look at the queue: queued messages in order, then the quit flag, then a paint.
bool takeOnce(MSG *msg, HWND hwnd, UINT first, UINT last, bool remove, bool wantQuit) {
    Queue &q = qu();
    checkTimers();
    for (auto it = q.q.begin(); it != q.q.end();) {
        if (it->msg.hwnd && !cwWindow(it->msg.hwnd)) {
            it = q.q.erase(it);  // its window is gone
            continue;
        }
        if ((hwnd && it->msg.hwnd != hwnd) || !inRange(it->msg.message, first, last)) {
            ++it;
            continue;
        }
        Queued e = *it;
        if (remove)
            q.q.erase(it);
        noteRead(e);
        if (msg)
            *msg = e.msg;
        // The pointer's shape is asked for as the mouse message is taken.
        if (remove && e.msg.hwnd && !GetCapture() &&
            (e.msg.message == WM_MOUSEMOVE || e.msg.message == WM_LBUTTONDOWN ||
             e.msg.message == WM_RBUTTONDOWN || e.msg.message == WM_MBUTTONDOWN))
            SendMessage(e.msg.hwnd, WM_SETCURSOR, (WPARAM)e.msg.hwnd,
                        MAKELPARAM(HTCLIENT, e.msg.message));
        return true;
    }
    if (wantQuit && q.quitPending && inRange(WM_QUIT, first, last)) {
        if (remove)
            q.quitPending = false;
        if (msg)
            *msg = MSG{nullptr, WM_QUIT, (WPARAM)q.quitCode, 0, GetTickCount(), q.lastPos};
        return true;
    }
    if (inRange(WM_PAINT, first, last)) {
        if (HWND p = cwFindPaintWindow(hwnd)) {
            if (msg)
                *msg = MSG{p, WM_PAINT, 0, 0, GetTickCount(), q.lastPos};
            return true;
        }
    }
    return false;
}

// Queue first; when nothing matches, Qt runs its pending events (turning input into
// messages) and the queue is looked at again.
bool take(MSG *msg, HWND hwnd, UINT first, UINT last, bool remove, bool wantQuit, bool wait) {
    // A loop waiting for a window that is gone would wait for ever.
    if (hwnd && !cwWindow(hwnd))
        return false;
    flushDeferredDeletes();
    for (;;) {
        if (hwnd && !cwWindow(hwnd))
            return false;
        Queue &q = qu();
        bool anyQueued = false;
        for (auto &e : q.q)
            if ((!hwnd || e.msg.hwnd == hwnd) && inRange(e.msg.message, first, last))
                anyQueued = true;
        bool taken = anyQueued && takeOnce(msg, hwnd, first, last, remove, wantQuit);
        if (!taken) {
            cwProcessQtEvents(false);
            taken = takeOnce(msg, hwnd, first, last, remove, wantQuit);
        }
        if (taken) {
            if (remove)
                qu().serial++;
            return true;
        }
        if (!wait || !QCoreApplication::instance())
            return false;
        if (gWhenIdle) {
            // A copy: the step it runs may set another.
            std::function<bool()> step = gWhenIdle;
            if (step())
                continue;
        }
        armWake();
        cwProcessQtEvents(true);
    }
}

std::string lowerName(const char *s) {
    std::string out = s ? s : "";
    for (char &c : out)
        c = (char)std::tolower((unsigned char)c);
    return out;
}

UINT registerAtom(const char *name) {
    if (!name || !*name)
        return 0;
    Queue &q = qu();
    std::string key = lowerName(name);
    auto it = q.atoms.find(key);
    if (it != q.atoms.end())
        return it->second;
    if (q.nextAtom > 0xFFFF)
        return 0;
    return cwGuard(0u, [&] { return q.atoms[key] = q.nextAtom++; });
}

int16_t stateWord(uint8_t b) {
    return (int16_t)(((b & 0x80) ? 0xFF80 : 0) | (b & 0x01));
}

}  // namespace

CWHandlerScope::CWHandlerScope() { qu().handlerDepth++; }
CWHandlerScope::~CWHandlerScope() { qu().handlerDepth--; }
int cwHandlerDepth() { return qu().handlerDepth; }

CWKeyState &cwLiveKeyState() { return qu().live; }

void cwPostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, QPoint screen,
                 const QString &text) {
    if (!cwWindow(hwnd))
        return;
    cwGuardVoid([&] {
        Queued e;
        e.msg = MSG{hwnd, message, wParam, lParam, GetTickCount(), POINT{screen.x(), screen.y()}};
        e.input = true;
        e.keys = qu().live;
        e.text = text;
        // Like the classic queue, only the newest of a run of moves waits.
        auto &q = qu().q;
        if (message == WM_MOUSEMOVE && !q.empty() && q.back().msg.message == WM_MOUSEMOVE &&
            q.back().msg.hwnd == hwnd) {
            q.back() = std::move(e);
            return;
        }
        q.push_back(std::move(e));
    });
}

void cwPurgeWindow(HWND hwnd) {
    Queue &q = qu();
    q.q.erase(std::remove_if(q.q.begin(), q.q.end(),
                             [&](const Queued &e) { return e.msg.hwnd == hwnd; }),
              q.q.end());
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                  [&](const Timer &t) { return t.hwnd == hwnd; }),
                   q.timers.end());
}

void cwProcessQtEvents(bool wait) {
    if (!QCoreApplication::instance())
        return;
    cwGuardVoid([&] {
        QEventLoop::ProcessEventsFlags f = QEventLoop::AllEvents;
        if (wait)
            f |= QEventLoop::WaitForMoreEvents;
        QCoreApplication::processEvents(f);
    });
}

void cwTimersInit() {
    Queue &q = qu();
    q.clock.start();
    if (!q.wake && QCoreApplication::instance()) {
        q.wake = new QTimer(QCoreApplication::instance());
        q.wake->setSingleShot(true);
        q.wake->setTimerType(Qt::PreciseTimer);
        // Its only work is to end the wait: the loop then finds the due timer.
        QObject::connect(q.wake, &QTimer::timeout, [] {});
    }
}

// ---- reading the queue ----

BOOL GetMessage(MSG *msg, HWND hwnd, UINT first, UINT last) {
    MSG m{};
    if (!take(&m, hwnd, first, last, true, true, true))
        m = MSG{nullptr, WM_QUIT, 0, 0, GetTickCount(), qu().lastPos};
    if (msg)
        *msg = m;
    return m.message != WM_QUIT;
}

BOOL PeekMessage(MSG *msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    return take(msg, hwnd, first, last, (flags & PM_REMOVE) != 0, true, false) ? TRUE : FALSE;
}

void WaitMessage(void) {
    cwProcessQtEvents(false);
    if (!takeOnce(nullptr, nullptr, 0, 0, false, true)) {
        armWake();
        cwProcessQtEvents(true);
    }
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !cwWindow(hwnd))
        return FALSE;
    // The open menu holds the keyboard: a key posted to its owner is for it.
    if (message == WM_KEYDOWN && hwnd && cwMenuTakesKey(hwnd, (int)wParam))
        return TRUE;
    return cwGuard(FALSE, [&]() -> BOOL {
        Queued e;
        e.msg = MSG{hwnd, message, wParam, lParam, GetTickCount(), qu().lastPos};
        qu().q.push_back(e);
        return TRUE;
    });
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    WNDPROC proc = w->proc ? w->proc : DefWindowProc;
    return proc(hwnd, message, wParam, lParam);
}

LRESULT DispatchMessage(const MSG *msg) {
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = (TIMERPROC)msg->lParam;
        proc(msg->hwnd, WM_TIMER, (UINT)msg->wParam, msg->time);
        return 0;
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// The character a key message stands for: the text Qt gave with the key when this
// is the message just read, else what the key means on a plain keyboard.
BOOL TranslateMessage(const MSG *msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    Queue &q = qu();
    std::vector<int> codes;
    const MSG &l = q.lastMsg;
    bool same = l.hwnd == msg->hwnd && l.message == msg->message && l.wParam == msg->wParam &&
                l.lParam == msg->lParam && l.time == msg->time;
    int vk = (int)msg->wParam;
    if (same && !q.lastText.isEmpty()) {
        if (vk == VK_DELETE)
            return FALSE;  // Qt gives DEL as text; the classic key makes no character
        for (uint c : q.lastText.toUcs4()) {
            int code = cwCharCode(c);
            if (code >= 0)
                codes.push_back(code);
        }
    } else if (!same || q.lastText.isEmpty()) {
        bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
        if (vk >= 'A' && vk <= 'Z')
            codes.push_back(ctrl ? vk - 'A' + 1 : (shift ? vk : vk + 32));
        else if (vk >= '0' && vk <= '9' && !ctrl)
            codes.push_back(vk);
        else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE ||
                 vk == VK_TAB)
            codes.push_back(vk == VK_ESCAPE ? 27 : vk);
    }
    if (codes.empty())
        return FALSE;
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (int c : codes) {
        Queued e;
        e.msg = MSG{msg->hwnd, charMsg, (WPARAM)c, msg->lParam, msg->time, msg->pt};
        e.input = true;
        e.keys = q.read;
        q.q.push_front(e);  // the character comes before anything that arrived later
    }
    if (codes.size() > 1)
        std::reverse(q.q.begin(), q.q.begin() + (long)codes.size());
    return TRUE;
}

void PostQuitMessage(int code) {
    qu().quitPending = true;
    qu().quitCode = code;
}

// ---- the default window procedure ----

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH br = w->cls ? w->cls->background : nullptr;
        if (!br || !wParam)
            return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect((HDC)wParam, &r, br);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETCURSOR: {
        HWND parent = GetParent(hwnd);
        if (parent && (w->style & WS_CHILD) && SendMessage(parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // A window sets its class cursor only for its own client area: over a
        // child it answers FALSE, so that the child shows its own cursor.
        if ((int16_t)LOWORD((uintptr_t)lParam) == HTCLIENT && (HWND)wParam == hwnd && w->cls &&
            w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        return FALSE;
    }
    case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT wr;
        GetWindowRect(hwnd, &wr);
        if (p.x < wr.left || p.y < wr.top || p.x >= wr.right || p.y >= wr.bottom)
            return HTNOWHERE;
        QPoint g(p.x, p.y);
        QPoint o = cwClientOrigin(w);
        if (QRect(o, w->lastClientSize).contains(g))
            return HTCLIENT;
        QPoint inFrame = g - (o - w->client->pos());
        auto hitLocal = [&](QWidget *part) {
            return part && !part->isHidden() && part->geometry().contains(inFrame);
        };
        if (hitLocal(w->caption))
            return HTCAPTION;
        if (hitLocal(w->vscroll.bar))
            return HTVSCROLL;
        if (hitLocal(w->hscroll.bar))
            return HTHSCROLL;
        if (hitLocal((QWidget *)w->menuBar))
            return HTMENU;
        // The square between both shown scroll bars is the size box.
        if (w->vscroll.bar && w->hscroll.bar && !w->vscroll.bar->isHidden() &&
            !w->hscroll.bar->isHidden() &&
            QRect(w->vscroll.bar->x(), w->hscroll.bar->y(), w->vscroll.bar->width(),
                  w->hscroll.bar->height())
                .contains(inFrame))
            return HTSIZE;
        return HTBORDER;
    }
    case WM_SETTEXT:
    case WM_GETTEXT:
        return cwDefaultText(hwnd, message, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_CHILD))
            SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        return 1;
    case WM_QUERYENDSESSION:
        return 1;
    case WM_NCLBUTTONDBLCLK:
        ++ncDefaultRuns;
        return 0;
    case WM_NCLBUTTONDOWN:
        // The press goes on to the frame part (scroll bar, menu bar, caption);
        // the size box starts the window manager's resize.
        ++ncDefaultRuns;
        if (wParam == HTSIZE && !(w->style & WS_CHILD) && w->frame && w->frame->windowHandle())
            w->frame->windowHandle()->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            PostMessage(cwTopLevelOf(hwnd), WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSCHAR:
        cwMenuMnemonic(cwTopLevelOf(hwnd), (int)wParam);
        return 0;
    default:
        return 0;
    }
}

// ---- registered numbers ----

UINT RegisterWindowMessage(const char *name) { return registerAtom(name); }
UINT RegisterClipboardFormat(const char *name) { return registerAtom(name); }

// ---- time, position, keys ----

DWORD GetMessageTime(void) { return qu().lastTime; }

DWORD GetMessagePos(void) {
    POINT p = qu().lastPos;
    return (DWORD)MAKELONG(p.x, p.y);
}

DWORD GetTickCount(void) {
    Queue &q = qu();
    if (q.fakeClock >= 0)
        return (DWORD)q.fakeClock;
    if (!q.clock.isValid())
        q.clock.start();
    return (DWORD)q.clock.elapsed();
}

void cwHookSetClock(long ms) {
    qu().fakeClock = ms < 0 ? -1 : ms;
    armWake();
}

void cwSetKeyDownNow(int vk, bool down) {
    Queue &q = qu();
    for (CWKeyState *k : {&q.live, &q.read}) {
        uint8_t &b = k->keys[vk & 0xFF];
        b = down ? (uint8_t)(b | 0x80) : (uint8_t)(b & ~0x80);
    }
}

bool cwSendNonClientPress(HWND hwnd, int hit, QPoint global, bool doubleClick) {
    int before = ncDefaultRuns;
    SendMessage(hwnd, doubleClick ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN, (WPARAM)hit,
                MAKELPARAM(global.x(), global.y()));
    return ncDefaultRuns != before;
}

int16_t GetKeyState(int vk) { return stateWord(qu().read.keys[vk & 0xFF]); }

int16_t GetAsyncKeyState(int vk) { return stateWord(qu().live.keys[vk & 0xFF]); }

UINT GetDoubleClickTime(void) {
    return QCoreApplication::instance() ? (UINT)QApplication::doubleClickInterval() : 500;
}

UINT GetCaretBlinkTime(void) {
    // Qt's flash time is a whole on-off cycle; the classic blink time is one half.
    int t = QCoreApplication::instance() ? QApplication::cursorFlashTime() : 1000;
    return t > 0 ? (UINT)std::max(100, t / 2) : 500;
}

// ---- timers ----

UINT SetTimer(HWND hwnd, UINT id, UINT ms, TIMERPROC proc) {
    if (hwnd && !cwWindow(hwnd))
        return 0;
    Queue &q = qu();
    return cwGuard(0u, [&]() -> UINT {
        if (!hwnd)
            id = q.nextTimerId++;
        UINT period = std::max(1u, ms);
        auto it = std::find_if(q.timers.begin(), q.timers.end(),
                               [&](const Timer &t) { return sameTimer(t, hwnd, id); });
        Timer t{hwnd, id, period, proc, GetTickCount() + period};
        if (it != q.timers.end())
            *it = t;
        else
            q.timers.push_back(t);
        armWake();
        return hwnd ? (id ? id : 1) : id;
    });
}

BOOL KillTimer(HWND hwnd, UINT id) {
    Queue &q = qu();
    auto it = std::find_if(q.timers.begin(), q.timers.end(),
                           [&](const Timer &t) { return sameTimer(t, hwnd, id); });
    if (it == q.timers.end())
        return FALSE;
    q.timers.erase(it);
    // A WM_TIMER already waiting for this timer goes too.
    q.q.erase(std::remove_if(q.q.begin(), q.q.end(),
                             [&](const Queued &e) {
                                 return e.msg.message == WM_TIMER && e.msg.hwnd == hwnd &&
                                        e.msg.wParam == id;
                             }),
              q.q.end());
    armWake();
    return TRUE;
}

DWORD cwMessageSerial(void) { return qu().serial; }

// ---- test pump ----

void cwHookWhenIdle(std::function<bool()> f) { gWhenIdle = std::move(f); }

void cwHookSetKeyDown(int vk, bool down) {
    uint8_t &k = qu().live.keys[vk & 0xFF];
    k = (uint8_t)((k & 0x01) | (down ? 0x80 : 0));
}

void cwHookPump(void) {
    // Bounded: a procedure that invalidates itself while painting would spin forever.
    for (int round = 0; round < 100000; ++round) {
        MSG m;
        if (!take(&m, nullptr, 0, 0, true, false, false))
            return;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}
