// The main module: the entry point, the message loop and the main window procedure.
#pragma once

#include "platform/wintypes.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char *commandLine,
            int showCommand);
LRESULT CurvewiseWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Routes a menu or accelerator command to its manager.
void dispatchCommand(HWND mainWindow, UINT command);
// One pass of the main loop's work on a message taken from the queue.
void handleMainLoopMessage(HWND mainWindow, HACCEL accel, MSG *msg);
