#include "view/rulr.h"

#include "core/mained.h"
#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/user.h"

LRESULT RulrWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return allocWindowRecord(hwnd, sizeof(RulerData)) ? 0 : -1;
    case WM_DESTROY:
        freeWindowRecord(hwnd);
        return 0;
    case WM_PAINT: {
        MainEDLock ed(hwnd);
        if (!ed)
            break;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, (HBRUSH)GetStockObject(WHITE_BRUSH));
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
