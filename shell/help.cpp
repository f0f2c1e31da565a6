/*
 * Maps a Help menu command, a menu command or a clicked frame part to a page number and has that
 * page shown. doHelp serves the Help menu itself. helpForCommand and helpForFramePart answer a
 * choice made in help mode: they end the mode first, look the page up in the tables, and beep when
 * the answer is 0. Apart from these, two functions derive the help file's path from the
 * executable's.
 */
#include "shell/help.h"

#include <cstring>
#include <string>

#include "core/mained.h"
#include "platform/help.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "view/draw.h"

namespace {

// Pages of the Help menu's Keyboard, Commands, Procedures and Tools items.
const DWORD kHelpMenuPages[] = {701, 702, 703, 704};

struct Range {
    UINT first, last;
    DWORD context;
};

// Commands that share one page.
const Range kRanges[] = {
    {20481, 24574, 501},  // the font items
    {25345, 25358, 505},  // the sizes and Other...
    {27136, 27151, 602},  // the colours
    {27392, 27392, 602},  // Other palette...
    {27648, 27903, 602},  // the palettes
};

struct One {
    UINT command;
    DWORD context;
};

const One kCommands[] = {
    {4097, 101}, {4098, 102}, {4099, 103}, {4100, 104}, {4101, 105}, {4103, 106},
    {4102, 107}, {4105, 108},
    {8193, 201}, {8194, 202}, {8195, 203}, {8197, 204}, {8198, 205}, {8199, 206},
    {8200, 207},
    {12291, 301}, {12292, 302}, {12293, 303}, {12294, 304}, {12295, 305}, {12298, 306},
    {12300, 307}, {12299, 308},
    {16385, 401}, {16386, 402}, {16387, 403}, {16388, 405},
    {25089, 502}, {25090, 503}, {25091, 504}, {25860, 506},
    {25601, 507}, {25602, 508}, {25603, 509}, {25604, 510},
    {26113, 511}, {26114, 512}, {26116, 513}, {26115, 514}, {26369, 515},
    {25857, 516}, {25858, 517}, {25859, 518},
};

// Frame parts and their pages.
DWORD framePartContext(int hit) {
    switch (hit) {
    case HTCAPTION: return 807;
    case HTSYSMENU: return 806;
    case HTSIZE: return 805;
    case HTVSCROLL: return 804;
    case HTMINBUTTON: return 803;
    case HTMAXBUTTON: return 802;
    case HTHSCROLL: return 809;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
    case HTBORDER:
        return 808;
    default: return 0;
    }
}

}  // namespace

// Looks for an exact entry first, then for a range that includes both its ends. No command stands
// in both tables, so the order does not affect the answer; a new entry should keep it that way.
DWORD getHelpCommandContext(UINT command) {
    for (const One &c : kCommands)
        if (c.command == command)
            return c.context;
    for (const Range &r : kRanges)
        if (command >= r.first && command <= r.last)
            return r.context;
    return 0;
}

int cwHelpPathFor(const char *programPath, char *out, size_t size) {
    if (!out || size == 0)
        return 0;
    out[0] = 0;
    if (!programPath)
        return 0;
    const char *slash = strrchr(programPath, '/');
    if (!slash)
        return 0;
    // The folder keeps its final slash. For "/opt/cw/prog" the slash is at 7, so dir is 8 and name
    // is 10, and out needs 19 bytes with the terminator.
    size_t dir = (size_t)(slash - programPath) + 1;
    size_t name = sizeof CW_HELP_FILE_NAME - 1;
    if (dir + name + 1 > size)
        return 0;
    memcpy(out, programPath, dir);
    // Copying name + 1 bytes brings the terminator along.
    memcpy(out + dir, CW_HELP_FILE_NAME, name + 1);
    return 1;
}

int MakeHelpPathName(HINSTANCE instance, char *out, size_t size) {
    char program[CW_PATH_MAX];
    if (GetModuleFileName(instance, program, sizeof program) <= 0) {
        if (out && size)
            out[0] = 0;
        return 0;
    }
    return cwHelpPathFor(program, out, size);
}

int doHelp(HWND mainWindow, UINT command) {
    if (command < 28673 || command > 28678)
        return 0;
    if (command == 28678) {
        // The engine's own page; our file only fills its index.
        std::string path;
        {
            // The path is copied out so that the lock is released before WinHelp runs. Without a
            // MainED the path stays empty and the call is still made.
            MainEDLock ed(mainWindow);
            if (ed)
                path = ed->helpPath;
        }
        WinHelp(mainWindow, path.c_str(), HELP_HELPONHELP, 0);
        return 1;
    }
    // The range check above leaves 28674 to 28677 for the else branch, which become indexes 0 to
    // 3: 28676, for example, shows page 703.
    if (command == 28673)
        showHelpIndex(mainWindow);
    else
        showHelpContext(mainWindow, kHelpMenuPages[command - 28674]);
    return 1;
}

void helpForCommand(HWND mainWindow, UINT command) {
    endHelpMode(mainWindow);
    DWORD context = getHelpCommandContext(command);
    if (context)
        showHelpContext(mainWindow, context);
    else
        MessageBeep(0);
}

int helpForFramePart(HWND mainWindow, int hitCode) {
    // This test has to come before endHelpMode, or the command then chosen from the menu would be
    // carried out instead of explained.
    if (hitCode == HTMENU)
        return 0;
    endHelpMode(mainWindow);
    DWORD context = framePartContext(hitCode);
    if (context)
        showHelpContext(mainWindow, context);
    else
        MessageBeep(0);
    return 1;
}
