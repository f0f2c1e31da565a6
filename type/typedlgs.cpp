/*
 * Lets the user pick a face, a set of type attributes or a kerning value, and applies the choice
 * once OK has been accepted. The init routines fill the controls from the drawing window's current
 * attributes, the command routines check the input, and the actions hand the result to the
 * changedFont family of functions. The halves meet in file-level state: gChosen carries checked
 * values from OK to the action, and gCurrent holds what Type Specs opened with, for comparison at
 * OK. Init must therefore run before the command routine, and an action only after an OK. Rejected
 * input leaves the dialog open and gChosen untouched.
 */
#include "type/typedlgs.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/misc.h"
#include "platform/dialog.h"
#include "platform/kernel.h"
#include "type/attrs.h"

namespace {

// String STR_SIZE_COUNT holds the number of preset sizes as text, and the strings right after it
// hold the sizes themselves.
enum { MSG_FONT_SIZE = 464, MSG_KERN_RANGE = 480, STR_SIZE_COUNT = 96 };
enum { FACE_TEXT = 32, EDIT_TEXT = 64 };

// Chosen between OK and the action that follows it.
struct Chosen {
    char face[FACE_TEXT];
    int size;
    int weight, italic, styleBits;
    int mask;
    double kern;
};
// Font and Type Specs both write face, so an action has to run before the other dialog's OK
// replaces it.
Chosen gChosen;

// The current attributes, copied when Type Specs opens.
struct Current {
    char face[FACE_TEXT];
    int size;
    int weight, italic, styleBits;
};
Current gCurrent;

// Cuts a longer name to 31 characters and always ends it with a zero; out must have room for
// FACE_TEXT bytes.
void copyFace(char *out, const char *in) {
    snprintf(out, FACE_TEXT, "%s", in);
}

// Every face of the hidden font list, in its order.
void fillFaces(HWND list, MainED *ed) {
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    HWND faces = ed->hwndFontList;
    int n = faces ? (int)SendMessage(faces, LB_GETCOUNT, 0, 0) : 0;
    for (int i = 0; i < n; ++i) {
        // The length leaves out the terminating zero, so 31 characters still fit in face and 32 do
        // not. An error comes back negative and is skipped too.
        int len = (int)SendMessage(faces, LB_GETTEXTLEN, (WPARAM)i, 0);
        if (len < 0 || len >= FACE_TEXT)
            continue;  // a name the records cannot hold is never chosen
        char face[FACE_TEXT];
        SendMessage(faces, LB_GETTEXT, (WPARAM)i, (LPARAM)face);
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)face);
    }
}

void selectFace(HWND list, const char *face) {
    // Starting at -1 searches the list from its top. When the face is missing, -1 goes to
    // LB_SETCURSEL and clears the selection, which Type Specs later reads as "keep the face".
    int at = (int)SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)face);
    SendMessage(list, LB_SETCURSEL, (WPARAM)(at >= 0 ? at : -1), 0);
}

// The selected face of a list into out; false without a selection.
bool selectedFace(HWND list, char *out) {
    int sel = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
    if (sel < 0)
        return false;
    // LB_GETTEXT takes no buffer size, so the length has to be checked before the copy; out must
    // hold FACE_TEXT bytes.
    int len = (int)SendMessage(list, LB_GETTEXTLEN, (WPARAM)sel, 0);
    if (len < 0 || len >= FACE_TEXT)
        return false;
    SendMessage(list, LB_GETTEXT, (WPARAM)sel, (LPARAM)out);
    return true;
}

bool hasDigit(const char *s) {
    for (; *s; ++s)
        if (std::isdigit((unsigned char)*s))
            return true;
    return false;
}

// A field's whole text, false when it holds more than max characters.
bool readField(HWND dialog, int id, char *out, int size, int max) {
    // GetDlgItemText cuts the text silently at size - 1 characters, so a result that fills the
    // buffer counts as too long even if max would allow it.
    int n = GetDlgItemText(dialog, id, out, size);
    return n <= max && n < size - 1;
}

void selectAllAndFocus(HWND dialog, int id, UINT selMessage) {
    SendDlgItemMessage(dialog, id, selMessage, 0, MAKELONG(0, -1));
    SetFocus(GetDlgItem(dialog, id));
}

void showKern(HWND dialog, MainED *ed) {
    char text[CW_NUMBER_TEXT];
    doubleToString(getCurrentKerning(ed->hwndDraw), text);
    SetDlgItemText(dialog, ID_KERN_EDIT, text);
}

// Normal, Bold and Italic follow one rule: Normal alone, or any of Bold and Italic.
void clickStyle(HWND dialog, int id) {
    // The state read here is taken as the one before the click, and the code sets the new state
    // itself. With Bold and Italic both on, clicking Bold leaves Italic; clicking Italic then
    // leaves neither, so Normal comes on.
    bool checked = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    if (id == ID_SPECS_NORMAL) {
        if (!checked) {
            CheckDlgButton(dialog, ID_SPECS_NORMAL, BST_CHECKED);
            CheckDlgButton(dialog, ID_SPECS_BOLD, BST_UNCHECKED);
            CheckDlgButton(dialog, ID_SPECS_ITALIC, BST_UNCHECKED);
        }
        return;
    }
    int other = id == ID_SPECS_BOLD ? ID_SPECS_ITALIC : ID_SPECS_BOLD;
    if (checked) {
        CheckDlgButton(dialog, id, BST_UNCHECKED);
        if (IsDlgButtonChecked(dialog, other) != BST_CHECKED)
            CheckDlgButton(dialog, ID_SPECS_NORMAL, BST_CHECKED);
    } else {
        CheckDlgButton(dialog, ID_SPECS_NORMAL, BST_UNCHECKED);
        CheckDlgButton(dialog, id, BST_CHECKED);
    }
}

void showSpecsSize(HWND dialog) {
    char text[16];
    snprintf(text, sizeof text, "%d", gCurrent.size);
    SetDlgItemText(dialog, ID_SPECS_SIZE, text);
}

}  // namespace

// Init clears the mask, so it reads 0 after a cancelled dialog and otherwise keeps its value until
// Type Specs opens again.
int typeSpecsChangeMask(void) { return gChosen.mask; }

// ---- Font ----

int bdInitFonts(HWND dialog, WPARAM, LPARAM, MainED *ed) {
    HWND list = GetDlgItem(dialog, ID_FONTS_LIST);
    fillFaces(list, ed);
    char face[FACE_TEXT];
    getCurrentFont(ed->hwndDraw, face);
    selectFace(list, face);
    return 1;
}

int bdCmdFonts(HWND dialog, int id, HWND, UINT code, MainED *) {
    if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
    }
    bool ok = id == IDOK || (id == ID_FONTS_LIST && code == LBN_DBLCLK);
    if (!ok)
        return 1;
    char face[FACE_TEXT];
    if (!selectedFace(GetDlgItem(dialog, ID_FONTS_LIST), face))
        return 1;  // nothing chosen: the dialog stays
    // Stored before the dialog ends, because the list is gone by the time bdActionFonts needs the
    // name.
    copyFace(gChosen.face, face);
    EndDialog(dialog, 1);
    return 1;
}

int bdActionFonts(HWND, MainED *ed) {
    HWND draw = ed->hwndDraw;
    pleaseWait(draw);
    int r = changedFont(draw, gChosen.face);
    goAhead(draw);
    return r;
}

// ---- Type Specs ----

int bdInitType(HWND dialog, WPARAM, LPARAM, MainED *ed) {
    HWND draw = ed->hwndDraw;
    getCurrentFont(draw, gCurrent.face);
    gCurrent.size = getCurrentSize(draw);
    getCurrentStyle(draw, &gCurrent.weight, &gCurrent.italic, &gCurrent.styleBits);
    gChosen.mask = 0;

    HWND list = GetDlgItem(dialog, ID_SPECS_FACES);
    fillFaces(list, ed);
    selectFace(list, gCurrent.face);
    // The name is shown even when the list has no such face and nothing is selected there.
    SetDlgItemText(dialog, ID_SPECS_FACE, gCurrent.face);

    HWND combo = GetDlgItem(dialog, ID_SPECS_SIZE);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    char text[16];
    int count = 0;
    // A count of "12" loads strings 97 to 108. A missing count string leaves the list empty, and
    // the loop stops at 32 entries whatever the count says.
    if (LoadString(ed->hInstance, STR_SIZE_COUNT, text, sizeof text) > 0)
        count = atoi(text);
    for (int i = 0; i < count && i < 32; ++i)
        if (LoadString(ed->hInstance, STR_SIZE_COUNT + 1 + (UINT)i, text, sizeof text) > 0)
            SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)text);
    SendMessage(combo, CB_LIMITTEXT, 3, 0);
    showSpecsSize(dialog);

    // Upright text of weight 400 with styleBits set checks none of the three buttons. OK reads
    // that as 400 and upright, equal to the current values, so no style change results.
    bool normal = gCurrent.weight == 400 && gCurrent.italic == 0 && gCurrent.styleBits == 0;
    CheckDlgButton(dialog, ID_SPECS_NORMAL, normal ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, ID_SPECS_BOLD, gCurrent.weight == 700 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, ID_SPECS_ITALIC, gCurrent.italic ? BST_CHECKED : BST_UNCHECKED);
    return 1;
}

int bdCmdType(HWND dialog, int id, HWND, UINT code, MainED *) {
    switch (id) {
    case ID_SPECS_FACES:
        if (code == LBN_SELCHANGE) {
            char face[FACE_TEXT];
            if (selectedFace(GetDlgItem(dialog, ID_SPECS_FACES), face))
                SetDlgItemText(dialog, ID_SPECS_FACE, face);
        }
        return 1;
    case ID_SPECS_NORMAL:
    case ID_SPECS_BOLD:
    case ID_SPECS_ITALIC:
        if (code == BN_CLICKED)
            clickStyle(dialog, id);
        return 1;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return 1;
    case IDOK:
        break;
    default:
        return 1;
    }
    // Collected in locals and copied to gChosen only after every check has passed.
    int mask = 0;
    // Face: no selection (the current face is not installed) keeps the face.
    char face[FACE_TEXT];
    copyFace(face, gCurrent.face);
    char picked[FACE_TEXT];
    if (selectedFace(GetDlgItem(dialog, ID_SPECS_FACES), picked) &&
        strcmp(picked, gCurrent.face) != 0) {
        copyFace(face, picked);
        mask |= SPECS_FACE;
    }
    // Size.
    char text[EDIT_TEXT];
    bool whole = readField(dialog, ID_SPECS_SIZE, text, sizeof text, 3);
    if (!whole || !text[0]) {
        popMessage(dialog, MSG_FONT_SIZE, nullptr, 0, MB_ICONEXCLAMATION);
        showSpecsSize(dialog);
        selectAllAndFocus(dialog, ID_SPECS_SIZE, CB_SETEDITSEL);
        return 1;
    }
    if (!checkValidNumber(dialog, text, 0, 1)) {
        showSpecsSize(dialog);
        selectAllAndFocus(dialog, ID_SPECS_SIZE, CB_SETEDITSEL);
        return 1;
    }
    // Text that passed the check but has no digit counts as size 0, which the range test below
    // turns away.
    long size = hasDigit(text) ? strtol(text, nullptr, 10) : 0;
    // The range applies only to a changed size: a current size of 8 may stay at 8, but going from
    // 12 to 8 is refused.
    if (size != gCurrent.size) {
        if (size < 9 || size > 600) {
            popMessage(dialog, MSG_FONT_SIZE, nullptr, 0, MB_ICONEXCLAMATION);
            showSpecsSize(dialog);
            selectAllAndFocus(dialog, ID_SPECS_SIZE, CB_SETEDITSEL);
            return 1;
        }
        mask |= SPECS_SIZE;
    }
    // Style: styleBits stay as they are.
    int weight = 400, italic = 0;
    if (IsDlgButtonChecked(dialog, ID_SPECS_NORMAL) != BST_CHECKED) {
        weight = IsDlgButtonChecked(dialog, ID_SPECS_BOLD) == BST_CHECKED ? 700 : 400;
        italic = IsDlgButtonChecked(dialog, ID_SPECS_ITALIC) == BST_CHECKED ? 1 : 0;
    }
    if (weight != gCurrent.weight || italic != gCurrent.italic)
        mask |= SPECS_STYLE;

    copyFace(gChosen.face, face);
    gChosen.size = (int)size;
    gChosen.weight = weight;
    gChosen.italic = italic;
    gChosen.styleBits = gCurrent.styleBits;
    gChosen.mask = mask;
    EndDialog(dialog, 1);
    return 1;
}

// Each attribute is applied only if its mask bit is set, so an OK without changes does nothing
// here and still answers 1.
int bdActionType(HWND, MainED *ed) {
    HWND draw = ed->hwndDraw;
    pleaseWait(draw);
    if (gChosen.mask & SPECS_FACE)
        changedFont(draw, gChosen.face);
    if (gChosen.mask & SPECS_SIZE)
        changedSize(draw, gChosen.size);
    if (gChosen.mask & SPECS_STYLE)
        changedStyle(draw, gChosen.weight, gChosen.italic, gChosen.styleBits);
    goAhead(draw);
    return 1;
}

// ---- Kerning ----

int bdInitKerning(HWND dialog, WPARAM, LPARAM, MainED *ed) {
    // Typing stops at the same 6 characters that bdCmdKerning accepts; the check there is still
    // needed for longer text that gets in another way.
    SendDlgItemMessage(dialog, ID_KERN_EDIT, EM_LIMITTEXT, 6, 0);
    showKern(dialog, ed);
    return 1;
}

int bdCmdKerning(HWND dialog, int id, HWND, UINT, MainED *ed) {
    if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
    }
    if (id != IDOK)
        return 1;
    char text[EDIT_TEXT];
    bool whole = readField(dialog, ID_KERN_EDIT, text, sizeof text, 6);
    if (whole && !text[0]) {
        MessageBeep(0);
    } else if (!whole || !hasDigit(text)) {
        // A paste past the limit, or a sign or separator without a digit.
        popMessage(dialog, 496, nullptr, 0, MB_ICONEXCLAMATION);
    } else if (checkValidNumber(dialog, text, 1, 1)) {
        double x = strtod(text, nullptr);
        // Both ends are allowed: -1 and 10 pass, 10.5 does not.
        if (x >= -1.0 && x <= 10.0) {
            gChosen.kern = x;
            EndDialog(dialog, 1);
            return 1;
        }
        popMessage(dialog, MSG_KERN_RANGE, nullptr, 0, MB_ICONEXCLAMATION);
    }
    // Every refused entry ends up here: the current kerning replaces what was typed, and the
    // dialog stays open for another try.
    showKern(dialog, ed);
    selectAllAndFocus(dialog, ID_KERN_EDIT, EM_SETSEL);
    return 1;
}

// Unlike bdActionType, passes on the answer of the function that made the change.
int bdActionKerning(HWND, MainED *ed) {
    HWND draw = ed->hwndDraw;
    pleaseWait(draw);
    int r = changedKerning(draw, gChosen.kern);
    goAhead(draw);
    return r;
}
