// The program's file dialog (template 1) for Open (4098), Save (4099, asked
// for by the close question: native documents only) and Save As (4100, also
// the exports): the file list of the dialog's folder matching the pattern, the
// folder list (".." and the subfolders, then the home folder "~" and the root
// "/"), the type list, patterns typed into the name field, "&Info..." and the
// overwrite question. On OK the chosen path is in workPath and the type in
// fileTypeWord; the caller runs the action.
#pragma once

#include "core/mained.h"
#include "platform/wintypes.h"

// Dialog routines for the driver (shell/dlg_mgr.h).
int bdInitOpen(HWND dialog, WPARAM wParam, LPARAM lParam, MainED *ed);
int bdCmdOpen(HWND dialog, int id, HWND control, UINT code, MainED *ed);

// Whether a file name matches a pattern of "*" and "?", without regard to case
// (the dialog's patterns are type words: "*.CWL" lists card.cwl).
int cwNameMatches(const char *pattern, const char *name);
