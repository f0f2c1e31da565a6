// The dialog driver: every modal dialog of the program runs through doDialog,
// which finds the command's row, runs the row's template with the one shared
// dialog procedure (DialogsFunc) and, after OK, the row's action.
//
// A dialog is a row (its command, template, and init / command / action /
// scroll routines) plus a template in resources/. Rows of the file, printer
// and palette dialogs live in their own files (shell/dlg_rows_file.cpp,
// shell/dlg_rows_print.cpp, shell/dlg_rows_palette.cpp): add a row there and
// the template in the matching resources/dlg_*.cpp, nothing else.
#pragma once

#include "core/mained.h"
#include "platform/dialog.h"

// Routines of one dialog. ed is the locked editor record, valid for the call.
// Init: WM_INITDIALOG (wParam, lParam as the dialog got them); answers 1.
typedef int (*CWDlgInitProc)(HWND dialog, WPARAM wParam, LPARAM lParam, MainED *ed);
// Command: WM_COMMAND of a control (id, its window, the notification code);
// answers 1 when handled.
typedef int (*CWDlgCmdProc)(HWND dialog, int id, HWND control, UINT code, MainED *ed);
// Scroll: WM_VSCROLL of a scroll-bar control (SB_ code, thumb position, the bar).
typedef int (*CWDlgScrollProc)(HWND dialog, int code, int pos, HWND bar, MainED *ed);
// Action: after the dialog ended with a non-zero result; owner is the window
// that doDialog was given (the main window). Answers 1 on success.
typedef int (*CWDlgActionProc)(HWND owner, MainED *ed);

struct CWDialogRow {
    UINT command;
    const char *resource;     // MAKEINTRESOURCE(number) of the template
    UINT captionString;       // string number set as the caption before init, 0 for the template's
    CWDlgInitProc init;
    CWDlgCmdProc cmd;
    CWDlgActionProc action;   // 0: nothing after OK
    CWDlgScrollProc scroll;   // 0: scroll messages are not the dialog's
};

// Rows kept by their owners' files (each answers its table and count; none may be 0 rows).
const CWDialogRow *fileDialogRows(int *count);
const CWDialogRow *printDialogRows(int *count);
const CWDialogRow *paletteDialogRows(int *count);
// The row of a command, nullptr for a command without a dialog.
const CWDialogRow *findDialogRow(UINT command);

// Runs the dialog of a command: 1 when the user pressed OK (and the action ran),
// 0 for Cancel or when the command has no dialog. Dialogs may nest.
int doDialog(UINT command, HWND owner, MainED *ed);
// The one dialog procedure of every driver dialog.
BOOL DialogsFunc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Centres a window on the screen, no larger than it; repaint as MoveWindow's. Answers 1.
int cntrDlgBox(HWND window, BOOL repaint);
