// The Help menu, context help for menu commands, and the help file's place.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

// The help file's name, beside the executable.
#define CW_HELP_FILE_NAME "cwhelp.hlp"

// Help menu commands (28673..28678) on MainED helpPath: Index shows the
// contents page; Keyboard, Commands, Procedures and Tools the pages 701 to
// 704; Using Help the help engine's own page. 1 when the command was one of
// these, 0 otherwise.
int doHelp(HWND mainWindow, UINT command);

// The help file's full path: the executable's folder and CW_HELP_FILE_NAME,
// into out (size bytes). There is no length limit short of the buffer: 1,
// or 0 (out empty) when the executable's path is unknown or the path does
// not fit in size bytes.
int MakeHelpPathName(HINSTANCE instance, char *out, size_t size);
// The same for an executable at programPath (its folder: up to the last "/").
int cwHelpPathFor(const char *programPath, char *out, size_t size);

// The help context of a menu or accelerator command, 0 for a command with
// no page of its own (the Help menu's items, About, "More...").
DWORD getHelpCommandContext(UINT command);

// Help mode's answer to a command: its page, or a beep when it has none.
// Help mode ends either way and the command is not carried out.
void helpForCommand(HWND mainWindow, UINT command);

// The main window's WM_NCLBUTTONDOWN in help mode: the page of a part of the
// frame (caption, system menu, size box, scroll bars, minimise and maximise
// boxes, borders). Answers 1 when the click was answered (help shown, or a
// beep), 0 for the menu bar, which opens as usual so that the command chosen
// gets its help. Help mode ends unless the click was on the menu bar.
int helpForFramePart(HWND mainWindow, int hitCode);
