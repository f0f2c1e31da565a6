/*
 * Chooses an exporter from the ending of a file name and runs it. exportToPath gets the type from
 * exportTypeOfPath, stores the path in the main window's data and then calls the exporter for that
 * type.
 */
#include "io/export.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/mained.h"
#include "io/nativefmt.h"
#include "io/savesel.h"
#include "io/savewmf.h"
#include "io/vecexport.h"

int exportTypeOfPath(const char *path) {
    if (!path)
        return EXPORT_NONE;
    const char *slash = strrchr(path, '/');
    // The search starts at the last slash, so a dot in a folder name is no ending: "/a.eps/plan"
    // gives EXPORT_NONE.
    const char *dot = strrchr(slash ? slash : path, '.');
    if (!dot)
        return EXPORT_NONE;
    static const struct {
        const char *ending;
        int type;
    } kTypes[] = {{".eps", EXPORT_EPS}, {".vx", EXPORT_VX}, {".wmf", EXPORT_WMF}, {".cwl", EXPORT_CWL},
                   {".pdf", EXPORT_PDF}, {".svg", EXPORT_SVG}};
    for (const auto &t : kTypes)
        if (strcasecmp(dot, t.ending) == 0)
            return t.type;
    return EXPORT_NONE;
}

int exportToPath(HWND mainWindow, const char *path) {
    const int type = exportTypeOfPath(path);
    {
        MainEDLock ed(mainWindow);
        if (!ed || !path || strlen(path) >= sizeof ed->workPath)
            return 0;
        // The EPS and WMF exporters are given no path and rely on workPath; the native and vector
        // ones get it as an argument.
        snprintf(ed->workPath, sizeof ed->workPath, "%s", path);
    }
    switch (type) {
    case EXPORT_EPS:
        return SaveSelectionAs_EPS(mainWindow, EPS_WITH_PREVIEW, 0);
    case EXPORT_VX:
        return SaveSelectionAs_EPS(mainWindow, EPS_VECTRIX, 0);
    case EXPORT_WMF:
        return SaveSelectionAs_WMF(mainWindow);
    case EXPORT_CWL:
        return saveNativeDocument(mainWindow, path);
    case EXPORT_PDF:
        return saveDocumentAsVector(mainWindow, path, CW_VECTOR_PDF);
    case EXPORT_SVG:
        return saveDocumentAsVector(mainWindow, path, CW_VECTOR_SVG);
    default:
        return 0;
    }
}
