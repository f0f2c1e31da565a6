// The colour swatch control of the Palette dialog.
#pragma once

#include "platform/wintypes.h"

LRESULT CWsplatProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
