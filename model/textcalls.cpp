/*
 * Fills a text record from the defaults in MainED, derives whole-number metrics from its size, and
 * looks after the character block an element holds through hChars. duplicateText gives an element
 * a block of its own, while deleteText frees the block and resets handle and count together.
 * reshapeText and deleteText only flag the bounds as stale; nothing here recomputes them.
 */
#include "model/textcalls.h"

#include <cstring>

#include "core/mained.h"
#include "core/memory.h"

void getTextDefaults(HWND hwnd, cwTextSpec *record) {
    if (!record)
        return;
    // Cleared before the lock is tried, so a failed lock leaves a zeroed record.
    memset(record, 0, sizeof *record);
    MainEDLock ed(hwnd);
    if (!ed)
        return;
    record->weight = ed->defaultWeight;
    record->italic = ed->defaultItalic;
    record->styleBits = ed->defaultStyleBits;
    record->size = ed->defaultSize;
    memcpy(record->faceName, ed->defaultFaceName, sizeof record->faceName);
    record->faceName[sizeof record->faceName - 1] = 0;
}

// Stand-ins until the face's metrics come from the font manager: the size in
// points as the ascent, a quarter of it as the descent.
int getFontSize(HWND hwnd, const cwTextSpec *record) { return record ? record->size : 0; }

int getFontDescent(HWND hwnd, const cwTextSpec *record) {
    if (!record)
        return 0;
    // Integer division: size 12 gives 3, while size 3 gives 0 and is raised to 1.
    int d = record->size / 4;
    return d > 0 ? d : 1;
}

void reshapeText(HWND hwnd, cwElement *element) {
    if (element)
        element->flags |= ELEMENT_BOUNDS_STALE;
}

void setupTextLocation(HWND hwnd, cwElement *element) {}

void drawText(HWND hwnd, cwElement *element, HDC hdc) {}

void imageText(HWND hwnd, cwElement *element, HDC hdc, POINT offset, int useColour,
               int outlineOnly) {}

void hideCaret(HWND hwnd, int hideSelection, int hold) {}

void initializeTextCursor(HWND hwnd) {}

void setCurrentAttributes(HWND hwnd, cwElement *element) {}

int duplicateText(HWND hwnd, cwElement *destination, const cwElement *source) {
    if (!destination || !source)
        return 0;
    // Cleared before the allocation can fail, so no exit leaves an old handle behind; charCount is
    // not touched.
    destination->hChars = 0;
    if (!source->hChars)
        return 1;
    DWORD size = GlobalSize(source->hChars);
    if (!size)
        return 1;
    HGLOBAL h = floatalloc(size);
    if (!h)
        return 0;
    BlockLock<char> from(source->hChars), to(h);
    if (!from || !to) {
        // Unlocked by hand because the lock's destructor would run only after floatfree.
        to.unlock();
        floatfree(h);
        return 0;
    }
    memcpy(to.get(), from.get(), size);
    destination->hChars = h;
    return 1;
}

void deleteText(HWND hwnd, cwElement *element) {
    if (!element)
        return;
    floatfree(element->hChars);
    element->hChars = 0;
    element->charCount = 0;
    element->flags |= ELEMENT_BOUNDS_STALE;
}

HRGN getTextRegion(HWND hwnd, cwElement *element, int from, int to, int middles, int inPoints) {
    return 0;
}
