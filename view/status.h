// The status bar along the bottom of the main window.
#pragma once

#include "platform/wintypes.h"

struct StatusData {
    HGLOBAL hText;  // fields separated by "\n", owned by the status bar
};

LRESULT StatusWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
