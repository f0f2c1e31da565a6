#include "view/draw.h"

#include "core/mained.h"
#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/user.h"

LRESULT DrawWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        HGLOBAL h = floatalloc(sizeof(DrawData));
        if (!h)
            return -1;
        SetWindowWord(hwnd, 0, h);
        return 0;
    }
    case WM_DESTROY:
        floatfree((HGLOBAL)GetWindowWord(hwnd, 0));
        SetWindowWord(hwnd, 0, 0);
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

int getDrawScale(HWND drawWindow) {
    BlockLock<DrawData> data(drawWindow ? (HGLOBAL)GetWindowWord(drawWindow, 0) : 0);
    return data ? data->drawScale : 0;
}

void setDocumentSize(HWND drawWindow, int scale) {
    BlockLock<DrawData> data(drawWindow ? (HGLOBAL)GetWindowWord(drawWindow, 0) : 0);
    if (!data)
        return;
    data->drawScale = (int16_t)(scale < -3 ? -3 : scale > 3 ? 3 : scale);
    InvalidateRect(drawWindow, nullptr, FALSE);
}

void setGridSpacing(HWND drawWindow, double spacing) {
    BlockLock<DrawData> data(drawWindow ? (HGLOBAL)GetWindowWord(drawWindow, 0) : 0);
    if (data)
        data->gridSpacing = spacing;
}
