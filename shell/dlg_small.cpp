/*
 * Fills, checks and applies the Font Size and Preferences dialogs. Fields are read as text with a
 * length check, tested as numbers, then checked for range; a refused value is replaced by the one
 * in force and the dialog stays open. Font Size applies its value to the drawing window before it
 * ends, while Preferences stores to the editor record and leaves the drawing window to
 * bdActionPref after OK. Grid spacing is stored in inches and converted through the unit table
 * only for showing and reading.
 */
#include "shell/dlg_small.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/misc.h"
#include "platform/dialog.h"
#include "platform/kernel.h"
#include "type/attrs.h"
#include "view/draw.h"
#include "view/rulr.h"

namespace {

// Unit names are four strings in a row from STR_UNIT_FIRST, so units 1 to 4 use 112 to 115.
enum { MSG_FONT_SIZE = 464, MSG_GRID_RANGE = 592, STR_RANGE = 180, STR_UNIT_FIRST = 112 };

// The two factors are reciprocals and must be changed together.
struct Unit {
    double inchesPer;  // inches in one unit
    double perInch;    // units in one inch
    double lo, hi;     // grid range in the unit
};
// The order must match the unit name strings. Upper limits follow 22 inches: 22 * 72 = 1584 and 22
// * 6 = 132, while the last row stops at 55, a little under 22 * 2.54 = 55.88.
const Unit kUnits[4] = {
    {1.0, 1.0, 0.1, 22.0},
    {0.013888888888888888, 72.0, 1.0, 1584.0},
    {0.16666666666666666, 6.0, 0.1, 132.0},
    {0.39370078740157477, 2.54, 0.1, 55.0},
};

// Units count from 1, the table from 0. A number outside 1 to 4 falls back to the first row, so
// the index stays within the table.
const Unit &unitOf(int unit) { return kUnits[(unit >= 1 && unit <= 4) ? unit - 1 : 0]; }

// Room for what the edits hold (8 characters) and for anything pasted past it.
enum { EDIT_TEXT = 64 };

void selectAllAndFocus(HWND dialog, int id) {
    // The packed pair is start 0 and end -1, which selects the whole text so that typing replaces
    // it.
    SendDlgItemMessage(dialog, id, EM_SETSEL, 0, MAKELONG(0, -1));
    SetFocus(GetDlgItem(dialog, id));
}

void showSize(HWND dialog, MainED *ed) {
    SetDlgItemInt(dialog, ID_SIZE_EDIT, (UINT)getCurrentSize(ed->hwndDraw), TRUE);
}

// A string that fails to load gives an empty name, so callers can use the buffer without a check.
void unitName(MainED *ed, int unit, char *out, int size) {
    if (LoadString(ed->hInstance, STR_UNIT_FIRST + (UINT)(unit - 1), out, size) <= 0)
        out[0] = 0;
}

void showGrid(HWND dialog, MainED *ed, int unit) {
    char text[CW_NUMBER_TEXT];
    // Shows the stored spacing, not what was typed, so choosing another unit discards an unsaved
    // entry. A spacing of 0.5 inch shows as 36 in unit 2.
    doubleToString(ed->gridSpacing * unitOf(unit).perInch, text);
    SetDlgItemText(dialog, ID_PREF_GRID, text);
}

void showUnit(HWND dialog, MainED *ed, int unit) {
    char name[32];
    unitName(ed, unit, name, sizeof name);
    SetDlgItemText(dialog, ID_PREF_GRID_UNIT, name);
    showGrid(dialog, ed, unit);
}

// The unit the list shows selected: its name among the unit names, 1 when none.
int chosenUnit(HWND dialog, MainED *ed) {
    // The selection is matched by its text and not by its index, so the answer does not depend on
    // the order of the list.
    HWND list = GetDlgItem(dialog, ID_PREF_UNITS);
    int sel = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
    if (sel < 0)
        return 1;
    char text[64];
    // LB_GETTEXT takes no buffer size, so the length must be checked first. A length of 64 is
    // refused too, as the closing zero needs a place.
    int len = (int)SendMessage(list, LB_GETTEXTLEN, (WPARAM)sel, 0);
    if (len < 0 || len >= (int)sizeof text)
        return 1;
    SendMessage(list, LB_GETTEXT, (WPARAM)sel, (LPARAM)text);
    for (int u = 1; u <= 4; ++u) {
        char name[32];
        unitName(ed, u, name, sizeof name);
        if (strcmp(name, text) == 0)
            return u;
    }
    return 1;
}

// A whole text of at most max characters, or false for an overlong one (what
// a paste past the edit's limit could leave).
bool readField(HWND dialog, int id, char *out, int size, int max) {
    // GetDlgItemText cuts the text to fit, so a count of size - 1 may mean that some is missing.
    // With a buffer of 64, 63 is refused whatever max allows.
    int n = GetDlgItemText(dialog, id, out, size);
    return n <= max && n < size - 1;
}

// The grid field: 1 with the spacing in inches, 0 after its message (if any).
int checkGrid(HWND dialog, MainED *ed, int unit, double *inches) {
    char text[EDIT_TEXT];
    if (!readField(dialog, ID_PREF_GRID, text, sizeof text, 8) || !text[0]) {
        MessageBeep(0);
        return 0;
    }
    if (!checkValidNumber(dialog, text, 1, 1))
        return 0;
    // The limits are in the chosen unit, so the comparison comes before the conversion: 36 in unit
    // 2 lies within 1 to 1584 and is then stored as 0.5 inch.
    const Unit &u = unitOf(unit);
    double v = strtod(text, nullptr);
    // A lone "-" or "." reads as 0 and is out of range like any other.
    if (!(v >= u.lo && v <= u.hi)) {
        char lo[CW_NUMBER_TEXT], hi[CW_NUMBER_TEXT], name[32], format[64], range[160];
        doubleToString(u.lo, lo);
        doubleToString(u.hi, hi);
        unitName(ed, unit, name, sizeof name);
        // A replacement for this string must keep three %s, in the order low, high, unit name. The
        // built-in text is used when loading fails.
        if (LoadString(ed->hInstance, STR_RANGE, format, sizeof format) <= 0)
            strcpy(format, "%s and %s %s");
        snprintf(range, sizeof range, format, lo, hi, name);
        popMessage(dialog, MSG_GRID_RANGE, range, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    *inches = v * u.inchesPer;
    return 1;
}

// Accepts whole numbers from 1 to 99 and writes the result only on success. An empty or
// out-of-range field fails without a message from here; the caller restores the field and selects
// it.
int checkMovement(HWND dialog, int *pixels) {
    char text[EDIT_TEXT];
    if (!readField(dialog, ID_PREF_MOVE, text, sizeof text, 2) || !text[0])
        return 0;
    if (!checkValidNumber(dialog, text, 0, 1))
        return 0;
    long v = strtol(text, nullptr, 10);
    if (v < 1 || v > 99)
        return 0;
    *pixels = (int)v;
    return 1;
}

}  // namespace

double unitInchesPer(int unit) { return unitOf(unit).inchesPer; }
double unitPerInch(int unit) { return unitOf(unit).perInch; }
void unitGridRange(int unit, double *lo, double *hi) {
    *lo = unitOf(unit).lo;
    *hi = unitOf(unit).hi;
}

// ---- Font Size ----

int bdInitSize(HWND dialog, WPARAM, LPARAM, MainED *ed) {
    SendDlgItemMessage(dialog, ID_SIZE_EDIT, EM_LIMITTEXT, 3, 0);
    showSize(dialog, ed);
    return 1;
}

int bdCmdSize(HWND dialog, int id, HWND, UINT, MainED *ed) {
    if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
    }
    // Notifications from other controls, such as the edit changing, are reported as handled and do
    // nothing.
    if (id != IDOK)
        return 1;
    char text[EDIT_TEXT];
    bool whole = readField(dialog, ID_SIZE_EDIT, text, sizeof text, 3);
    if (whole && checkValidNumber(dialog, text, 0, 1)) {
        long size = strtol(text, nullptr, 10);
        // The lower limit is exclusive and the upper inclusive: 8 is refused, 9 and 600 pass.
        if (size > 8 && size <= 600) {
            HWND draw = ed->hwndDraw;
            pleaseWait(draw);
            // The size is applied while the dialog is still open, and the result 1 only reports
            // OK, since this dialog's row has no action.
            changedSize(draw, (int)size);
            goAhead(draw);
            EndDialog(dialog, 1);
            return 1;
        }
        popMessage(dialog, MSG_FONT_SIZE, nullptr, 0, MB_ICONEXCLAMATION);
    } else if (!whole) {
        // Overlong text never reaches the number check, so it gets the size message here.
        popMessage(dialog, MSG_FONT_SIZE, nullptr, 0, MB_ICONEXCLAMATION);
    }
    // The size in force comes back, ready to be typed over.
    showSize(dialog, ed);
    selectAllAndFocus(dialog, ID_SIZE_EDIT);
    return 1;
}

// ---- Preferences ----

int bdInitPref(HWND dialog, WPARAM, LPARAM, MainED *ed) {
    SendDlgItemMessage(dialog, ID_PREF_GRID, EM_LIMITTEXT, 8, 0);
    SendDlgItemMessage(dialog, ID_PREF_MOVE, EM_LIMITTEXT, 2, 0);
    // The list is emptied and filled in unit order. It must keep that order, because the selection
    // below is set by index, unit - 1.
    HWND list = GetDlgItem(dialog, ID_PREF_UNITS);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int u = 1; u <= 4; ++u) {
        char name[32];
        unitName(ed, u, name, sizeof name);
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)name);
    }
    // A stored unit outside 1 to 4 opens as unit 1; the record itself changes only on OK.
    int unit = ed->rulerUnits >= 1 && ed->rulerUnits <= 4 ? ed->rulerUnits : 1;
    SendMessage(list, LB_SETCURSEL, (WPARAM)(unit - 1), 0);
    showUnit(dialog, ed, unit);
    SetDlgItemInt(dialog, ID_PREF_MOVE, (UINT)ed->moveThreshold, TRUE);
    return 1;
}

int bdCmdPref(HWND dialog, int id, HWND, UINT code, MainED *ed) {
    switch (id) {
    case ID_PREF_UNITS:
        // Other notifications from the list are ignored, so the grid field is rewritten only when
        // the selection changes.
        if (code == LBN_SELCHANGE)
            showUnit(dialog, ed, chosenUnit(dialog, ed));
        return 1;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return 1;
    case IDOK: {
        int unit = chosenUnit(dialog, ed);
        double inches = 0;
        int pixels = 0;
        // Both fields are checked even if the first fails, so that each refused one gets its
        // stored value back in the same pass.
        int gridOk = checkGrid(dialog, ed, unit, &inches);
        if (!gridOk)
            showGrid(dialog, ed, unit);
        int moveOk = checkMovement(dialog, &pixels);
        if (!moveOk)
            SetDlgItemInt(dialog, ID_PREF_MOVE, (UINT)ed->moveThreshold, TRUE);
        if (!gridOk || !moveOk) {
            // When both fields fail, the grid field gets the focus.
            int bad = gridOk ? ID_PREF_MOVE : ID_PREF_GRID;
            selectAllAndFocus(dialog, bad);
            return 1;
        }
        // Nothing is stored until both checks have passed, so a refusal leaves the record
        // untouched. The grid spacing must be in place before the dialog ends, as bdActionPref
        // reads it from the record.
        ed->rulerUnits = (int16_t)unit;
        ed->gridSpacing = inches;
        ed->moveThreshold = (int16_t)pixels;
        readyRulrUnit(ed->hwndMain);
        EndDialog(dialog, 1);
        return 1;
    }
    default:
        return 1;
    }
}

int bdActionPref(HWND, MainED *ed) {
    if (!ed->hwndDraw)
        return 0;
    // The spacing is handed over even while the grid is hidden, so it is right when the grid is
    // next shown. A repaint is asked for only if the grid is visible, without erasing the
    // background.
    setGridSpacing(ed->hwndDraw, ed->gridSpacing);
    if (ed->viewFlags & VIEW_GRID)
        InvalidateRect(ed->hwndDraw, nullptr, FALSE);
    return 1;
}
