#include "shell/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/mained.h"
#include "core/misc.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "view/draw.h"

namespace {

const char kSection[] = "Defaults";

struct FlagKey {
    const char *key;
    BYTE bit;
};
// Read and written in this order after the numeric keys.
const FlagKey kFlags[] = {
    {"fPalette", VIEW_TOOLBOX}, {"fRulers", VIEW_RULERS},    {"fGrid", VIEW_GRID},
    {"fSnapToGrid", VIEW_SNAP}, {"fDraftMode", VIEW_DRAFT},
};

const char *iniName(HINSTANCE inst, char *buf, int size) {
    if (!LoadString(inst, 17, buf, size))
        snprintf(buf, size, "CURVWISE.INI");
    return buf;
}

// A key that is missing or holds no number answers false; GetPrivateProfileInt
// cannot tell those apart from a stored value, so this reads the text. Every
// key holds a 16-bit number (written signed, read either way): one that does
// not fit is out of range and answers false too, so the default stays; it is
// never taken modulo 2^16 or 2^32.
bool readInt(const char *key, const char *file, long *out) {
    char text[32];
    if (!GetPrivateProfileString(kSection, key, "", text, sizeof text, file))
        return false;
    char *end = nullptr;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v < -32768 || v > 65535)
        return false;
    *out = v;
    return true;
}

void writeInt(const char *key, long v, const char *file) {
    char text[32];
    snprintf(text, sizeof text, "%ld", v);
    WritePrivateProfileString(kSection, key, text, file);
}

}  // namespace

void readSettings(MainED *ed) {
    char file[32];
    iniName(ed->hInstance, file, sizeof file);
    long v;
    for (const FlagKey &f : kFlags)
        if (readInt(f.key, file, &v))
            ed->viewFlags = (BYTE)((v & 1) ? (ed->viewFlags | f.bit) : (ed->viewFlags & ~f.bit));

    // A negative threshold would make every press a drag before the mouse moves.
    if (readInt("moveThreshold", file, &v) && v >= 0 && v <= 32767)
        ed->moveThreshold = (int16_t)v;

    long whole = 0, frac = 16384;
    readInt("fspacingint", file, &whole);
    readInt("fspacingfrac", file, &frac);
    Fixed spacing = (Fixed)(((uint32_t)whole << 16) | ((uint32_t)frac & 0xFFFF));
    // A spacing of zero or less would draw an endless grid; keep the default.
    if (spacing > 0)
        ed->gridSpacing = fixedToDouble(spacing);

    if (readInt("funits", file, &v) && v >= 1 && v <= 4)
        ed->rulerUnits = (int16_t)v;
    if (readInt("fMagnification", file, &v) && v >= -3 && v <= 3)
        ed->magnification = (int16_t)v;
}

int readToolboxPosition(int width, int height, int *x, int *y) {
    char file[32];
    iniName(cwProgramInstance(), file, sizeof file);
    long tx, ty;
    if (!readInt("Toolboxx", file, &tx) || !readInt("Toolboxy", file, &ty))
        return 0;
    if (tx == 0 || tx == 32767 || ty == 0 || ty == 32767)
        return 0;
    // A position left of or above the client area would hide the toolbox.
    if (tx < 0 || ty < 0 || tx >= width - 34 || ty >= height - 203)
        return 0;
    *x = (int)tx;
    *y = (int)ty;
    return 1;
}

void writeSettings(HWND mainWindow, MainED *ed) {
    char file[32];
    iniName(ed->hInstance, file, sizeof file);
    Fixed spacing = doubleToFixed(ed->gridSpacing);
    writeInt("fspacingint", (int16_t)((uint32_t)spacing >> 16), file);
    writeInt("fspacingfrac", (int16_t)((uint32_t)spacing & 0xFFFF), file);
    writeInt("fMagnification", ed->hwndDraw ? getDrawScale(ed->hwndDraw) : ed->magnification,
             file);
    writeInt("funits", ed->rulerUnits, file);
    for (const FlagKey &f : kFlags)
        WritePrivateProfileString(kSection, f.key, (ed->viewFlags & f.bit) ? "1" : "0", file);
    writeInt("moveThreshold", ed->moveThreshold, file);
    POINT p = {32767, 32767};
    if (ed->hwndToolbox && IsWindow(ed->hwndToolbox)) {
        RECT r;
        GetWindowRect(ed->hwndToolbox, &r);
        p.x = r.left;
        p.y = r.top;
        ScreenToClient(mainWindow, &p);
    }
    writeInt("Toolboxx", p.x, file);
    writeInt("Toolboxy", p.y, file);
}
