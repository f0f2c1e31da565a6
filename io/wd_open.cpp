#include "io/wd_open.h"

#include <cstring>
#include <string>

#include "platform/kernel.h"
#include "platform/user.h"

void showWindowTitle(HWND mainWindow, HINSTANCE inst, const char *path) {
    char prefix[64];
    LoadString(inst, 4, prefix, sizeof prefix);
    std::string title = prefix;
    if (path && *path) {
        const char *slash = strrchr(path, '/');
        title += slash ? slash + 1 : path;
    } else {
        char untitled[64];
        LoadString(inst, 25, untitled, sizeof untitled);
        title += untitled;
    }
    SetWindowText(mainWindow, title.c_str());
}

int doFile(HWND mainWindow, UINT command) {
    // Documents cannot be saved yet, so there is nothing to ask before closing.
    return command == 4105;
}
