// The driver's rows of the Printer Setup and Print dialogs (commands 4102, 4103).
// A row: {command, MAKEINTRESOURCE(template), caption string or 0, init, command,
// action or 0, scroll or 0}; see shell/dlg_mgr.h.
#include "io/printing.h"
#include "io/wd_prtup.h"
#include "shell/dlg_mgr.h"

namespace {

int printAction(HWND owner, MainED *ed) { return bdActionPrint(owner, ed); }

const CWDialogRow kPrintRows[] = {
    {4102, MAKEINTRESOURCE(8), 0, bdInitPrtUp, bdCmdPrtUp, nullptr, nullptr},
    {4103, MAKEINTRESOURCE(9), 0, bdInitPrint, bdCmdPrint, printAction, nullptr},
};

}  // namespace

const CWDialogRow *printDialogRows(int *count) {
    *count = (int)(sizeof kPrintRows / sizeof kPrintRows[0]);
    return kPrintRows;
}
