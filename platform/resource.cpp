// The program's resource tables as registered at start-up, and the look-ups
// by id and by name.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/kernel.h"
#include "platform/resource.h"

namespace {

// Holds a copy of the table struct but not of the arrays and strings it points to, which must stay
// alive while registered.
CWResourceTables gTables;
bool gRegistered = false;

// A name below 0x10000 is a number standing for a name (as IDC_ARROW is);
// it is never read as text.
bool isNumberName(const char *name) { return (uintptr_t)name < 0x10000; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// Stops at the first difference or when either text ends, and matches only if both ended: "Menu"
// equals "MENU" but not "Menus". Only ASCII letters are folded.
bool sameText(const char *a, const char *b) {
    for (; *a && *b; a++, b++)
        if (lowerAscii(*a) != lowerAscii(*b))
            return false;
    return *a == *b;
}

// "#123" names resource number 123.
bool numberOfText(const char *text, uintptr_t *number) {
    if (text[0] != '#' || !text[1])
        return false;
    uintptr_t v = 0;
    for (const char *p = text + 1; *p; p++) {
        // v is at most 0xFFFF before another digit goes in, so it never exceeds 655359 and cannot
        // wrap.
        if (*p < '0' || *p > '9' || v > 0xFFFF)
            return false;
        v = v * 10 + (uintptr_t)(*p - '0');
    }
    *number = v;
    return true;
}

bool nameMatches(const char *wanted, const char *have) {
    if (!have)
        return false;
    // One number is enough to compare by value, so the number 5 matches "#5" and "#005". Two texts
    // are compared as text, so "#5" does not match "#005".
    if (isNumberName(wanted) || isNumberName(have)) {
        uintptr_t a, b;
        if (isNumberName(wanted))
            a = (uintptr_t)wanted;
        else if (!numberOfText(wanted, &a))
            return false;
        if (isNumberName(have))
            b = (uintptr_t)have;
        else if (!numberOfText(have, &b))
            return false;
        return a == b;
    }
    return sameText(wanted, have);
}

template <class T>
const T *findByName(const T *items, int count, const char *name) {
    // A null name finds nothing, so number 0 cannot be looked up. With duplicate names the first
    // entry wins.
    if (!items || !name)
        return nullptr;
    for (int i = 0; i < count; i++)
        if (nameMatches(name, items[i].name))
            return &items[i];
    return nullptr;
}

}  // namespace

void cwRegisterResources(const CWResourceTables *tables) {
    if (!tables) {
        gTables = CWResourceTables{};
        gRegistered = false;
        return;
    }
    gTables = *tables;
    gRegistered = true;
}

// Points at the shared gTables, so a later registration changes what an earlier caller sees
// through it.
const CWResourceTables *cwResources(void) { return gRegistered ? &gTables : nullptr; }

const CWPictureResource *cwFindBitmapResource(const char *name) {
    return gRegistered ? findByName(gTables.bitmaps, gTables.bitmapCount, name) : nullptr;
}

const CWPictureResource *cwFindCursorResource(const char *name) {
    return gRegistered ? findByName(gTables.cursors, gTables.cursorCount, name) : nullptr;
}

const CWMenuResource *cwFindMenuResource(const char *name) {
    return gRegistered ? findByName(gTables.menus, gTables.menuCount, name) : nullptr;
}

const CWAccelTableResource *cwFindAccelResource(const char *name) {
    return gRegistered ? findByName(gTables.accels, gTables.accelCount, name) : nullptr;
}

int LoadString(HINSTANCE inst, UINT id, char *out, int size) {
    if (!out || size <= 0)
        return 0;
    // Set before the look-up, so a failed search still leaves a terminated string.
    out[0] = '\0';
    if (!gRegistered || !gTables.strings)
        return 0;
    for (int i = 0; i < gTables.stringCount; i++) {
        const CWStringResource &s = gTables.strings[i];
        // An entry without text is passed over, and a later one with the same id can still match.
        if (s.id != id || !s.text)
            continue;
        // Keeps one byte for the terminator: "Hello" with size 4 is stored as "Hel" and returns 3.
        size_t n = strnlen(s.text, (size_t)size - 1);
        memcpy(out, s.text, n);
        out[n] = '\0';
        return (int)n;
    }
    return 0;
}
