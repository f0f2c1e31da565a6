// Export by a file's name ending, as the Save As dialog's types choose: for
// the command line and the tests.
#pragma once

#include "platform/wintypes.h"

enum { EXPORT_NONE = 0, EXPORT_EPS, EXPORT_VX, EXPORT_WMF, EXPORT_CWL, EXPORT_PDF, EXPORT_SVG };

// The type a path's ending names (".eps", ".vx", ".wmf", ".cwl", ".pdf", ".svg", any letter
// case); EXPORT_NONE for any other.
int exportTypeOfPath(const char *path);

// Writes the document to path as the type its ending names. 1 on success;
// on failure the user has been told why.
int exportToPath(HWND mainWindow, const char *path);
