// The driver's rows of the file dialog (Open, Save As, Export: commands 4098, 4099, 4100).
// A row: {command, MAKEINTRESOURCE(template), caption string or 0, init, command,
// action or 0, scroll or 0}; see shell/dlg_mgr.h.
//
// The rows have no action: the file manager (runFileDialog, io/wd_open.h)
// runs the open or save itself after OK, so that what it answers is whether
// the file was opened or saved, not only that a name was chosen.
#include "io/filedlg.h"
#include "shell/dlg_mgr.h"

namespace {

const CWDialogRow kFileRows[] = {
    {4098, MAKEINTRESOURCE(1), 0, bdInitOpen, bdCmdOpen, nullptr, nullptr},
    {4099, MAKEINTRESOURCE(1), 0, bdInitOpen, bdCmdOpen, nullptr, nullptr},
    {4100, MAKEINTRESOURCE(1), 0, bdInitOpen, bdCmdOpen, nullptr, nullptr},
};

}  // namespace

const CWDialogRow *fileDialogRows(int *count) {
    *count = (int)(sizeof kFileRows / sizeof kFileRows[0]);
    return kFileRows;
}
