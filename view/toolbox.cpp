#include "view/toolbox.h"

#include "core/mained.h"
#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/user.h"

LRESULT ToolWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        HGLOBAL h = floatalloc(sizeof(ToolboxData));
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
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int nWhatTool(HWND toolbox) {
    HGLOBAL h = toolbox ? (HGLOBAL)GetWindowWord(toolbox, 0) : 0;
    BlockLock<ToolboxData> data(h);
    return data ? (int)data->currentTool : (int)selectTool;
}

void wChangeTool(HWND toolbox, int tool) {
    HGLOBAL h = toolbox ? (HGLOBAL)GetWindowWord(toolbox, 0) : 0;
    BlockLock<ToolboxData> data(h);
    if (!data)
        return;
    data->currentTool = (int16_t)tool;
    data.unlock();
    InvalidateRect(toolbox, nullptr, FALSE);
}

LRESULT ToolPopsWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
