/*
 * Keeps the list of stored palettes in the menu bar and in the pop-up menu in step, makes a chosen
 * palette the current one, and draws the colour items as swatches. The sub-menus are looked up
 * again from the main window on each operation, so no menu handle is cached here. A palette
 * command is turned back into a name through the item's text, and the palette is then read from
 * storage by that name. Its colours land in blocks and a GDI palette held by the main window's
 * record, from which the drawing code takes each swatch.
 */
#include "colour/palmenu.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "colour/palette.h"
#include "colour/prof_mgr.h"
#include "core/mained.h"
#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/kernel.h"

namespace {

// Positions in the menu resources: the menu bar's sixth pop-up and the
// pop-up menu's third are "Color", holding Palettes then Colors.
enum { BAR_COLOR = 5, POP_COLOR = 2, COLOR_PALETTES = 0, COLOR_COLORS = 1 };

// In both arrays index 0 belongs to the menu bar and index 1 to the pop-up menu. A handle is 0
// when its menu could not be found, so users test each one.
struct ColorMenus {
    HMENU palettes[2] = {};  // menu bar, pop-up menu
    HMENU colors[2] = {};
};

// Walks down from each root and lets a missing level yield 0 instead of failing as a whole, so one
// menu can still be served without the other. The record is locked just long enough to copy the
// pop-up handle.
ColorMenus colorMenus(HWND mainWindow) {
    ColorMenus m;
    HMENU bar = GetMenu(mainWindow);
    HMENU popupMods = 0;
    {
        MainEDLock ed(mainWindow);
        if (ed)
            popupMods = ed->hPopupMods;
    }
    HMENU color[2] = {bar ? GetSubMenu(bar, BAR_COLOR) : 0, 0};
    HMENU root = popupMods ? GetSubMenu(popupMods, 0) : 0;
    color[1] = root ? GetSubMenu(root, POP_COLOR) : 0;
    for (int i = 0; i < 2; i++) {
        m.palettes[i] = color[i] ? GetSubMenu(color[i], COLOR_PALETTES) : 0;
        m.colors[i] = color[i] ? GetSubMenu(color[i], COLOR_COLORS) : 0;
    }
    return m;
}

bool isPaletteItem(UINT id) { return id >= PALETTE_ITEM_FIRST && id <= PALETTE_ITEM_LAST; }

void standardName(HWND mainWindow, char *out, int size) {
    HINSTANCE inst = 0;
    {
        MainEDLock ed(mainWindow);
        if (ed)
            inst = ed->hInstance;
    }
    if (LoadString(inst, IDS_STANDARD_PALETTE, out, size) <= 0)
        snprintf(out, (size_t)size, "Standard");
}

void insertItem(HMENU palettes, UINT id, const char *name) {
    // Before "&Other..." when it is there, else at the end.
    if (GetMenuState(palettes, PALETTE_OTHER_ITEM, MF_BYCOMMAND) != (UINT)-1)
        InsertMenu(palettes, PALETTE_OTHER_ITEM, MF_BYCOMMAND | MF_STRING, id, name);
    else
        AppendMenu(palettes, MF_STRING, id, name);
}

// The number a new palette item gets in menu: one past the largest in use, so
// that a removal never leaves two items sharing a number; once the range is
// used up, the smallest free number. 0 when none is free.
UINT nextItemNumber(HMENU menu) {
    bool used[PALETTE_ITEM_LAST - PALETTE_ITEM_FIRST + 1] = {};
    UINT largest = 0;
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; i++) {
        // A sub-menu answers (UINT)-1 and a separator 0, so the range test passes over both.
        UINT id = GetMenuItemID(menu, i);
        if (!isPaletteItem(id))
            continue;
        used[id - PALETTE_ITEM_FIRST] = true;
        if (id > largest)
            largest = id;
    }
    if (!largest)
        return PALETTE_ITEM_FIRST;
    // A gap is not reused yet: with the first three numbers given out and the second removed, the
    // next item gets the fourth.
    if (largest < PALETTE_ITEM_LAST)
        return largest + 1;
    for (UINT id = PALETTE_ITEM_FIRST; id <= PALETTE_ITEM_LAST; id++)
        if (!used[id - PALETTE_ITEM_FIRST])
            return id;
    return 0;
}

int removeNamed(HMENU menu, const char *name) {
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; i++) {
        UINT id = GetMenuItemID(menu, i);
        // insertItem puts palettes before this item, so no palette name is expected after it.
        if (id == PALETTE_OTHER_ITEM)
            break;
        if (!isPaletteItem(id))
            continue;
        char text[CW_PALETTE_NAME_MAX + 2] = {};
        GetMenuString(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
        if (strcasecmp(text, name) == 0)
            return DeleteMenu(menu, (UINT)i, MF_BYPOSITION) ? 1 : 0;
    }
    return 0;
}

}  // namespace

// An existing palette of that name is left as it is, so colours a user saved under it survive.
// Otherwise a temporary colour table is filled, saved and freed whether or not the save worked.
int checkForStdPalette(HWND mainWindow) {
    char name[32];
    standardName(mainWindow, name, sizeof name);
    if (isNameInUse(mainWindow, name))
        return 1;
    HGLOBAL table = GlobalAlloc(GHND, CW_COLOR_TABLE_BYTES);
    if (!table)
        return 0;
    int ok = fillStandardPalette(table, 0) &&
             savePalette(mainWindow, name, table, nullptr) == PALETTE_SAVED;
    GlobalFree(table);
    return ok;
}

int setupPaletteMenu(HWND mainWindow) {
    // Must come before getIndex, so that a newly stored Standard is listed too. Its result is
    // ignored: the other palettes are still worth showing.
    checkForStdPalette(mainWindow);
    ColorMenus m = colorMenus(mainWindow);
    // Counts down because a deletion shifts the positions of the items after it.
    for (HMENU menu : m.palettes)
        if (menu)
            for (int i = GetMenuItemCount(menu); i-- > 0;)
                if (isPaletteItem(GetMenuItemID(menu, i)))
                    DeleteMenu(menu, (UINT)i, MF_BYPOSITION);
    BYTE numbers[CW_PALETTE_INDEX_MAX];
    int count = getIndex(mainWindow, numbers);
    int items = 0;
    for (int i = 0; i < count; i++) {
        char name[CW_PALETTE_NAME_MAX + 2];
        getPaletteName(mainWindow, numbers[i], name, sizeof name);
        // A name the file cannot hold (a damaged file) could never be loaded.
        if (!paletteNameAcceptable(name))
            continue;
        for (HMENU menu : m.palettes)
            if (menu)
                insertItem(menu, PALETTE_ITEM_FIRST + (UINT)items, name);
        // Advances only for accepted names, which keeps the numbers consecutive: if the second of
        // three names is refused, the third gets PALETTE_ITEM_FIRST + 1.
        items++;
    }
    return items;
}

int appendToPaletteMenu(HWND mainWindow, const char *name) {
    if (!name || !*name)
        return 0;
    ColorMenus m = colorMenus(mainWindow);
    if (!m.palettes[0])
        return 0;
    // Both menus carry the same numbers: the pop-up menu's commands are looked
    // up in the menu bar's sub-menu.
    UINT id = nextItemNumber(m.palettes[0]);
    if (!id)
        return 0;
    for (HMENU menu : m.palettes)
        if (menu)
            insertItem(menu, id, name);
    return 1;
}

int removeFromPaletteMenu(HWND mainWindow, const char *name) {
    if (!name)
        return 0;
    ColorMenus m = colorMenus(mainWindow);
    int removed = 0;
    // The bitwise or does not stop at the first success, so both menus are searched; the result is
    // 1 when either lost an item.
    for (HMENU menu : m.palettes)
        if (menu)
            removed |= removeNamed(menu, name);
    return removed;
}

// The palette is read into a temporary block first, so a failed read leaves the current colours
// and name untouched. The table is then copied, the logical palette derived from it, and the GDI
// palette updated in place, so its handle stays valid for those who hold it.
int makePaletteCurrent(HWND mainWindow, const char *name) {
    if (!name || !isNameInUse(mainWindow, name))
        return 0;
    HGLOBAL read = GlobalAlloc(GHND, CW_COLOR_TABLE_BYTES);
    if (!read)
        return 0;
    int ok = getPalette(mainWindow, name, read);
    if (ok) {
        MainEDLock ed(mainWindow);
        ok = ed && ed->hColorTable && ed->hLogPalette;
        if (ok) {
            BlockLock<CWColorTable> from(read), to(ed->hColorTable);
            ok = from && to;
            if (ok)
                memcpy(to.get(), from.get(), sizeof(CWColorTable));
        }
        ok = ok && colorTableToLogPalette(ed->hColorTable, ed->hLogPalette);
        if (ok) {
            BlockLock<LOGPALETTE> lp(ed->hLogPalette);
            if (lp && ed->hPalette)
                SetPaletteEntries(ed->hPalette, 0, CW_PALETTE_COLORS, lp->palPalEntry);
            snprintf(ed->paletteName, sizeof ed->paletteName, "%s", name);
        }
    }
    GlobalFree(read);
    return ok;
}

int doPaletteCheck(HWND mainWindow, UINT command) {
    if (!isPaletteItem(command))
        return 0;
    ColorMenus m = colorMenus(mainWindow);
    char name[CW_PALETTE_NAME_MAX + 2] = {};
    if (!m.palettes[0] ||
        GetMenuString(m.palettes[0], command, name, sizeof name, MF_BYCOMMAND) <= 0)
        return 0;
    // The result is dropped: the 1 below says the command was a palette item, not that the palette
    // could be loaded.
    makePaletteCurrent(mainWindow, name);
    return 1;
}

void makeColorItemsOwnerDrawn(HWND mainWindow) {
    ColorMenus m = colorMenus(mainWindow);
    for (HMENU menu : m.colors) {
        if (!menu)
            continue;
        for (UINT i = 0; i < CW_PALETTE_COLORS; i++) {
            // Item 8 starts a new column, giving two columns of eight. For an owner-drawn item the
            // last argument is no string but a number, which comes back as itemData in
            // HandleDrawItem, here the colour's index.
            UINT flags = MF_BYCOMMAND | MF_OWNERDRAW | (i == 8 ? (UINT)MF_MENUBREAK : 0u);
            ModifyMenu(menu, COLOR_ITEM_FIRST + i, flags, COLOR_ITEM_FIRST + i,
                       (const char *)(uintptr_t)i);
        }
    }
}

void sizeMenuItem(MEASUREITEMSTRUCT *item) {
    if (!item)
        return;
    item->itemWidth = (UINT)(2 * GetSystemMetrics(SM_CXVSCROLL));
    item->itemHeight = (UINT)GetSystemMetrics(SM_CYMENU);
}

int HandleDrawItem(HWND mainWindow, const DRAWITEMSTRUCT *item) {
    if (!item || item->CtlType != ODT_MENU || !item->hDC)
        return 1;
    HDC dc = item->hDC;
    // The check mark's column is left free of the swatch.
    const int w = LOWORD(GetMenuCheckMarkDimensions());
    if (item->itemAction & (ODA_SELECT | ODA_DRAWENTIRE)) {
        RECT r = item->rcItem;
        r.left += w;
        // The frame lies just outside the swatch, which is inset by 2 pixels. A selection change
        // can therefore draw the frame in gray, or paint it over in the menu colour, without
        // redrawing the swatch.
        if (item->itemState & ODS_SELECTED) {
            FrameRect(dc, &r, (HBRUSH)GetStockObject(GRAY_BRUSH));
        } else if (item->itemAction == ODA_SELECT) {
            HBRUSH menu = CreateSolidBrush(GetSysColor(COLOR_MENU));
            FrameRect(dc, &r, menu);
            DeleteObject(menu);
        }
    }
    if (!(item->itemAction & ODA_DRAWENTIRE))
        return 1;

    HPALETTE palette = 0;
    HBITMAP checkOn = 0;
    {
        MainEDLock ed(mainWindow);
        if (ed) {
            palette = ed->hPalette;
            checkOn = ed->hbmCheckOn;
        }
    }
    PALETTEENTRY pe{};
    if (!palette || item->itemData >= CW_PALETTE_COLORS ||
        GetPaletteEntries(palette, (UINT)item->itemData, 1, &pe) != 1)
        return 1;
    RECT swatch = {item->rcItem.left + w + 2, item->rcItem.top + 2, item->rcItem.right - 2,
                   item->rcItem.bottom - 2};
    HBRUSH fill = CreateSolidBrush(RGB(pe.peRed, pe.peGreen, pe.peBlue));
    FillRect(dc, &swatch, fill);
    DeleteObject(fill);
    FrameRect(dc, &swatch, (HBRUSH)GetStockObject(GRAY_BRUSH));

    if ((item->itemState & ODS_CHECKED) && checkOn) {
        BITMAP bm{};
        GetObject(checkOn, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(dc);
        if (mem) {
            // The blit takes its brush from dc, hence the black brush there. Both old objects are
            // put back before the memory DC goes, and checkOn is not deleted because the main
            // window's record holds it. The mark is centred vertically: 12 high in a 20 high item,
            // it starts 4 down.
            HGDIOBJ oldBitmap = SelectObject(mem, checkOn);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
            int menuHeight = item->rcItem.bottom - item->rcItem.top;
            // Black where the mark is black (the brush), the swatch elsewhere.
            BitBlt(dc, item->rcItem.left + 1, item->rcItem.top + (menuHeight - bm.bmHeight) / 2,
                   bm.bmWidth, bm.bmHeight, mem, 0, 0, 0xB8074A);
            SelectObject(dc, oldBrush);
            SelectObject(mem, oldBitmap);
            DeleteDC(mem);
        }
    }
    return 1;
}
