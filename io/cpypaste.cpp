/*
 * Moves a selection to and from the clipboard in two formats, PostScript text and a metafile
 * picture. doClipboard calls doEpsf, then doCopySave, and opens the clipboard when both have run;
 * pasteElements goes the other way and reads just the picture. doEpsf has the EPS export write a
 * temporary file, lending it workPath in the main window's data for that time. Both builders hand
 * over a global block that the caller must pass on or free.
 */
#include "io/cpypaste.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "io/nativefmt.h"
#include "io/savesel.h"
#include "io/savewmf.h"
#include "model/document.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"


HGLOBAL doEpsf(HWND mainWindow) {
    char temp[CW_PATH_MAX];
    if (!GetTempFileName("PS", temp, sizeof temp)) {
        popMessage(mainWindow, 288, nullptr, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    std::string saved;
    {
        MainEDLock ed(mainWindow);
        if (!ed) {
            unlink(temp);
            return 0;
        }
        // The export gets no path argument, so workPath carries the temporary name; the old value
        // is put back below whether or not the export worked.
        saved = ed->workPath;
        snprintf(ed->workPath, sizeof ed->workPath, "%s", temp);
    }
    int ok = SaveSelectionAs_EPS(mainWindow, 2, 1);
    {
        MainEDLock ed(mainWindow);
        snprintf(ed->workPath, sizeof ed->workPath, "%s", saved.c_str());
    }
    if (!ok) {
        unlink(temp);
        return 0;
    }
    HGLOBAL block = 0;
    FILE *f = fopen(temp, "rb");
    long size = -1;
    if (f && fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    // An empty file counts as a failure too, as does the -1 left by a failed seek or ftell.
    if (!f || size <= 0 || fseek(f, 0, SEEK_SET) != 0) {
        popMessage(mainWindow, 288, nullptr, 0, MB_ICONEXCLAMATION);
    } else if (!(block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)size + 1))) {
        popMessage(mainWindow, 320, nullptr, 0, MB_ICONEXCLAMATION);
    } else {
        char *p = static_cast<char *>(GlobalLock(block));
        size_t got = 0;
        // read in pieces of 8192 bytes
        while (p && got < (size_t)size) {
            // For 20000 bytes the pieces are 8192, 8192 and 3616. A read of 0 ends the loop early,
            // and the count check below then drops the block.
            size_t n = fread(p + got, 1, (size_t)size - got < 8192 ? (size_t)size - got : 8192, f);
            if (n == 0)
                break;
            got += n;
        }
        if (p)
            p[got] = 0;
        GlobalUnlock(block);
        if (!p || got != (size_t)size) {
            GlobalFree(block);
            block = 0;
            popMessage(mainWindow, 288, nullptr, 0, MB_ICONEXCLAMATION);
        }
    }
    if (f)
        fclose(f);
    unlink(temp);
    return block;
}

HGLOBAL doCopySave(HWND mainWindow, int pictureOnly) {
    HWND draw = 0;
    {
        MainEDLock ed(mainWindow);
        if (!ed)
            return 0;
        draw = ed->hwndDraw;
    }
    RECT area;
    getDocumentRect(draw, DOC_RECT_SELECTED, &area);
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return 0;
    if (width > 1584 || height > 1584) {
        popMessage(mainWindow, 560, nullptr, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    const bool records = !pictureOnly;
    // The drawing comes after the records and before their end record.
    HDC mf = CreateMetaFile(nullptr);
    int ok = mf != 0;
    if (ok && records)
        ok = writeNativeRecords(draw, mf, &area, 1);
    HMETAFILE h = 0;
    // The metafile is closed even when recording failed, since CloseMetaFile turns the device
    // context into the handle that can then be deleted.
    if (mf) {
        SetMapMode(mf, MM_ANISOTROPIC);
        SetWindowOrg(mf, 0, 0);
        SetWindowExt(mf, pointsToMetric(width, 1000), pointsToMetric(height, 1000));
        if (ok) {
            POINT offset = {area.left, area.top};
            imageDocument(draw, mf, offset, 1, pictureOnly, 0);
        }
        if (ok && records)
            ok = cwrecord::cwEnd(mf);
        h = CloseMetaFile(mf);
    }
    if (!ok || !h) {
        if (h)
            DeleteMetaFile(h);
        popMessage(mainWindow, 416, nullptr, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    // The window extents above use a scale of 1000 and the suggested size one of 2540, so the two
    // pairs of numbers differ for the same area.
    METAFILEPICT pict = {MM_ANISOTROPIC, pointsToMetric(width, 2540), pointsToMetric(height, 2540), h};
    if (pict.xExt > 32767 || pict.yExt > 32767) {
        // Beyond what the picture's 16-bit size holds: no suggested size.
        popMessage(mainWindow, 448, nullptr, 0, MB_ICONEXCLAMATION);
        pict.xExt = pict.yExt = 0;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof pict);
    void *p = block ? GlobalLock(block) : nullptr;
    // Until the structure is copied into the block nothing else owns the metafile, so this way out
    // deletes it as well as the block.
    if (!p) {
        if (block)
            GlobalFree(block);
        DeleteMetaFile(h);
        popMessage(mainWindow, 416, nullptr, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    memcpy(p, &pict, sizeof pict);
    GlobalUnlock(block);
    return block;
}

int doClipboard(HWND mainWindow, int pictureOnly) {
    HGLOBAL ps = doEpsf(mainWindow);
    if (!ps)
        return 0;
    HGLOBAL picture = doCopySave(mainWindow, pictureOnly);
    if (!OpenClipboard(mainWindow)) {
        GlobalFree(ps);
        if (picture) {
            SetClipboardData(CF_METAFILEPICT, picture);  // refused: freed with its metafile
        }
        return 0;
    }
    EmptyClipboard();
    int ok = SetClipboardData(RegisterClipboardFormat("KORVO VX3"), ps) != 0;
    // SetClipboardData stands before ok in the test so that the picture is handed over even when
    // the PostScript was refused.
    if (picture)
        ok = SetClipboardData(CF_METAFILEPICT, picture) != 0 && ok;
    CloseClipboard();
    return ok && picture ? 1 : 0;
}

int pasteElements(HWND mainWindow) {
    if (!OpenClipboard(mainWindow))
        return 0;
    int ok = 0;
    HGLOBAL h = GetClipboardData(CF_METAFILEPICT);
    const auto *pict = h ? static_cast<const METAFILEPICT *>(GlobalLock(h)) : nullptr;
    if (pict && pict->hMF) {
        // The handle is copied out because pict may not be used after the unlock. The clipboard
        // stays open during the paste, as it still owns the metafile.
        HMETAFILE mf = pict->hMF;
        GlobalUnlock(h);
        ok = pasteToCurvewise(mainWindow, mf, 1);
    } else {
        if (pict)
            GlobalUnlock(h);
        popMessage(mainWindow, 400, nullptr, 0, MB_ICONEXCLAMATION);
    }
    CloseClipboard();
    return ok;
}
