/*
 * Writes the artwork as a placeable metafile: a 22-byte header, then the recorded drawing.
 * SaveSelectionAs_WMF copies the path under the lock, checks the area, has recordArtwork replay
 * the document into a memory metafile, and sends header and bytes through a cwSafeFile that
 * replaces the target only on commit. Header and window extent both use 1000 units an inch, so
 * they must change together.
 */
#include "io/savewmf.h"

#include <cstring>
#include <string>

#include "core/fixedat.h"
#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "io/savesel.h"
#include "model/document.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

void put16(unsigned char *p, unsigned v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}

const char *baseName(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

int pointsToMetric(int points, int per) {
    // With per at 1000, 72 points give 1000 and 36 give 500.
    return roundFixed(fixmul(fixdiv(wholeFixed(points), wholeFixed(72)), wholeFixed(per)));
}

void placeableHeader(int width, int height, unsigned char out[22]) {
    memset(out, 0, 22);
    put16(out, CW_PLACEABLE_KEY & 0xFFFF);
    put16(out + 2, CW_PLACEABLE_KEY >> 16);
    // handle 0, box left 0 and top 0
    put16(out + 10, (unsigned)pointsToMetric(width, 1000));
    put16(out + 12, (unsigned)pointsToMetric(height, 1000));
    put16(out + 14, 1000);  // units per inch
    // reserved 0
    unsigned sum = 0;
    // The checksum is the XOR of the first ten words, so it must come after every other field is
    // set.
    for (int i = 0; i < 10; ++i)
        sum ^= (unsigned)(out[2 * i] | out[2 * i + 1] << 8);
    put16(out + 20, sum);
}

HMETAFILE recordArtwork(HWND draw, const RECT &area, int selectedOnly, int outlineOnly,
                        int (*before)(HDC mf, const RECT &area, void *data), void *data) {
    HDC mf = CreateMetaFile(nullptr);
    if (!mf)
        return 0;
    int ok = 1;
    if (before)
        ok = before(mf, area, data);
    SetMapMode(mf, MM_ANISOTROPIC);
    SetWindowOrg(mf, 0, 0);
    SetWindowExt(mf, pointsToMetric(area.right - area.left, 1000),
                 pointsToMetric(area.bottom - area.top, 1000));
    if (ok) {
        POINT offset = {area.left, area.top};
        imageDocument(draw, mf, offset, 1, outlineOnly, !selectedOnly);
    }
    // The recording is closed even when before refused, because only closing it yields the handle
    // that can be deleted. The caller owns a handle returned from here.
    HMETAFILE h = CloseMetaFile(mf);
    if (h && !ok) {
        DeleteMetaFile(h);
        h = 0;
    }
    return h;
}

int SaveSelectionAs_WMF(HWND mainWindow) {
    std::string path;
    HWND draw = 0;
    {
        MainEDLock ed(mainWindow);
        if (!ed || !ed->hwndDraw)
            return 0;
        path = ed->workPath;
        draw = ed->hwndDraw;
    }
    const char *shown = baseName(path.c_str());
    cwSafeFile file;
    if (!file.create(path.c_str())) {
        popMessage(mainWindow, 272, shown, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    RECT area;
    getDocumentRect(draw, DOC_RECT_ALL, &area);
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) {
        popMessage(mainWindow, 896, shown, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    // At 1584 points the extent is 22000 units, which fits the signed 16-bit coordinates of a
    // metafile.
    if (width > 1584 || height > 1584) {
        popMessage(mainWindow, 576, shown, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    pleaseWait(mainWindow);
    int ok = 0;
    if (HMETAFILE mf = recordArtwork(draw, area, 0, 0)) {
        DWORD size = 0;
        const BYTE *bytes = cwMetaFileData(mf, &size);
        unsigned char header[22];
        placeableHeader(width, height, header);
        // The size test ensures a full metafile header, so skipping its first two bytes below
        // stays inside the data.
        ok = bytes && size >= CW_METAHEADER_SIZE && file.write(header, sizeof header);
        if (ok) {
            // A metafile on disk says so in its type word.
            const unsigned char disk[2] = {2, 0};
            ok = file.write(disk, 2) && file.write(bytes + 2, size - 2);
        }
        DeleteMetaFile(mf);
    }
    ok = ok && file.commit();
    if (!ok) {
        file.abandon();
        popMessage(mainWindow, 432, shown, 0, MB_ICONEXCLAMATION);
    }
    goAhead(mainWindow);
    return ok;
}
