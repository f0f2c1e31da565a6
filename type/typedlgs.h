// The type dialogs: Font (template 6), Type Specs (11) and Kerning (7). Each has
// an init and a command routine the dialog driver runs while the dialog is open,
// and an action it runs after OK, which applies what was chosen to the
// selection or the typing position (under the hourglass).
#pragma once

#include "core/mained.h"
#include "platform/wintypes.h"

enum { ID_FONTS_LIST = 103 };
enum {
    ID_SPECS_FACES = 101, ID_SPECS_FACE = 104, ID_SPECS_NORMAL = 106, ID_SPECS_BOLD = 107,
    ID_SPECS_ITALIC = 108, ID_SPECS_SIZE = 112
};
enum { ID_KERN_EDIT = 103 };

// Font: the faces of the hidden font list, the current one selected; OK (or a
// double click) with a face selected ends the dialog, without one it stays.
int bdInitFonts(HWND dialog, WPARAM wParam, LPARAM lParam, MainED *ed);
int bdCmdFonts(HWND dialog, int id, HWND control, UINT code, MainED *ed);
int bdActionFonts(HWND owner, MainED *ed);

// Type Specs: face, size (9 to 600, message 464 otherwise) and style at once.
// No face selected (the current face is not installed) leaves the face as it is.
// Only what differs from the current attributes is applied, face, then size,
// then style.
int bdInitType(HWND dialog, WPARAM wParam, LPARAM lParam, MainED *ed);
int bdCmdType(HWND dialog, int id, HWND control, UINT code, MainED *ed);
int bdActionType(HWND owner, MainED *ed);

// Kerning: em from -1 to 10 (message 480 otherwise; an empty field beeps).
int bdInitKerning(HWND dialog, WPARAM wParam, LPARAM lParam, MainED *ed);
int bdCmdKerning(HWND dialog, int id, HWND control, UINT code, MainED *ed);
int bdActionKerning(HWND owner, MainED *ed);

// What the last Type Specs OK chose: bit 0 face, bit 1 size, bit 2 style.
enum { SPECS_FACE = 1, SPECS_SIZE = 2, SPECS_STYLE = 4 };
int typeSpecsChangeMask(void);
