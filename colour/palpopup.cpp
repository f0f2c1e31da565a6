/*
 * Fills MainED with two independent copies of the Standard palette, each a colour table, a logical
 * palette block and a GDI palette made from that block. Handles are stored only after both
 * allocations succeed, so a failed start leaves ed unchanged. The release empties the same fields.
 */
#include "colour/palpopup.h"

#include <cstdio>
#include <initializer_list>

#include "colour/palette.h"
#include "core/mained.h"
#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/kernel.h"

namespace {

HPALETTE paletteFromBlock(HGLOBAL hLogPalette) {
    BlockLock<LOGPALETTE> lp(hLogPalette);
    return lp ? CreatePalette(lp.get()) : 0;
}

}  // namespace

int createPalettePopup(HWND hwnd, MainED *ed) {
    HGLOBAL table = 0, log = 0, dlgTable = 0, dlgLog = 0;
    if (!makeStandardPalette(&table, &log))
        return 0;
    // The first pair is not in ed yet, so only this branch can release it.
    if (!makeStandardPalette(&dlgTable, &dlgLog)) {
        floatfree(table);
        floatfree(log);
        return 0;
    }
    ed->hColorTable = table;
    ed->hLogPalette = log;
    ed->hDlgColorTable = dlgTable;
    ed->hDlgLogPalette = dlgLog;
    ed->hPalette = paletteFromBlock(log);
    ed->hDlgPalette = paletteFromBlock(dlgLog);
    char name[32];
    if (!LoadString(ed->hInstance, IDS_STANDARD_PALETTE, name, sizeof name))
        snprintf(name, sizeof name, "Standard");
    snprintf(ed->paletteName, sizeof ed->paletteName, "%s", name);
    return 1;
}

void destroyPalettePopup(HWND hwnd, MainED *ed) {
    // Zeroed handles let a second call pass over what is already released.
    for (HPALETTE *p : {&ed->hPalette, &ed->hDlgPalette})
        if (*p) {
            DeleteObject(*p);
            *p = 0;
        }
    for (HGLOBAL *h : {&ed->hColorTable, &ed->hLogPalette, &ed->hDlgColorTable, &ed->hDlgLogPalette})
        if (*h) {
            floatfree(*h);
            *h = 0;
        }
}
