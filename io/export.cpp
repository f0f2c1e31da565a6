#include "io/export.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/mained.h"
#include "io/nativefmt.h"
#include "io/savesel.h"
#include "io/savewmf.h"

int exportTypeOfPath(const char *path) {
    if (!path)
        return EXPORT_NONE;
    const char *slash = strrchr(path, '/');
    const char *dot = strrchr(slash ? slash : path, '.');
    if (!dot)
        return EXPORT_NONE;
    static const struct {
        const char *ending;
        int type;
    } kTypes[] = {{".eps", EXPORT_EPS}, {".vx", EXPORT_VX}, {".wmf", EXPORT_WMF}, {".cwl", EXPORT_CWL}};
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
    default:
        return 0;
    }
}
