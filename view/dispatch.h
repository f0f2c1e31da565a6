// The drawing window's input dispatch: which routine of which tool receives
// each press, move, release, double click, key and character. DrawWndProc
// hands these messages here after its own help-mode handling.
//
// Every mouse position handed on is the client position plus the DC's window
// origin (buffer pixels); keys are the message's MK_ flags. The tool is
// nWhatTool at the time of the event.
#pragma once

#include "platform/wintypes.h"

// Handles msg for the drawing window when it is one of the tool dispatch's
// (WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_KEYDOWN,
// WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP): answers 1 with *result set,
// 0 when the message is not one of them or is left to the default procedure.
int dispatchDrawInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT *result);
