#include "view/status.h"

#include "core/mained.h"
#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/user.h"

LRESULT StatusWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        HGLOBAL h = floatalloc(sizeof(StatusData));
        if (!h)
            return -1;
        SetWindowWord(hwnd, 0, h);
        return 0;
    }
    case WM_DESTROY: {
        HGLOBAL h = (HGLOBAL)GetWindowWord(hwnd, 0);
        {
            BlockLock<StatusData> data(h);
            if (data && data->hText)
                floatfree(data->hText);
        }
        floatfree(h);
        SetWindowWord(hwnd, 0, 0);
        return 0;
    }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
