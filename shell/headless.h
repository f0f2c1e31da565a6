// The command-line export: "curvewise --export OUT DOCUMENT" starts the
// program without showing a window, opens DOCUMENT through the open path and
// writes OUT as its ending names (".eps", ".vx", ".wmf", ".cwl"). Message
// boxes become one line on standard error.
#pragma once

#include "platform/wintypes.h"

// Non-zero when the command line asks for an export.
int isHeadlessExport(int argc, char **argv);
// Runs the export; the process's exit status: 0 when OUT was written, 1 when
// the document could not be read or OUT not written, 2 for a malformed
// command line. Call before the toolkit is started.
int runHeadlessExport(int argc, char **argv);

// What the export uses to read DOCUMENT into the document of mainWindow: 1
// when read. File > Open's reader unless replaced (tests).
typedef int (*CWExportOpener)(HWND mainWindow, const char *path);
void setExportOpener(CWExportOpener opener);
