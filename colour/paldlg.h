// The Palette dialog (dialog 3): edits a working copy of the current palette
// (MainED hDlgColorTable, hDlgLogPalette, hDlgPalette, dlgPaletteName,
// dlgColorIndex) in CMYK and RGB, and saves, reverts and removes palettes.
// Every routine takes the dialog; the program's record is found through it.
#pragma once

#include "platform/wintypes.h"

// Control ids of dialog 3.
enum {
    IDC_PAL_REVERT = 102,
    IDC_PAL_SAVE = 103,
    IDC_PAL_SWATCH_FIRST = 104,  // 104 + colour 0..15
    IDC_PAL_SWATCH_LAST = 119,
    IDC_PAL_NAMES = 120,         // combo box of palette names
    IDC_PAL_CURRENT = 121,       // splats showing the selected colour
    IDC_PAL_PREVIOUS = 122,
    IDC_PAL_CMYK_BAR = 127,      // 127..130: cyan, magenta, yellow, black, 0..100
    IDC_PAL_REMOVE = 140,
    IDC_PAL_CMYK_EDIT = 142,     // 142..145, percent
    IDC_PAL_RGB_EDIT = 152,      // 152..154: red, green, blue in percent
    IDC_PAL_RGB_BAR = 155        // 155..157, 0..255
};

// WM_INITDIALOG: makes sure Standard is stored, copies the current palette
// into the working copy, lists the stored palettes and shows colour 0.
// Answers TRUE (the focus goes to the first control).
BOOL bdInitPal(HWND dialog);

// WM_COMMAND of a control: OK, Cancel, Save, Remove, Revert, a palette chosen
// in the combo box, a number typed into an edit. TRUE when it was handled.
BOOL bdCmdPal(HWND dialog, int id, UINT notification);

// WM_VSCROLL of a scroll bar: the arrows step the value (line up raises it);
// the RGB bars step until the shown percentage changes. TRUE when handled.
BOOL bdScrollPal(HWND dialog, int code, HWND scrollBar);

// Brings the scroll bars and edits to the selected working colour; with
// force every scroll bar is set even when it already shows the value.
void showSelectedColor(HWND dialog, int force);

// Sets a scroll bar (127..130 or 155..157) to position and the selected
// working colour with it: a CMYK bar recomputes the RGB, an RGB bar the cyan,
// magenta and yellow (black stays). Repaints and refreshes the controls.
void applyColorChange(HWND dialog, int scrollBarId, int position);

// Reads a stored CMYK palette into the working copy and names it the one
// being edited; repaints the swatches. 0, and nothing changed, when it is not
// stored or not CMYK.
int loadDialogPalette(HWND dialog, const char *name);

// A click on swatch control (104..119): its colour becomes the selected one.
void selectDialogColor(HWND dialog, int index);
