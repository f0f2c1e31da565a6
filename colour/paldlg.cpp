/*
 * Lets the user edit a working copy of the current colour palette and load, save or remove named
 * ones. bdInitPal copies the current tables into the dialog's own, and IDOK copies them back. Bars
 * and edits both lead to applyColorChange, which keeps the CMYK and RGB forms of a colour in step
 * and then has the controls show the stored result. The working tables, names and selected index
 * live in the block reached through MainEDLock; a flag and the id of the edit being typed in keep
 * the dialog's own writes from being taken for input.
 */
#include "colour/paldlg.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "colour/palette.h"
#include "colour/palmenu.h"
#include "colour/prof_mgr.h"
#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// Message groups of the dialog.
enum {
    MSG_OVERWRITE = 624,     // "%s" already exists. Overwrite the palette?
    MSG_STANDARD = 656,      // The Standard palette cannot be replaced...
    MSG_NO_NAME = 672,       // Enter a palette name.
    MSG_REMOVE = 688,        // Are you sure you want to remove this palette?
    MSG_BAD_NAME = 848,      // names the palette file cannot hold
    MSG_NOT_SAVED = 864,     // the file could not be written
    MSG_TOO_MANY = 880       // a 129th palette
};

// Set while the dialog writes its own edits: the EN_CHANGE those writes send
// is not the user typing.
bool updatingControls = false;
// The edit being typed in: it is not rewritten under the user's caret while
// it says what it means.
int typingIn = 0;
// The palette most recently loaded into the dialog: saving under it again
// needs no question.
char szPalNameLastLoaded[CW_PALETTE_NAME_MAX + 1];

// The destructor puts back the earlier value instead of false, so an inner guard cannot clear the
// flag while an outer one still needs it.
struct Updating {
    bool was = updatingControls;
    Updating() { updatingControls = true; }
    ~Updating() { updatingControls = was; }
};

HWND mainOf(HWND dialog) { return mainWindowOf(dialog); }

// A logical-palette block holds 16 entries although the record declares one.
PALETTEENTRY *entriesOf(LOGPALETTE *lp) { return lp->palPalEntry; }

// The selected working colour.
struct Colour {
    int index = 0;
    int16_t cmyk[4] = {};
    BYTE rgb[3] = {};
};

// Copies the colour out under the locks, so callers can update controls with none held. Returns
// false, with *out untouched, when a working table is missing.
bool selected(HWND dialog, Colour *out) {
    MainEDLock ed(dialog);
    if (!ed || !ed->hDlgColorTable || !ed->hDlgLogPalette)
        return false;
    // An index outside the palette is reset in the shared state too, so that later calls work on
    // the same colour as this one.
    int i = ed->dlgColorIndex;
    if (i < 0 || i >= CW_PALETTE_COLORS)
        i = ed->dlgColorIndex = 0;
    BlockLock<CWColorTable> t(ed->hDlgColorTable);
    BlockLock<LOGPALETTE> lp(ed->hDlgLogPalette);
    if (!t || !lp)
        return false;
    out->index = i;
    memcpy(out->cmyk, t->entry[i], sizeof out->cmyk);
    const PALETTEENTRY &pe = entriesOf(lp.get())[i];
    out->rgb[0] = pe.peRed, out->rgb[1] = pe.peGreen, out->rgb[2] = pe.peBlue;
    return true;
}

HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

void repaint(HWND dialog, int id) {
    if (HWND w = item(dialog, id))
        InvalidateRect(w, nullptr, TRUE);
}

void repaintSelection(HWND dialog, int index) {
    repaint(dialog, IDC_PAL_SWATCH_FIRST + index);
    repaint(dialog, IDC_PAL_CURRENT);
    repaint(dialog, IDC_PAL_PREVIOUS);
}

// The division truncates: 128 gives 50, but 127 gives 49. Several channel values share one
// percentage, which typed and bdScrollPal both have to allow for.
int percentOf(int channel) { return channel * 100 / 255; }

// An edit's text as a whole number: digits only, blanks around them allowed;
// an empty edit is 0 when emptyIsZero. Larger numbers are held at 999.
bool editNumber(HWND dialog, int id, bool emptyIsZero, int *value) {
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    const char *s = text;
    while (*s == ' ' || *s == '\t')
        s++;
    // An empty edit sets *value to 0 even when the result is false; any other refused text leaves
    // *value alone.
    if (!*s) {
        *value = 0;
        return emptyIsZero;
    }
    int v = 0, digits = 0;
    // Capping at every digit keeps v small however many digits the text has, so it cannot
    // overflow.
    for (; *s >= '0' && *s <= '9'; s++, digits++)
        v = v * 10 + (*s - '0') > 999 ? 999 : v * 10 + (*s - '0');
    while (*s == ' ' || *s == '\t')
        s++;
    // Anything left after the digits and blanks refuses the whole text, so "12a", "5 5" and "-5"
    // all fail.
    if (*s || !digits)
        return false;
    *value = v;
    return true;
}

// Writing the text sends EN_CHANGE, which would come back through bdCmdPal into typed; the guard
// makes bdCmdPal ignore it.
void setEditNumber(HWND dialog, int id, int value) {
    Updating guard;
    char text[8];
    snprintf(text, sizeof text, "%d", value);
    SetDlgItemText(dialog, id, text);
}

// A bar already in place is left alone to avoid a needless redraw. bdInitPal forces the write
// because it sets the ranges without redrawing.
void setBar(HWND dialog, int id, int pos, bool force) {
    HWND bar = item(dialog, id);
    if (bar && (force || GetScrollPos(bar, SB_CTL) != pos))
        SetScrollPos(bar, SB_CTL, pos, TRUE);
}

// The combo box text cut to its first word; empty when there is none.
void firstWord(HWND dialog, char *name, int size) {
    char text[256] = {};
    GetDlgItemText(dialog, IDC_PAL_NAMES, text, sizeof text);
    const char *s = text;
    while (*s == ' ' || *s == '\t')
        s++;
    // " my reds" yields "my". A word too long for the buffer is cut to size - 1 characters,
    // leaving room for the terminator.
    size_t n = strcspn(s, " \t");
    if (n >= (size_t)size)
        n = (size_t)size - 1;
    memcpy(name, s, n);
    name[n] = '\0';
}

// The name comes from the string resources, with a built-in one to fall back on if the string
// cannot be loaded.
void standardName(char *out, int size) {
    if (LoadString(0, IDS_STANDARD_PALETTE, out, size) <= 0)
        snprintf(out, (size_t)size, "Standard");
}

// Rebuilds the list from the stored index. Names that paletteNameAcceptable refuses are left out,
// so they cannot be picked.
void fillNames(HWND dialog) {
    SendDlgItemMessage(dialog, IDC_PAL_NAMES, CB_RESETCONTENT, 0, 0);
    BYTE numbers[CW_PALETTE_INDEX_MAX];
    int count = getIndex(dialog, numbers);
    for (int i = 0; i < count; i++) {
        char name[CW_PALETTE_NAME_MAX + 2];
        getPaletteName(dialog, numbers[i], name, sizeof name);
        if (paletteNameAcceptable(name))
            SendDlgItemMessage(dialog, IDC_PAL_NAMES, CB_ADDSTRING, 0, (LPARAM)name);
    }
}

// The search starts at -1 and so covers the whole list. A name that is not listed is written into
// the text part instead, and the guard marks either change as the dialog's own.
void selectName(HWND dialog, const char *name) {
    Updating guard;
    LRESULT at = SendDlgItemMessage(dialog, IDC_PAL_NAMES, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name);
    if (at >= 0)
        SendDlgItemMessage(dialog, IDC_PAL_NAMES, CB_SETCURSEL, (WPARAM)at, 0);
    else
        SetDlgItemText(dialog, IDC_PAL_NAMES, name);
}

// Returns 0 for a window that is none of the seven bars, which bdScrollPal takes as not its own.
int scrollBarId(HWND dialog, HWND bar) {
    for (int id = IDC_PAL_CMYK_BAR; id < IDC_PAL_CMYK_BAR + 4; id++)
        if (item(dialog, id) == bar)
            return id;
    for (int id = IDC_PAL_RGB_BAR; id < IDC_PAL_RGB_BAR + 3; id++)
        if (item(dialog, id) == bar)
            return id;
    return 0;
}

// A number typed into an edit: held to 0..100, then set on its bar; an RGB
// percentage becomes the nearest position that shows the same percentage.
void typed(HWND dialog, int id) {
    bool cmyk = id >= IDC_PAL_CMYK_EDIT && id < IDC_PAL_CMYK_EDIT + 4;
    int bar = cmyk ? IDC_PAL_CMYK_BAR + (id - IDC_PAL_CMYK_EDIT) : IDC_PAL_RGB_BAR + (id - IDC_PAL_RGB_EDIT);
    int v;
    // An empty edit counts as 0, so clearing the field sets the bar to 0 instead of refilling the
    // text under the user.
    if (!editNumber(dialog, id, true, &v)) {
        // Not a number: the edit says again what its bar holds.
        int pos = GetScrollPos(item(dialog, bar), SB_CTL);
        setEditNumber(dialog, id, cmyk ? pos : percentOf(pos));
        return;
    }
    if (v > 100)
        v = 100;
    int pos = v;
    if (!cmyk) {
        // For 50 percent the division gives 127, which shows as 49, so the loop steps up to 128.
        // Without that step the typed number and the shown one would disagree.
        pos = v * 255 / 100;
        while (pos < 255 && percentOf(pos) < v)
            pos++;
        while (pos > 0 && percentOf(pos) > v)
            pos--;
    }
    int was = typingIn;
    // A number over 100 is rewritten as 100; one the user is still typing stays.
    typingIn = v == 100 ? 0 : id;
    // showSelectedColor, reached through this call, skips the edit named by typingIn, so the id is
    // set only around it. At 100 nothing is skipped: "250" gets rewritten, while a typed "100"
    // already matches and stays.
    applyColorChange(dialog, bar, pos);
    typingIn = was;
}

void endWithWorkingCopy(HWND dialog) {
    {
        // The inner scope releases the block before EndDialog is called.
        MainEDLock ed(dialog);
        if (ed && ed->hDlgColorTable && ed->hColorTable && ed->hDlgLogPalette && ed->hLogPalette) {
            BlockLock<CWColorTable> from(ed->hDlgColorTable), to(ed->hColorTable);
            if (from && to)
                memcpy(to.get(), from.get(), sizeof(CWColorTable));
            BlockLock<LOGPALETTE> lpFrom(ed->hDlgLogPalette), lpTo(ed->hLogPalette);
            if (lpFrom && lpTo) {
                // The colour table, the logical palette and the GDI palette describe the same
                // colours, so all three are updated together, followed by the name.
                memcpy(lpTo.get(), lpFrom.get(), CW_LOG_PALETTE_BYTES);
                if (ed->hPalette)
                    SetPaletteEntries(ed->hPalette, 0, CW_PALETTE_COLORS, entriesOf(lpTo.get()));
            }
            snprintf(ed->paletteName, sizeof ed->paletteName, "%s", ed->dlgPaletteName);
        }
    }
    // The result 1 tells the caller that the working copy was taken over; Cancel ends with 0.
    EndDialog(dialog, 1);
}

void savePressed(HWND dialog) {
    HWND main = mainOf(dialog);
    char name[64], standard[32];
    firstWord(dialog, name, sizeof name);
    standardName(standard, sizeof standard);
    if (!name[0]) {
        popMessage(dialog, MSG_NO_NAME, nullptr, 0, MB_ICONEXCLAMATION);
        return;
    }
    if (strcasecmp(name, standard) == 0) {
        popMessage(dialog, MSG_STANDARD, nullptr, 0, MB_ICONEXCLAMATION);
        return;
    }
    // Checked before any question, so nothing is asked about a name that
    // could not be stored anyway.
    if (!paletteNameAcceptable(name)) {
        popMessage(dialog, MSG_BAD_NAME, name, 0, MB_ICONEXCLAMATION);
        return;
    }
    // Names compare without regard to case. Saving again under the name last loaded asks nothing;
    // any other existing name needs a Yes.
    if (isNameInUse(dialog, name) && strcasecmp(name, szPalNameLastLoaded) != 0 &&
        popMessage(dialog, MSG_OVERWRITE, name, 1, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    HGLOBAL table = 0;
    {
        // Only the handle is taken under this lock, which is released before savePalette and any
        // message box run.
        MainEDLock ed(dialog);
        table = ed ? ed->hDlgColorTable : 0;
    }
    int isNew = 0;
    int saved = savePalette(dialog, name, table, &isNew);
    if (saved != PALETTE_SAVED) {
        popMessage(dialog, saved == PALETTE_FULL ? MSG_TOO_MANY : saved == PALETTE_BAD_NAME ? MSG_BAD_NAME : MSG_NOT_SAVED,
                   name, 0, MB_ICONEXCLAMATION);
        return;
    }
    {
        MainEDLock ed(dialog);
        if (ed)
            snprintf(ed->dlgPaletteName, sizeof ed->dlgPaletteName, "%.31s", name);
    }
    // The list is refilled first so that selectName can find a new name in it. Loading the palette
    // back also makes it the last loaded one, so the next save under this name asks nothing.
    fillNames(dialog);
    loadDialogPalette(dialog, name);
    // An overwritten palette already has its menu entry; only a new one is appended.
    if (isNew && main)
        appendToPaletteMenu(main, name);
    selectName(dialog, name);
}

void removePressed(HWND dialog) {
    HWND main = mainOf(dialog);
    char name[64], standard[32];
    firstWord(dialog, name, sizeof name);
    standardName(standard, sizeof standard);
    if (!name[0]) {
        popMessage(dialog, MSG_NO_NAME, nullptr, 0, MB_ICONEXCLAMATION);
        return;
    }
    if (strcasecmp(name, standard) == 0) {
        popMessage(dialog, MSG_STANDARD, nullptr, 0, MB_ICONEXCLAMATION);
        return;
    }
    if (popMessage(dialog, MSG_REMOVE, nullptr, 0, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // If the palette could not be erased, the list, the menu and the working copy all stay as they
    // were.
    if (!erasePalette(dialog, name))
        return;
    LRESULT at = SendDlgItemMessage(dialog, IDC_PAL_NAMES, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name);
    if (at >= 0)
        SendDlgItemMessage(dialog, IDC_PAL_NAMES, CB_DELETESTRING, (WPARAM)at, 0);
    // The working copy becomes Standard whichever palette was being edited, so unsaved colour
    // changes are dropped here.
    loadDialogPalette(dialog, standard);
    if (main)
        removeFromPaletteMenu(main, name);
    // The current palette no longer exists: Standard takes its place, so the
    // menus never check a palette that is gone.
    bool wasCurrent;
    {
        // The comparison is made under the lock, but makePaletteCurrent is called after its
        // release.
        MainEDLock ed(dialog);
        wasCurrent = ed && strcasecmp(ed->paletteName, name) == 0;
    }
    if (wasCurrent && main)
        makePaletteCurrent(main, standard);
    // The name is read back instead of assumed to be Standard, because loading may have failed and
    // left the earlier one. The zeroed buffer takes 31 bytes at most, so it stays terminated.
    char editing[32] = {};
    {
        MainEDLock ed(dialog);
        if (ed)
            memcpy(editing, ed->dlgPaletteName, sizeof editing - 1);
    }
    selectName(dialog, editing);
    showSelectedColor(dialog, 0);
}

}  // namespace

void selectDialogColor(HWND dialog, int index) {
    if (index < 0 || index >= CW_PALETTE_COLORS)
        return;
    int old;
    {
        MainEDLock ed(dialog);
        if (!ed)
            return;
        old = ed->dlgColorIndex;
        ed->dlgColorIndex = (int16_t)index;
    }
    // The swatch that loses the selection has to be redrawn as well, or it would keep its marking.
    if (old != index)
        repaint(dialog, IDC_PAL_SWATCH_FIRST + old);
    repaintSelection(dialog, index);
    showSelectedColor(dialog, 0);
}

// Brings the bars and edits in line with the stored colour, writing only what differs. force
// applies to the bars alone.
void showSelectedColor(HWND dialog, int force) {
    Colour c;
    if (!selected(dialog, &c))
        return;
    for (int k = 0; k < 4; k++) {
        setBar(dialog, IDC_PAL_CMYK_BAR + k, c.cmyk[k], force != 0);
        int id = IDC_PAL_CMYK_EDIT + k, shown;
        // An empty edit counts as wrong here, unlike in typed, so it is filled in unless the user
        // is typing in it.
        if (id != typingIn && (!editNumber(dialog, id, false, &shown) || shown != c.cmyk[k]))
            setEditNumber(dialog, id, c.cmyk[k]);
    }
    for (int k = 0; k < 3; k++) {
        setBar(dialog, IDC_PAL_RGB_BAR + k, c.rgb[k], force != 0);
        int id = IDC_PAL_RGB_EDIT + k, shown;
        if (id != typingIn && (!editNumber(dialog, id, false, &shown) || shown != percentOf(c.rgb[k])))
            setEditNumber(dialog, id, percentOf(c.rgb[k]));
    }
}

// Stores one channel of the selected colour and derives the other form from it. Positions are held
// to 0..100 for CMYK bars and 0..255 for RGB bars; any other id is ignored.
void applyColorChange(HWND dialog, int scrollBarId, int position) {
    bool cmyk = scrollBarId >= IDC_PAL_CMYK_BAR && scrollBarId < IDC_PAL_CMYK_BAR + 4;
    bool rgb = scrollBarId >= IDC_PAL_RGB_BAR && scrollBarId < IDC_PAL_RGB_BAR + 3;
    if (!cmyk && !rgb)
        return;
    int top = cmyk ? 100 : 255;
    position = position < 0 ? 0 : position > top ? top : position;
    setBar(dialog, scrollBarId, position, false);
    int index = 0;
    {
        MainEDLock ed(dialog);
        if (!ed || !ed->hDlgColorTable || !ed->hDlgLogPalette)
            return;
        index = ed->dlgColorIndex;
        if (index < 0 || index >= CW_PALETTE_COLORS)
            return;
        BlockLock<CWColorTable> t(ed->hDlgColorTable);
        BlockLock<LOGPALETTE> lp(ed->hDlgLogPalette);
        if (!t || !lp)
            return;
        int16_t *e = t->entry[index];
        PALETTEENTRY &pe = entriesOf(lp.get())[index];
        if (cmyk) {
            e[scrollBarId - IDC_PAL_CMYK_BAR] = (int16_t)position;
            // All four inks decide the RGB value, so one moved CMYK bar can change all three RGB
            // channels.
            COLORREF c = CMYKtoRGB(e[0], e[1], e[2], e[3]);
            pe.peRed = GetRValue(c), pe.peGreen = GetGValue(c), pe.peBlue = GetBValue(c);
        } else {
            BYTE *channel[3] = {&pe.peRed, &pe.peGreen, &pe.peBlue};
            *channel[scrollBarId - IDC_PAL_RGB_BAR] = (BYTE)position;
            // The existing black goes in and is kept; only cyan, magenta and yellow are replaced.
            // Moving an RGB bar therefore never moves the black bar.
            const CWCMYK *back = RGBtoCMYK(RGB(pe.peRed, pe.peGreen, pe.peBlue), e[3]);
            e[0] = back->c, e[1] = back->m, e[2] = back->y;
        }
        // Only the changed entry is sent to the GDI palette, ahead of the repaint below that shows
        // it.
        if (ed->hDlgPalette)
            SetPaletteEntries(ed->hDlgPalette, (UINT)index, 1, &pe);
    }
    repaintSelection(dialog, index);
    showSelectedColor(dialog, 0);
}

// Returns 0 for a missing or unknown name. On success the swatches are repainted, but the bars and
// edits are left to the caller, which is why bdCmdPal follows up with showSelectedColor.
int loadDialogPalette(HWND dialog, const char *name) {
    if (!name || !isNameInUse(dialog, name))
        return 0;
    // The palette is read into a block of its own, so a failed read leaves the working copy
    // untouched.
    HGLOBAL read = GlobalAlloc(GHND, CW_COLOR_TABLE_BYTES);
    if (!read)
        return 0;
    int ok = getPalette(dialog, name, read);
    if (ok) {
        MainEDLock ed(dialog);
        ok = ed && ed->hDlgColorTable && ed->hDlgLogPalette;
        if (ok) {
            BlockLock<CWColorTable> from(read), to(ed->hDlgColorTable);
            ok = from && to;
            if (ok)
                memcpy(to.get(), from.get(), sizeof(CWColorTable));
        }
        // The RGB entries are derived from the working table, so this has to follow the copy into
        // it.
        ok = ok && colorTableToLogPalette(ed->hDlgColorTable, ed->hDlgLogPalette);
        if (ok) {
            BlockLock<LOGPALETTE> lp(ed->hDlgLogPalette);
            if (lp && ed->hDlgPalette)
                SetPaletteEntries(ed->hDlgPalette, 0, CW_PALETTE_COLORS, entriesOf(lp.get()));
            // Both names change only once the colours are in place; savePressed relies on the
            // second to decide whether to ask.
            snprintf(ed->dlgPaletteName, sizeof ed->dlgPaletteName, "%s", name);
            snprintf(szPalNameLastLoaded, sizeof szPalNameLastLoaded, "%s", name);
        }
    }
    GlobalFree(read);
    if (ok) {
        // The loop relies on consecutive control ids, from the first swatch through to the
        // previous-colour field.
        for (int id = IDC_PAL_SWATCH_FIRST; id <= IDC_PAL_PREVIOUS; id++)
            repaint(dialog, id);
    }
    return ok;
}

BOOL bdInitPal(HWND dialog) {
    HWND main = mainOf(dialog);
    // This runs before the names are listed and looked up further down, so those steps see its
    // outcome.
    if (main)
        checkForStdPalette(main);
    char standard[32];
    standardName(standard, sizeof standard);
    char name[32] = {};
    {
        MainEDLock ed(dialog);
        // Without the tables the dialog still opens, but its list, ranges and controls are left
        // unset.
        if (!ed || !ed->hColorTable || !ed->hDlgColorTable || !ed->hLogPalette || !ed->hDlgLogPalette)
            return TRUE;
        {
            BlockLock<CWColorTable> from(ed->hColorTable), to(ed->hDlgColorTable);
            if (from && to)
                memcpy(to.get(), from.get(), sizeof(CWColorTable));
            BlockLock<LOGPALETTE> lpFrom(ed->hLogPalette), lpTo(ed->hDlgLogPalette);
            if (lpFrom && lpTo) {
                memcpy(lpTo.get(), lpFrom.get(), CW_LOG_PALETTE_BYTES);
                if (ed->hDlgPalette)
                    SetPaletteEntries(ed->hDlgPalette, 0, CW_PALETTE_COLORS, entriesOf(lpTo.get()));
            }
        }
        memcpy(name, ed->paletteName, sizeof name - 1);
    }
    {
        Updating guard;
        SendDlgItemMessage(dialog, IDC_PAL_NAMES, CB_LIMITTEXT, CW_PALETTE_NAME_MAX, 0);
        fillNames(dialog);
    }
    // A current palette that is no longer stored is shown under the standard name. Only the name
    // changes; the colours copied above remain.
    if (!isNameInUse(dialog, name))
        snprintf(name, sizeof name, "%s", standard);
    selectName(dialog, name);
    snprintf(szPalNameLastLoaded, sizeof szPalNameLastLoaded, "%s", name);
    {
        MainEDLock ed(dialog);
        if (ed) {
            snprintf(ed->dlgPaletteName, sizeof ed->dlgPaletteName, "%s", name);
            ed->dlgColorIndex = 0;
        }
    }
    // The ranges must be in place before showSelectedColor sets positions, since a scroll bar
    // holds a position to its range: 255 would not survive a range of 0 to 100.
    for (int k = 0; k < 4; k++)
        SetScrollRange(item(dialog, IDC_PAL_CMYK_BAR + k), SB_CTL, 0, 100, FALSE);
    for (int k = 0; k < 3; k++)
        SetScrollRange(item(dialog, IDC_PAL_RGB_BAR + k), SB_CTL, 0, 255, FALSE);
    showSelectedColor(dialog, 1);
    {
        Updating guard;
        for (int k = 0; k < 4; k++)
            SendDlgItemMessage(dialog, IDC_PAL_CMYK_EDIT + k, EM_LIMITTEXT, 3, 0);
        for (int k = 0; k < 3; k++)
            SendDlgItemMessage(dialog, IDC_PAL_RGB_EDIT + k, EM_LIMITTEXT, 3, 0);
    }
    return TRUE;
}

BOOL bdCmdPal(HWND dialog, int id, UINT notification) {
    switch (id) {
    case IDOK:
        endWithWorkingCopy(dialog);
        return TRUE;
    case IDCANCEL:
        // Cancel leaves the working copy unused. Palettes already saved or removed during the
        // session stay that way.
        EndDialog(dialog, 0);
        return TRUE;
    case IDC_PAL_REVERT: {
        // loadDialogPalette writes its argument into dlgPaletteName, so it gets a local copy;
        // passing the field itself would make source and target overlap.
        char name[32] = {};
        {
            MainEDLock ed(dialog);
            if (ed)
                memcpy(name, ed->dlgPaletteName, sizeof name - 1);
        }
        if (loadDialogPalette(dialog, name))
            showSelectedColor(dialog, 0);
        return TRUE;
    }
    case IDC_PAL_SAVE:
        savePressed(dialog);
        return TRUE;
    case IDC_PAL_REMOVE:
        removePressed(dialog);
        return TRUE;
    case IDC_PAL_NAMES:
        // A selection the dialog makes itself loads nothing.
        if (notification == CBN_SELCHANGE && !updatingControls) {
            // When CBN_SELCHANGE arrives, the text part still shows the old name, so the new one
            // is read from the list by its index.
            LRESULT at = SendDlgItemMessage(dialog, IDC_PAL_NAMES, CB_GETCURSEL, 0, 0);
            LRESULT len = at >= 0 ? SendDlgItemMessage(dialog, IDC_PAL_NAMES, CB_GETLBTEXTLEN, (WPARAM)at, 0) : -1;
            char name[CW_PALETTE_NAME_MAX + 2] = {};
            // CB_GETLBTEXT copies without any size limit, so the length is checked against the
            // buffer first.
            if (len >= 0 && len <= CW_PALETTE_NAME_MAX) {
                SendDlgItemMessage(dialog, IDC_PAL_NAMES, CB_GETLBTEXT, (WPARAM)at, (LPARAM)name);
                if (loadDialogPalette(dialog, name))
                    showSelectedColor(dialog, 0);
            }
        }
        return TRUE;
    }
    bool edit = (id >= IDC_PAL_CMYK_EDIT && id < IDC_PAL_CMYK_EDIT + 4) ||
                (id >= IDC_PAL_RGB_EDIT && id < IDC_PAL_RGB_EDIT + 3);
    if (edit) {
        if (notification == EN_CHANGE && !updatingControls)
            typed(dialog, id);
        return TRUE;
    }
    return FALSE;
}

BOOL bdScrollPal(HWND dialog, int code, HWND scrollBar) {
    int id = scrollBarId(dialog, scrollBar);
    // Other scroll codes from the dialog's own bars count as handled but change nothing.
    if (!id || (code != SB_LINEUP && code != SB_LINEDOWN))
        return id != 0;
    int pos = GetScrollPos(scrollBar, SB_CTL);
    // The up arrow raises the value, the reverse of an ordinary vertical scroll bar.
    int step = code == SB_LINEUP ? 1 : -1;
    if (id < IDC_PAL_RGB_BAR) {
        pos += step;
    } else {
        // One click moves the shown percentage by one.
        int shown = percentOf(pos);
        // Going up from 128 (50 percent), 129 and 130 still show 50, so the loop stops at 131,
        // which shows 51. The bounds end it at either limit, and a step beyond one, such as 256,
        // is pulled back below.
        do
            pos += step;
        while (pos > 0 && pos < 255 && percentOf(pos) == shown);
    }
    int low = 0, high = 0;
    GetScrollRange(scrollBar, SB_CTL, &low, &high);
    pos = pos < low ? low : pos > high ? high : pos;
    applyColorChange(dialog, id, pos);
    return TRUE;
}
