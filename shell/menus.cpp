/*
 * Builds the Font sub-menus from a list box of faces, and greys or checks menu items just as a
 * pop-up opens. setupFontMenu fills the list and fillFontMenus turns it into menu items, whose
 * text doTypeFontFaceCheck later reads back to change the face. setMenuItems copies the window's
 * state into a Shell, finds out by handle which menu is opening, and passes it to the matching
 * rules. HandlePopupMenu raises VIEW_POPUP_MENU while its menu is up, and setMenuItems considers
 * that menu only while the flag is set.
 */
#include "shell/menus.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "colour/palette.h"
#include "core/mained.h"
#include "core/misc.h"
#include "model/document.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "type/attrs.h"
#include "type/glvbind.h"
#include "type/warp.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace {

// Positions in the menu bar and in the Type and Color pop-ups, as the menu
// resources lay them out.
enum { BAR_FILE = 0, BAR_EDIT, BAR_VIEW, BAR_ARRANGE, BAR_TYPE, BAR_COLOR };
enum { TYPE_FONT = 0, TYPE_STYLE = 1, TYPE_SIZE = 2, TYPE_ALIGNMENT = 5, TYPE_TAILORING = 6 };
enum { COLOR_PALETTES = 0, COLOR_COLORS = 1 };
// The pop-up menu's invisible top item holds Arrange, Type and Color.
enum { POP_ARRANGE = 0, POP_TYPE = 1, POP_COLOR = 2 };

// Counts the terminator, so the longest face that fits has 31 characters.
enum { FACE_BYTES = 32 };

// Face names are at most 31 characters, as in a logical font.
char backupFace[FACE_BYTES];

// The order is tied to the command numbers: entry i belongs to command 25345 + i, so the 13 sizes
// take 25345 to 25357. A size added here needs its menu item at the same place.
const int kSizes[] = {9, 10, 12, 14, 18, 20, 24, 28, 32, 48, 64, 72, 96};

// A copy of the MainED fields the menu code reads, taken under one short lock. The functions given
// a Shell can then query other windows without holding that lock; writing to the copy changes
// nothing in the window.
struct Shell {
    HWND draw = 0, toolbox = 0, fontList = 0;
    HMENU popupMods = 0;
    HINSTANCE instance = 0;
    BYTE viewFlags = 0, viewFlags2 = 0, docFlags = 0;
    int elementCount = 0;
    int rows = 1, columns = 1;
};

// Answers 0 and leaves the defaults in s when the window has no MainED.
int shellOf(HWND mainWindow, Shell *s) {
    MainEDLock ed(mainWindow);
    if (!ed)
        return 0;
    s->draw = ed->hwndDraw;
    s->toolbox = ed->hwndToolbox;
    s->fontList = ed->hwndFontList;
    s->popupMods = ed->hPopupMods;
    s->instance = ed->hInstance;
    s->viewFlags = ed->viewFlags;
    s->viewFlags2 = ed->viewFlags2;
    s->docFlags = ed->docFlags;
    s->elementCount = ed->elementCount;
    s->rows = ed->fontMenuRows;
    s->columns = ed->fontMenuColumns;
    return 1;
}

HMENU popupRoot(HMENU popupMods) { return popupMods ? GetSubMenu(popupMods, 0) : 0; }

// ---- the font list ----

struct FaceFill {
    HWND list;
};

// Called once for each family. A family that is empty, unavailable or already listed is skipped
// with 1; 0 comes back only when the list box refuses the string, since its error codes are
// negative.
int addFace(const char *family, void *data) {
    HWND list = static_cast<FaceFill *>(data)->list;
    if (!family || !*family || !glvFontAvailable(family, 400, 0))
        return 1;
    // The manager's families are unique already; the list compares without case.
    if (SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)family) != LB_ERR)
        return 1;
    LRESULT at = SendMessage(list, LB_ADDSTRING, 0, (LPARAM)family);
    return at >= 0;
}

std::string loadText(HINSTANCE inst, UINT id, const char *fallback) {
    char buf[64];
    if (LoadString(inst, id, buf, sizeof buf) > 0)
        return buf;
    return fallback;
}

// Replaces the first item of typeMenu (its Font sub-menu) with a new one.
void rebuildFontMenu(HMENU typeMenu, HWND list, int shown, int total, int rows, int columns,
                     const std::string &more, const std::string &title) {
    if (!typeMenu)
        return;
    // The first item is deleted only if it really opens a sub-menu, so a Type menu without a Font
    // entry loses nothing. DeleteMenu also destroys the old sub-menu.
    if (GetSubMenu(typeMenu, TYPE_FONT))
        DeleteMenu(typeMenu, TYPE_FONT, MF_BYPOSITION);
    HMENU fonts = CreatePopupMenu();
    if (!fonts)
        return;
    // Items per column, counting one extra place for "More...", with the remainder added so that
    // no extra column is started. With 20 rows, 3 columns and 30 faces shown, 31 / 3 + 31 % 3 is
    // 11, so new columns start at items 11 and 22. It stays 0, meaning no breaks, when a single
    // column is enough.
    int perColumn = 0;
    if (columns > 1 && shown > rows - 1)
        perColumn = (shown + 1) / columns + (shown + 1) % columns;
    // A face too long for a font name is left out; the items are numbered by
    // their place in the menu, which is what a font item command looks up.
    int listed = 0;
    // Runs over the whole list and not just the first shown entries, so a later face takes the
    // place of one that was left out.
    for (int i = 0; i < total && listed < shown; ++i) {
        char face[FACE_BYTES] = {};
        LRESULT len = SendMessage(list, LB_GETTEXTLEN, (WPARAM)i, 0);
        if (len < 0 || len >= FACE_BYTES)
            continue;
        SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)face);
        UINT flags = MF_STRING;
        if (perColumn > 0 && listed > 0 && listed % perColumn == 0)
            flags |= MF_MENUBARBREAK;
        AppendMenu(fonts, flags, FONT_ITEM_FIRST + (UINT)listed, face);
        ++listed;
    }
    // Comparing with listed rather than shown means that a face left out for its length also
    // brings up "More...".
    if (total > listed)
        AppendMenu(fonts, MF_STRING, FONT_MORE_ITEM, more.c_str());
    // From here the Type menu owns the new sub-menu, and the next rebuild destroys it along with
    // the item.
    InsertMenu(typeMenu, TYPE_FONT, MF_BYPOSITION | MF_POPUP, (uintptr_t)fonts, title.c_str());
}

// ---- enabling and check marks ----

void enable(HMENU menu, UINT command, bool on) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

void check(HMENU menu, UINT command, bool on) {
    CheckMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Goes by position because font and palette items are also matched by place and text, not by fixed
// command numbers.
void uncheckAll(HMENU menu) {
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i)
        CheckMenuItem(menu, (UINT)i, MF_BYPOSITION | MF_UNCHECKED);
}

// Checks the first item whose text is text: font and palette items carry
// bare names, without accelerator marks.
bool checkByText(HMENU menu, const char *text, bool ignoreCase) {
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        char item[64] = {};
        // Items without text, such as separators, are passed over, so an empty name never matches
        // anything.
        if (GetMenuString(menu, (UINT)i, item, sizeof item, MF_BYPOSITION) <= 0)
            continue;
        if (ignoreCase ? strcasecmp(item, text) == 0 : strcmp(item, text) == 0) {
            CheckMenuItem(menu, (UINT)i, MF_BYPOSITION | MF_CHECKED);
            return true;
        }
    }
    return false;
}

// Shared by the menu bar's Arrange menu and the one in the drawing window's pop-up, so both grey
// their items by the same rule.
void arrangeRule(HMENU menu, bool selection, int tool) {
    for (UINT c = 16385; c <= 16388; ++c)
        enable(menu, c, selection && tool == selectTool);
}

// Sets the items of one menu bar pop-up; which is its position in the bar. Positions without a
// case, Color among them, are left as they are, because their check marks belong to sub-menus
// handled by subMenuChecks.
void topMenuRules(const Shell &s, HMENU menu, int which) {
    const int tool = nWhatTool(s.toolbox);
    const bool selection = s.draw && getDocumentSelect(s.draw);
    const bool changed = (s.docFlags & DOC_CHANGED) != 0;
    const bool hasElements = s.elementCount > 0;
    switch (which) {
    case BAR_FILE:
        enable(menu, 4099, changed && hasElements);
        enable(menu, 4100, hasElements);
        enable(menu, 4101, changed && (s.docFlags & DOC_HAS_FILE));
        enable(menu, 4103, (s.viewFlags & VIEW_PRINTER_PAGE) != 0);
        break;
    case BAR_EDIT: {
        const bool textTyping = tool == textTool;
        const bool elements = selection && tool == selectTool;
        // A change that could not be snapshotted cannot be undone.
        enable(menu, 8193, changed && !(s.docFlags & DOC_NO_UNDO));
        enable(menu, 8194, textTyping || elements);
        enable(menu, 8195, textTyping || elements);
        enable(menu, 8198, textTyping || elements);
        // Text pastes into text, pictures (elements) anywhere else.
        bool paste = tool == textTool ? IsClipboardFormatAvailable(CF_TEXT) != 0
                                      : IsClipboardFormatAvailable(CF_METAFILEPICT) != 0;
        enable(menu, 8197, paste);
        // The select and rotate tools enable this item even with nothing selected; only the text
        // tool needs a selection.
        enable(menu, 8199, tool == selectTool || tool == rotateTool ||
                               (tool == textTool && selection));
        enable(menu, 8200, elements);
        break;
    }
    case BAR_VIEW:
        enable(menu, 12292, !s.draw || getDrawScale(s.draw) != 0);
        check(menu, 12293, (s.viewFlags & VIEW_TOOLBOX) != 0);
        check(menu, 12294, (s.viewFlags & VIEW_RULERS) != 0);
        check(menu, 12295, (s.viewFlags & VIEW_GRID) != 0);
        // This flag works the other way round from its neighbours: the item is checked while the
        // bit is clear.
        check(menu, 12296, (s.viewFlags2 & VIEW2_ROUGH_EDGES) == 0);
        check(menu, 12298, (s.viewFlags & VIEW_SNAP) != 0);
        check(menu, 12300, (s.viewFlags & VIEW_DRAFT) != 0);
        break;
    case BAR_ARRANGE:
        arrangeRule(menu, selection, tool);
        break;
    case BAR_TYPE:
        enable(menu, 25857, selection && tool == textTool);
        enable(menu, 25858, selection && tool == textTool);
        enable(menu, 25859, selection && (tool == selectTool || tool == textTool));
        break;
    default:
        break;
    }
}

void fontChecks(const Shell &s, HMENU menu) {
    char face[FACE_BYTES] = {};
    getCurrentFont(s.draw, face);
    if (checkByText(menu, face, false))
        return;
    // A face the font manager draws with another installed family (the one
    // its configuration names for "Times", say) is not listed by its own
    // name: the family that stands in for it carries the check mark, and the
    // status bar goes on naming the face itself.
    int weight = 400, italic = 0, styleBits = 0;
    getCurrentStyle(s.draw, &weight, &italic, &styleBits);
    char standIn[FACE_BYTES] = {};
    if (face[0] && glvFaceStandIn(face, weight, italic, standIn))
        checkByText(menu, standIn, true);
}

// The first item needs weight 400, upright and no style bits; the other two are independent.
// Weight 700 with italic checks both 25090 and 25091, while weight 600 upright checks none of the
// three.
void styleChecks(const Shell &s, HMENU menu) {
    int weight = 400, italic = 0, styleBits = 0;
    getCurrentStyle(s.draw, &weight, &italic, &styleBits);
    check(menu, 25089, weight == 400 && !italic && styleBits == 0);
    check(menu, 25090, weight == 700);
    check(menu, 25091, italic != 0);
}

void sizeChecks(const Shell &s, HMENU menu) {
    int size = getCurrentSize(s.draw);
    // 25358 is the answer for a size not in the table. Size 14 is entry 3 and checks 25348; size
    // 11 checks 25358.
    UINT item = 25358;
    for (size_t i = 0; i < sizeof kSizes / sizeof kSizes[0]; ++i)
        if (kSizes[i] == size)
            item = 25345 + (UINT)i;
    check(menu, item, true);
}

void alignmentChecks(const Shell &s, HMENU menu) {
    static const UINT kItem[4] = {25601, 25603, 25602, 25604};  // left, right, center, justify
    int j = getCurrentJustification(s.draw);
    // Any other value leaves the menu with no check mark, as subMenuChecks has already cleared it.
    if (j >= 0 && j < 4)
        check(menu, kItem[j], true);
}

// The low two bits are tested together first, then bit 1, then bit 4, so the order decides when
// several are set: flags 5 checks 26115, not 26114. Bit 8 is separate and can add 26369 to the
// others. With flags 3 no item is picked and 26116 is checked; with flags 11 bit 8 takes that
// place and only 26369 is checked.
void tailoringChecks(const Shell &s, HMENU menu) {
    WORD flags = getCurrentElementFlags(s.draw);
    UINT item = 0;
    if ((flags & 3) == 3)
        item = 0;
    else if (flags & 1)
        item = 26115;
    else if (flags & 4)
        item = 26114;
    else
        item = 26113;
    if (item)
        check(menu, item, true);
    const bool stretch = (flags & 8) != 0;
    check(menu, 26369, stretch);
    check(menu, 26116, !item && !stretch);
}

void colorChecks(HWND mainWindow, const Shell &s, HMENU menu) {
    int16_t current[4] = {};
    getCurrentColor(s.draw, current);
    MainEDLock ed(mainWindow);
    if (!ed || !ed->hColorTable)
        return;
    const CWColorTable *table = (const CWColorTable *)GlobalLock(ed->hColorTable);
    if (!table)
        return;
    // All four values must match exactly. The loop does not stop at a match, so equal entries in
    // the table are each checked.
    for (int i = 0; i < CW_PALETTE_COLORS; ++i)
        if (memcmp(table->entry[i], current, sizeof current) == 0)
            check(menu, 27136 + (UINT)i, true);
    GlobalUnlock(ed->hColorTable);
}

void paletteChecks(HWND mainWindow, HMENU menu) {
    char name[32] = {};
    {
        MainEDLock ed(mainWindow);
        if (!ed)
            return;
        // At most 31 bytes are copied into a zeroed buffer of 32, so the name is terminated even
        // if the field is full.
        memcpy(name, ed->paletteName, sizeof name - 1);
    }
    checkByText(menu, name, true);
}

// The check marks of a sub-menu of a Type or Color pop-up; 0 when menu is
// none of them.
int subMenuChecks(HWND mainWindow, const Shell &s, HMENU typeMenu, HMENU colorMenu, HMENU menu) {
    if (!menu)
        return 0;
    struct Row {
        HMENU parent;
        int position;
    };
    // The index of a row selects the case in the switch below, so rows and cases must be changed
    // together.
    const Row rows[] = {{typeMenu, TYPE_FONT},       {typeMenu, TYPE_STYLE},
                        {typeMenu, TYPE_SIZE},       {typeMenu, TYPE_ALIGNMENT},
                        {typeMenu, TYPE_TAILORING},  {colorMenu, COLOR_PALETTES},
                        {colorMenu, COLOR_COLORS}};
    for (int r = 0; r < (int)(sizeof rows / sizeof rows[0]); ++r) {
        // The handle is looked up afresh each time, since rebuildFontMenu replaces the Font
        // sub-menu and a remembered handle would go stale.
        if (!rows[r].parent || GetSubMenu(rows[r].parent, rows[r].position) != menu)
            continue;
        // Some of the functions below only set marks, so the marks from the last opening must be
        // cleared first.
        uncheckAll(menu);
        switch (r) {
        case 0: fontChecks(s, menu); break;
        case 1: styleChecks(s, menu); break;
        case 2: sizeChecks(s, menu); break;
        case 3: alignmentChecks(s, menu); break;
        case 4: tailoringChecks(s, menu); break;
        case 5: paletteChecks(mainWindow, menu); break;
        case 6: colorChecks(mainWindow, s, menu); break;
        }
        return 1;
    }
    return 0;
}

}  // namespace

int setupFontMenu(HWND mainWindow) {
    Shell s;
    if (!shellOf(mainWindow, &s) || !s.fontList)
        return 0;
    // addFace only adds, so without this reset a face that is no longer available would stay in
    // the list.
    SendMessage(s.fontList, LB_RESETCONTENT, 0, 0);
    FaceFill fill{s.fontList};
    glvListFaces(addFace, &fill);
    return fillFontMenus(mainWindow);
}

int fillFontMenus(HWND mainWindow) {
    Shell s;
    if (!shellOf(mainWindow, &s) || !s.fontList)
        return 0;
    // A list box error is negative and counts as no faces.
    LRESULT counted = SendMessage(s.fontList, LB_GETCOUNT, 0, 0);
    const int count = counted > 0 ? (int)counted : 0;

    int rows = s.rows < 1 ? 1 : s.rows;
    int columns = s.columns < 1 ? 1 : (s.columns > 3 ? 3 : s.columns);
    // One cell of the grid is kept for "More...": 20 rows by 2 columns give 39 faces. A 1 by 1
    // grid would give 0, so at least one face is allowed.
    int most = rows * columns - 1;
    if (most < 1)
        most = 1;
    int shown = count < most ? count : most;
    // Menu command numbers stop short of "More...".
    if (shown > (int)(FONT_ITEM_LAST - FONT_ITEM_FIRST + 1))
        shown = (int)(FONT_ITEM_LAST - FONT_ITEM_FIRST + 1);

    const std::string more = loadText(s.instance, 135, "More...");
    const std::string title = loadText(s.instance, 136, "Font");
    HMENU bar = GetMenu(mainWindow);
    // Both menus are built from the same list with the same limits, so a command number means the
    // same face in either of them.
    rebuildFontMenu(bar ? GetSubMenu(bar, BAR_TYPE) : 0, s.fontList, shown, count, rows,
                    columns, more, title);
    HMENU root = popupRoot(s.popupMods);
    rebuildFontMenu(root ? GetSubMenu(root, POP_TYPE) : 0, s.fontList, shown, count, rows,
                    columns, more, title);
    if (bar)
        DrawMenuBar(mainWindow);

    if (glvFontAvailable("TimesNewRomanPS", 400, 0)) {
        strcpy(backupFace, "TimesNewRomanPS");
    } else if (count > 0) {
        // Without the preferred face, the first entry of the list is taken. If that is too long
        // for the buffer, the backup face chosen earlier stays.
        LRESULT len = SendMessage(s.fontList, LB_GETTEXTLEN, 0, 0);
        if (len >= 0 && len < FACE_BYTES)
            SendMessage(s.fontList, LB_GETTEXT, 0, (LPARAM)backupFace);
    }
    setCharBackupFace(backupFace);
    {
        // This is the number of faces in the list, which can be larger than the number of items in
        // the menus.
        MainEDLock ed(mainWindow);
        if (ed)
            ed->fontCount = (int16_t)count;
    }
    return count;
}

void getBackupFont(HWND mainWindow, char *out) {
    (void)mainWindow;
    if (!out)
        return;
    memcpy(out, backupFace, FACE_BYTES);
    out[FACE_BYTES - 1] = 0;
}

// Relies on rebuildFontMenu numbering the items without gaps, so that command - FONT_ITEM_FIRST is
// the position: 20483 reads the item at position 2. The text comes from the menu bar even when the
// item was picked in the drawing window's pop-up, whose Font sub-menu has the same order.
int doTypeFontFaceCheck(HWND mainWindow, UINT command) {
    if (command < FONT_ITEM_FIRST || command > FONT_ITEM_LAST)
        return 0;
    Shell s;
    HMENU bar = GetMenu(mainWindow);
    HMENU type = bar ? GetSubMenu(bar, BAR_TYPE) : 0;
    HMENU fonts = type ? GetSubMenu(type, TYPE_FONT) : 0;
    if (!fonts || !shellOf(mainWindow, &s) || !s.draw)
        return 0;
    char face[FACE_BYTES] = {};
    if (GetMenuString(fonts, command - FONT_ITEM_FIRST, face, sizeof face, MF_BYPOSITION) <= 0)
        return 0;
    // Nothing may return between these two calls, or the wait would not be ended.
    pleaseWait(mainWindow);
    changedFont(s.draw, face);
    goAhead(mainWindow);
    return 1;
}

void setMenuItems(HWND mainWindow, HMENU menu, int index) {
    Shell s;
    if (!menu || !shellOf(mainWindow, &s))
        return;
    HMENU bar = GetMenu(mainWindow);
    // The index alone is not enough, because for a nested pop-up it is the position within its own
    // parent. The Size sub-menu opens with index 2, the same as BAR_VIEW; only the handle tells
    // them apart.
    if (bar && index >= 0 && index < GetMenuItemCount(bar) && GetSubMenu(bar, index) == menu) {
        topMenuRules(s, menu, index);
        return;
    }
    if (bar && subMenuChecks(mainWindow, s, GetSubMenu(bar, BAR_TYPE),
                             GetSubMenu(bar, BAR_COLOR), menu))
        return;
    if (!(s.viewFlags & VIEW_POPUP_MENU))
        return;
    HMENU root = popupRoot(s.popupMods);
    if (!root)
        return;
    if (menu == GetSubMenu(root, POP_ARRANGE)) {
        // The pop-up's Arrange menu sits at a different position from the bar's, so its rule is
        // called directly instead of through topMenuRules.
        arrangeRule(menu, s.draw && getDocumentSelect(s.draw), nWhatTool(s.toolbox));
        return;
    }
    subMenuChecks(mainWindow, s, GetSubMenu(root, POP_TYPE), GetSubMenu(root, POP_COLOR), menu);
}

void HandlePopupMenu(HWND drawWindow, int x, int y) {
    HWND mainWindow = GetParent(drawWindow);
    HMENU root = 0;
    {
        MainEDLock ed(mainWindow);
        if (!ed)
            return;
        root = popupRoot(ed->hPopupMods);
        if (!root)
            return;
        // The flag must be set before the menu is tracked, because the messages that lead to
        // setMenuItems arrive during tracking. The block then ends, so the lock is not held while
        // they are handled.
        ed->viewFlags |= VIEW_POPUP_MENU;
    }
    POINT p = {x - 5, y - 5};
    // TrackPopupMenu expects screen coordinates, while x and y are relative to the drawing window.
    ClientToScreen(drawWindow, &p);
    TrackPopupMenu(root, TPM_LEFTALIGN | TPM_LEFTBUTTON, p.x, p.y, 0, mainWindow, nullptr);
    // Locked again and tested again, since commands and messages may have run in the meantime.
    // Only the pop-up bit is cleared, which keeps changes made to the other view flags.
    MainEDLock ed(mainWindow);
    if (ed)
        ed->viewFlags &= (BYTE)~VIEW_POPUP_MENU;
}
