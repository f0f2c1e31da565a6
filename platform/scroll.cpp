// The standard scroll bars of windows created with WS_HSCROLL / WS_VSCROLL:
// real QScrollBars whose actions reach the program as WM_HSCROLL / WM_VSCROLL
// through the queue. The program owns the position: the thumb moves when it
// calls SetScrollPos, as with the classic bars, except while it is dragged.
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "platform/window_internal.h"

namespace {

// A press on a scroll bar is first WM_NCLBUTTONDOWN to the window: the bar
// acts on it only when the program passes it to DefWindowProc (help mode and
// the snapshot tool take it instead).
class CWNonClientFilter : public QObject {
public:
    // The parent is the bar itself, so the filter is deleted with it.
    CWNonClientFilter(HWND h, int hit, QObject *parent) : QObject(parent), hwnd(h), hit(hit) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            CWHandlerScope scope;
            QPoint g = static_cast<QMouseEvent *>(e)->globalPosition().toPoint();
            // Returning true swallows the event, so the bar sees the press just when
            // cwSendNonClientPress answers true.
            return !cwSendNonClientPress(hwnd, hit, g, e->type() == QEvent::MouseButtonDblClick);
        }
        return false;
    }
    HWND hwnd;
    int hit;
};

// Null stands for a bar the window was created without, and also for SB_BOTH, which callers must
// split into SB_HORZ and SB_VERT themselves.
CWScrollState *stateOf(CWWindow *w, int bar) {
    if (bar == SB_CTL)
        return cwControlScrollState(w);
    if (bar == SB_HORZ)
        return w->hscroll.bar ? &w->hscroll : nullptr;
    if (bar == SB_VERT)
        return w->vscroll.bar ? &w->vscroll : nullptr;
    return nullptr;
}

// Copies the state into the widget with its signals blocked, so that a call from the program does
// not come back as a scroll message. Qt wants the smaller bound first, so a reversed range such as
// 100..0 becomes 0..100. The page step is a tenth of the span but at least 1: a span of 100 gives
// 10, a span of 5 gives 1.
void applyRange(CWScrollState &s) {
    QSignalBlocker block(s.bar);
    s.bar->setRange(std::min(s.minPos, s.maxPos), std::max(s.minPos, s.maxPos));
    int span = std::abs(s.maxPos - s.minPos);
    s.bar->setPageStep(std::max(1, span / 10));
    s.bar->setSliderPosition(s.pos);
    s.bar->setValue(s.pos);
}

void makeBar(CWWindow *w, CWScrollState &s, Qt::Orientation o) {
    HWND h = w->handle;
    UINT msg = o == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    s.bar = new QScrollBar(o, w->frame);
    s.bar->setFocusPolicy(Qt::NoFocus);
    s.shown = true;
    s.minPos = 0;
    s.maxPos = 100;
    s.pos = 0;
    applyRange(s);
    s.bar->installEventFilter(
        new CWNonClientFilter(h, o == Qt::Horizontal ? HTHSCROLL : HTVSCROLL, s.bar));
    QScrollBar *bar = s.bar;
    // The lambda keeps the handle, not the CWWindow pointer, and looks it up on each action
    // because the record may be gone by then. Qt emits actionTriggered after moving the slider
    // position but before changing the value, so putting the position back here cancels the bar's
    // own step.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [h, msg, bar](int action) {
        CWHandlerScope scope;
        CWWindow *w = cwWindow(h);
        if (!w)
            return;
        CWScrollState &st = msg == WM_HSCROLL ? w->hscroll : w->vscroll;
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove:
            // During a drag the thumb stays under the mouse; the message carries where it is now,
            // while st.pos remains what the program last set.
            PostMessage(h, msg, SB_THUMBTRACK, MAKELPARAM(bar->sliderPosition(), 0));
            return;
        default: return;
        }
        // The program moves the thumb itself in answer.
        bar->setSliderPosition(st.pos);
        PostMessage(h, msg, (WPARAM)code, MAKELPARAM(st.pos, 0));
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [h, msg, bar] {
        CWHandlerScope scope;
        CWWindow *w = cwWindow(h);
        if (!w)
            return;
        CWScrollState &st = msg == WM_HSCROLL ? w->hscroll : w->vscroll;
        // Read before the thumb is put back below, or the message would carry the old position
        // instead of the place of release.
        int at = bar->sliderPosition();
        {
            QSignalBlocker block(bar);
            bar->setSliderPosition(st.pos);
            bar->setValue(st.pos);
        }
        PostMessage(h, msg, SB_THUMBPOSITION, MAKELPARAM(at, 0));
        PostMessage(h, msg, SB_ENDSCROLL, 0);
    });
}

}  // namespace

// A bar exists only if its style bit is set here. Without it, bar stays null and stateOf answers
// null for that direction.
void cwCreateScrollBars(CWWindow *w) {
    if (w->style & WS_HSCROLL)
        makeBar(w, w->hscroll, Qt::Horizontal);
    if (w->style & WS_VSCROLL)
        makeBar(w, w->vscroll, Qt::Vertical);
}

int cwScrollBarExtent(const CWScrollState &s) {
    if (!s.bar || !s.shown)
        return 0;
    return GetSystemMetrics(SM_CXVSCROLL);
}

// Stores the position clamped to the range and answers the previous one: in 0..100 a request for
// 130 stores 100.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
    CWWindow *w = cwWindow(hwnd);
    CWScrollState *s = w ? stateOf(w, bar) : nullptr;
    if (!s)
        return 0;
    int old = s->pos;
    s->pos = std::clamp(pos, std::min(s->minPos, s->maxPos), std::max(s->minPos, s->maxPos));
    // A held thumb is left alone; the new position is kept in the state, and the sliderReleased
    // handler puts the thumb there.
    if (!s->bar->isSliderDown())
        cwGuardVoid([&] { applyRange(*s); });
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    CWWindow *w = cwWindow(hwnd);
    CWScrollState *s = w ? stateOf(w, bar) : nullptr;
    return s ? s->pos : 0;
}

// An empty range hides the bar and gives its room to the client, as the
// classic bars do.
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return;
    if (bar == SB_CTL) {
        // A scroll-bar control keeps its place whatever its range.
        if (CWScrollState *s = stateOf(w, SB_CTL)) {
            s->minPos = minPos;
            s->maxPos = maxPos;
            s->pos = std::clamp(s->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
            cwGuardVoid([&] { applyRange(*s); });
        }
        return;
    }
    // SB_BOTH gives both directions; a single bar fills the first slot and -1 makes the loop skip
    // the second.
    int bars[2] = {bar == SB_BOTH ? SB_HORZ : bar, bar == SB_BOTH ? SB_VERT : -1};
    bool relayout = false;
    for (int b : bars) {
        CWScrollState *s = b >= 0 ? stateOf(w, b) : nullptr;
        if (!s)
            continue;
        s->minPos = minPos;
        s->maxPos = maxPos;
        // A narrower range pulls the position in: 80 becomes 50 when the range shrinks to 0..50.
        s->pos = std::clamp(s->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
        bool show = minPos != maxPos;
        if (show != s->shown) {
            s->shown = show;
            relayout = true;
        }
        cwGuardVoid([&] { applyRange(*s); });
    }
    // Laid out once, after both states are final: cwRelayout may send WM_SIZE, and the procedure
    // then reads consistent ranges.
    if (relayout)
        cwRelayout(w);
}

void GetScrollRange(HWND hwnd, int bar, int *minPos, int *maxPos) {
    CWWindow *w = cwWindow(hwnd);
    CWScrollState *s = w ? stateOf(w, bar) : nullptr;
    if (minPos)
        *minPos = s ? s->minPos : 0;
    if (maxPos)
        *maxPos = s ? s->maxPos : 0;
}

// Changes visibility without touching range or position. A later SetScrollRange decides again from
// its own range, so it can undo what was set here.
void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return;
    bool changed = false;
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != SB_BOTH && bar != b)
            continue;
        CWScrollState *s = stateOf(w, b);
        if (s && s->shown != (show != 0)) {
            s->shown = show != 0;
            changed = true;
        }
    }
    if (changed)
        cwRelayout(w);
}
