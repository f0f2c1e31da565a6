// The Color menus of the running program: palette items numbered apart after
// removals and chosen from the menu, and the owner-drawn colour swatches
// measured and drawn into a device context.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "colour/palette.h"
#include "colour/palmenu.h"
#include "colour/prof_mgr.h"
#include "core/mained.h"
#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"

#include "running_program.h"

namespace {

// The tests edit the palette menus through the append and remove calls, then send command, measure
// and draw messages to the main window as a menu choice would. What came of it is read back from
// the menus, from the locked editor block or from a bitmap. Menus are looked up by position on
// each call, so moving a submenu breaks the lookups.
class ColorMenus : public shelltest::RunningProgramTest {
protected:
    HMENU palettes() { return GetSubMenu(GetSubMenu(GetMenu(main_), 5), 0); }
    // The lock is needed only to read hPopupMods; the submenu handle is used after it is released.
    HMENU popupPalettes() {
        MainEDLock ed(main_);
        return GetSubMenu(GetSubMenu(GetSubMenu(ed->hPopupMods, 0), 2), 0);
    }
    HMENU colors() { return GetSubMenu(GetSubMenu(GetMenu(main_), 5), 1); }

    struct Row {
        UINT id;
        std::string text;
    };
    // Rows come back in menu order. The buffer holds 63 characters and a terminator, so longer
    // item texts would be cut.
    static std::vector<Row> rows(HMENU m) {
        std::vector<Row> out;
        for (int i = 0; i < GetMenuItemCount(m); i++) {
            char text[64] = {};
            GetMenuString(m, (UINT)i, text, sizeof text, MF_BYPOSITION);
            out.push_back({GetMenuItemID(m, i), text});
        }
        return out;
    }
    // Searches the menu bar's list only, with an exact match in case, and gives 0 when no item has
    // the name.
    UINT idOf(const char *name) {
        for (const Row &r : rows(palettes()))
            if (r.text == name)
                return r.id;
        return 0;
    }
    // A stored palette whose entry 0 is c, m, y, k.
    void store(const char *name, int c, int m, int y, int k) {
        HGLOBAL t = GlobalAlloc(GHND, CW_COLOR_TABLE_BYTES);
        ASSERT_TRUE(fillStandardPalette(t, 0));
        {
            // The inner scope unlocks the table before its handle goes to savePalette.
            BlockLock<CWColorTable> table(t);
            table->entry[0][0] = (int16_t)c, table->entry[0][1] = (int16_t)m;
            table->entry[0][2] = (int16_t)y, table->entry[0][3] = (int16_t)k;
        }
        ASSERT_EQ(savePalette(main_, name, t, nullptr), PALETTE_SAVED);
        // The block stays this helper's own after the save, so it is freed here.
        GlobalFree(t);
    }
    std::vector<int16_t> currentEntry0() {
        MainEDLock ed(main_);
        BlockLock<CWColorTable> t(ed->hColorTable);
        return {t->entry[0][0], t->entry[0][1], t->entry[0][2], t->entry[0][3]};
    }
    std::string currentName() {
        // The returned string is built before ed goes out of scope, so the name is copied while
        // the block is still locked.
        MainEDLock ed(main_);
        return ed->paletteName;
    }
};

TEST_F(ColorMenus, StartUpStoresStandardAndListsItBeforeOther) {
    EXPECT_TRUE(isNameInUse(main_, "Standard"));
    for (HMENU m : {palettes(), popupPalettes()}) {
        std::vector<Row> r = rows(m);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].id, (UINT)PALETTE_ITEM_FIRST);
        EXPECT_EQ(r[0].text, "Standard");
        EXPECT_EQ(r[1].id, (UINT)PALETTE_OTHER_ITEM);
    }
}

// Numbers are never shared after a removal, so the item chosen is the palette
// loaded; once the range is used up the gaps are taken.
TEST_F(ColorMenus, PaletteItemsKeepDistinctNumbersAfterRemovals) {
    for (const char *n : {"Alpha", "Beta", "Gamma"})
        ASSERT_TRUE(appendToPaletteMenu(main_, n));
    // Standard, Alpha, Beta and Gamma hold FIRST to FIRST + 3. With Alpha gone three palettes
    // remain, so numbering by count would give Delta FIRST + 3, which is Gamma's.
    ASSERT_TRUE(removeFromPaletteMenu(main_, "alpha"));  // names match in any case
    ASSERT_TRUE(appendToPaletteMenu(main_, "Delta"));
    for (HMENU m : {palettes(), popupPalettes()}) {
        std::vector<Row> r = rows(m);
        std::vector<std::string> names;
        std::set<UINT> ids;
        for (const Row &row : r) {
            names.push_back(row.text);
            // The set drops duplicates, so it is smaller than the row list if two items share a
            // number.
            ids.insert(row.id);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Standard", "Beta", "Gamma", "Delta", "&Other..."}));
        EXPECT_EQ(ids.size(), r.size()) << "two items share a number";
    }
    EXPECT_EQ(idOf("Delta"), (UINT)PALETTE_ITEM_FIRST + 4);
    EXPECT_EQ(GetMenuItemID(popupPalettes(), 3), idOf("Delta"));

    // Fill the range, free one number in the middle: the next item takes it.
    for (UINT id = PALETTE_ITEM_FIRST + 5; id <= PALETTE_ITEM_LAST; id++)
        ASSERT_TRUE(appendToPaletteMenu(main_, ("P" + std::to_string(id)).c_str()));
    // The loop used up FIRST + 5 to LAST, which leaves Alpha's old FIRST + 1 as the one free
    // number.
    ASSERT_TRUE(appendToPaletteMenu(main_, "Gap"));
    EXPECT_EQ(idOf("Gap"), (UINT)PALETTE_ITEM_FIRST + 1) << "Alpha's number";
    // Gap took the last free number, so an append now fails until Beta's removal frees FIRST + 2.
    EXPECT_FALSE(appendToPaletteMenu(main_, "NoRoom"));
    ASSERT_TRUE(removeFromPaletteMenu(main_, "Beta"));
    ASSERT_TRUE(appendToPaletteMenu(main_, "Late"));
    EXPECT_EQ(idOf("Late"), (UINT)PALETTE_ITEM_FIRST + 2);
    EXPECT_FALSE(removeFromPaletteMenu(main_, "Nowhere"));
}

TEST_F(ColorMenus, ChoosingAPaletteItemMakesItCurrent) {
    store("Warm", 0, 50, 100, 0);
    store("Cool", 100, 20, 0, 10);
    ASSERT_TRUE(appendToPaletteMenu(main_, "Warm"));
    ASSERT_TRUE(appendToPaletteMenu(main_, "Cool"));
    // Removing and appending Warm again parts numbers from positions: Cool keeps FIRST + 2 but
    // stands at position 1, and Warm stands at position 2 with FIRST + 3. A lookup by number minus
    // FIRST would load Warm for Cool.
    ASSERT_TRUE(removeFromPaletteMenu(main_, "Warm"));
    ASSERT_TRUE(appendToPaletteMenu(main_, "Warm"));

    SendMessage(main_, WM_COMMAND, idOf("Cool"), 0);
    EXPECT_EQ(currentName(), "Cool");
    EXPECT_EQ(currentEntry0(), (std::vector<int16_t>{100, 20, 0, 10}));
    SendMessage(main_, WM_COMMAND, idOf("Warm"), 0);
    EXPECT_EQ(currentName(), "Warm");
    EXPECT_EQ(currentEntry0(), (std::vector<int16_t>{0, 50, 100, 0}));
    {
        MainEDLock ed(main_);
        PALETTEENTRY pe{};
        // The GDI palette must follow the colour table, so its entry 0 is compared with the
        // converted CMYK values.
        ASSERT_EQ(GetPaletteEntries(ed->hPalette, 0, 1, &pe), 1u);
        EXPECT_EQ(RGB(pe.peRed, pe.peGreen, pe.peBlue), CMYKtoRGB(0, 50, 100, 0));
    }

    // An item whose palette left the file, and commands that are no palette item.
    ASSERT_TRUE(erasePalette(main_, "Cool"));
    // The menu item outlives the erased palette. The result 1 says the command was a palette item,
    // even though the current palette stays.
    EXPECT_EQ(doPaletteCheck(main_, idOf("Cool")), 1);
    EXPECT_EQ(currentName(), "Warm");
    // This number lies in the palette range but no item holds it here, so it counts as not
    // handled.
    EXPECT_EQ(doPaletteCheck(main_, PALETTE_ITEM_LAST), 0);
    EXPECT_EQ(doPaletteCheck(main_, PALETTE_OTHER_ITEM), 0);
    EXPECT_EQ(doPaletteCheck(main_, 4097), 0);
}

TEST_F(ColorMenus, ColourItemsAreOwnerDrawnInTwoColumns) {
    HMENU popupColors;
    {
        MainEDLock ed(main_);
        popupColors = GetSubMenu(GetSubMenu(GetSubMenu(ed->hPopupMods, 0), 2), 1);
    }
    for (HMENU m : {colors(), popupColors})
        for (UINT i = 0; i < 16; i++) {
            UINT state = GetMenuState(m, COLOR_ITEM_FIRST + i, MF_BYCOMMAND);
            EXPECT_TRUE(state & MF_OWNERDRAW) << i;
            // The break at item 8 starts the second column, giving 0 to 7 and 8 to 15.
            EXPECT_EQ((state & MF_MENUBREAK) != 0, i == 8) << i;
        }
    // Width and height go in as 0, so the sizes checked below come from the handler.
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, COLOR_ITEM_FIRST + 3, 0, 0, 3};
    SendMessage(main_, WM_MEASUREITEM, 0, (LPARAM)&mis);
    EXPECT_EQ((int)mis.itemWidth, 2 * GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ((int)mis.itemHeight, GetSystemMetrics(SM_CYMENU));
}

// The item drawn into a memory bitmap: swatch in the palette's colour inside
// a grey frame, the selection frame, and the check mark in its column.
TEST_F(ColorMenus, ColourItemPixels) {
    const int W = 2 * GetSystemMetrics(SM_CXVSCROLL), H = GetSystemMetrics(SM_CYMENU);
    const int w = LOWORD(GetMenuCheckMarkDimensions());
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would give a
    // monochrome one.
    HBITMAP bm = CreateCompatibleBitmap(screen, W, H);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bm);
    RECT all{0, 0, W, H};
    const COLORREF white = RGB(255, 255, 255), grey = RGB(128, 128, 128);
    auto draw = [&](UINT action, UINT state, UINT index) {
        // For a menu item the hwndItem field carries the menu handle, hence the cast.
        DRAWITEMSTRUCT dis{ODT_MENU, 0, COLOR_ITEM_FIRST + index, action, state, (HWND)colors(), dc, all,
                           index};
        EXPECT_EQ(SendMessage(main_, WM_DRAWITEM, 0, (LPARAM)&dis), 1);
    };
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    draw(ODA_DRAWENTIRE, 0, 2);  // Standard red
    EXPECT_EQ(GetPixel(dc, (w + 2 + W - 2) / 2, H / 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, w + 2, H / 2), grey) << "swatch frame";
    EXPECT_EQ(GetPixel(dc, w, 0), white) << "no selection frame";
    EXPECT_EQ(GetPixel(dc, w / 2, H / 2), white) << "no check mark";

    // The bitmap is not cleared first, so the red checked below may remain from the full draw.
    draw(ODA_SELECT, ODS_SELECTED, 2);
    EXPECT_EQ(GetPixel(dc, w, 0), grey);
    EXPECT_EQ(GetPixel(dc, W - 1, H - 1), grey);
    EXPECT_EQ(GetPixel(dc, (w + W) / 2, H / 2), RGB(255, 0, 0)) << "a selection change keeps the swatch";
    draw(ODA_SELECT, 0, 2);
    // Deselecting paints the frame over in the menu colour; it does not bring back the white
    // underneath.
    EXPECT_EQ(GetPixel(dc, w, 0), GetSysColor(COLOR_MENU));

    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    draw(ODA_DRAWENTIRE, ODS_CHECKED, 12);  // Standard navy, checked
    int black = 0, other = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x <= w; x++) {
            COLORREF p = GetPixel(dc, x, y);
            black += p == RGB(0, 0, 0);
            other += p != RGB(0, 0, 0) && p != white;
        }
    EXPECT_GT(black, 4) << "check mark";
    EXPECT_EQ(other, 0) << "the mark's white leaves the item as it was";
    EXPECT_EQ(GetPixel(dc, (w + W) / 2, H / 2), RGB(0, 0, 128));
    // The bitmap must be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

}  // namespace
