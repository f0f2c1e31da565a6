// Windows, the message queue, menus, cursors, timers, scroll bars, message
// boxes: the window-manager half of the platform layer.
//
// Model: one queue of MSG records per program. Input that arrives through
// the toolkit becomes queued messages; GetMessage/PeekMessage read the queue
// and let the toolkit run while it is empty. WM_PAINT is synthesised when the
// queue is empty and some window has an invalid region. SendMessage calls the
// window procedure directly.
#pragma once

#include "platform/wintypes.h"

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;     // bytes of window words; each word slot holds a uintptr_t
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // 0: the window erases nothing
    const char *lpszMenuName;
    const char *lpszClassName;
};

struct CREATESTRUCT {
    void *lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    const char *lpszName;
    const char *lpszClass;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    uintptr_t itemData;
};

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    uintptr_t itemData;
};

// ---- classes and windows ----
BOOL RegisterClass(const WNDCLASS *wc);
BOOL UnregisterClass(const char *className, HINSTANCE inst);
// hMenu is the child identifier for WS_CHILD windows, a menu otherwise.
// Built-in classes: "listbox" (LBS_ styles, LB_ messages).
HWND CreateWindow(const char *className, const char *title, DWORD style, int x, int y, int w,
                  int h, HWND parent, HMENU menuOrId, HINSTANCE inst, void *param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL ShowWindow(HWND hwnd, int cmd);
void UpdateWindow(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int w, int h, UINT flags);
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND after, int x, int y, int w, int h, UINT flags);
BOOL EndDeferWindowPos(HDWP batch);
void BringWindowToTop(HWND hwnd);
BOOL FlashWindow(HWND hwnd, BOOL invert);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
void GetClientRect(HWND hwnd, RECT *r);
// Window rectangle in screen coordinates (the frame included).
void GetWindowRect(HWND hwnd, RECT *r);
void ClientToScreen(HWND hwnd, POINT *p);
// The part of the window that exists on the screen: rgn in window
// coordinates (0, 0 is the window rectangle's top-left corner); what lies
// outside it shows the screen beneath. rgn 0 makes the whole window exist
// again. The window owns rgn from then on (the caller must not delete it).
// Non-zero on success.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
void ScreenToClient(HWND hwnd, POINT *p);
HWND GetParent(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
HWND WindowFromPoint(POINT screen);
HWND ChildWindowFromPoint(HWND parent, POINT client);
void SetWindowText(HWND hwnd, const char *text);
int GetWindowText(HWND hwnd, char *out, int max);
// Window words: index is a byte offset as in the classic layout (0, 2, 4 ...),
// each slot holds a pointer-sized value.
uintptr_t GetWindowWord(HWND hwnd, int index);
uintptr_t SetWindowWord(HWND hwnd, int index, uintptr_t value);
uintptr_t GetClassWord(HWND hwnd, int index);
uintptr_t SetClassWord(HWND hwnd, int index, uintptr_t value);
WNDPROC GetWindowProc(HWND hwnd);
// GWL_WNDPROC replaces the window procedure (subclassing) and answers the old one;
// GWL_STYLE and GWL_ID read and set the style and the child id.
uintptr_t GetWindowLong(HWND hwnd, int index);
uintptr_t SetWindowLong(HWND hwnd, int index, uintptr_t value);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The live window whose handle has this low word (what 16-bit message layouts
// carry in a word), 0 for none; no two live windows share a low word.
HWND cwWindowFromWord(WORD word);
HINSTANCE GetWindowInstance(HWND hwnd);

// ---- painting ----
void InvalidateRect(HWND hwnd, const RECT *r, BOOL erase);
void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
void ValidateRect(HWND hwnd, const RECT *r);
BOOL GetUpdateRect(HWND hwnd, RECT *r, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT *ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT *ps);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT *scroll, const RECT *clip);

// ---- messages ----
BOOL GetMessage(MSG *msg, HWND hwnd, UINT first, UINT last);
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1, PM_NOYIELD = 2 };
BOOL PeekMessage(MSG *msg, HWND hwnd, UINT first, UINT last, UINT flags);
BOOL TranslateMessage(const MSG *msg);
LRESULT DispatchMessage(const MSG *msg);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int code);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registered message numbers lie in 0xC000..0xFFFF; the same name gives the same number.
UINT RegisterWindowMessage(const char *name);
UINT RegisterClipboardFormat(const char *name);
DWORD GetMessageTime(void);
DWORD GetMessagePos(void);  // screen position of the last message read, x low, y high
DWORD GetTickCount(void);
DWORD cwMessageSerial(void);  // how many messages have been taken from the queue so far
// High bit set: key down; low bit: toggled. State as of the last message read.
int16_t GetKeyState(int vk);
int16_t GetAsyncKeyState(int vk);
UINT GetDoubleClickTime(void);
UINT GetCaretBlinkTime(void);
// Yields to the toolkit once and synthesises pending paints (what a modal loop calls while idle).
void WaitMessage(void);

// ---- clipboard ----
// The system clipboard. CF_TEXT is 8-bit text (Windows-1252, lines ending
// "\r\n") ending at a zero byte, offered as plain text. CF_METAFILEPICT is a
// block holding a METAFILEPICT; the metafile goes with it, and other programs
// are offered it as a placeable WMF ("image/x-wmf", "image/wmf") and as a PNG
// at 96 pixels an inch, this program its bytes as they are. The registered
// format "KORVO VX3" is PostScript text, offered also as "application/postscript".
// Other formats are refused. Formats set between EmptyClipboard and the next
// EmptyClipboard are offered together. One window at a time holds it open;
// EmptyClipboard and SetClipboardData need it open. A block handed to
// SetClipboardData belongs to the clipboard from then on (also when refused:
// it is freed, with its metafile). A block from GetClipboardData belongs to
// the clipboard and stays valid until the clipboard is closed or emptied; the
// caller only locks it.
enum : UINT { CF_TEXT = 1, CF_METAFILEPICT = 3 };
struct CWMetaFile;
struct METAFILEPICT {
    LONG mm;    // mapping mode, MM_ANISOTROPIC for a picture that scales
    LONG xExt;  // suggested size in hundredths of a millimetre, 0 for none
    LONG yExt;
    CWMetaFile *hMF;
};
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard(void);
BOOL EmptyClipboard(void);
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

// ---- focus, capture, cursor ----
HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND GetActiveWindow(void);
HWND SetCapture(HWND hwnd);
void ReleaseCapture(void);
HWND GetCapture(void);
// Cursors: a built-in id (IDC_ARROW...) with inst 0, or a named cursor of the program's
// resources with its instance.
HCURSOR LoadCursor(HINSTANCE inst, const char *name);
// A cursor from two monochrome masks of w x h bits, rows padded to 16 bits (AND and XOR planes).
HCURSOR CreateCursor(HINSTANCE inst, int hotX, int hotY, int w, int h, const void *andBits,
                     const void *xorBits);
BOOL DestroyCursor(HCURSOR c);
HCURSOR SetCursor(HCURSOR c);
HCURSOR GetCursor(void);
BOOL GetCursorPos(POINT *p);
BOOL SetCursorPos(int x, int y);
int ShowCursor(BOOL show);

// ---- timers ----
UINT SetTimer(HWND hwnd, UINT id, UINT ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// ---- scroll bars (of windows created with WS_HSCROLL / WS_VSCROLL) ----
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, int *minPos, int *maxPos);
void ShowScrollBar(HWND hwnd, int bar, BOOL show);

// ---- metrics, boxes, beeps ----
int GetSystemMetrics(int index);
// Answers IDOK / IDYES / IDNO / IDCANCEL...; hooks may record and script it (platform/hooks.h).
int MessageBox(HWND owner, const char *text, const char *caption, UINT style);
void MessageBeep(UINT kind);

// ---- screen capture ----
// The screen's pixels inside screenRect (screen coordinates, right and bottom
// exclusive) as a new colour bitmap of that size, owned by the caller
// (DeleteObject). Parts outside the screen come back white. hideWhileReading
// (may be 0): a shown top-level window taken off the screen for the moment
// of reading, so that the picture shows what lies behind it (the window's
// own pixels would cover it otherwise); it comes back without being
// activated and without any message to its procedure. Answers 0 when the
// rectangle is empty or lies wholly off the screen, when the system gives no
// picture (some platforms have no screen to read), or when memory runs out.
HBITMAP cwGrabScreenRect(const RECT *screenRect, HWND hideWhileReading);

// ---- menus ----
// WM_ENTERIDLE goes to a menu's owner when a key the menu does not use (F1)
// is pressed while it is open: wParam MSGF_MENU; GetKeyState shows the key down.
// A WM_KEYDOWN posted to the owner while its menu is open goes to the menu.
enum : WPARAM { MSGF_DIALOGBOX = 0, MSGF_MENU = 2 };
HMENU CreateMenu(void);
HMENU CreatePopupMenu(void);
// A menu from the program's resources (platform/resource.h), by name.
HMENU LoadMenu(HINSTANCE inst, const char *name);
BOOL DestroyMenu(HMENU m);
BOOL SetMenu(HWND hwnd, HMENU m);
HMENU GetMenu(HWND hwnd);
HMENU GetSubMenu(HMENU m, int pos);
int GetMenuItemCount(HMENU m);
UINT GetMenuItemID(HMENU m, int pos);
UINT GetMenuState(HMENU m, UINT item, UINT flags);
int GetMenuString(HMENU m, UINT item, char *out, int max, UINT flags);
// newItem is a command number, or an HMENU cast to uintptr_t with MF_POPUP;
// with MF_OWNERDRAW, data is the item data handed to WM_MEASUREITEM / WM_DRAWITEM.
BOOL AppendMenu(HMENU m, UINT flags, uintptr_t newItem, const char *textOrData);
BOOL InsertMenu(HMENU m, UINT pos, UINT flags, uintptr_t newItem, const char *textOrData);
BOOL ModifyMenu(HMENU m, UINT pos, UINT flags, uintptr_t newItem, const char *textOrData);
BOOL DeleteMenu(HMENU m, UINT pos, UINT flags);
BOOL RemoveMenu(HMENU m, UINT pos, UINT flags);
UINT CheckMenuItem(HMENU m, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU m, UINT item, UINT flags);
BOOL SetMenuItemBitmaps(HMENU m, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked);
DWORD GetMenuCheckMarkDimensions(void);  // width low, height high
// System colours: COLOR_MENU is the background of menus.
enum { COLOR_MENU = 4 };
COLORREF GetSysColor(int index);
void DrawMenuBar(HWND hwnd);
BOOL TrackPopupMenu(HMENU m, UINT flags, int x, int y, int reserved, HWND owner, const RECT *r);

// ---- accelerators ----
HACCEL LoadAccelerators(HINSTANCE inst, const char *name);
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG *msg);

// ---- program start ----
// Creates the toolkit application; call once before anything else. Returns 0 on failure.
int cwPlatformInit(int *argc, char **argv);
void cwPlatformShutdown(void);
// The instance handle of this program.
HINSTANCE cwProgramInstance(void);
