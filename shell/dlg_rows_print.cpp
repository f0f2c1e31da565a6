// The driver's rows of the Printer Setup and Print dialogs (commands 4102, 4103).
// A row: {command, MAKEINTRESOURCE(template), caption string or 0, init, command,
// action or 0, scroll or 0}; see shell/dlg_mgr.h.
#include "shell/dlg_mgr.h"

const CWDialogRow *printDialogRows(int *count) {
    *count = 0;
    return nullptr;
}
