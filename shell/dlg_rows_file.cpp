// The driver's rows of the file dialog (Open, Save As, Export: commands 4098, 4099, 4100).
// A row: {command, MAKEINTRESOURCE(template), caption string or 0, init, command,
// action or 0, scroll or 0}; see shell/dlg_mgr.h.
#include "shell/dlg_mgr.h"

const CWDialogRow *fileDialogRows(int *count) {
    *count = 0;
    return nullptr;
}
