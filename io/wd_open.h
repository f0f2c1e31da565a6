// The file manager: New, Open, Save, Save As, Revert and the close question.
#pragma once

#include "platform/wintypes.h"

// Sets the main window's title to "Curvewise - " and the file part of path,
// or "Untitled" when path is missing or empty.
void showWindowTitle(HWND mainWindow, HINSTANCE inst, const char *path);

// Runs a File command (4097 New ... 4105 Exit). For 4105: non-zero when the
// program may close.
int doFile(HWND mainWindow, UINT command);
