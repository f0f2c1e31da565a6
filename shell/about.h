// The about box: two logos, three pages of credits and the version. In its
// start-up form it closes by itself after about four seconds (eight with Shift
// held); from the Help menu it turns a page every four seconds, stands still
// while Shift is held and closes after the third page. A click or any key but
// Shift closes it (the Help form's click turns the page). The main window is
// disabled while it shows and enabled again however it ends.
#pragma once

#include "core/mained.h"
#include "platform/wintypes.h"

enum { ID_ABOUT_LOGO = 101, ID_ABOUT_CREDITS = 102, ID_ABOUT_LOGO2 = 103, ID_ABOUT_VERSION = 106 };

// Runs the box and its own message loop until it closes; answers 1 (0 when the
// box could not be made). A WM_QUIT taken by the loop ends it and is posted again.
int doAbout(HWND mainWindow, MainED *ed, int startup);

// Its dialog procedure, timer procedure and the box's replacement window procedure.
BOOL aboutDlgFunc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
void aboutTickFunc(HWND box, UINT message, UINT id, DWORD time);
LRESULT KeyboardProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

// The text of credits page n (0..2): the lines of strings 32 + 16 n on, joined by
// single spaces; empty when the page's strings are missing.
void aboutPageText(HINSTANCE inst, int page, char *out, int size);
