// The file dialog (template 1: Open, Save As, Export): templates in dialog units (platform/dialog.h).
#include "resources/dialogs.h"

namespace {

const CWDialogItemResource kFileItems[] = {
    // class       id  x    y    cx   cy  style                                                  text
    {"static",     -1, 6,   6,   100, 8,  SS_LEFT,                                               "File &Name:"},
    {"edit",       102, 6,  16,  118, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,                ""},
    {"static",     -1, 6,   32,  36,  8,  SS_LEFT,                                               "Directory:"},
    {"static",     104, 42, 32,  148, 8,  SS_LEFT | SS_NOPREFIX,                                 ""},
    {"static",     -1, 6,   44,  60,  8,  SS_LEFT,                                               "&Files:"},
    {"listbox",    106, 6,  54,  118, 78, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, ""},
    {"static",     -1, 132, 44,  64,  8,  SS_LEFT,                                               "&Directories:"},
    {"listbox",    107, 132, 54, 64,  78, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY,      ""},
    {"static",     113, 6,  140, 40,  8,  SS_LEFT,                                               "File &Type:"},
    {"combobox",   109, 48, 138, 56,  60, WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,            ""},
    {"button",     IDOK, 204, 6, 46,  14, BS_DEFPUSHBUTTON | WS_TABSTOP,                         "OK"},
    {"button",     IDCANCEL, 204, 24, 46, 14, BS_PUSHBUTTON | WS_TABSTOP,                        "Cancel"},
    {"button",     112, 204, 42, 46,  14, BS_PUSHBUTTON | WS_TABSTOP,                            "&Info..."},
};

const CWDialogResource kFileDialogs[] = {
    {MAKEINTRESOURCE(1), "Open", 0, 0, 256, 156, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0,
     nullptr, kFileItems, (int)(sizeof kFileItems / sizeof kFileItems[0])},
};

}  // namespace

void registerFileDialogTemplates(void) { cwRegisterDialogTemplates(kFileDialogs, 1); }
