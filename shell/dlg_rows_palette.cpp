// The driver's rows of the Palette dialog (command 27392).
// A row: {command, MAKEINTRESOURCE(template), caption string or 0, init, command,
// action or 0, scroll or 0}; see shell/dlg_mgr.h.
#include "shell/dlg_mgr.h"

#include "colour/paldlg.h"
#include "colour/palmenu.h"

namespace {

int initPal(HWND dialog, WPARAM, LPARAM, MainED *) { return bdInitPal(dialog); }
int cmdPal(HWND dialog, int id, HWND, UINT code, MainED *) { return bdCmdPal(dialog, id, code); }
int scrollPal(HWND dialog, int code, int, HWND bar, MainED *) { return bdScrollPal(dialog, code, bar); }

// OK makes the working palette current itself, before the dialog ends: there
// is nothing left to do after it.
const CWDialogRow kRows[] = {
    {PALETTE_OTHER_ITEM, MAKEINTRESOURCE(3), 0, initPal, cmdPal, nullptr, scrollPal},
};

}  // namespace

const CWDialogRow *paletteDialogRows(int *count) {
    *count = (int)(sizeof kRows / sizeof kRows[0]);
    return kRows;
}
