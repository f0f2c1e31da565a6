// Rulers along the drawing window's top and left edges, and their corner box.
#pragma once

#include "platform/wintypes.h"

struct RulerData {
    int16_t units;
};

LRESULT RulrWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
