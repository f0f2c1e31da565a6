// Basic types, handles and numeric constants of the window-system layer.
//
// The program is written against the classic window/GDI/kernel calls; this
// header gives their types and the numeric values the program relies on.
// Handles are opaque pointers (windows, DCs, GDI objects, menus, cursors) or
// 32-bit indices (memory blocks); 0 / nullptr always means "none".
#pragma once

#include <cstddef>
#include <cstdint>

// DWORD, LONG and COLORREF stay 32 bits wide even where the compiler's own long has 64. WPARAM,
// LPARAM and LRESULT are as wide as a pointer, so a message can carry one.
typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uint32_t COLORREF;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Declared without their fields, so each of these is a pointer target of its own and passing an
// HDC as an HWND does not compile.
struct CWWindow;
struct CWDC;
struct CWGdiObject;
struct CWMenu;
struct CWCursor;
struct CWAccelTable;
struct CWDeferBatch;
struct CWInstance;

// An HWND holds a counter value, not the address of a CWWindow: never dereference it, look the
// record up with cwWindow.
typedef CWWindow *HWND;
typedef CWDC *HDC;
// The GDI handles all name one type, so the compiler accepts a pen where a brush is wanted.
typedef CWGdiObject *HGDIOBJ;
typedef CWGdiObject *HPEN;
typedef CWGdiObject *HBRUSH;
typedef CWGdiObject *HFONT;
typedef CWGdiObject *HBITMAP;
typedef CWGdiObject *HRGN;
typedef CWGdiObject *HPALETTE;
typedef CWMenu *HMENU;
typedef CWCursor *HCURSOR;
typedef CWCursor *HICON;
typedef CWAccelTable *HACCEL;
typedef CWDeferBatch *HDWP;
typedef CWInstance *HINSTANCE;
// Moveable memory block: an index into the block table, 0 for none.
typedef uint32_t HGLOBAL;
// A 32-bit index here, not a pointer, so it cannot hold a window or GDI handle on a 64-bit build.
typedef HGLOBAL HANDLE;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);
// A dialog procedure answers TRUE for a message it handled (platform/dialog.h).
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// Any procedure handed to the system as a callback (MakeProcInstance).
typedef void (*FARPROC)(void);

struct POINT {
    int x;
    int y;
};
struct SIZE {
    int cx;
    int cy;
};
struct RECT {
    int left;
    int top;
    int right;
    int bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Red sits in the lowest byte: RGB(255, 128, 0) gives 0x000080FF. Qt's QRgb has blue there, so the
// two cannot be exchanged unconverted. Components are masked, not clamped: 256 becomes 0.
inline constexpr COLORREF RGB(int r, int g, int b) {
    return (COLORREF)((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
inline constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
inline constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

inline constexpr WORD LOWORD(uintptr_t v) { return (WORD)(v & 0xFFFF); }
// Takes bits 16 to 31 and drops whatever a 64-bit value holds above them. The result is unsigned,
// so a packed -1 reads as 65535.
inline constexpr WORD HIWORD(uintptr_t v) { return (WORD)((v >> 16) & 0xFFFF); }
// Each half keeps its low 16 bits: MAKELPARAM(-5, 10) gives 0x000AFFFB. hi becomes unsigned before
// the shift because 0xFFFF shifted by 16 does not fit an int. The step through uint32_t leaves the
// upper half of a 64-bit LPARAM zero instead of sign-extending it.
inline constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return (LPARAM)(uint32_t)((lo & 0xFFFF) | ((uint32_t)(hi & 0xFFFF) << 16));
}
inline constexpr LPARAM MAKELONG(int lo, int hi) { return MAKELPARAM(lo, hi); }
// Mouse coordinates in lParam are signed 16-bit values.
inline constexpr int GET_X_LPARAM(LPARAM l) { return (int16_t)LOWORD((uintptr_t)l); }
// The cast to int16_t restores the sign that HIWORD loses: 0xFFF6 is 65526 there and -10 here. A
// coordinate outside -32768 to 32767 does not survive the packing: 40000 comes back as -25536.
inline constexpr int GET_Y_LPARAM(LPARAM l) { return (int16_t)HIWORD((uintptr_t)l); }

// ---- window messages ----
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUERYENDSESSION = 0x0011,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_WININICHANGE = 0x001A,
    WM_DEVMODECHANGE = 0x001B,
    WM_FONTCHANGE = 0x001D,
    WM_SETCURSOR = 0x0020,
    WM_MOUSEACTIVATE = 0x0021,
    WM_DRAWITEM = 0x002B,
    WM_MEASUREITEM = 0x002C,
    WM_SETFONT = 0x0030,
    WM_NCHITTEST = 0x0084,
    WM_NCMOUSEMOVE = 0x00A0,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_NCLBUTTONUP = 0x00A2,
    WM_NCLBUTTONDBLCLK = 0x00A3,
    // Bounds the keyboard messages for range tests, together with WM_KEYLAST. It equals
    // WM_KEYDOWN, so one switch cannot have a case for both.
    WM_KEYFIRST = 0x0100,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_KEYLAST = 0x0108,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_INITMENU = 0x0116,
    WM_INITMENUPOPUP = 0x0117,
    WM_MENUSELECT = 0x011F,
    WM_ENTERIDLE = 0x0121,
    // Bounds the client mouse messages together with WM_MOUSELAST; the WM_NC mouse messages lie
    // outside this range.
    WM_MOUSEFIRST = 0x0200,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSELAST = 0x0209,
    WM_USER = 0x0400,
};

// WM_SIZE types
enum { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
// WM_ACTIVATE
enum { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// mouse key flags (wParam of mouse messages)
enum { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008, MK_MBUTTON = 0x0010 };

// non-client hit codes
enum {
    // Two codes are negative, so a hit code taken from a message word must be sign-extended, else
    // HTTRANSPARENT reads as 65535.
    HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTSYSMENU = 3,
    HTSIZE = 4, HTGROWBOX = 4, HTMENU = 5, HTHSCROLL = 6, HTVSCROLL = 7, HTMINBUTTON = 8,
    HTREDUCE = 8, HTMAXBUTTON = 9, HTZOOM = 9, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12,
    HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17,
    HTBORDER = 18
};

// scroll bars
enum { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum {
    // Up and left share a value, as do down and right, so one switch can serve both WM_VSCROLL and
    // WM_HSCROLL.
    SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
    SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8
};

// virtual keys
enum {
    // Letter and digit keys have no names: their codes are the ASCII values of the capital letter
    // or digit, 0x41 for A.
    VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04, VK_BACK = 0x08,
    VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
    VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
    VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SELECT = 0x29, VK_PRINT = 0x2A,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F,
    // Only the first keypad digit is named; the others follow it, so keypad 7 is VK_NUMPAD0 + 7.
    VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
    // The unnumbered names count up from VK_F1 to VK_F12 = 0x7B, so a name inserted among them
    // would shift the later ones.
    VK_F1 = 0x70, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
    // keys with the characters "=", "-", ",", ".": what the Arrange accelerators use
    VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE
};

// window styles
enum : DWORD {
    WS_OVERLAPPED = 0x00000000u, WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u,
    WS_MINIMIZE = 0x20000000u, WS_VISIBLE = 0x10000000u, WS_DISABLED = 0x08000000u,
    WS_CLIPSIBLINGS = 0x04000000u, WS_CLIPCHILDREN = 0x02000000u, WS_MAXIMIZE = 0x01000000u,
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together: compare (style & WS_CAPTION) with
    // WS_CAPTION, since a non-zero test also accepts a window with only a border.
    WS_CAPTION = 0x00C00000u, WS_BORDER = 0x00800000u, WS_DLGFRAME = 0x00400000u,
    WS_VSCROLL = 0x00200000u, WS_HSCROLL = 0x00100000u, WS_SYSMENU = 0x00080000u,
    WS_THICKFRAME = 0x00040000u, WS_GROUP = 0x00020000u, WS_TABSTOP = 0x00010000u,
    // The same bits as WS_GROUP and WS_TABSTOP: controls read them as group and tab stop, framed
    // top-level windows as caption boxes.
    WS_MINIMIZEBOX = 0x00020000u, WS_MAXIMIZEBOX = 0x00010000u,
    WS_OVERLAPPEDWINDOW = 0x00CF0000u
};
// list box styles
enum : DWORD {
    // LBS_STANDARD is LBS_NOTIFY and LBS_SORT plus the window styles WS_BORDER and WS_VSCROLL.
    LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_NOREDRAW = 0x0004, LBS_STANDARD = 0x00A00003
};
// class styles
enum : UINT {
    CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008, CS_OWNDC = 0x0020,
    CS_CLASSDC = 0x0040, CS_PARENTDC = 0x0080, CS_SAVEBITS = 0x0800
};
// The smallest int, a marker and not a coordinate: test for it before doing arithmetic on a
// position or size.
inline constexpr int CW_USEDEFAULT = (int)0x80000000;

// ShowWindow
enum {
    SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
    SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8, SW_RESTORE = 9
};
// SetWindowPos / DeferWindowPos flags
enum : UINT {
    // The first flags switch something off, so passing 0 asks for size, position and stacking
    // order all to change.
    SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004, SWP_NOREDRAW = 0x0008,
    SWP_NOACTIVATE = 0x0010, SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080
};
// Equal to the null handle: as the insert-after argument, 0 means the top of the stacking order,
// not a missing window.
#define HWND_TOP ((HWND)0)

// window words
enum { GWW_ID = -12 };
// window longs (GetWindowLong / SetWindowLong)
enum { GWL_WNDPROC = -4, GWL_ID = -12, GWL_STYLE = -16 };
// class words
enum { GCW_HCURSOR = -12, GCW_HBRBACKGROUND = -10 };

// system metrics
enum {
    SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
    SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11,
    SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15, SM_CYVSCROLL = 20,
    SM_CXHSCROLL = 21, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37
};

// MessageBox styles and answers
enum : UINT {
    // The button sets are numbers in the low four bits, not flags: MB_RETRYCANCEL is 5, which is
    // also MB_YESNO | MB_OKCANCEL. Mask with 0x0F before comparing; icon and default button have
    // the next two hex digits.
    MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_ABORTRETRYIGNORE = 0x0002, MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004, MB_RETRYCANCEL = 0x0005, MB_ICONHAND = 0x0010, MB_ICONSTOP = 0x0010,
    MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030, MB_ICONASTERISK = 0x0040,
    MB_ICONINFORMATION = 0x0040, MB_DEFBUTTON1 = 0x0000, MB_DEFBUTTON2 = 0x0100,
    MB_DEFBUTTON3 = 0x0200, MB_APPLMODAL = 0x0000, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000
};
enum { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// menus
enum : UINT {
    // Names with the value 0 cannot be tested with &; they mean the absence of their counterparts.
    // MF_CHANGE equals MF_HILITE and MF_APPEND equals MF_OWNERDRAW, so the call decides which is
    // meant.
    MF_INSERT = 0x0000, MF_CHANGE = 0x0080, MF_APPEND = 0x0100, MF_DELETE = 0x0200,
    MF_REMOVE = 0x1000, MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400, MF_SEPARATOR = 0x0800,
    MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000,
    MF_CHECKED = 0x0008, MF_STRING = 0x0000, MF_BITMAP = 0x0004, MF_OWNERDRAW = 0x0100,
    MF_POPUP = 0x0010, MF_MENUBARBREAK = 0x0020, MF_MENUBREAK = 0x0040, MF_HILITE = 0x0080,
    MF_SYSMENU = 0x2000, MF_MOUSESELECT = 0x8000
};
enum : UINT { TPM_LEFTALIGN = 0x0000, TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002 };
enum : UINT { ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : UINT { ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_CHECKED = 8, ODS_FOCUS = 16 };

// list box messages
enum : UINT {
    // Numbered from WM_USER, where each window class has its own meanings: send these only to a
    // list box.
    LB_ADDSTRING = WM_USER + 1, LB_INSERTSTRING = WM_USER + 2, LB_DELETESTRING = WM_USER + 3,
    LB_RESETCONTENT = WM_USER + 5, LB_SETSEL = WM_USER + 6, LB_SETCURSEL = WM_USER + 7,
    LB_GETSEL = WM_USER + 8, LB_GETCURSEL = WM_USER + 9, LB_GETTEXT = WM_USER + 10,
    LB_GETTEXTLEN = WM_USER + 11, LB_GETCOUNT = WM_USER + 12, LB_SELECTSTRING = WM_USER + 13,
    LB_FINDSTRING = WM_USER + 16, LB_FINDSTRINGEXACT = WM_USER + 35
};
// Errors are negative because 0 is a valid item index; check before using an answer as an index.
enum { LB_ERR = -1, LB_ERRSPACE = -2 };

// timers, cursors
#define IDC_ARROW ((const char *)32512)
// An integer id cast to a pointer, with no string behind it: compare it, never read through it.
#define IDC_IBEAM ((const char *)32513)
#define IDC_WAIT ((const char *)32514)
#define IDC_CROSS ((const char *)32515)
#define IDC_SIZE ((const char *)32640)

// MessageBeep
enum : UINT { MB_BEEP_DEFAULT = 0 };
