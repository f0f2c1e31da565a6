// Templates in dialog units (platform/dialog.h) of Font Size (2), About (4),
// Preferences (5), Font (6), Kerning (7) and Type Specs (11).
#include "resources/dialogs.h"

namespace {

// Six dialog templates are laid out here as constant item tables and handed to the platform in one
// call. An item row gives window class, control id, x, y, width, height, style and text; kDialogs
// then ties each item table to a dialog number, title, size and font. The tables are static, so
// their addresses stay good for the whole run.
const DWORD kBox = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
const DWORD kOk = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
const DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
const DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
const DWORD kList = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP;

// The "&" in a label marks its Alt key. A static control passes that key's focus to the control
// after it, so a label must stay directly before its field.
const CWDialogItemResource kFontSize[] = {
    {"static", -1, 8, 10, 22, 8, SS_LEFT, "&Size:"},
    {"edit", 102, 32, 8, 26, 12, kEdit, ""},
    {"static", -1, 62, 10, 26, 8, SS_LEFT, "points"},
    {"button", IDOK, 96, 6, 44, 14, kOk, "OK"},
    {"button", IDCANCEL, 96, 24, 44, 14, kButton, "Cancel"},
};

// All four texts are empty and there is no button, so what the box shows and how it closes depend
// on the code that runs it.
const CWDialogItemResource kAbout[] = {
    {"static", 101, 8, 8, 70, 44, SS_LEFT, ""},
    {"static", 103, 152, 8, 60, 44, SS_LEFT, ""},
    {"static", 102, 8, 58, 204, 60, SS_CENTER, ""},
    {"static", 106, 112, 122, 100, 8, SS_RIGHT, ""},
};

const CWDialogItemResource kPreferences[] = {
    {"static", -1, 8, 6, 66, 8, SS_LEFT, "&Rulers Use:"},
    {"listbox", 103, 8, 16, 66, 46, kList | WS_GROUP, ""},
    {"static", -1, 82, 18, 36, 8, SS_RIGHT, "&Grid:"},
    {"edit", 105, 122, 16, 42, 12, kEdit | WS_GROUP, ""},
    {"static", 106, 168, 18, 52, 8, SS_LEFT, ""},
    {"static", -1, 78, 38, 40, 8, SS_RIGHT, "&Movement:"},
    {"edit", 107, 122, 36, 18, 12, kEdit, ""},
    {"static", -1, 144, 38, 30, 8, SS_LEFT, "Pixels"},
    {"button", IDOK, 124, 62, 44, 14, kOk, "OK"},
    {"button", IDCANCEL, 174, 62, 44, 14, kButton, "Cancel"},
};

const CWDialogItemResource kFont[] = {
    {"static", -1, 8, 6, 60, 8, SS_LEFT, "&Fonts:"},
    {"listbox", 103, 8, 16, 124, 90, kList, ""},
    {"button", IDOK, 140, 16, 44, 14, kOk, "OK"},
    {"button", IDCANCEL, 140, 34, 44, 14, kButton, "Cancel"},
};

const CWDialogItemResource kKerning[] = {
    {"static", -1, 8, 10, 34, 8, SS_LEFT, "&Kerning:"},
    {"edit", 103, 44, 8, 36, 12, kEdit, ""},
    {"static", -1, 84, 10, 22, 8, SS_LEFT, "em's"},
    {"button", IDOK, 112, 6, 44, 14, kOk, "OK"},
    {"button", IDCANCEL, 112, 24, 44, 14, kButton, "Cancel"},
};

// BS_CHECKBOX boxes do not change their own mark on a click, so the dialog's code has to set all
// three. The combo box's height of 80 includes its dropped list. SS_NOPREFIX makes item 104 show
// an "&" as it stands.
const CWDialogItemResource kTypeSpecs[] = {
    {"static", -1, 8, 6, 60, 8, SS_LEFT, "&Font:"},
    {"listbox", 101, 8, 16, 112, 76, kList, ""},
    {"static", 104, 8, 96, 112, 8, SS_LEFTNOWORDWRAP | SS_NOPREFIX, ""},
    {"static", -1, 128, 6, 40, 8, SS_LEFT, "&Size:"},
    {"combobox", 112, 128, 16, 44, 80, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP | WS_GROUP, ""},
    {"button", -1, 126, 34, 58, 52, BS_GROUPBOX, "Style"},
    {"button", 106, 132, 46, 48, 10, BS_CHECKBOX | WS_TABSTOP | WS_GROUP, "&Normal"},
    {"button", 107, 132, 58, 48, 10, BS_CHECKBOX | WS_TABSTOP, "&Bold"},
    {"button", 108, 132, 70, 48, 10, BS_CHECKBOX | WS_TABSTOP, "&Italic"},
    {"button", IDOK, 192, 16, 44, 14, kOk, "OK"},
    {"button", IDCANCEL, 192, 34, 44, 14, kButton, "Cancel"},
};

// Gives two initialisers, the array and its length, such as 5 for kFontSize. It needs the array
// itself: the same division on a pointer would give a wrong count.
#define ITEMS(a) a, (int)(sizeof a / sizeof a[0])

const CWDialogResource kDialogs[] = {
    {MAKEINTRESOURCE(2), "Font Size", 0, 0, 148, 44, kBox, 8, "Helv", ITEMS(kFontSize)},
    {MAKEINTRESOURCE(4), "", 0, 0, 220, 134, WS_POPUP | WS_BORDER, 8, "Helv", ITEMS(kAbout)},
    {MAKEINTRESOURCE(5), "Preferences", 0, 0, 226, 82, kBox, 8, "Helv", ITEMS(kPreferences)},
    {MAKEINTRESOURCE(6), "Font", 0, 0, 192, 112, kBox, 8, "Helv", ITEMS(kFont)},
    {MAKEINTRESOURCE(7), "Kerning", 0, 0, 164, 44, kBox, 8, "Helv", ITEMS(kKerning)},
    {MAKEINTRESOURCE(11), "Type Specs", 0, 0, 244, 108, kBox, 8, "Helv", ITEMS(kTypeSpecs)},
};

}  // namespace

void registerSmallDialogTemplates(void) {
    cwRegisterDialogTemplates(kDialogs, (int)(sizeof kDialogs / sizeof kDialogs[0]));
}
