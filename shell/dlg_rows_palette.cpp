// The driver's rows of the Palette dialog (command 27392).
// A row: {command, MAKEINTRESOURCE(template), caption string or 0, init, command,
// action or 0, scroll or 0}; see shell/dlg_mgr.h.
#include "shell/dlg_mgr.h"

const CWDialogRow *paletteDialogRows(int *count) {
    *count = 0;
    return nullptr;
}
