// The file manager: New, Open, Save, Save As, Revert and the close question,
// and what the file dialog does once the user has chosen a file.
#pragma once

#include "platform/wintypes.h"

// Sets the main window's title to "Curvewise - " and the file part of path,
// or "Untitled" when path is missing or empty.
void showWindowTitle(HWND mainWindow, HINSTANCE inst, const char *path);

// Runs a File command: 4097 New, 4098 Open, 4099 Save, 4100 Save As, 4101
// Revert, 4105 the close question of Exit (non-zero when the program may
// close), 1026 save to the document's file without asking, 1027-1029 the
// exports. Answers 1 when the command went through, 0 when it was cancelled
// or failed.
int doFile(HWND mainWindow, UINT command);

// The file dialog's actions, once a name is in workPath and a type in
// fileTypeWord. bdActionOpen replaces the document with the file's (the
// document is untitled and empty when that fails); bdActionSaveas saves
// natively for "CWL" and hands the other types to the exports. 1 on success.
int bdActionOpen(HWND mainWindow);
int bdActionSaveas(HWND mainWindow);

// The file dialog for command (4098 Open, 4099 Save from a question, 4100 Save
// As) followed by its action: 1 when a file was chosen and the action
// succeeded, 0 when the user cancelled or the action failed.
int runFileDialog(HWND mainWindow, UINT command);

// What stands in for the dialog: fills path (size bytes) and type (4 bytes,
// "CWL", "EPS", "VX" or "WMF") and answers 1, or answers 0 for Cancel. The
// program's own dialog installs itself here; tests install a script.
typedef int (*CWFileChooser)(HWND mainWindow, UINT command, char *path, int size, char *type);
void setFileChooser(CWFileChooser chooser);
