// Documents as anyone may hand them over: whatever the bytes, reading them as a
// metafile, walking its records, playing it, and opening or pasting it into the
// running program never crashes, never reads outside a record, and either adds
// whole elements or nothing. What was opened saves and reads back to the same
// number of elements.
//
// The program runs once, offscreen, for the whole session; each input is opened
// (or, when its first byte is odd, pasted) into an empty document, which is
// emptied again afterwards.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/mained.h"
#include "io/nativefmt.h"
#include "model/document.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"

// The toolkit, fontconfig and the font manager keep caches for the life of the
// process; they are not the reader's leaks.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libQt6\nleak:libfontconfig\nleak:libfreetype\nleak:libglib\nleak:libglv\n"
           "leak:libdbus\nleak:libxkbcommon\nleak:FcPattern\n";
}

namespace {

HWND gMain = 0;
HWND gDraw = 0;

void check(bool ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "native_doc check failed: %s\n", what);
        abort();
    }
}

int elementCount() {
    MainEDLock ed(gMain);
    return ed ? ed->elementCount : -1;
}

int countRecords(HDC, HANDLETABLE *, METARECORD *rec, int, LPARAM data) {
    DWORD n = 0;
    cwMetaRecordBytes(rec, &n);
    check(n >= 6, "a record under 3 words was handed over");
    ++*reinterpret_cast<long *>(data);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char tmpl[] = "/tmp/cwfuzz.XXXXXX";
    if (const char *dir = mkdtemp(tmpl)) {
        setenv("XDG_CONFIG_HOME", dir, 1);
        setenv("XDG_RUNTIME_DIR", dir, 1);
    }
    if (!cwPlatformInit(argc, *argv))
        abort();
    registerCurvewiseResources();
    cwHookRecordMessageBoxes(true);
    HACCEL accel = 0;
    if (!startupCurvewise(0, cwProgramInstance(), &accel, &gMain, "", SW_SHOW))
        abort();
    MoveWindow(gMain, 0, 0, 1000, 760, TRUE);
    cwHookPump();
    MainEDLock ed(gMain);
    gDraw = ed->hwndDraw;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    cwHookClearMessageBoxes();
    HMETAFILE mf = cwMetaFileFromBytes(data, (DWORD)size);
    if (!mf)
        return 0;
    long records = 0;
    EnumMetaFile(nullptr, mf, countRecords, reinterpret_cast<LPARAM>(&records));
    {
        // playback on a small bitmap: every record the player knows, with its
        // parameters read only inside the record
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bm = CreateCompatibleBitmap(nullptr, 64, 64);
        HGDIOBJ old = SelectObject(dc, bm);
        PlayMetaFile(dc, mf);
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    int expected = cwCountNativeElements(mf);
    int pasting = size > 0 && (data[0] & 1);
    int ok = pasteToCurvewise(gMain, mf, pasting);
    DeleteMetaFile(mf);
    int count = elementCount();
    if (ok) {
        check(expected > 0 && count == expected, "the document does not hold the elements read");
        // what was read writes out whole and reads back to as many elements
        HDC rec = CreateMetaFile(nullptr);
        RECT canvas{0, 0, 1584, 1584};
        check(writeNativeRecords(gDraw, rec, &canvas, 0) && cwrecord::cwEnd(rec), "saving refused a record");
        HMETAFILE back = CloseMetaFile(rec);
        check(back && cwCountNativeElements(back) == count, "the saved document reads back differently");
        DeleteMetaFile(back);
    } else {
        check(count == 0, "a refused file left elements behind");
        check(cwHookMessageBoxes().size() == 1, "a refused file was not reported once");
    }
    deleteDocument(gDraw);
    {
        MainEDLock ed(gMain);
        ed->docFlags = 0;
    }
    return 0;
}
