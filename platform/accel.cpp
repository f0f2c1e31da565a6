// Accelerator tables: key combinations of the program's resources turned into
// WM_COMMAND before the key reaches any window.
#include <map>
#include <vector>

#include "platform/resource.h"
#include "platform/window_internal.h"

struct CWAccelTable {
    std::vector<CWAccelResource> items;
};

// A resource loads once: every later load of the same table answers the same
// handle, as the tables live for the whole run (there is no call to free one).
HACCEL LoadAccelerators(HINSTANCE, const char *name) {
    const CWAccelTableResource *res = name ? cwFindAccelResource(name) : nullptr;
    if (!res || !res->items || res->count < 0)
        return nullptr;
    static auto *loaded = new std::map<const CWAccelTableResource *, CWAccelTable *>;
    return cwGuard((HACCEL) nullptr, [&] {
        CWAccelTable *&t = (*loaded)[res];
        if (!t)
            t = new CWAccelTable;
        t->items.assign(res->items, res->items + res->count);
        return t;
    });
}

// Matches the key of a WM_KEYDOWN / WM_SYSKEYDOWN (virtual-key entries) or a
// WM_CHAR / WM_SYSCHAR (character entries) with exactly the Shift, Ctrl and Alt
// state of that message. A command whose menu item is greyed is swallowed
// without WM_COMMAND, after the menu heard WM_INITMENU / WM_INITMENUPOPUP as if
// it were being opened.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG *msg) {
    if (!table || !msg || !cwWindow(hwnd))
        return 0;
    UINT m = msg->message;
    bool keyMsg = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    bool charMsg = m == WM_CHAR || m == WM_SYSCHAR;
    if (!keyMsg && !charMsg)
        return 0;
    BYTE state = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        state |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        state |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0 || m == WM_SYSKEYDOWN || m == WM_SYSCHAR)
        state |= FALT;
    for (const CWAccelResource &a : table->items) {
        bool virt = (a.flags & FVIRTKEY) != 0;
        if (virt != keyMsg || a.key != (WORD)msg->wParam)
            continue;
        BYTE want = a.flags & (FSHIFT | FCONTROL | FALT);
        // A character entry names its character; only Alt is a separate condition.
        BYTE have = virt ? state : (BYTE)(state & FALT);
        if (!virt)
            want &= FALT;
        if (want != have)
            continue;
        int menuState = cwMenuCommandState(hwnd, a.cmd);
        if (menuState < 0 || !cwWindow(hwnd))
            return 1;
        SendMessage(hwnd, WM_COMMAND, a.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}
