#include "core/mained.h"

#include "platform/kernel.h"
#include "platform/user.h"

HWND mainWindowOf(HWND w) {
    if (!w || !IsWindow(w))
        return 0;
    // Children hang below the main window; walk up to the top-level window.
    while (HWND p = GetParent(w))
        w = p;
    return w;
}

MainEDLock::MainEDLock(HWND anyWindow) {
    HWND main = mainWindowOf(anyWindow);
    if (!main)
        return;
    handle_ = (HGLOBAL)GetWindowWord(main, 0);
    if (handle_)
        ed_ = static_cast<MainED *>(GlobalLock(handle_));
    if (!ed_)
        handle_ = 0;
}

MainEDLock::~MainEDLock() {
    if (handle_)
        GlobalUnlock(handle_);
}
