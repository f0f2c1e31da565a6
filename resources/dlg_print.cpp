// Printer Setup (8), Print (9) and the modeless printing box (10): templates
// in dialog units (platform/dialog.h).
#include "platform/printer.h"
#include "resources/dialogs.h"

namespace {

// Shared by the two dialogs that have a system menu; the printing box spells out its own, smaller
// style.
const DWORD kBox = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
const DWORD kOk = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
const DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

// Each row gives class, id, x, y, width, height, style and text. A label's mnemonic leads to the
// control after it, so keep the two adjacent.
const CWDialogItemResource kPrinterSetup[] = {
    {"static", -1, 8, 6, 120, 8, SS_LEFT, "&Printer:"},
    {"listbox", 102, 8, 16, 170, 70, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP, ""},
    {"button", IDOK, 186, 16, 50, 14, kOk, "OK"},
    {"button", IDCANCEL, 186, 34, 50, 14, kButton, "Cancel"},
    {"button", 103, 186, 58, 50, 14, kButton, "&Setup..."},
};

const CWDialogItemResource kPrint[] = {
    {"static", -1, 8, 8, 30, 8, SS_LEFT, "Printer:"},
    {"static", 109, 40, 8, 150, 8, SS_LEFTNOWORDWRAP | SS_NOPREFIX, ""},
    {"static", -1, 8, 26, 30, 8, SS_LEFT, "&Copies:"},
    {"edit", 108, 40, 24, 24, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, ""},
    {"button", IDOK, 196, 6, 44, 14, kOk, "OK"},
    {"button", IDCANCEL, 196, 24, 44, 14, kButton, "Cancel"},
};

// Cancel is the only button and the default one. SS_NOPREFIX shows an ampersand in a name as it
// is.
const CWDialogItemResource kPrinting[] = {
    {"static", -1, 8, 8, 40, 8, SS_LEFT, "Printing"},
    {"static", 103, 50, 8, 110, 8, SS_LEFTNOWORDWRAP | SS_NOPREFIX, ""},
    {"static", -1, 8, 20, 40, 8, SS_LEFT, "Copy:"},
    {"static", 111, 50, 20, 40, 8, SS_LEFT, ""},
    {"static", 113, 8, 32, 152, 8, SS_CENTER | SS_NOPREFIX, ""},
    {"button", IDCANCEL, 62, 46, 44, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "Cancel"},
};

// Expands to two initialisers, the table and its length. The argument must be a true array: with a
// pointer, sizeof would give a wrong count.
#define ITEMS(a) a, (int)(sizeof a / sizeof a[0])

const CWDialogResource kDialogs[] = {
    {MAKEINTRESOURCE(8), "Printer Setup", 0, 0, 244, 92, kBox, 8, "Helv", ITEMS(kPrinterSetup)},
    {MAKEINTRESOURCE(9), "Print", 0, 0, 248, 46, kBox, 8, "Helv", ITEMS(kPrint)},
    {MAKEINTRESOURCE(10), "Printing", 0, 0, 168, 66, WS_POPUP | WS_CAPTION, 8, "Helv",
     ITEMS(kPrinting)},
};

}  // namespace

void registerPrintDialogTemplates(void) {
    // The printer list of these dialogs comes from the print system's queues.
    cwInstallPrinterSettings();
    // The tables are constants at namespace scope, so pointers to them stay valid for the whole
    // run.
    cwRegisterDialogTemplates(kDialogs, (int)(sizeof kDialogs / sizeof kDialogs[0]));
}
