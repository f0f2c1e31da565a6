// Windows for the window-half tests: a window procedure that records every
// message, optional per-test reactions, and ways to reach a window's Qt client
// widget so that tests can deliver real Qt input to it.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/user.h"

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Logged> &recorderLog() {
    static std::vector<Logged> log;
    return log;
}

// A reaction answers true when it handled the message and set *result.
using Reaction = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)>;
inline Reaction &recorderReaction() {
    static Reaction r;
    return r;
}

inline LRESULT RecorderWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    recorderLog().push_back({hwnd, msg, wParam, lParam});
    LRESULT result = 0;
    if (recorderReaction() && recorderReaction()(hwnd, msg, wParam, lParam, &result))
        return result;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Classes: "CWTestRecorder" (double clicks, 4 bytes of words, white), "CWTestPlain"
// (no double clicks, no brush) and "CWTestOwnDC" (own DC, white).
inline void registerRecorderClasses() {
    struct Def {
        const char *name;
        UINT style;
        int extra;
        bool white;
    };
    const Def defs[] = {{"CWTestRecorder", CS_DBLCLKS, 4, true},
                        {"CWTestPlain", 0, 0, false},
                        {"CWTestOwnDC", CS_OWNDC, 0, true}};
    for (const Def &d : defs) {
        WNDCLASS wc{};
        wc.style = d.style;
        wc.lpfnWndProc = RecorderWndProc;
        wc.cbWndExtra = d.extra;
        wc.hInstance = cwProgramInstance();
        wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
        wc.hbrBackground = d.white ? (HBRUSH)GetStockObject(WHITE_BRUSH) : nullptr;
        wc.lpszClassName = d.name;
        RegisterClass(&wc);  // already there after the first fixture
    }
}

inline int countOf(HWND hwnd, UINT msg) {
    int n = 0;
    for (const Logged &l : recorderLog())
        if (l.msg == msg && (!hwnd || l.hwnd == hwnd))
            ++n;
    return n;
}

inline const Logged *lastOf(HWND hwnd, UINT msg) {
    const Logged *found = nullptr;
    for (const Logged &l : recorderLog())
        if (l.msg == msg && (!hwnd || l.hwnd == hwnd))
            found = &l;
    return found;
}

// Takes every queued message (no paints), answering how many there were.
inline int drainQueue() {
    MSG m;
    int n = 0;
    while (PeekMessage(&m, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
           PeekMessage(&m, nullptr, WM_PAINT + 1, 0xFFFF, PM_REMOVE))
        ++n;
    return n;
}

inline QWidget *clientWidgetOf(HWND hwnd) {
    for (QWidget *w : QApplication::allWidgets())
        if (w->property("cwClient").toBool() &&
            (HWND)w->property("cwHwnd").value<quintptr>() == hwnd)
            return w;
    return nullptr;
}

inline void sendMouse(HWND hwnd, QEvent::Type type, QPoint local, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget *w = clientWidgetOf(hwnd);
    ASSERT_NE(w, nullptr);
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void sendKey(HWND hwnd, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                    const QString &text = QString()) {
    QWidget *w = clientWidgetOf(hwnd);
    ASSERT_NE(w, nullptr);
    QKeyEvent e(type, key, mods, text);
    QApplication::sendEvent(w, &e);
}

// A fixture with a clean log, the recorder classes and a shown top-level window.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerRecorderClasses();
        recorderLog().clear();
        recorderReaction() = nullptr;
        drainQueue();
        main = CreateWindow("CWTestRecorder", "Main", WS_OVERLAPPED | WS_VISIBLE, 10, 10, 300,
                            200, nullptr, nullptr, cwProgramInstance(), nullptr);
        ASSERT_NE(main, nullptr);
        cwHookPump();
        recorderLog().clear();
    }
    void TearDown() override {
        recorderReaction() = nullptr;
        ReleaseCapture();
        cwHookSetClock(-1);
        DestroyWindow(main);
        drainQueue();
        recorderLog().clear();
    }
    HWND child(const char *cls, DWORD style, int x, int y, int w, int h, int id = 1) {
        return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, main,
                            (HMENU)(intptr_t)id, cwProgramInstance(), nullptr);
    }
    HWND main = nullptr;
};
