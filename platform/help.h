// The help engine: a help window of its own that shows the pages of a help
// file (platform/helpfile.h) by context number, with the file's contents
// page, an index of every page, Back, and a page on using help.
#pragma once

#include "platform/wintypes.h"

enum : UINT {
    HELP_CONTEXT = 0x0001,     // data: the context number of the page to show
    HELP_QUIT = 0x0002,        // closes the help window
    HELP_INDEX = 0x0003,       // the file's contents page
    HELP_CONTENTS = 0x0003,
    HELP_HELPONHELP = 0x0004,  // the engine's page on using help; file (may be null) only
                               // fills the index, and is not complained about
    HELP_KEY = 0x0101          // data: a const char * keyword; the first page whose title
                               // holds it, else the index with the keyword to search
};

// Shows help for hwnd (the window the help belongs to, may be 0). The file
// is read again when it changed on disk. Answers non-zero when the help
// window shows what was asked (HELP_QUIT: always). When the file is missing
// or damaged, or holds no page for the context, a message box says so in
// words and 0 is answered; the same fault met again for the same file only
// beeps, so a user pressing F1 twice is told once.
BOOL WinHelp(HWND hwnd, const char *file, UINT command, uintptr_t data);

// ---- test hooks ----
enum : DWORD { CW_HELP_USING_PAGE = 0xFFFFFFFFu };
// The context of the page the help window shows; CW_HELP_USING_PAGE for the
// page on using help; 0 when the window is closed.
DWORD cwHookHelpShownContext(void);
// The shown page as plain text (title first), UTF-8; empty when closed.
const char *cwHookHelpPageText(void);
// Saves a picture of the help window as PNG; non-zero on success.
int cwHookSaveHelpWindowImage(const char *path);
