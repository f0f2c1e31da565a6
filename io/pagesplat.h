// The page picture of the Print dialog.
#pragma once

#include "platform/wintypes.h"

LRESULT CWPagesplatProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
