// The Edit, View and Arrange command managers.
#pragma once

#include "platform/wintypes.h"

// Each runs one command number of its menu; 0 when the command does not apply
// (or is not theirs), non-zero when it ran.
int doEdit(HWND mainWindow, UINT command);
int doView(HWND mainWindow, UINT command);
int doArrange(HWND mainWindow, UINT command);
