/*
 * Hands every message unchanged to DefWindowProc and returns its result.
 */
#include "io/pagesplat.h"

#include "platform/user.h"

LRESULT CWPagesplatProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
