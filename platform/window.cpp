// Window classes and windows: the registry of handles, the Qt widgets that
// make up a window (frame, caption strip, menu bar, scroll bars, client),
// creation and destruction, geometry, visibility, words and text.
#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/window_internal.h"

namespace {

// Holds the classes and the window records. A record is in live until destroyTree takes it out; if
// device contexts are still listed in its dcs it waits in zombies until cwForgetZombie deletes it.
// The maps do not own the windows, so those two functions must do the deleting.
struct Registry {
    std::map<std::string, std::unique_ptr<CWClass>> classes;  // key: lower-case name
    std::map<uintptr_t, CWWindow *> live;                     // ordered: creation order
    std::map<uintptr_t, CWWindow *> zombies;
    uintptr_t nextHandle = 0x1000;
    bool builtinsDone = false;
};

// The window cwWindow found last, until it is destroyed: a repaint asks for
// the drawing window thousands of times.
HWND lastFoundHandle = 0;
// Must be cleared together with lastFoundHandle when the window leaves live; otherwise cwWindow
// would hand out a pointer to a deleted record.
CWWindow *lastFoundWindow = nullptr;

// Made on first use and not freed, so lookups still work while static objects are being torn down
// at exit.
Registry &reg() {
    static Registry *r = new Registry;
    return *r;
}

// While a batch of deferred moves is being put in place, frames resized by Qt wait
// for the batch to tell their windows.
bool gBatchPlacing = false;

// Gives the key of the class map: "ListBox" and "LISTBOX" both become "listbox", and a null name
// becomes the empty string.
std::string lowerName(const char *s) {
    std::string out = s ? s : "";
    for (char &c : out)
        c = (char)std::tolower((unsigned char)c);
    return out;
}

// The property that ties a widget to its window: markWidget sets it and cwWindowOfWidget reads it
// back.
const char *const kHandleProperty = "cwHwnd";

void markWidget(QWidget *wdg, HWND h) {
    wdg->setProperty(kHandleProperty, QVariant::fromValue<quintptr>((quintptr)h));
}

bool isChild(const CWWindow *w) { return (w->style & WS_CHILD) != 0; }

// WS_CAPTION is more than one bit and shares one with WS_BORDER, so the test compares the whole
// mask; a plain non-zero test would take a bordered child for a captioned one.
bool hasChildCaption(DWORD style) {
    return (style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION;
}

// Top-level windows with a caption get their frame from the window manager; the
// 1-pixel black frame is drawn by us for child and caption-less pop-up windows.
bool drawsOwnBorder(const CWWindow *w) {
    if (!(w->style & WS_BORDER))
        return false;
    return isChild(w) || (w->style & WS_CAPTION) != WS_CAPTION;
}

// The outermost widget of a window; client, caption strip, menu bar and scroll bars are its Qt
// children. It keeps the handle rather than the record, because destroyTree may delete the record
// before Qt deletes the widget, so the handlers look it up and cope with null.
class CWFrameWidget : public QWidget {
public:
    CWFrameWidget(HWND h, QWidget *parent, Qt::WindowFlags f) : QWidget(parent, f), hwnd(h) {
        markWidget(this, h);
    }
    HWND hwnd;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        CWWindow *w = cwWindow(hwnd);
        if (w && drawsOwnBorder(w)) {
            p.setPen(Qt::black);
            // A one-pixel pen draws the far edges at x + width and y + height, so the size is one
            // less to keep them inside the widget.
            p.drawRect(0, 0, width() - 1, height() - 1);
        }
    }
    // Resizes that come from Qt, such as the user dragging the frame, reach the program through
    // cwRelayout. During a batch this is skipped, and EndDeferWindowPos calls cwRelayout itself.
    void resizeEvent(QResizeEvent *) override {
        CWHandlerScope scope;
        if (gBatchPlacing)
            return;
        if (CWWindow *w = cwWindow(hwnd))
            cwRelayout(w);
    }
    void moveEvent(QMoveEvent *) override {
        CWHandlerScope scope;
        CWWindow *w = cwWindow(hwnd);
        // Children report moves through sendMoveIfChanged, and before creation is finished
        // CreateWindow sends the first WM_MOVE itself.
        if (!w || isChild(w) || !w->created)
            return;
        QPoint origin = cwClientOrigin(w);
        // Qt may deliver a move that applyGeometry has already reported; comparing with
        // lastMovePos keeps WM_MOVE from being sent twice for one place.
        if (origin != w->lastMovePos) {
            w->lastMovePos = origin;
            SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x(), origin.y()));
        }
    }
    // What shows of the frame itself: a child's border, or the size box
    // between the two scroll bars.
    void mousePressEvent(QMouseEvent *e) override {
        CWHandlerScope scope;
        if (e->button() != Qt::LeftButton)
            return;
        QPoint g = e->globalPosition().toPoint();
        // The window procedure names the part that was hit, so a program can turn its own areas
        // into borders or captions by answering WM_NCHITTEST.
        int hit = (int)SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(g.x(), g.y()));
        if (hit != HTCLIENT && hit != HTNOWHERE)
            cwSendNonClientPress(hwnd, hit, g);
    }
    void closeEvent(QCloseEvent *e) override {
        // The program decides: WM_CLOSE may ask to save and refuse.
        e->ignore();
        // A window disabled under a modal dialog hears nothing from its frame either.
        if (CWWindow *w = cwWindow(hwnd); w && !(w->style & WS_DISABLED))
            PostMessage(hwnd, WM_CLOSE, 0, 0);
    }
    bool event(QEvent *e) override {
        if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) {
            CWHandlerScope scope;
            cwActivatedByQt(hwnd, e->type() == QEvent::WindowActivate);
        }
        return QWidget::event(e);
    }
};

// Shows the window's backing image and passes mouse and keyboard input on to the platform's input
// functions. Painting here is a copy from that image; the window procedure is not called from
// paintEvent.
class CWClientWidget : public QWidget {
public:
    CWClientWidget(HWND h, QWidget *parent) : QWidget(parent), hwnd(h) {
        markWidget(this, h);
        setProperty("cwClient", true);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        // With these two attributes Qt erases nothing beforehand, so paintEvent has to cover the
        // whole exposed rectangle itself, including what lies outside the image.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    HWND hwnd;

protected:
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        // A destroyed window counts too while its record is kept, since its widget is deleted
        // later and may still be asked to paint.
        CWWindow *w = cwWindowOrZombie(hwnd);
        if (w && w->image && !w->image->isNull()) {
            p.drawImage(e->rect().topLeft(), *w->image, e->rect());
            QRegion outside = QRegion(e->rect()).subtracted(QRegion(w->image->rect()));
            for (const QRect &r : outside)
                p.fillRect(r, Qt::white);
        } else {
            p.fillRect(e->rect(), Qt::white);
        }
    }
    void mousePressEvent(QMouseEvent *e) override { mouse(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { mouse(e); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { mouse(e); }
    void mouseMoveEvent(QMouseEvent *e) override { mouse(e); }
    void wheelEvent(QWheelEvent *e) override {
        // The classic program knows no wheel: three line steps on the nearest
        // window with a vertical scroll bar.
        CWHandlerScope scope;
        int dy = e->angleDelta().y();
        // A purely horizontal wheel movement has no vertical part and is dropped.
        if (dy == 0)
            return;
        for (HWND h = hwnd; h; h = GetParent(h)) {
            CWWindow *w = cwWindow(h);
            if (!w)
                break;
            if (w->vscroll.bar && w->vscroll.shown) {
                for (int i = 0; i < 3; ++i)
                    PostMessage(h, WM_VSCROLL, dy > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
                PostMessage(h, WM_VSCROLL, SB_ENDSCROLL, 0);
                return;
            }
            // GetParent answers the owner of a top-level window as well, so the climb must stop
            // here or the wheel in a dialog would scroll the window that owns it.
            if (!isChild(w))
                break;
        }
    }
    void keyPressEvent(QKeyEvent *e) override { cwKeyInput(hwnd, e); }
    void keyReleaseEvent(QKeyEvent *e) override { cwKeyInput(hwnd, e); }
    void enterEvent(QEnterEvent *) override {
        CWHandlerScope scope;
        cwCursorOverWindow(hwnd);
    }
    bool event(QEvent *e) override {
        // Every key is the program's: no shortcut and no focus chain may take it
        // (accelerators are translated from our own queue).
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        // QWidget::event would try Tab and Shift+Tab as focus moves before calling keyPressEvent;
        // going there directly keeps those keys for the program.
        if (e->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent *>(e));
            return true;
        }
        return QWidget::event(e);
    }

private:
    void mouse(QMouseEvent *e) {
        cwMouseInput(hwnd, this, (int)e->type(), e->position().toPoint(), (int)e->button(),
                     (int)e->buttons(), (int)e->modifiers());
    }
};

// The caption strip of a child window: no text; dragging it moves the window.
class CWCaptionWidget : public QWidget {
public:
    CWCaptionWidget(HWND h, QWidget *parent) : QWidget(parent), hwnd(h) { markWidget(this, h); }
    HWND hwnd;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Highlight));
        p.setPen(Qt::black);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
    void mousePressEvent(QMouseEvent *e) override {
        CWHandlerScope scope;
        if (e->button() != Qt::LeftButton)
            return;
        QPoint g = e->globalPosition().toPoint();
        // When the program does not pass the press on, no drag begins and the stacking order stays
        // as it was.
        if (!cwSendNonClientPress(hwnd, HTCAPTION, g))
            return;
        BringWindowToTop(hwnd);
        dragging = true;
        pressGlobal = g;
        // Looked up afresh, because the press went through the window procedure, which may have
        // destroyed the window.
        if (CWWindow *w = cwWindow(hwnd))
            startPos = w->frame->pos();
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        CWHandlerScope scope;
        if (!dragging)
            return;
        // Reckoned from the start of the drag, not from the last move, so errors cannot add up.
        // Start (10, 20), press at (100, 100), mouse now at (130, 90): the frame goes to (40, 10).
        QPoint to = startPos + (e->globalPosition().toPoint() - pressGlobal);
        SetWindowPos(hwnd, nullptr, to.x(), to.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    void mouseReleaseEvent(QMouseEvent *) override { dragging = false; }

private:
    bool dragging = false;
    QPoint pressGlobal, startPos;
};

// A press on the menu bar is first WM_NCLBUTTONDOWN with HTMENU: the menu
// opens only when the program passes it on (the snapshot tool refuses it).
class CWMenuBarPress : public QObject {
public:
    CWMenuBarPress(HWND h, QObject *parent) : QObject(parent), hwnd(h) {}
    // Returning true keeps the press from the menu bar, so the menu stays closed when
    // cwSendNonClientPress answers false.
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() != QEvent::MouseButtonPress ||
            static_cast<QMouseEvent *>(e)->button() != Qt::LeftButton)
            return false;
        CWHandlerScope scope;
        return !cwSendNonClientPress(hwnd, HTMENU, static_cast<QMouseEvent *>(e)->globalPosition().toPoint());
    }
    HWND hwnd;
};

// Registers the built-in classes once, before the first lookup or registration. A program class
// with one of their names is then refused as a duplicate, and the builtin flag keeps
// UnregisterClass from removing them.
void ensureBuiltins() {
    Registry &r = reg();
    if (r.builtinsDone)
        return;
    r.builtinsDone = true;
    auto lb = std::make_unique<CWClass>();
    lb->name = "listbox";
    lb->style = CS_DBLCLKS;
    lb->proc = cwListBoxWndProc;
    lb->cursor = LoadCursor(nullptr, IDC_ARROW);
    lb->background = (HBRUSH)GetStockObject(WHITE_BRUSH);
    lb->builtin = true;
    r.classes["listbox"] = std::move(lb);
    for (const CWBuiltinClass &b : cwControlClasses()) {
        auto c = std::make_unique<CWClass>();
        c->name = b.name;
        c->style = b.style;
        c->proc = b.proc;
        c->cursor = LoadCursor(nullptr, IDC_ARROW);
        c->background = cwDialogFaceBrush();
        c->builtin = true;
        r.classes[lowerName(b.name)] = std::move(c);
    }
}

// The pointer stays good while the class is registered. Windows keep it in cls, and their count in
// liveWindows stops UnregisterClass from freeing it under them.
CWClass *findClass(const char *name) {
    ensureBuiltins();
    auto it = reg().classes.find(lowerName(name));
    return it == reg().classes.end() ? nullptr : it->second.get();
}

QSize sizeOrZero(int w, int h) { return QSize(std::max(0, w), std::max(0, h)); }

// The client origin relative to the parent's client area (children) or the screen.
QPoint movePosOf(const CWWindow *w) {
    if (!isChild(w))
        return cwClientOrigin(w);
    // The client begins inside the frame: a child whose frame is at (10, 10) with a 1-pixel border
    // reports (11, 11).
    return w->frame->pos() + w->client->pos();
}

// Sends WM_MOVE when the client origin differs from the one last reported. The procedure may
// destroy the window, so callers must look the handle up again before using w.
void sendMoveIfChanged(CWWindow *w) {
    if (!w->created)
        return;
    QPoint p = movePosOf(w);
    if (p == w->lastMovePos)
        return;
    // Recorded before sending, so that a procedure which moves the window again during WM_MOVE is
    // compared with the new place.
    w->lastMovePos = p;
    SendMessage(w->handle, WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
}

// Where a child was and no longer is must be painted again by its parent.
void exposeParent(CWWindow *w, const QRect &oldRect, const QRect &newRect) {
    if (!isChild(w))
        return;
    CWWindow *p = cwWindow(w->parent);
    if (!p)
        return;
    // Just the uncovered part is invalidated: a child moved 10 pixels to the right leaves a
    // 10-pixel strip at its old left edge.
    QRegion gone = QRegion(oldRect).subtracted(QRegion(newRect));
    if (!gone.isEmpty())
        cwInvalidateRegion(p, gone, true);
}

void removeFromParent(CWWindow *w) {
    // The parent may itself be a zombie by now, and its list of children must still lose this
    // handle.
    if (CWWindow *p = cwWindowOrZombie(w->parent)) {
        auto &c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w->handle), c.end());
    }
}

void destroyTree(CWWindow *w, bool top);

// Destroys the top-level windows that belong to owner. The handles come from a copied list and are
// looked up one by one, because destroying one window may take others with it.
void destroyOwned(HWND owner) {
    for (HWND h : cwAllWindows()) {
        CWWindow *o = cwWindow(h);
        if (o && !isChild(o) && o->parent == owner && !o->destroying)
            destroyTree(o, true);
    }
}

// Sends WM_DESTROY to the window, then to its children (so that the parent may still
// reach them while it handles the message), then lets the records go.
void destroyTree(CWWindow *w, bool top) {
    // Set before any message goes out: a DestroyWindow call made while WM_DESTROY is handled then
    // answers FALSE instead of running this function a second time on the same record.
    w->destroying = true;
    HWND h = w->handle;
    if (GetCapture() == h)
        ReleaseCapture();
    destroyOwned(h);
    SendMessage(h, WM_DESTROY, 0, 0);
    // Copied after WM_DESTROY, whose handler may have added or removed children, and as a copy
    // because the children's own handlers may change the list during the loop.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (CWWindow *c = cwWindow(k))
            if (!c->destroying)
                destroyTree(c, false);

    cwForgetFocus(h);
    cwPurgeWindow(h);
    // A top-level window destroys its menu with itself. A program that wants to keep the menu must
    // take it off with SetMenu(hwnd, 0) first. The field is cleared before the menu goes so that
    // the record does not point at a dead one.
    if (w->menu && !isChild(w)) {
        HMENU m = w->menu;
        w->menu = nullptr;
        cwMenuDetach(m);
        DestroyMenu(m);
    }
    // Only the root of the destroyed tree handles its widget and its place in the parent: the
    // frames of its children lie inside its client widget and go with it.
    if (top) {
        removeFromParent(w);
        if (isChild(w) && cwReallyVisible(w)) {
            if (CWWindow *p = cwWindow(w->parent))
                cwInvalidateRegion(p, QRegion(w->frame->geometry()), true);
        }
        // The frame takes every child widget with it; deleted once no handler of
        // ours is on the stack.
        w->frame->hide();
        w->frame->deleteLater();
    }
    // The record may outlive the widgets as a zombie, so its pointers are cleared here; code that
    // accepts zombies has to test them for null.
    w->frame = w->client = w->caption = nullptr;
    w->menuBar = nullptr;
    w->hscroll.bar = w->vscroll.bar = nullptr;
    if (w->cls)
        w->cls->liveWindows--;
    Registry &r = reg();
    // Up to this point the handle can still be found, which lets the procedure use its window
    // throughout WM_DESTROY.
    r.live.erase((uintptr_t)h);
    if (lastFoundHandle == h)
        lastFoundHandle = 0, lastFoundWindow = nullptr;
    w->destroyed = true;
    cwReleaseWindowDCs(w);
    // Device contexts still held refer to the record, so it is kept until the last is gone. After
    // this function w may be deleted and must not be used.
    if (w->dcs.empty())
        delete w;
    else
        r.zombies[(uintptr_t)h] = w;
}

// Moves or sizes the frame, in parent client coordinates for a child. SWP_NOMOVE and SWP_NOSIZE
// keep the old position or size, and an unchanged rectangle sends no messages.
void applyGeometry(CWWindow *w, int x, int y, int cx, int cy, UINT flags) {
    QRect old = w->frame->geometry();
    QRect r = old;
    if (!(flags & SWP_NOMOVE))
        r.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        r.setSize(sizeOrZero(cx, cy));
    if (r != old) {
        w->frame->setGeometry(r);
        // Called directly because Qt holds back the resize event of a hidden widget until it is
        // shown, while the program expects WM_SIZE before the call returns. If Qt has already
        // delivered the event, the unchanged client size makes this second layout silent.
        cwRelayout(w);
        sendMoveIfChanged(w);
        if (cwReallyVisible(w))
            exposeParent(w, old, w->frame->geometry());
    }
}

}  // namespace

// ---- registry ----

CWWindow *cwWindow(HWND hwnd) {
    // Finds live windows only and answers null for a destroyed one, even while its record waits
    // among the zombies. The pointer should not be held across a message, since the procedure may
    // destroy the window.
    if (!hwnd)
        return nullptr;
    if (hwnd == lastFoundHandle)
        return lastFoundWindow;
    auto &live = reg().live;
    auto it = live.find((uintptr_t)hwnd);
    if (it == live.end())
        return nullptr;
    lastFoundHandle = hwnd;
    lastFoundWindow = it->second;
    return it->second;
}

CWWindow *cwWindowOrZombie(HWND hwnd) {
    if (CWWindow *w = cwWindow(hwnd))
        return w;
    auto &z = reg().zombies;
    auto it = z.find((uintptr_t)hwnd);
    return it == z.end() ? nullptr : it->second;
}

// Does nothing until the window is both destroyed and free of device contexts, so it may be called
// whenever a context is let go. The record is deleted here and w is dead afterwards.
void cwForgetZombie(CWWindow *w) {
    if (!w || !w->destroyed || !w->dcs.empty())
        return;
    reg().zombies.erase((uintptr_t)w->handle);
    delete w;
}

// A copy of the handles in creation order. The list does not follow later changes, so a caller
// that sends messages or destroys windows while walking it must look up each handle again.
std::vector<HWND> cwAllWindows() {
    std::vector<HWND> out;
    for (auto &kv : reg().live)
        out.push_back(kv.second->handle);
    return out;
}

HWND cwWindowOfWidget(const QWidget *wdg) {
    for (; wdg; wdg = wdg->parentWidget()) {
        QVariant v = wdg->property(kHandleProperty);
        // The search ends at the first marked widget even if its window is gone; climbing on would
        // answer a parent that was not meant.
        if (v.isValid()) {
            HWND h = (HWND)v.value<quintptr>();
            return cwWindow(h) ? h : nullptr;
        }
    }
    return nullptr;
}

// Screen position of the client's top-left corner. A child's frame is placed in its parent's
// client, so the origins add up along the chain: parent client at (100, 150), child frame at (10,
// 20) and a 1-pixel border give (111, 171).
QPoint cwClientOrigin(const CWWindow *w) {
    QPoint inFrame = w->client ? w->client->pos() : QPoint();
    if (!w->frame)
        return inFrame;
    if (!isChild(w))
        return w->frame->geometry().topLeft() + inFrame;
    CWWindow *p = cwWindow(w->parent);
    QPoint parentOrigin = p ? cwClientOrigin(p) : QPoint();
    return parentOrigin + w->frame->pos() + inFrame;
}

// Climbs while the window is a child. If a parent is no longer live, the highest window reached is
// the answer.
HWND cwTopLevelOf(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    while (w && isChild(w)) {
        CWWindow *p = cwWindow(w->parent);
        if (!p)
            break;
        w = p;
    }
    return w ? w->handle : nullptr;
}

// Goes by the WS_VISIBLE bits of the window and its parents, not by Qt's state, so a minimised
// window still counts as visible. The climb ends at the top-level window; whether its owner is
// visible plays no part.
bool cwReallyVisible(const CWWindow *w) {
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (!isChild(w))
            return true;
        w = cwWindow(w->parent);
    }
    return false;
}

// Divides the frame from the top down: border, menu bar, caption strip, then scroll bars at the
// right and bottom, with the rest for the client. A 400 x 300 frame without border, with a menu 20
// high and a vertical bar 16 wide, leaves a 384 x 280 client at (0, 20). A changed client size is
// then told to the program.
void cwRelayout(CWWindow *w) {
    if (!w->frame || !w->client)
        return;
    QSize fs = w->frame->size();
    int b = drawsOwnBorder(w) ? 1 : 0;
    QRect inner(b, b, std::max(0, fs.width() - 2 * b), std::max(0, fs.height() - 2 * b));
    if (w->menuBar) {
        int mh = std::max(w->menuBar->sizeHint().height(), GetSystemMetrics(SM_CYMENU));
        w->menuBar->setGeometry(inner.x(), inner.y(), inner.width(), mh);
        // setTop moves the upper edge and keeps the lower one, so the height shrinks by the same
        // amount.
        inner.setTop(inner.top() + mh);
    }
    if (w->caption) {
        // The border line counts towards the caption height: with a metric of 20 and a border of 1
        // the strip is 19 high and the client begins at 20.
        int ch = GetSystemMetrics(SM_CYCAPTION) - b;
        w->caption->setGeometry(inner.x(), inner.y(), inner.width(), ch);
        inner.setTop(inner.top() + ch);
    }
    int vw = cwScrollBarExtent(w->vscroll);
    int hh = cwScrollBarExtent(w->hscroll);
    int clientW = std::max(0, inner.width() - vw);
    int clientH = std::max(0, inner.height() - hh);
    if (w->vscroll.bar) {
        w->vscroll.bar->setVisible(w->vscroll.shown);
        if (vw)
            w->vscroll.bar->setGeometry(inner.x() + clientW, inner.y(), vw, clientH);
    }
    if (w->hscroll.bar) {
        w->hscroll.bar->setVisible(w->hscroll.shown);
        if (hh)
            w->hscroll.bar->setGeometry(inner.x(), inner.y() + clientH, clientW, hh);
    }
    w->client->setGeometry(inner.x(), inner.y(), clientW, clientH);
    if (w->native)
        w->native->setGeometry(inner.x(), inner.y(), clientW, clientH);

    QSize cs(clientW, clientH);
    // This test is what makes repeated calls harmless: with the same client size there is no new
    // image and no second WM_SIZE.
    if (cs == w->lastClientSize)
        return;
    w->lastClientSize = cs;
    // The image has its new size before WM_SIZE goes out, so a procedure that draws while handling
    // the message has the right surface.
    cwResizeBackingImage(w, cs);
    // During creation the layout stays silent; CreateWindow sends the first WM_SIZE after
    // WM_CREATE.
    if (!w->created)
        return;
    WPARAM type = SIZE_RESTORED;
    if (!isChild(w) && w->frame->isMinimized())
        type = SIZE_MINIMIZED;
    else if (!isChild(w) && w->frame->isMaximized())
        type = SIZE_MAXIMIZED;
    SendMessage(w->handle, WM_SIZE, type, MAKELPARAM(clientW, clientH));
}

// ---- classes ----

BOOL RegisterClass(const WNDCLASS *wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName)
        return FALSE;
    return cwGuard(FALSE, [&]() -> BOOL {
        ensureBuiltins();
        std::string key = lowerName(wc->lpszClassName);
        if (reg().classes.count(key))
            return FALSE;
        auto c = std::make_unique<CWClass>();
        c->name = wc->lpszClassName;
        c->style = wc->style;
        c->proc = wc->lpfnWndProc;
        c->cbClsExtra = std::max(0, wc->cbClsExtra);
        c->cbWndExtra = std::max(0, wc->cbWndExtra);
        c->inst = wc->hInstance;
        c->icon = wc->hIcon;
        c->cursor = wc->hCursor;
        c->background = wc->hbrBackground;
        c->menuName = wc->lpszMenuName ? wc->lpszMenuName : "";
        // One slot for two bytes, rounded up: 4 extra bytes give 2 slots, 5 give 3. The window
        // words in CreateWindow are sized the same way.
        c->extra.assign((c->cbClsExtra + 1) / 2, 0);
        reg().classes[key] = std::move(c);
        return TRUE;
    });
}

BOOL UnregisterClass(const char *className, HINSTANCE) {
    ensureBuiltins();
    auto it = reg().classes.find(lowerName(className));
    // A class with live windows stays, because those windows point straight at its record.
    if (it == reg().classes.end() || it->second->builtin || it->second->liveWindows > 0)
        return FALSE;
    reg().classes.erase(it);
    return TRUE;
}

// ---- creation and destruction ----

HWND CreateWindow(const char *className, const char *title, DWORD style, int x, int y, int w,
                  int h, HWND parent, HMENU menuOrId, HINSTANCE inst, void *param) {
    // Creation has two stages: a guarded one that builds the record and its widgets, and one that
    // sends WM_CREATE, WM_SIZE and WM_MOVE and then shows the window. Between those messages the
    // handle is looked up again, since the procedure may destroy its own window.
    CWClass *cls = findClass(className);
    if (!cls)
        return nullptr;
    CWWindow *pw = cwWindow(parent);
    // A child cannot do without a live parent; a top-level window with an unknown parent is simply
    // created without an owner.
    if ((style & WS_CHILD) && !pw)
        return nullptr;
    HWND handle = nullptr;
    bool ok = cwGuard(false, [&]() -> bool {
        Registry &r = reg();
        auto *win = new CWWindow;
        // 16-bit message layouts carry a window in one word: no live window
        // may share its low word with another, and none has the word 0.
        auto wordTaken = [&](uintptr_t h) {
            // Handles are compared by their low 16 bits: 0x11000 would clash with a live 0x1000,
            // so the loop below steps on by 0x10.
            if ((h & 0xFFFF) == 0)
                return true;
            for (auto &kv : r.live)
                if ((kv.first & 0xFFFF) == (h & 0xFFFF))
                    return true;
            return false;
        };
        while (wordTaken(r.nextHandle))
            r.nextHandle += 0x10;
        handle = (HWND)r.nextHandle;
        r.nextHandle += 0x10;
        win->handle = handle;
        win->cls = cls;
        win->proc = cls->proc;
        // Visibility is held back until ShowWindow at the end sets it, so that the window is not
        // shown before WM_CREATE has been answered.
        win->style = style & ~WS_VISIBLE;
        win->parent = pw ? parent : nullptr;
        win->inst = inst ? inst : cls->inst;
        win->words.assign((cls->cbWndExtra + 1) / 2, 0);
        win->text = title ? title : "";

        if (style & WS_CHILD) {
            win->id = (int)(intptr_t)menuOrId;
            // The frame goes inside the parent's client widget, so a child's position is in the
            // client coordinates of its parent.
            win->frame = new CWFrameWidget(handle, pw->client, Qt::Widget);
            if (x == CW_USEDEFAULT)
                x = y = 0;
            if (w == CW_USEDEFAULT)
                w = h = 0;
        } else {
            Qt::WindowFlags f = Qt::Window;
            bool caption = (style & WS_CAPTION) == WS_CAPTION;
            if (cls->name == "#32770")
                f = caption ? Qt::Dialog : (Qt::Dialog | Qt::FramelessWindowHint);
            else if (style & WS_POPUP)
                f = caption ? Qt::Tool : (Qt::Tool | Qt::FramelessWindowHint);
            win->frame = new CWFrameWidget(handle, pw ? pw->frame : nullptr, f);
            win->frame->setWindowTitle(cwDecodeText(win->text.c_str()));
            int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
            // CW_USEDEFAULT in x decides for y too, and in w for h. A 1920 x 1080 screen gives
            // position (120, 67) and size 1440 x 810.
            if (x == CW_USEDEFAULT) {
                x = sw / 16;
                y = sh / 16;
            }
            if (w == CW_USEDEFAULT) {
                w = sw * 3 / 4;
                h = sh * 3 / 4;
            }
        }
        win->frame->setAttribute(Qt::WA_DeleteOnClose, false);
        // An explicit hide matters for children: Qt would otherwise show them together with their
        // parent, before ShowWindow was called for them.
        win->frame->hide();
        win->client = new CWClientWidget(handle, win->frame);
        if (hasChildCaption(style))
            win->caption = new CWCaptionWidget(handle, win->frame);
        cwCreateScrollBars(win);
        if (style & WS_DISABLED)
            win->frame->setEnabled(false);

        // From here on the handle can be looked up, which SetMenu below needs, and a failure after
        // this point is cleaned up through destroyTree.
        r.live[(uintptr_t)handle] = win;
        if (lastFoundHandle == handle)
            lastFoundHandle = 0, lastFoundWindow = nullptr;
        cls->liveWindows++;
        // A new child goes below its siblings, so the first child created stays
        // on top (children are kept bottom first).
        if (pw && (style & WS_CHILD)) {
            pw->children.insert(pw->children.begin(), handle);
            win->frame->lower();
        }

        if (!(style & WS_CHILD)) {
            HMENU m = menuOrId;
            // A menu given by the caller comes before the one named by the class.
            if (!m && !cls->menuName.empty())
                m = LoadMenu(win->inst, cls->menuName.c_str());
            if (m)
                SetMenu(handle, m);
        }
        win->frame->setGeometry(x, y, std::max(0, w), std::max(0, h));
        cwRelayout(win);
        // Nothing has been drawn yet, so the whole client is due for erasing and painting.
        win->invalid = QRegion(QRect(QPoint(0, 0), win->lastClientSize));
        win->eraseDue = true;
        // Comes after cwRelayout, which has given the backing image its size.
        if (cls->style & CS_OWNDC)
            win->ownDC = cwCreateImageDC(win->image.get(), handle);
        return true;
    });
    if (!ok) {
        if (CWWindow *win = cwWindow(handle))
            destroyTree(win, true);
        return nullptr;
    }

    // Position and size are the resolved ones, with the CW_USEDEFAULT values already replaced,
    // while style is as the caller gave it, WS_VISIBLE included.
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = inst;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = w;
    cs.cy = h;
    cs.style = (LONG)style;
    cs.lpszName = title;
    cs.lpszClass = className;
    // The procedure refuses the window by answering -1. It is then destroyed in the usual way, so
    // it still receives WM_DESTROY.
    if (SendMessage(handle, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    CWWindow *win = cwWindow(handle);
    if (!win)
        return nullptr;
    // Opens the way for WM_SIZE and WM_MOVE from later layouts. The size is read after WM_CREATE,
    // because a resize made by that handler was not reported.
    win->created = true;
    QSize cs2 = win->lastClientSize;
    SendMessage(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cs2.width(), cs2.height()));
    if ((win = cwWindow(handle)) == nullptr)
        return nullptr;
    win->lastMovePos = movePosOf(win);
    SendMessage(handle, WM_MOVE, 0, MAKELPARAM(win->lastMovePos.x(), win->lastMovePos.y()));
    if ((style & WS_VISIBLE) && cwWindow(handle))
        ShowWindow(handle, SW_SHOW);
    return cwWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    // A window already on its way out is refused, so calling this from a WM_DESTROY handler is
    // harmless.
    if (!w || w->destroying)
        return FALSE;
    cwGuardVoid([&] { destroyTree(w, true); });
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return cwWindow(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w && cwReallyVisible(w);
}

BOOL IsWindowEnabled(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Nothing changes and no WM_ENABLE is sent when the window already has the wanted state:
    // enable 1 with wasDisabled 0 compares 1 with 1.
    if (!!enable == !wasDisabled)
        return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (isChild(w)) {
        w->frame->setEnabled(enable != 0);
    } else {
        // The windows it owns (dialogs) are Qt children of its frame and stay as they are.
        for (QObject *o : w->frame->children())
            if (auto *part = qobject_cast<QWidget *>(o); part && !part->isWindow())
                part->setEnabled(enable != 0);
    }
    // A disabled window must not go on receiving the mouse through its capture.
    if (!enable && GetCapture() == hwnd)
        ReleaseCapture();
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return FALSE;
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    if (cmd == SW_HIDE) {
        if (!was)
            return FALSE;
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        // WM_SHOWWINDOW went to the procedure, which may have destroyed the window.
        if (!(w = cwWindow(hwnd)))
            return was;
        // Read before the style bit is cleared; afterwards cwReallyVisible would answer false and
        // the parent would not repaint the uncovered place.
        bool showing = cwReallyVisible(w);
        w->style &= ~WS_VISIBLE;
        w->frame->hide();
        if (showing && isChild(w))
            if (CWWindow *p = cwWindow(w->parent))
                cwInvalidateRegion(p, QRegion(w->frame->geometry()), true);
        return was;
    }
    if (!was) {
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = cwWindow(hwnd)))
            return was;
        w->style |= WS_VISIBLE;
        cwInvalidateRegion(w, QRegion(QRect(QPoint(0, 0), w->lastClientSize)), true);
    }
    cwGuardVoid([&] {
        // Children are just shown: minimising, maximising and activation apply to top-level
        // windows.
        if (isChild(w)) {
            w->frame->show();
            return;
        }
        switch (cmd) {
        case SW_SHOWMAXIMIZED:
            w->frame->showMaximized();
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            w->frame->showMinimized();
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            w->frame->showNormal();
            break;
        default:
            w->frame->show();
            break;
        }
        // SW_SHOWMINIMIZED activates the window while SW_MINIMIZE does not, although both minimise
        // it above.
        bool activate = cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA &&
                        cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE;
        if (activate) {
            w->frame->raise();
            w->frame->activateWindow();
            cwActivatedByQt(hwnd, true);
        }
    });
    return was;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint) {
    CWWindow *win = cwWindow(hwnd);
    if (!win)
        return FALSE;
    cwGuardVoid([&] { applyGeometry(win, x, y, w, h, SWP_NOZORDER); });
    // Looked up again because the move may have sent WM_SIZE or WM_MOVE to a procedure that
    // destroyed the window.
    if (repaint && (win = cwWindow(hwnd)))
        cwInvalidateRegion(win, QRegion(QRect(QPoint(0, 0), win->lastClientSize)), true);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int w, int h, UINT flags) {
    CWWindow *win = cwWindow(hwnd);
    if (!win)
        return FALSE;
    cwGuardVoid([&] {
        applyGeometry(win, x, y, w, h, flags);
        if (!(flags & SWP_NOZORDER)) {
            CWWindow *a = cwWindow(after);
            if (a && a->frame && a->parent == win->parent && a != win) {
                // Places the window directly beneath after. The children list runs from bottom to
                // top and must agree with Qt: putting C under B in [A, B, C] gives [A, C, B].
                win->frame->stackUnder(a->frame);
                if (CWWindow *p = cwWindow(win->parent)) {
                    auto &c = p->children;
                    c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
                    c.insert(std::find(c.begin(), c.end(), after), hwnd);
                }
            } else {
                // With no after window, or one that is not a sibling, the window goes to the top.
                BringWindowToTop(hwnd);
            }
        }
    });
    if (!cwWindow(hwnd))
        return TRUE;
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

// The moves collected between BeginDeferWindowPos and EndDeferWindowPos. EndDeferWindowPos frees
// the batch, and so does DeferWindowPos when it meets an unknown window.
struct CWDeferBatch {
    struct Entry {
        HWND hwnd, after;
        int x, y, w, h;
        UINT flags;
    };
    std::vector<Entry> entries;
};

HDWP BeginDeferWindowPos(int count) {
    return cwGuard((HDWP) nullptr, [&] {
        auto *b = new CWDeferBatch;
        b->entries.reserve(std::max(0, count));
        return b;
    });
}

HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND after, int x, int y, int w, int h, UINT flags) {
    if (!batch)
        return nullptr;
    if (!cwWindow(hwnd)) {
        // The batch is freed here, so after a null answer the caller must drop the old handle and
        // not pass it to EndDeferWindowPos.
        delete batch;
        return nullptr;
    }
    return cwGuard((HDWP) nullptr, [&] {
        batch->entries.push_back({hwnd, after, x, y, w, h, flags});
        return batch;
    });
}

// Every rectangle is set first, then the windows hear of it: a procedure that reads
// a sibling's rectangle during WM_SIZE already sees the whole new arrangement.
BOOL EndDeferWindowPos(HDWP batch) {
    if (!batch)
        return FALSE;
    cwGuardVoid([&] {
        struct Done {
            HWND hwnd;
            QRect old;
        };
        std::vector<Done> done;
        // Keeps resizeEvent from laying out a window, and so from sending WM_SIZE, before the last
        // rectangle is set.
        gBatchPlacing = true;
        for (auto &e : batch->entries) {
            CWWindow *w = cwWindow(e.hwnd);
            if (!w)
                continue;
            QRect old = w->frame->geometry(), r = old;
            if (!(e.flags & SWP_NOMOVE))
                r.moveTo(e.x, e.y);
            if (!(e.flags & SWP_NOSIZE))
                r.setSize(sizeOrZero(e.w, e.h));
            w->frame->setGeometry(r);
            done.push_back({e.hwnd, old});
        }
        // Switched off before the messages go out, so that resizes made by the procedures take
        // effect normally.
        gBatchPlacing = false;
        for (auto &d : done) {
            CWWindow *w = cwWindow(d.hwnd);
            if (!w)
                continue;
            cwRelayout(w);
            // The window is looked up after each step that may send a message; the pointer from
            // the step before may be dead.
            if ((w = cwWindow(d.hwnd)))
                sendMoveIfChanged(w);
            if ((w = cwWindow(d.hwnd)) && cwReallyVisible(w))
                exposeParent(w, d.old, w->frame->geometry());
        }
        // Stacking and visibility come last, when sizes and positions have been reported.
        for (auto &e : batch->entries) {
            if (!cwWindow(e.hwnd))
                continue;
            if (!(e.flags & SWP_NOZORDER) && !e.after)
                BringWindowToTop(e.hwnd);
            if (e.flags & SWP_SHOWWINDOW)
                ShowWindow(e.hwnd, SW_SHOWNA);
            if (e.flags & SWP_HIDEWINDOW)
                ShowWindow(e.hwnd, SW_HIDE);
        }
    });
    // Cleared once more in case the guarded block ended before reaching its own reset.
    gBatchPlacing = false;
    delete batch;
    return TRUE;
}

void BringWindowToTop(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return;
    w->frame->raise();
    // The list must follow Qt's stacking, since ChildWindowFromPoint and WindowFromPoint search it
    // from the top end. The last entry is the topmost child.
    if (CWWindow *p = cwWindow(w->parent); p && isChild(w)) {
        auto &c = p->children;
        c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
        c.push_back(hwnd);
    }
}

BOOL FlashWindow(HWND hwnd, BOOL) { return IsWindow(hwnd) ? FALSE : FALSE; }

BOOL IsIconic(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w && !isChild(w) && w->frame->isMinimized();
}

BOOL IsZoomed(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w && !isChild(w) && w->frame->isMaximized();
}

// ---- geometry queries ----

void GetClientRect(HWND hwnd, RECT *r) {
    if (!r)
        return;
    *r = RECT{0, 0, 0, 0};
    // Uses the size of the last layout, so the answer agrees with the last WM_SIZE and with the
    // backing image.
    if (CWWindow *w = cwWindow(hwnd)) {
        r->right = w->lastClientSize.width();
        r->bottom = w->lastClientSize.height();
    }
}

void GetWindowRect(HWND hwnd, RECT *r) {
    if (!r)
        return;
    *r = RECT{0, 0, 0, 0};
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return;
    QPoint tl = cwClientOrigin(w) - w->client->pos();
    QSize s = w->frame->size();
    if (!isChild(w)) {
        // The window manager's frame belongs to the window rectangle.
        QRect fg = w->frame->frameGeometry(), g = w->frame->geometry();
        // Widens the rectangle to the window manager's frame when Qt reports a plausible one. With
        // the widget at (110, 130) and the outer frame at (100, 100), the corner moves back by
        // (10, 30) to (100, 100).
        if (fg.isValid() && fg.contains(g)) {
            tl -= g.topLeft() - fg.topLeft();
            s = fg.size();
        }
    }
    *r = RECT{tl.x(), tl.y(), tl.x() + s.width(), tl.y() + s.height()};
}

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
    CWWindow *w = cwWindow(hwnd);
    if (!w || !w->frame) {
        // The region belongs to this function whether or not it succeeds, so it is deleted even
        // when there is no such window.
        if (rgn)
            DeleteObject(rgn);
        return 0;
    }
    int ok = cwGuard(0, [&] {
        if (!rgn) {
            w->frame->clearMask();
        } else {
            // The frame widget starts inside the window manager's frame.
            QPoint inset(0, 0);
            if (!isChild(w)) {
                QRect fg = w->frame->frameGeometry(), g = w->frame->geometry();
                if (fg.isValid() && fg.contains(g))
                    inset = g.topLeft() - fg.topLeft();
            }
            // Window coordinates count from the outer frame, the mask from the widget. With a
            // title 30 high and a side border of 4, a region at (0, 0) moves to (-4, -30), and
            // what covered the title falls outside the widget.
            QRegion r = cwRegionOf(rgn).translated(-inset);
            // An empty mask would mean no mask at all: keep one pixel off the frame.
            w->frame->setMask(r.isEmpty() ? QRegion(-2, -2, 1, 1) : r);
        }
        if (redraw)
            w->frame->update();
        return 1;
    });
    if (rgn)
        DeleteObject(rgn);
    return ok;
}

void ClientToScreen(HWND hwnd, POINT *p) {
    CWWindow *w = cwWindow(hwnd);
    if (!w || !p)
        return;
    QPoint o = cwClientOrigin(w);
    p->x += o.x();
    p->y += o.y();
}

void ScreenToClient(HWND hwnd, POINT *p) {
    CWWindow *w = cwWindow(hwnd);
    if (!w || !p)
        return;
    QPoint o = cwClientOrigin(w);
    p->x -= o.x();
    p->y -= o.y();
}

// Answers the owner for a top-level window, and null once the parent or owner is no longer live.
HWND GetParent(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w && cwWindow(w->parent) ? w->parent : nullptr;
}

HWND GetDlgItem(HWND parent, int id) {
    CWWindow *p = cwWindow(parent);
    if (!p)
        return nullptr;
    // Looks at direct children only. If two share an id, the lower one in the stacking order is
    // found first.
    for (HWND c : p->children)
        if (CWWindow *w = cwWindow(c); w && w->id == id)
            return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w && isChild(w) ? w->id : 0;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) {
    CWWindow *p = cwWindow(parent);
    if (!p)
        return nullptr;
    QPoint pt(client.x, client.y);
    if (!QRect(QPoint(0, 0), p->lastClientSize).contains(pt))
        return nullptr;
    // Searched from the top down. Hidden children count as well, unlike in WindowFromPoint, and a
    // point on no child gives the parent itself.
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
        CWWindow *c = cwWindow(*it);
        if (c && c->frame->geometry().contains(pt))
            return *it;
    }
    return parent;
}

// Deepest shown window under a screen point; the most recently raised top-level wins.
HWND WindowFromPoint(POINT screen) {
    QPoint pt(screen.x, screen.y);
    HWND found = nullptr;
    for (HWND h : cwAllWindows()) {
        CWWindow *w = cwWindow(h);
        if (!w || isChild(w) || !cwReallyVisible(w))
            continue;
        RECT r;
        GetWindowRect(h, &r);
        // This QRect constructor takes both corners as inside the rectangle, while RECT leaves
        // right and bottom out, hence the -1.
        if (QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).contains(pt))
            found = h;
    }
    // Goes down one level at a time, turning the point into the client coordinates of the window
    // reached, until no visible child holds it.
    while (found) {
        CWWindow *w = cwWindow(found);
        QPoint local = pt - cwClientOrigin(w);
        HWND next = nullptr;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            CWWindow *c = cwWindow(*it);
            if (c && cwReallyVisible(c) && c->frame->geometry().contains(local)) {
                next = *it;
                break;
            }
        }
        if (!next)
            break;
        found = next;
    }
    return found;
}

// ---- text ----

void SetWindowText(HWND hwnd, const char *text) {
    // Sent as a message so that the window procedure can handle the text itself; cwDefaultText
    // does the plain storing.
    if (cwWindow(hwnd))
        SendMessage(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : ""));
}

int GetWindowText(HWND hwnd, char *out, int max) {
    if (!out || max <= 0)
        return 0;
    // Terminated at once, so the caller gets an empty string if the window is unknown or its
    // procedure writes nothing.
    out[0] = 0;
    if (!cwWindow(hwnd))
        return 0;
    return (int)SendMessage(hwnd, WM_GETTEXT, (WPARAM)max, (LPARAM)out);
}

// What DefWindowProc does for WM_SETTEXT / WM_GETTEXT.
LRESULT cwDefaultText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    if (message == WM_SETTEXT) {
        w->text = lParam ? (const char *)lParam : "";
        if (!isChild(w))
            w->frame->setWindowTitle(cwDecodeText(w->text.c_str()));
        else if (w->frame)
            w->frame->update();
        return TRUE;
    }
    char *out = (char *)lParam;
    int max = (int)wParam;
    if (!out || max <= 0)
        return 0;
    // max counts the terminating zero: "Hello" with max 4 is cut to "Hel" and the answer is 3.
    int n = std::min<int>((int)w->text.size(), max - 1);
    memcpy(out, w->text.data(), (size_t)n);
    out[n] = 0;
    return n;
}

// ---- words ----

uintptr_t GetWindowWord(HWND hwnd, int index) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    if (index == GWW_ID)
        return (uintptr_t)(intptr_t)w->id;
    // The index is in bytes and a slot stands for two of them. With cbWndExtra 4, indexes 0 and 2
    // reach slots 0 and 1, while 4 is out of range and answers 0.
    if (index < 0 || index + 2 > w->cls->cbWndExtra)
        return 0;
    return w->words[(size_t)index / 2];
}

uintptr_t SetWindowWord(HWND hwnd, int index, uintptr_t value) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    uintptr_t old;
    if (index == GWW_ID) {
        old = (uintptr_t)(intptr_t)w->id;
        w->id = (int)(intptr_t)value;
        return old;
    }
    if (index < 0 || index + 2 > w->cls->cbWndExtra)
        return 0;
    old = w->words[(size_t)index / 2];
    w->words[(size_t)index / 2] = value;
    return old;
}

uintptr_t GetClassWord(HWND hwnd, int index) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    CWClass *c = w->cls;
    if (index == GCW_HCURSOR)
        return (uintptr_t)c->cursor;
    if (index == GCW_HBRBACKGROUND)
        return (uintptr_t)c->background;
    if (index < 0 || index + 2 > c->cbClsExtra)
        return 0;
    return c->extra[(size_t)index / 2];
}

uintptr_t SetClassWord(HWND hwnd, int index, uintptr_t value) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    CWClass *c = w->cls;
    uintptr_t old;
    // Class words are shared, so a new cursor or background brush applies to the other windows of
    // the class too.
    if (index == GCW_HCURSOR) {
        old = (uintptr_t)c->cursor;
        c->cursor = (HCURSOR)value;
        return old;
    }
    if (index == GCW_HBRBACKGROUND) {
        old = (uintptr_t)c->background;
        c->background = (HBRUSH)value;
        return old;
    }
    if (index < 0 || index + 2 > c->cbClsExtra)
        return 0;
    old = c->extra[(size_t)index / 2];
    c->extra[(size_t)index / 2] = value;
    return old;
}

WNDPROC GetWindowProc(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w ? w->proc : nullptr;
}

uintptr_t GetWindowLong(HWND hwnd, int index) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_WNDPROC: return (uintptr_t)w->proc;
    case GWL_STYLE: return (uintptr_t)w->style;
    case GWL_ID: return (uintptr_t)(intptr_t)w->id;
    default: return GetWindowWord(hwnd, index);
    }
}

uintptr_t SetWindowLong(HWND hwnd, int index, uintptr_t value) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return 0;
    uintptr_t old;
    switch (index) {
    case GWL_WNDPROC:
        old = (uintptr_t)w->proc;
        // Zero leaves the procedure in place, so a window cannot lose it this way; the current one
        // is answered either way.
        if (value)
            w->proc = (WNDPROC)value;
        return old;
    case GWL_STYLE:
        old = w->style;
        // Visibility and enabling keep going through ShowWindow and EnableWindow.
        w->style = ((DWORD)value & ~(WS_VISIBLE | WS_DISABLED)) |
                   (w->style & (WS_VISIBLE | WS_DISABLED));
        return old;
    case GWL_ID:
        return SetWindowWord(hwnd, GWW_ID, value);
    default:
        return SetWindowWord(hwnd, index, value);
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Calls the given procedure directly. A subclassing procedure uses it to pass messages to the
    // one SetWindowLong answered.
    if (!proc || !cwWindow(hwnd))
        return 0;
    return proc(hwnd, message, wParam, lParam);
}

HWND cwWindowFromWord(WORD word) {
    if (!word)
        return nullptr;
    // At most one window can match, because CreateWindow skips handles whose low word is taken.
    for (auto &kv : reg().live)
        if ((kv.first & 0xFFFF) == word)
            return kv.second->handle;
    return nullptr;
}

HINSTANCE GetWindowInstance(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w ? w->inst : nullptr;
}

// ---- menu bar of a window ----

BOOL SetMenu(HWND hwnd, HMENU m) {
    CWWindow *w = cwWindow(hwnd);
    if (!w || isChild(w) || (m && !cwIsMenu(m)))
        return FALSE;
    return cwGuard(FALSE, [&]() -> BOOL {
        // The old menu is detached, not destroyed, so from here on it is the caller's to keep or
        // destroy.
        if (w->menu && w->menu != m)
            cwMenuDetach(w->menu);
        w->menu = m;
        if (m) {
            if (!w->menuBar) {
                w->menuBar = new QMenuBar(w->frame);
                w->menuBar->installEventFilter(new CWMenuBarPress(hwnd, w->menuBar));
                // Keeps the bar inside the frame on systems with a global menu bar; cwRelayout
                // sets aside room for it there.
                w->menuBar->setNativeMenuBar(false);
                w->menuBar->show();
            }
            cwFillMenuBar(hwnd, m);
        } else if (w->menuBar) {
            w->menuBar->hide();
            // Deleted later, as this call may come from a handler of the menu bar itself.
            w->menuBar->deleteLater();
            w->menuBar = nullptr;
        }
        // The bar's height has been taken from the client or given back to it, so the program may
        // receive WM_SIZE before SetMenu returns.
        cwRelayout(w);
        return TRUE;
    });
}

HMENU GetMenu(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w && !isChild(w) ? w->menu : nullptr;
}

void DrawMenuBar(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    if (w && w->menu && w->menuBar)
        cwGuardVoid([&] {
            // Rebuilds the bar from the menu's present items, then lays out again because its
            // height may have changed.
            cwFillMenuBar(hwnd, w->menu);
            cwRelayout(w);
        });
}

// Shutdown: every window goes, top-level windows first taking their children along.
void cwDestroyAllWindows() {
    for (HWND h : cwAllWindows())
        if (CWWindow *w = cwWindow(h); w && !isChild(w))
            DestroyWindow(h);
    // The second pass takes what the first left, such as children whose top-level window was not
    // found. It works on a fresh list, and DestroyWindow answers FALSE for handles that have gone
    // meanwhile.
    for (HWND h : cwAllWindows())
        DestroyWindow(h);
}
