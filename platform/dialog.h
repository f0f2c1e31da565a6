// Dialog boxes and their controls.
//
// Using it
// --------
// 1. Declare a template (in resources/, as data) and register it once at
//    start-up; any number of tables may be registered, from any file:
//
//        static const CWDialogItemResource kSizeItems[] = {
//            // class     id      x   y  cx  cy  style                             text
//            {"static",   -1,     8, 10, 24,  8, SS_RIGHT,                         "&Size:"},
//            {"edit",    102,    36,  8, 30, 12, WS_BORDER | WS_TABSTOP,           ""},
//            {"button", IDOK,    80,  6, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP,    "OK"},
//            {"button", IDCANCEL,80, 24, 40, 14, BS_PUSHBUTTON | WS_TABSTOP,       "Cancel"},
//        };
//        static const CWDialogResource kDialogs[] = {
//            {MAKEINTRESOURCE(2), "Font Size", 0, 0, 130, 44,
//             WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, nullptr,
//             kSizeItems, 4},
//        };
//        cwRegisterDialogTemplates(kDialogs, 1);
//
//    In this program: the file dialog's templates go in resources/dlg_file.cpp,
//    the printer dialogs' in resources/dlg_print.cpp, the palette dialog's in
//    resources/dlg_palette.cpp (each already called at start-up), and the
//    driver's row for the command in shell/dlg_rows_*.cpp (shell/dlg_mgr.h):
//    doDialog(command, owner, ed) then runs it with DialogsFunc.
//    Custom controls: register the class first (start-up does "colorsplat");
//    put its name in the item's className.
//
//    Rectangles are dialog units: x / 4 and y / 8 of the dialog font's average
//    character width and height, so controls grow with the font and text is
//    never clipped. Classes: "button" (BS_), "edit" (ES_), "static" (SS_),
//    "listbox" (LBS_), "combobox" (CBS_), "scrollbar" (SBS_), or the name of a
//    class the program registered (e.g. "colorsplat"): that control is an
//    ordinary program window made by CreateWindow as a child with the id.
//    Every control is created visible; the dialog's style decides whether the
//    dialog itself shows (DialogBox always shows it).
//
// 2. Run it: DialogBox(inst, MAKEINTRESOURCE(2), owner, proc) runs the modal
//    loop on the program's queue (owner disabled, IsDialogMessage for Tab,
//    Enter, Esc and Alt+mnemonics) and answers what EndDialog was given; a
//    WM_QUIT taken by the loop ends it and is posted again. CreateDialog
//    makes a modeless box: the caller's loop passes messages to
//    IsDialogMessage and ends it with DestroyWindow.
//
// 3. The dialog procedure gets WM_INITDIALOG (wParam: the first control with
//    WS_TABSTOP; answer TRUE to give it the focus), WM_COMMAND and WM_VSCROLL
//    / WM_HSCROLL; it answers TRUE for a message it handled, FALSE to let the
//    dialog's default handling run.
//
//    Message layout (the classic 16-bit one):
//      WM_COMMAND  wParam = control id; LOWORD(lParam) = the control's handle
//                  word, HIWORD(lParam) = notification code. Menus and
//                  accelerators give lParam low word 0.
//      WM_VSCROLL  wParam = SB_ code; LOWORD(lParam) = thumb position,
//      WM_HSCROLL  HIWORD(lParam) = the scroll-bar control's handle word.
//    The handle word of a live window is never 0 and never shared with another
//    live window: cwWindowFromWord turns it back into the HWND (the
//    GET_WM_COMMAND_HWND / GET_WM_VSCROLL_HWND crackers below do it).
//    Notifications caused by the user (typing, clicking) arrive through the
//    queue or while the key is dispatched; those caused by the program are
//    sent at once: SetDlgItemText on an edit sends EN_CHANGE, as the classic
//    single-line edit does (guard against feedback where edits drive each
//    other).
//
// 4. Tests drive a dialog without a person (platform/hooks.h):
//    cwHookOnDialogInit(f) runs f(dialog) after every WM_INITDIALOG; and
//    cwHookWhenIdle(f) runs f() each time a loop on the queue (DialogBox's,
//    or any GetMessage loop of the program) would wait, so a test can do one
//    step per call (type a text, press a button with BM_CLICK, advance the
//    faked clock) and answer true while it still has steps. cwHookTopDialog()
//    answers the innermost dialog shown. MessageBox answers are scripted with
//    cwHookRecordMessageBoxes / cwHookScriptAnswers.
#pragma once

#include "platform/user.h"

#define MAKEINTRESOURCE(i) ((const char *)(uintptr_t)(WORD)(i))

// ---- templates ----
struct CWDialogItemResource {
    const char *className;
    int id;
    int x, y, cx, cy;  // dialog units
    DWORD style;       // WS_ bits plus the class's own; WS_CHILD and WS_VISIBLE are implied
    const char *text;
};
struct CWDialogResource {
    const char *name;       // MAKEINTRESOURCE(number) or a name
    const char *caption;
    int x, y, cx, cy;       // dialog units; the position is from the owner's client corner
    DWORD style;            // WS_POPUP | WS_CAPTION ... | DS_
    int pointSize;          // 0: the system dialog font
    const char *faceName;   // 0 (or "Helv", "MS Sans Serif", "System"): the system dialog face
    const CWDialogItemResource *items;
    int count;
};
// Adds a table of templates (kept by pointer: static storage). A later table's
// template of the same name wins. Non-zero on success.
BOOL cwRegisterDialogTemplates(const CWDialogResource *table, int count);
const CWDialogResource *cwFindDialogResource(const char *name);
// Takes a table back out (tests that stand a template in for a while).
void cwUnregisterDialogTemplates(const CWDialogResource *table);

// ---- dialog styles ----
enum : DWORD {
    DS_ABSALIGN = 0x01, DS_SYSMODAL = 0x02, DS_LOCALEDIT = 0x20, DS_SETFONT = 0x40,
    DS_MODALFRAME = 0x80, DS_NOIDLEMSG = 0x100
};

// ---- procedures ----
// The instance of a procedure that the system may call back (dialog, timer,
// enumeration procedures). Here the address itself; FreeProcInstance only counts.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE inst);
void FreeProcInstance(FARPROC proc);

// ---- running dialogs ----
// -1 when the template is missing or the dialog cannot be made.
int DialogBox(HINSTANCE inst, const char *templateName, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE inst, const char *templateName, HWND owner, DLGPROC proc,
                   LPARAM initParam);
HWND CreateDialog(HINSTANCE inst, const char *templateName, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE inst, const char *templateName, HWND owner, DLGPROC proc,
                       LPARAM initParam);
// Ends a modal dialog once its procedure returns (a modeless one is hidden).
BOOL EndDialog(HWND dialog, int result);
// Tab / Shift+Tab, Enter (the focused push button, else the default button,
// else IDOK), Esc (IDCANCEL), Alt+letter mnemonics; other messages of the
// dialog and its controls are translated and dispatched. TRUE when the
// message was the dialog's.
BOOL IsDialogMessage(HWND dialog, MSG *msg);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// ---- items ----
void SetDlgItemText(HWND dialog, int id, const char *text);
int GetDlgItemText(HWND dialog, int id, char *out, int max);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Leading and trailing blanks allowed; *translated FALSE (answer 0) for an
// empty, non-numeric or out-of-range text.
UINT GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// Dialog units: the system dialog font's average character width (low word)
// and height (high word), in pixels.
LONG GetDialogBaseUnits(void);
// Dialog units to pixels with the dialog's own font.
void MapDialogRect(HWND dialog, RECT *r);

// ---- message crackers for the 16-bit layout ----
#define GET_WM_COMMAND_ID(wp, lp) ((int)LOWORD(wp))
#define GET_WM_COMMAND_HWND(wp, lp) cwWindowFromWord(LOWORD((uintptr_t)(lp)))
#define GET_WM_COMMAND_CMD(wp, lp) ((UINT)HIWORD((uintptr_t)(lp)))
#define GET_WM_VSCROLL_CODE(wp, lp) ((int)LOWORD(wp))
#define GET_WM_VSCROLL_POS(wp, lp) ((int)(int16_t)LOWORD((uintptr_t)(lp)))
#define GET_WM_VSCROLL_HWND(wp, lp) cwWindowFromWord(HIWORD((uintptr_t)(lp)))

// ---- dialog messages ----
enum : UINT { DM_GETDEFID = WM_USER + 0, DM_SETDEFID = WM_USER + 1 };
enum : UINT { DC_HASDEFID = 0x534B };
enum : UINT { WM_NEXTDLGCTL = 0x0028, WM_GETDLGCODE = 0x0087 };
enum : UINT {
    DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002, DLGC_WANTALLKEYS = 0x0004,
    DLGC_WANTMESSAGE = 0x0004, DLGC_HASSETSEL = 0x0008, DLGC_DEFPUSHBUTTON = 0x0010,
    DLGC_UNDEFPUSHBUTTON = 0x0020, DLGC_RADIOBUTTON = 0x0040, DLGC_WANTCHARS = 0x0080,
    DLGC_STATIC = 0x0100, DLGC_BUTTON = 0x2000
};

// ---- buttons ----
enum : DWORD {
    BS_PUSHBUTTON = 0x00, BS_DEFPUSHBUTTON = 0x01, BS_CHECKBOX = 0x02, BS_AUTOCHECKBOX = 0x03,
    BS_RADIOBUTTON = 0x04, BS_3STATE = 0x05, BS_AUTO3STATE = 0x06, BS_GROUPBOX = 0x07,
    BS_AUTORADIOBUTTON = 0x09, BS_LEFTTEXT = 0x20
};
enum : UINT {
    BM_GETCHECK = WM_USER + 0, BM_SETCHECK = WM_USER + 1, BM_GETSTATE = WM_USER + 2,
    BM_SETSTATE = WM_USER + 3, BM_SETSTYLE = WM_USER + 4,
    BM_CLICK = 0x00F5  // a click as the user makes it (later systems' message; tests use it)
};
enum : UINT { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };
enum : UINT { BN_CLICKED = 0, BN_DOUBLECLICKED = 5 };

// ---- edits ----
enum : DWORD {
    ES_LEFT = 0x0000, ES_CENTER = 0x0001, ES_RIGHT = 0x0002, ES_MULTILINE = 0x0004,
    ES_UPPERCASE = 0x0008, ES_LOWERCASE = 0x0010, ES_PASSWORD = 0x0020,
    ES_AUTOVSCROLL = 0x0040, ES_AUTOHSCROLL = 0x0080, ES_NOHIDESEL = 0x0100,
    ES_READONLY = 0x0800
};
// EM_SETSEL: lParam = MAKELONG(start, end); end -1 (or past the text) is the end,
// start -1 removes the selection. EM_GETSEL answers MAKELONG(start, end).
// EM_LIMITTEXT: wParam characters, 0 for the largest.
enum : UINT {
    EM_GETSEL = WM_USER + 0, EM_SETSEL = WM_USER + 1, EM_REPLACESEL = WM_USER + 18,
    EM_LIMITTEXT = WM_USER + 21, EM_SETREADONLY = WM_USER + 31
};
enum : UINT {
    EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
    EN_MAXTEXT = 0x0501
};

// ---- statics ----
enum : DWORD {
    SS_LEFT = 0x00, SS_CENTER = 0x01, SS_RIGHT = 0x02, SS_ICON = 0x03, SS_BLACKRECT = 0x04,
    SS_GRAYRECT = 0x05, SS_WHITERECT = 0x06, SS_BLACKFRAME = 0x07, SS_GRAYFRAME = 0x08,
    SS_WHITEFRAME = 0x09, SS_SIMPLE = 0x0B, SS_LEFTNOWORDWRAP = 0x0C, SS_NOPREFIX = 0x80
};

// ---- list boxes (messages and styles in wintypes.h) ----
enum : UINT { LBN_ERRSPACE = (UINT)-2, LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3,
              LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5 };

// ---- combo boxes ----
enum : DWORD {
    CBS_SIMPLE = 0x0001, CBS_DROPDOWN = 0x0002, CBS_DROPDOWNLIST = 0x0003, CBS_AUTOHSCROLL = 0x0040,
    CBS_SORT = 0x0100, CBS_HASSTRINGS = 0x0200
};
enum : UINT {
    CB_GETEDITSEL = WM_USER + 0, CB_LIMITTEXT = WM_USER + 1, CB_SETEDITSEL = WM_USER + 2,
    CB_ADDSTRING = WM_USER + 3, CB_DELETESTRING = WM_USER + 4, CB_GETCOUNT = WM_USER + 6,
    CB_GETCURSEL = WM_USER + 7, CB_GETLBTEXT = WM_USER + 8, CB_GETLBTEXTLEN = WM_USER + 9,
    CB_INSERTSTRING = WM_USER + 10, CB_RESETCONTENT = WM_USER + 11, CB_FINDSTRING = WM_USER + 12,
    CB_SELECTSTRING = WM_USER + 13, CB_SETCURSEL = WM_USER + 14, CB_SHOWDROPDOWN = WM_USER + 15,
    CB_FINDSTRINGEXACT = WM_USER + 24
};
enum { CB_OKAY = 0, CB_ERR = -1, CB_ERRSPACE = -2 };
enum : UINT {
    CBN_ERRSPACE = (UINT)-1, CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5, CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7
};

// ---- scroll-bar controls (SetScrollRange / SetScrollPos with SB_CTL) ----
enum : DWORD { SBS_HORZ = 0x0000, SBS_VERT = 0x0001 };
