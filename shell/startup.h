// Start-up and teardown: the refusals, the window classes, the main window
// with its children, the editor-state record and the page size.
#pragma once

#include "platform/wintypes.h"

struct CREATESTRUCT;

enum RulerFontState { RULER_FONT_LOADED = 0, RULER_FONT_NOT_FOUND = 1, RULER_FONT_NOT_LOADABLE = 2 };
// Fixed for the run once the main window exists.
extern RulerFontState rulerFontState;

// 1 when the program is ready to run its message loop, 0 when it must end
// (every message has been shown by then).
int startupCurvewise(HINSTANCE previousInstance, HINSTANCE instance, HACCEL *accel,
                     HWND *mainWindow, const char *commandLine, int showCommand);

// WM_CREATE of the main window: allocates the record, attaches it as window
// word 0 and fills in its defaults and the stored settings. 0 on failure.
int createMainED(HWND mainWindow, const CREATESTRUCT *cs);
// Writes the settings and releases everything the record holds; does nothing
// when the record is already gone.
void freeMainED(HWND mainWindow);

// 1 when the command line names a file to open after start-up (copied to workPath).
int setup_start_g(const char *commandLine, HWND mainWindow);
// Takes the page from the default printer, or a US Letter page without one. Returns 1.
int setPageSize(HWND mainWindow);
// Lays out rulers, drawing window and status bar for a client area of width x height.
void resizeChildren(HWND mainWindow, int width, int height);
HDWP sizeDrawWindow(HDWP batch, HWND mainWindow, HWND drawWindow, HWND verticalRuler,
                    HWND horizontalRuler, int rulersShown);

// Shows one of the refusal strings without owner, stop icon, system-modal.
void startupRefusal(HINSTANCE instance, UINT stringId);
