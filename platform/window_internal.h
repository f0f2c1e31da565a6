// Private records and contracts of the window half of the layer (window,
// paint, queue, input, menu, cursor, scroll, listbox, accelerator and box
// files). Only files of this folder include it.
//
// Handles: an HWND is an opaque number from a counter that never repeats, not
// the address of the record, so a handle kept after DestroyWindow is refused
// by IsWindow and by every call instead of naming a later window.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/user.h"

class QWidget;
class QScrollBar;
class QMenuBar;
class QKeyEvent;

struct CWClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE inst = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    bool builtin = false;
    std::vector<uintptr_t> extra;  // class words, one slot per 2 bytes of cbClsExtra
    int liveWindows = 0;
};

// One of the two standard scroll bars of a window. pos is what the program set:
// the Qt bar's own value follows it, never the other way round.
struct CWScrollState {
    QScrollBar *bar = nullptr;
    int minPos = 0;
    int maxPos = 100;
    int pos = 0;
    bool shown = false;
};

struct CWWindow {
    HWND handle = nullptr;
    CWClass *cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    HWND parent = nullptr;           // parent of a child, owner of a top-level window
    std::vector<HWND> children;      // bottom of the stacking order first
    int id = 0;
    HMENU menu = nullptr;            // menu bar of a top-level window
    HINSTANCE inst = nullptr;
    std::vector<uintptr_t> words;    // one slot per 2 bytes of cbWndExtra
    std::string text;

    QWidget *frame = nullptr;        // the whole window, non-client parts included
    QWidget *client = nullptr;       // shows the backing image, receives input
    QWidget *caption = nullptr;      // caption strip of a child window with WS_CAPTION
    QMenuBar *menuBar = nullptr;
    CWScrollState hscroll, vscroll;

    std::unique_ptr<QImage> image;   // the client's pixels, Format_RGB32
    QRegion invalid;                 // client coordinates
    QRect dirty;                     // drawn on since the widget was last told (client coordinates)
    bool eraseDue = false;
    HDC ownDC = nullptr;             // CS_OWNDC
    bool painting = false;           // between BeginPaint and EndPaint on the own DC
    QRegion paintClip;               // what that paint may draw on
    std::vector<HDC> dcs;            // GetDC and BeginPaint DCs not yet released
    bool destroying = false;
    bool destroyed = false;          // kept only while DCs on its image are outstanding
    QPoint lastMovePos;
    QSize lastClientSize{-1, -1};
    bool created = false;            // WM_CREATE answered: size and move notices go out
    void *classData = nullptr;       // built-in classes keep their record here
    QWidget *native = nullptr;       // the toolkit control standing for a dialog control
};

// ---- registry (window.cpp) ----
// The live record of a handle, nullptr for 0, unknown and destroyed handles.
CWWindow *cwWindow(HWND hwnd);
// The record of a handle even when destroyed but kept for its outstanding DCs.
CWWindow *cwWindowOrZombie(HWND hwnd);
// Every live window, oldest first (parents before the children they created).
std::vector<HWND> cwAllWindows();
// The window a widget belongs to (its client, frame or any part), 0 for none.
HWND cwWindowOfWidget(const QWidget *w);
// Screen position of the client area's top-left corner.
QPoint cwClientOrigin(const CWWindow *w);
// Lays out frame parts (menu bar, caption, scroll bars, client) for the frame's size,
// then resizes the backing image and sends WM_SIZE when the client size changed.
void cwRelayout(CWWindow *w);
// Drops a zombie window once its last DC is released.
void cwForgetZombie(CWWindow *w);
// The top-level window (itself when it has no parent, else the first ancestor
// that is not a child window).
HWND cwTopLevelOf(HWND hwnd);
// True when the window and all its ancestors are shown.
bool cwReallyVisible(const CWWindow *w);

// WM_SETTEXT / WM_GETTEXT as DefWindowProc does them.
LRESULT cwDefaultText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Shutdown: destroys every window still alive.
void cwDestroyAllWindows();

// ---- painting (paint.cpp) ----
// Backing image for a client of size sz: keeps the pixels that still fit, fills the
// rest with the class background, retargets every DC; the grown parts become invalid.
void cwResizeBackingImage(CWWindow *w, QSize sz);
// The first live, shown window with a non-empty invalid region matching the filter.
HWND cwFindPaintWindow(HWND filter);
// A window is going away: its own DC is deleted; DCs from GetDC stay valid (on the
// kept image) until the program releases them.
void cwReleaseWindowDCs(CWWindow *w);
// Adds a region (client coordinates) to the invalid region; erase asks for WM_ERASEBKGND.
void cwInvalidateRegion(CWWindow *w, const QRegion &r, bool erase);

// ---- queue and input (queue.cpp, input.cpp) ----
// Key and button state byte per virtual key: 0x80 down, 0x01 toggled.
struct CWKeyState {
    uint8_t keys[256] = {};
};
// The state as input arrives (what GetAsyncKeyState reads).
CWKeyState &cwLiveKeyState();
// Queues an input message with the live key state and its screen point; text is what
// the key produced (kept for TranslateMessage).
void cwPostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, QPoint screen,
                 const QString &text = QString());
// Sets a key down or up in the live state and in the state of the message
// being handled (for a key the toolkit delivered to something else, such as
// an open menu).
void cwSetKeyDownNow(int vk, bool down);
// A press on a frame part: WM_NCLBUTTONDOWN (WM_NCLBUTTONDBLCLK for the
// second press of a double click) with the hit code is sent to the window;
// true when the window procedure passed it to DefWindowProc, so the part may
// act on the press; false when the program took it.
bool cwSendNonClientPress(HWND hwnd, int hit, QPoint global, bool doubleClick = false);
// Removes every queued message and timer of a window.
void cwPurgeWindow(HWND hwnd);
// Runs Qt's pending events without waiting (nothing when called from inside a
// Qt event handler of ours, where a nested run is not wanted).
void cwProcessQtEvents(bool wait);
// Mouse and keyboard events of a client widget become queued messages.
void cwMouseInput(HWND hwnd, QWidget *receiver, int qtType, QPoint local, int button,
                  int buttons, int modifiers);
bool cwKeyInput(HWND hwnd, QKeyEvent *e);
// Keeps the live key state true for every key and button wherever the toolkit
// delivers the event (an open menu, a toolkit control, a box): key presses and
// releases, and the modifiers and buttons every mouse event carries. Installed
// once on the application.
void cwWatchKeyState();
// A command chosen in a menu: queued as input, with the key state of the
// moment it was chosen, so that its handler sees the keys held then.
void cwPostMenuCommand(HWND owner, UINT id);
// The virtual key of a Qt key code (keypad: the key came with KeypadModifier); 0 for none.
int cwVirtualKey(int qtKey, bool keypad);
// Counts the Qt event handlers of ours that are running: deferred widget deletion
// waits until none is.
struct CWHandlerScope {
    CWHandlerScope();
    ~CWHandlerScope();
};
int cwHandlerDepth();
// Focus and activation bookkeeping when Qt moves them on its own.
void cwFocusChangedByQt(HWND now);
void cwActivatedByQt(HWND top, bool active);
void cwForgetFocus(HWND hwnd);
void cwTimersInit();

// ---- scroll bars (scroll.cpp) ----
void cwCreateScrollBars(CWWindow *w);
// Width of the vertical bar and height of the horizontal one when shown, else 0.
int cwScrollBarExtent(const CWScrollState &s);

// ---- menus (menu.cpp) ----
// Fills a window's QMenuBar from the menu (recreating its actions).
void cwFillMenuBar(HWND owner, HMENU m);
// The menu is no longer the bar of any window.
void cwMenuDetach(HMENU m);
bool cwIsMenu(HMENU m);
// Alt+letter: opens the bar pop-up whose mnemonic is ch; true when one was found.
bool cwMenuMnemonic(HWND top, int ch);
// State of a command in a window's menu bar after WM_INITMENU / WM_INITMENUPOPUP
// were sent as for opening it: 1 found enabled, 0 not found, -1 found greyed or disabled.
int cwMenuCommandState(HWND owner, UINT cmd);
// A key posted to owner while one of its menus is open: handed to the open
// menu as a key press (true), or false when no menu of owner is open.
bool cwMenuTakesKey(HWND owner, int vk);

// ---- help engine (help.cpp) ----
// Closes the help window and forgets the help file (program end).
void cwHelpShutdown(void);

// ---- cursors (cursor.cpp) ----
// The window under the pointer changed (or its cursor is due again).
void cwCursorOverWindow(HWND hwnd);
void cwApplyCursor(HWND hwnd);
// Cursor shape of a handle (arrow for 0).
struct CWCursor;

// ---- list box (listbox.cpp) ----
LRESULT cwListBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- dialogs and controls (dialog.cpp, controls.cpp) ----
struct CWBuiltinClass {
    const char *name;
    WNDPROC proc;
    UINT style;
};
// The classes of dialogs and their controls ("#32770", "button", "edit", ...).
std::vector<CWBuiltinClass> cwControlClasses();
// The dialogs' face colour as a brush the layer owns.
HBRUSH cwDialogFaceBrush();
bool cwIsDialog(HWND hwnd);
// A toolkit widget becomes the face of a control window: it covers the client
// area, takes the focus for it, and hands its keys to the queue.
void cwAttachNative(CWWindow *w, QWidget *native);
// While a queued key is handed to a toolkit control, or while the program
// itself acts on a control, notifications are sent at once; otherwise
// (the toolkit reacting to the mouse on its own) they are posted.
bool cwNotifyAtOnce();
struct CWSyncScope {
    CWSyncScope();
    ~CWSyncScope();
};
void cwNotifyParent(HWND control, UINT code);
// Key and character messages dispatched to a toolkit control go to the widget.
void cwDeliverKey(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool cwDeliveringKey();
// The scroll state of a scroll-bar control (SB_CTL), nullptr for other windows.
CWScrollState *cwControlScrollState(CWWindow *w);

// ---- text ----
// The program's 8-bit strings are Windows-1252; Qt wants Unicode.
QString cwDecodeText(const char *text, int len = -1);
std::string cwEncodeText(const QString &text);
// The 8-bit code of one character, -1 when it has none.
int cwCharCode(uint32_t unicode);

// ---- guards ----
// Qt and the standard library may throw (allocation); no exception leaves the layer.
template <class F, class R>
R cwGuard(R failure, F &&f) {
    try {
        return f();
    } catch (...) {
        return failure;
    }
}
template <class F>
void cwGuardVoid(F &&f) {
    try {
        f();
    } catch (...) {
    }
}
