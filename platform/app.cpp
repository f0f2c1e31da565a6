// Program start and end: the Qt application, the program instance, system
// metrics, and the 8-bit text the program speaks.
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QStyleFactory>

#include <cstring>
#include <string>
#include <vector>

#include "platform/hooks.h"
#include "platform/window_internal.h"

// Keeps one App record behind ap(), shared by start-up, shutdown, the screen-size override and
// GetSystemMetrics. cwPlatformInit adopts a QApplication that already exists or creates one, then
// hooks up timers, key state and focus changes; cwPlatformShutdown takes down windows, pending
// deletions and application in that order. A set app pointer means started, so a repeated start or
// shutdown does nothing. The text functions use none of that state: they map between Windows-1252
// bytes and Unicode through kHigh.
struct CWInstance {
    int unused;
};

namespace {

struct App {
    QApplication *app = nullptr;
    bool ownsApp = false;
    // QApplication keeps argc by reference and argv for its life.
    int argc = 0;
    // Owns the characters argv points into, so it must stay unchanged while the QApplication uses
    // argv.
    std::vector<std::string> args;
    std::vector<char *> argv;
    CWInstance instance{0};
    int screenW = 0, screenH = 0;
};

App &ap() {
    static App *a = new App;
    return *a;
}

// 0x80..0x9F of Windows-1252 (0 where the code page has no character).
const uint16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

}  // namespace

// A negative len means the text ends at its zero byte; otherwise exactly len bytes are taken,
// zeros included. Byte 0x80 becomes U+20AC, while 0x81, which has no table entry, becomes U+0081.
QString cwDecodeText(const char *text, int len) {
    QString out;
    if (!text)
        return out;
    if (len < 0)
        len = (int)strlen(text);
    out.reserve(len);
    for (int i = 0; i < len; ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80])
            out.append(QChar(kHigh[c - 0x80]));
        else
            out.append(QChar(c));
    }
    return out;
}

// Searches kHigh backwards, so U+20AC gives 0x80. U+0080..U+009F give -1, so a byte decoded to
// U+0081 does not come back.
int cwCharCode(uint32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u < 0x100))
        return (int)u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

std::string cwEncodeText(const QString &text) {
    std::string out;
    // Goes by code points, not UTF-16 units: a character outside the basic plane gives one '?',
    // not two.
    for (uint u : text.toUcs4()) {
        int c = cwCharCode(u);
        out.push_back(c >= 0 ? (char)c : '?');
    }
    return out;
}

int cwPlatformInit(int *argc, char **argv) {
    App &a = ap();
    if (a.app)
        return 1;
    return cwGuard(0, [&] {
        a.args.clear();
        int n = argc ? *argc : 0;
        for (int i = 0; i < n && argv && argv[i]; ++i)
            a.args.push_back(argv[i]);
        if (a.args.empty())
            a.args.push_back("curvewise");
        a.argv.clear();
        for (auto &s : a.args)
            a.argv.push_back(&s[0]);
        a.argv.push_back(nullptr);
        a.argc = (int)a.args.size();
        // An adopted application leaves ownsApp false, so shutdown lets it live on.
        if (QApplication *existing = qobject_cast<QApplication *>(QCoreApplication::instance())) {
            a.app = existing;
        } else {
            a.app = new QApplication(a.argc, a.argv.data());
            a.ownsApp = true;
        }
        // The program ends by WM_QUIT, never because Qt saw the last window close.
        a.app->setQuitOnLastWindowClosed(false);
        cwTimersInit();
        cwWatchKeyState();
        QObject::connect(a.app, &QApplication::focusChanged, a.app, [](QWidget *, QWidget *now) {
            CWHandlerScope scope;
            cwFocusChangedByQt(cwWindowOfWidget(now));
        });
        return 1;
    });
}

void cwPlatformShutdown(void) {
    App &a = ap();
    if (!a.app)
        return;
    cwGuardVoid([&] {
        cwHelpShutdown();
        cwDestroyAllWindows();
        // Widgets released with deleteLater are deleted here, while the application still exists;
        // no event loop need run again for it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (a.ownsApp)
            delete a.app;
    });
    a.app = nullptr;
    a.ownsApp = false;
}

HINSTANCE cwProgramInstance(void) { return &ap().instance; }

// Unless both sizes are positive, both become 0 and GetSystemMetrics goes back to the real screen.
// Setting them together lets it test screenW alone.
void cwHookSetScreenSize(int w, int h) {
    ap().screenW = w > 0 && h > 0 ? w : 0;
    ap().screenH = w > 0 && h > 0 ? h : 0;
}

int GetSystemMetrics(int index) {
    App &a = ap();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        if (a.screenW > 0)
            return index == SM_CXSCREEN ? a.screenW : a.screenH;
        QScreen *s = a.app ? QGuiApplication::primaryScreen() : nullptr;
        QSize sz = s ? s->geometry().size() : QSize(1024, 768);
        if (sz.isEmpty())
            sz = QSize(1024, 768);
        return index == SM_CXSCREEN ? sz.width() : sz.height();
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}
