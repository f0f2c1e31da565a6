// The menus of the main window and of the drawing window's pop-up menu: the
// Font sub-menus built from the outline-font manager's faces, the enabling
// and check marks set each time a pop-up opens, and the font item commands.
#pragma once

#include "platform/wintypes.h"

// Command numbers the Font sub-menus give out at run time.
enum : UINT {
    FONT_ITEM_FIRST = 20481,  // 20481 + position in the Font sub-menu
    FONT_ITEM_LAST = 24574,
    FONT_MORE_ITEM = 24575    // "More...": the Font dialog
};

// Fills the hidden font list (MainED hwndFontList) with the faces the font
// manager lists and reports available at weight 400, upright, sets fontCount,
// and rebuilds the Font sub-menu of the menu bar's Type menu and of the
// pop-up menu's Type menu: at most fontMenuRows * fontMenuColumns - 1 faces
// as items 20481 + i, then "More..." when faces are left over. Chooses the
// backup face ("TimesNewRomanPS" when available, else the first listed face;
// unchanged with no faces) and hands it to the glyph layer. Answers fontCount,
// 0 when the window has no MainED or font list.
int setupFontMenu(HWND mainWindow);
// The second half of setupFontMenu: fontCount, both Font sub-menus and the
// backup face from the font list as it stands. A face of 32 characters or
// more (longer than a font name may be) gets no item; the items that are
// listed are numbered 20481 + their position. Answers fontCount.
int fillFontMenus(HWND mainWindow);

// Copies the backup face (at most 31 characters and a terminator, 32 bytes)
// into out; empty until setupFontMenu first found a face.
void getBackupFont(HWND mainWindow, char *out);

// A font item (20481..24574): the text of that item of the menu bar's Font
// sub-menu becomes the face of the selection or typing position, under the
// hourglass. 0 for any other command, and for an item that does not exist.
int doTypeFontFaceCheck(HWND mainWindow, UINT command);

// WM_INITMENUPOPUP for menu, a pop-up of the menu bar (index its position)
// or, while viewFlags bit 5 is set, of the drawing window's pop-up menu:
// greys the items that do not apply now and sets the check marks from the
// view flags and the current text attributes, colour and palette.
void setMenuItems(HWND mainWindow, HMENU menu, int index);

// Shows the drawing window's pop-up menu (the "PopupMods" menu) with its
// corner 5 pixels left of and above the client point (x, y); the main window
// owns it and receives its commands. viewFlags bit 5 is set while it shows.
void HandlePopupMenu(HWND drawWindow, int x, int y);
