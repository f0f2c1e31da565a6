// Named palettes in their own profile file. Every read is bounded: the file is
// the user's to edit and may be damaged in any way.
#include "colour/prof_mgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "colour/palette.h"
#include "platform/kernel.h"

namespace {

const char kMethodKey[] = "Palette Method";
const char kMethodCMYK[] = "CMYK";
// getPaletteName never answers more than this many characters.
const int kLongestStoredName = 79;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

bool sameName(const char *a, const char *b) {
    for (; *a && *b; a++, b++)
        if (lowerAscii(*a) != lowerAscii(*b))
            return false;
    return *a == *b;
}

// A key of "Palette Names" as its number: only digits, at most 255.
bool keyNumber(const char *key, int *number) {
    size_t n = strlen(key);
    if (n == 0 || n > 3)
        return false;
    int v = 0;
    for (size_t i = 0; i < n; i++) {
        if (key[i] < '0' || key[i] > '9')
            return false;
        v = v * 10 + (key[i] - '0');
    }
    if (v > CW_PALETTE_NUMBER_MAX)
        return false;
    *number = v;
    return true;
}

// A decimal number after optional blanks. It must fit the entry's 16-bit
// field: a longer one is out of range (null), never cut or held at a limit.
// The count stops growing past the field, so no text can overflow it.
const char *readNumber(const char *s, int *value) {
    while (*s == ' ' || *s == '\t')
        s++;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        s++;
    if (*s < '0' || *s > '9')
        return nullptr;
    long v = 0;
    for (; *s >= '0' && *s <= '9'; s++)
        v = std::min(v * 10 + (*s - '0'), 100000L);
    if (negative)
        v = -v;
    if (v < -32768 || v > 32767)
        return nullptr;
    *value = (int)v;
    return s;
}

// "C.%d,Y.%d,M.%d,K.%d" into cyan, magenta, yellow, black; false unless all four are there.
bool parseEntry(const char *text, int16_t out[4]) {
    static const char *const kLead[4] = {"C.", ",Y.", ",M.", ",K."};
    const char *s = text;
    int v[4];
    for (int i = 0; i < 4; i++) {
        size_t n = strlen(kLead[i]);
        if (strncmp(s, kLead[i], n) != 0)
            return false;
        s = readNumber(s + n, &v[i]);
        if (!s)
            return false;
    }
    for (int i = 0; i < 4; i++)
        out[i] = (int16_t)std::max(0, std::min(100, v[i]));
    return true;
}

bool numberKeyExists(int number) {
    char key[12], value[4];
    snprintf(key, sizeof key, "%d", number);
    // The sentinel cannot be a stored value: values never hold a line break.
    GetPrivateProfileString(CW_PALETTE_NAMES, key, "\n", value, sizeof value, CW_PALETTE_FILE);
    return strcmp(value, "\n") != 0;
}

// The smallest number not yet given to a palette, or -1 when all 256 are taken.
int freeNumber(HWND hwnd) {
    BYTE numbers[CW_PALETTE_INDEX_MAX];
    int count = getIndex(hwnd, numbers);
    std::sort(numbers, numbers + count);
    int candidate = count;
    for (int i = 0; i < count; i++)
        if (numbers[i] != i) {
            candidate = i;
            break;
        }
    // Only the first 128 numbers are read: one past them may still be taken.
    for (; candidate <= CW_PALETTE_NUMBER_MAX; candidate++)
        if (!std::binary_search(numbers, numbers + count, (BYTE)candidate) &&
            !numberKeyExists(candidate))
            return candidate;
    return -1;
}

// The number "Palette Names" gives the name (without regard to case), -1 when none.
int findNumberOf(HWND hwnd, const char *name) {
    BYTE numbers[CW_PALETTE_INDEX_MAX];
    int count = getIndex(hwnd, numbers);
    for (int i = 0; i < count; i++) {
        char stored[CW_PALETTE_NAME_MAX + 2];
        getPaletteName(hwnd, numbers[i], stored, sizeof stored);
        if (sameName(stored, name))
            return numbers[i];
    }
    return -1;
}

}  // namespace

int getIndex(HWND hwnd, BYTE numbers[CW_PALETTE_INDEX_MAX]) {
    if (!numbers)
        return 0;
    // Room for every key 0..255 with its terminator; longer (damaged) keys
    // simply crowd out later ones.
    char keys[4096];
    int length = GetPrivateProfileString(CW_PALETTE_NAMES, nullptr, "", keys, sizeof keys,
                                         CW_PALETTE_FILE);
    bool seen[CW_PALETTE_NUMBER_MAX + 1] = {};
    int count = 0;
    for (int at = 0; at < length && count < CW_PALETTE_INDEX_MAX;) {
        const char *key = keys + at;
        at += (int)strlen(key) + 1;
        int n;
        if (keyNumber(key, &n) && !seen[n]) {
            seen[n] = true;
            numbers[count++] = (BYTE)n;
        }
    }
    return count;
}

int getPaletteName(HWND hwnd, int number, char *name, int max) {
    if (!name || max <= 0)
        return 0;
    name[0] = '\0';
    if (number < 0 || number > CW_PALETTE_NUMBER_MAX)
        return 0;
    char key[12];
    snprintf(key, sizeof key, "%d", number);
    return GetPrivateProfileString(CW_PALETTE_NAMES, key, "", name,
                                   std::min(max, kLongestStoredName + 1), CW_PALETTE_FILE);
}

int putPaletteName(HWND hwnd, int number, const char *name) {
    if (number < 0 || number > CW_PALETTE_NUMBER_MAX || !paletteNameAcceptable(name))
        return 0;
    char key[12];
    snprintf(key, sizeof key, "%d", number);
    return WritePrivateProfileString(CW_PALETTE_NAMES, key, name, CW_PALETTE_FILE) ? 1 : 0;
}

int isNameInUse(HWND hwnd, const char *name) {
    if (!paletteNameAcceptable(name))
        return 0;
    char method[8];
    return GetPrivateProfileString(name, kMethodKey, "", method, sizeof method, CW_PALETTE_FILE) > 0;
}

int getPalette(HWND hwnd, const char *name, HGLOBAL hColorTable) {
    if (!paletteNameAcceptable(name) || !hColorTable || GlobalSize(hColorTable) < CW_COLOR_TABLE_BYTES)
        return 0;
    char method[8];
    GetPrivateProfileString(name, kMethodKey, "", method, sizeof method, CW_PALETTE_FILE);
    if (!sameName(method, kMethodCMYK))
        return 0;
    CWColorTable *table = (CWColorTable *)GlobalLock(hColorTable);
    if (!table)
        return 0;
    table->header[0] = 0;
    table->header[1] = CW_PALETTE_COLORS;
    for (int i = 0; i < CW_PALETTE_COLORS; i++) {
        char key[4], text[64];
        snprintf(key, sizeof key, "%d", i);
        GetPrivateProfileString(name, key, "", text, sizeof text, CW_PALETTE_FILE);
        // A missing or damaged entry is white: the all-zero entry the program's
        // own default text ("C.0,Y.0,M.0,K.0") describes.
        if (!parseEntry(text, table->entry[i]))
            memset(table->entry[i], 0, sizeof table->entry[i]);
    }
    GlobalUnlock(hColorTable);
    return 1;
}

int paletteNameAcceptable(const char *name) {
    size_t n = name ? strlen(name) : 0;
    if (n == 0 || n > CW_PALETTE_NAME_MAX)
        return 0;
    // A name is a section of the file and a value of its index: blanks and
    // control characters would be trimmed away or end the line, "[" "]" would
    // end or start a section, "=" and ";" read as a key or a comment.
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)name[i];
        if (c <= ' ' || c == 0x7f || strchr("[]=;", c))
            return 0;
    }
    return 1;
}

int savePalette(HWND hwnd, const char *name, HGLOBAL hColorTable, int *isNew) {
    if (isNew)
        *isNew = 0;
    if (!paletteNameAcceptable(name))
        return PALETTE_BAD_NAME;
    if (!hColorTable || GlobalSize(hColorTable) < CW_COLOR_TABLE_BYTES)
        return PALETTE_WRITE_FAILED;
    CWColorTable table;
    {
        const CWColorTable *locked = (const CWColorTable *)GlobalLock(hColorTable);
        if (!locked)
            return PALETTE_WRITE_FAILED;
        memcpy(&table, locked, sizeof table);
        GlobalUnlock(hColorTable);
    }

    // The index decides what is new: a section nobody lists would never be
    // offered in the menu, so it gets its number now.
    int listed = findNumberOf(hwnd, name) >= 0;
    int number = -1;
    if (!listed) {
        BYTE numbers[CW_PALETTE_INDEX_MAX];
        // Only the first 128 numbers are read back: one more would be lost.
        if (getIndex(hwnd, numbers) >= CW_PALETTE_INDEX_MAX || (number = freeNumber(hwnd)) < 0)
            return PALETTE_FULL;
    }
    int hadSection = isNameInUse(hwnd, name);

    // The whole section in one rewrite of the file: "Palette Method", then the
    // 16 entries, each zero-terminated, then a second zero.
    char lines[CW_PALETTE_COLORS * 40 + 64];
    size_t at = (size_t)snprintf(lines, sizeof lines, "%s=%s", kMethodKey, kMethodCMYK) + 1;
    for (int i = 0; i < CW_PALETTE_COLORS; i++) {
        const int16_t *e = table.entry[i];
        at += (size_t)snprintf(lines + at, sizeof lines - at, "%d=C.%d,Y.%d,M.%d,K.%d", i, e[0], e[1],
                               e[2], e[3]) + 1;
    }
    lines[at] = '\0';
    if (!WritePrivateProfileSection(name, lines, CW_PALETTE_FILE))
        return PALETTE_WRITE_FAILED;

    // The index entry comes last, so that a refused section never leaves a
    // number behind; a failed index write takes a section it made away again.
    if (!listed && !putPaletteName(hwnd, number, name)) {
        if (!hadSection)
            WritePrivateProfileString(name, nullptr, nullptr, CW_PALETTE_FILE);
        return PALETTE_WRITE_FAILED;
    }
    if (isNew)
        *isNew = !listed;
    return PALETTE_SAVED;
}

int putPalette(HWND hwnd, const char *name, HGLOBAL hColorTable) {
    int isNew = 0;
    return savePalette(hwnd, name, hColorTable, &isNew) == PALETTE_SAVED && isNew;
}

int erasePalette(HWND hwnd, const char *name) {
    if (!paletteNameAcceptable(name))
        return 0;
    int number = findNumberOf(hwnd, name);
    if (number < 0)
        return 0;
    char key[12];
    snprintf(key, sizeof key, "%d", number);
    int keyGone = WritePrivateProfileString(CW_PALETTE_NAMES, key, nullptr, CW_PALETTE_FILE);
    int sectionGone = WritePrivateProfileString(name, nullptr, nullptr, CW_PALETTE_FILE);
    return keyGone && sectionGone;
}
