// Screen capture: the pixels the user sees behind the program's windows.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include "platform/internal.h"
#include "platform/user.h"
#include "platform/window_internal.h"

namespace {

// How long the windows beneath get to repaint what the hidden window
// uncovered (ms): they are other programs, answering in their own time.
const int kUncoverMs = 150;

// Takes a shown top-level window off the screen; answers its frame, or
// nullptr when there was nothing to hide.
QWidget *hideFrame(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    if (!w || !w->frame || (w->style & WS_CHILD) || !w->frame->isVisible())
        return nullptr;
    w->frame->hide();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kUncoverMs) {
        cwProcessQtEvents(false);
        QThread::msleep(10);
    }
    return w->frame;
}

void showFrame(QWidget *frame) {
    if (!frame)
        return;
    const bool was = frame->testAttribute(Qt::WA_ShowWithoutActivating);
    frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
    frame->show();
    frame->setAttribute(Qt::WA_ShowWithoutActivating, was);
    cwProcessQtEvents(false);
}

QPixmap readScreen(QScreen *screen, const QRect &have, const QRect &geometry) {
    // grabWindow(0, ...) reads the whole screen, offsets from its own corner
    return screen->grabWindow(0, have.x() - geometry.x(), have.y() - geometry.y(), have.width(),
                              have.height());
}

}  // namespace

HBITMAP cwGrabScreenRect(const RECT *screenRect, HWND hideWhileReading) {
    if (!screenRect)
        return 0;
    const long w = (long)screenRect->right - screenRect->left;
    const long h = (long)screenRect->bottom - screenRect->top;
    // bitmaps keep 16-bit sizes
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
        return 0;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const QRect want(screenRect->left, screenRect->top, (int)w, (int)h);
    const QRect geometry = screen->geometry();
    const QRect have = want & geometry;
    if (have.isEmpty())
        return 0;
    QWidget *hidden = hideFrame(hideWhileReading);
    QPixmap shot = readScreen(screen, have, geometry);
    showFrame(hidden);
    if (shot.isNull())
        return 0;
    QImage part = shot.toImage();
    if (part.isNull())
        return 0;
    // a high-density screen answers more device pixels than asked for
    if (part.size() != have.size())
        part = part.scaled(have.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage out(want.size(), QImage::Format_RGB32);
    if (out.isNull())
        return 0;
    out.fill(Qt::white);
    {
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(have.topLeft() - want.topLeft(), part);
    }
    return cwCreateBitmapFromImage(out, false);
}
