/*
 * Drives modal dialogs from tables of rows. doDialog finds the row for a command, notes the
 * command in the editor record and runs the template; DialogsFunc then looks the row up again for
 * an incoming message and calls the row's routine. A list of running dialogs ties a window to its
 * command from WM_INITDIALOG to WM_DESTROY, which is what lets dialogs nest.
 */
#include "shell/dlg_mgr.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/kernel.h"
#include "shell/dlg_small.h"
#include "type/typedlgs.h"

namespace {

// The small dialogs and the type dialogs.
const CWDialogRow kRows[] = {
    {12299, MAKEINTRESOURCE(5), 0, bdInitPref, bdCmdPref, bdActionPref, nullptr},
    {24575, MAKEINTRESOURCE(6), 0, bdInitFonts, bdCmdFonts, bdActionFonts, nullptr},
    // OK has applied the size already: nothing follows it.
    {25358, MAKEINTRESOURCE(2), 0, bdInitSize, bdCmdSize, nullptr, nullptr},
    {25857, MAKEINTRESOURCE(7), 0, bdInitKerning, bdCmdKerning, bdActionKerning, nullptr},
    {25860, MAKEINTRESOURCE(11), 0, bdInitType, bdCmdType, bdActionType, nullptr},
};

// A null table is allowed and finds nothing, which the file dialog's empty table relies on. The
// first match wins.
const CWDialogRow *findIn(const CWDialogRow *rows, int count, UINT command) {
    for (int i = 0; rows && i < count; ++i)
        if (rows[i].command == command)
            return &rows[i];
    return nullptr;
}

// Each running dialog keeps the command it serves: messages that reach an outer
// dialog while a nested one runs still go to the outer dialog's routines.
std::vector<std::pair<HWND, UINT>> &running() {
    // An entry must go when its window does: the system can reuse a handle, and a stale entry
    // would give the new dialog the wrong routines.
    static std::vector<std::pair<HWND, UINT>> r;
    return r;
}

// The fallback serves messages that arrive before the dialog is listed. If a dialog for 25857
// opens one for 24575, the record holds 24575, yet the outer window still finds 25857 here.
UINT commandOf(HWND dialog, UINT current) {
    for (auto &p : running())
        if (p.first == dialog)
            return p.second;
    return current;
}

void forget(HWND dialog) {
    auto &r = running();
    r.erase(std::remove_if(r.begin(), r.end(), [&](auto &p) { return p.first == dialog; }),
            r.end());
}

}  // namespace

const CWDialogRow *findDialogRow(UINT command) {
    // Zero is refused outright. The tables are then searched in a fixed order, so a number used
    // twice resolves to the earlier table.
    if (!command)
        return nullptr;
    if (const CWDialogRow *r = findIn(kRows, (int)(sizeof kRows / sizeof kRows[0]), command))
        return r;
    int n = 0;
    const CWDialogRow *rows = fileDialogRows(&n);
    if (const CWDialogRow *r = findIn(rows, n, command))
        return r;
    rows = printDialogRows(&n);
    if (const CWDialogRow *r = findIn(rows, n, command))
        return r;
    rows = paletteDialogRows(&n);
    return findIn(rows, n, command);
}

int doDialog(UINT command, HWND owner, MainED *ed) {
    const CWDialogRow *row = findDialogRow(command);
    if (!row || !ed)
        return 0;
    // The previous command is kept on the stack so that an outer dialog gets its own number back
    // when a nested one ends.
    WORD saved = ed->dialogCommand;
    ed->dialogCommand = (WORD)command;
    DLGPROC proc = ed->dialogProcInstance ? (DLGPROC)ed->dialogProcInstance : DialogsFunc;
    // DialogBox returns only after EndDialog, with the value given there: 0 for Cancel, above 0
    // for OK.
    int result = DialogBox(ed->hInstance, row->resource, owner, proc);
    // -1: the dialog could not be made; nothing was chosen.
    if (result > 0 && row->action)
        row->action(owner, ed);
    // Restored after the action, so the action still sees its own command in the record. Its
    // answer does not affect the result.
    ed->dialogCommand = saved;
    return result > 0 ? 1 : 0;
}

BOOL DialogsFunc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    MainEDLock ed(dialog);
    if (!ed)
        return FALSE;
    UINT command = commandOf(dialog, ed->dialogCommand);
    const CWDialogRow *row = findDialogRow(command);
    switch (message) {
    case WM_INITDIALOG: {
        // Listed before the caption and init run, since either may send messages back to this
        // procedure or, in init, open another dialog.
        running().push_back({dialog, command});
        if (row && row->captionString) {
            char caption[80];
            if (LoadString(ed->hInstance, row->captionString, caption, sizeof caption) > 0)
                SetWindowText(dialog, caption);
        }
        // A dialog without an init routine answers 1, which lets the system set the first focus.
        // Centring comes afterwards so that it uses the size init left.
        int r = row && row->init ? row->init(dialog, wParam, lParam, ed.get()) : 1;
        cntrDlgBox(dialog, FALSE);
        return r;
    }
    case WM_DESTROY:
        forget(dialog);
        return FALSE;
    case WM_COMMAND: {
        if (!row || !row->cmd)
            return TRUE;
        int id = GET_WM_COMMAND_ID(wParam, lParam);
        // A nonzero answer ends the matter. Zero leaves Cancel to be finished below with result 0,
        // so no action follows.
        if (row->cmd(dialog, id, GET_WM_COMMAND_HWND(wParam, lParam),
                     GET_WM_COMMAND_CMD(wParam, lParam), ed.get()))
            return TRUE;
        // Cancel always ends a dialog, whatever its routine left undone.
        if (id == IDCANCEL && IsWindow(dialog)) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_VSCROLL:
        if (row && row->scroll)
            return row->scroll(dialog, GET_WM_VSCROLL_CODE(wParam, lParam),
                               GET_WM_VSCROLL_POS(wParam, lParam),
                               GET_WM_VSCROLL_HWND(wParam, lParam), ed.get());
        return FALSE;
    default:
        return FALSE;
    }
}

int cntrDlgBox(HWND window, BOOL repaint) {
    RECT r;
    GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // One side too large is enough to resize, but only that side shrinks. On a 1024 by 768 screen,
    // 1200 by 300 becomes 1024 by 300 at (0, 234), while 400 by 300 just moves to (312, 234).
    if (w > sw || h > sh) {
        w = std::min(w, sw);
        h = std::min(h, sh);
        MoveWindow(window, (sw - w) / 2, (sh - h) / 2, w, h, repaint);
    } else {
        // The size stays as it is: a shown window's rectangle includes the frame.
        SetWindowPos(window, 0, (sw - w) / 2, (sh - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    return 1;
}
