#include "colour/splat.h"

#include "platform/user.h"

LRESULT CWsplatProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
