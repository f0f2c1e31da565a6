// The Color menus: the Palettes sub-menus (one item per stored palette before
// "&Other..."), choosing a palette from them, and the sixteen owner-drawn
// swatches of the Colors sub-menus.
#pragma once

#include "platform/user.h"
#include "platform/wintypes.h"

enum : UINT {
    COLOR_ITEM_FIRST = 27136,    // 27136 + colour index 0..15
    PALETTE_OTHER_ITEM = 27392,  // "&Other...": the Palette dialog
    PALETTE_ITEM_FIRST = 27648,  // palette items, numbered at run time
    PALETTE_ITEM_LAST = 27903
};

// Writes the Standard palette to the palette file when no palette of that
// name is stored. Non-zero when it is stored (already or now).
int checkForStdPalette(HWND mainWindow);

// Fills the Palettes sub-menus of the menu bar and of the pop-up menu: after
// checkForStdPalette, one item per stored palette in index order, numbered
// from PALETTE_ITEM_FIRST, before "&Other...". Items from an earlier fill are
// taken out first. Answers the number of palette items.
int setupPaletteMenu(HWND mainWindow);

// Adds name before "&Other..." in both Palettes sub-menus under one number no
// other palette item carries: one past the largest in use, or the smallest
// free one once the range is used up. 0 when no number is left.
int appendToPaletteMenu(HWND mainWindow, const char *name);

// Takes the first palette item called name (without regard to case, as the
// palette file matches names) out of both Palettes sub-menus. 0 when neither
// had it.
int removeFromPaletteMenu(HWND mainWindow, const char *name);

// A palette item: the palette its item in the menu bar's Palettes sub-menu
// names becomes current. 0 for any other command (and for an item that is
// gone); 1 when the command was a palette item, whether or not it loaded.
int doPaletteCheck(HWND mainWindow, UINT command);

// Reads a stored CMYK palette into the current palette (colour table, its
// screen form and the GDI palette) and names it current. 0, and nothing
// changed, when it is not stored or not CMYK.
int makePaletteCurrent(HWND mainWindow, const char *name);

// Turns the sixteen colour items of both Colors sub-menus into owner-drawn
// items whose data is the colour index; colour 8 starts the second column.
void makeColorItemsOwnerDrawn(HWND mainWindow);

// WM_MEASUREITEM of a colour item: twice the vertical scroll bar's width by
// the menu bar's height.
void sizeMenuItem(MEASUREITEMSTRUCT *item);

// WM_DRAWITEM of a colour item: the selection frame and, for a whole draw,
// the swatch of the current palette's entry with its frame and check mark.
// Answers 1.
int HandleDrawItem(HWND mainWindow, const DRAWITEMSTRUCT *item);
