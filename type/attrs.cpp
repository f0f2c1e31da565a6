/*
 * Keeps the type attributes of a document in step between the defaults in the MainED, the global
 * currentChar and the characters of the selected elements. A command first checks its value, and
 * font, size and kern changes are also tried on copies of the text. It then stores what applies to
 * the defaults and currentChar, takes one undo snapshot before the first element changes, and lays
 * the text out again. Text is restyled only while the text tool is active. The getters read these
 * places back for menus and dialogs, and setCurrentAttributes refills currentChar from the text
 * around the caret.
 */
#include "type/attrs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "colour/palette.h"
#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/document.h"
#include "model/element.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "type/caret.h"
#include "type/char.h"
#include "type/glvbind.h"
#include "type/text.h"
#include "type/warp.h"
#include "view/status.h"
#include "view/toolbox.h"

// Shared by the whole program, not held per document. The getters answer from it while the text
// tool is active and the document has an element; otherwise they use the defaults.
cwChar currentChar;

namespace {

bool textToolActive(HWND hwnd) { return nWhatTool(hwnd) == textTool; }

// Both parts are needed: an element can own a character block and still have no characters.
bool hasText(const cwElement *e) { return e->hChars && e->charCount > 0; }

// The selection of e as an ordered range limited to its characters.
void selectionRange(const cwElement *e, int *lo, int *hi) {
    // selEnd may lie before selStart. With selStart 7, selEnd 3 and 5 characters the range is 3 to
    // 5; lo == hi means a caret.
    int a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
    *lo = std::clamp(a, 0, (int)e->charCount);
    *hi = std::clamp(b, 0, (int)e->charCount);
}

void copyFace(char *to, const char *from) {
    // Zero-filled to the end: the name is stored as all 32 bytes.
    memset(to, 0, 32);
    // At most 31 bytes are copied, so the last one stays zero. The zero filling matters to
    // tallestCharacter, which compares names over all 32 bytes.
    memcpy(to, from, strnlen(from, 31));
}

void refuseSizeLimits(HWND hwnd) {
    popMessage(hwnd, MSG_SIZE_LIMITS, nullptr, 0, MB_OK | MB_ICONINFORMATION);
}

// A kern of em at size points, Fixed points.
Fixed emKern(double em, int size) {
    // 0.05 em at 24 points is 1.2 points: 1.2 * 65536 = 78643.2, rounded to 78643.
    double v = std::round(em * size * 65536.0);
    // Clamped while still a double, since converting a value outside the range of Fixed is
    // undefined. NaN passes through a clamp, so changedKerning turns it away beforehand.
    return (Fixed)std::clamp(v, (double)INT32_MIN, (double)INT32_MAX);
}

// Ascent and descent of record's face at its size: the font is made with an em
// of size pixels, so its metrics read directly as points.
void fontMetrics(cwChar *record, int *ascent, int *descent) {
    *ascent = *descent = record->size;
    // The name is ended in this copy, so the caller's record keeps its bytes. Only faceAvailable
    // is written back to the record.
    cwChar font = *record;
    font.faceName[sizeof font.faceName - 1] = 0;
    record->faceAvailable = font.faceAvailable =
        glvFontAvailable(font.faceName, font.weight, font.italic) ? 1 : 0;
    HDC dc = GetDC(0);
    // Ascent and descent then both stay at the size, the value set at the top; a font that cannot
    // be made ends the same way.
    if (!dc)
        return;
    glvForceCreate();
    // The negative height asks for an em of that many pixels. A positive one would mean the whole
    // cell, and the metrics would come out too small.
    HFONT f = CreateFont(-font.size, 0, 0, 0, font.weight, font.italic, 0, 0, 0, 0, 0,
                         PROOF_QUALITY, 0, charFontFace(&font));
    if (f) {
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRIC tm = {};
        if (GetTextMetrics(dc, &tm)) {
            *ascent = tm.tmAscent;
            *descent = tm.tmDescent;
        }
        // The font has to leave the device context before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(f);
    }
    ReleaseDC(0, dc);
}

// The largest ascent and descent over count characters (and extra when not
// null). Neighbours usually share their font, which is measured once.
void tallestCharacter(cwChar *chars, int count, cwChar *extra, int *ascent, int *descent) {
    *ascent = *descent = 0;
    // Points at the last character measured; a and d hold its metrics. With no characters and no
    // extra, both answers are 0.
    const cwChar *last = nullptr;
    int a = 0, d = 0;
    auto take = [&](cwChar *c) {
        if (!last || last->size != c->size || last->weight != c->weight ||
            last->italic != c->italic || memcmp(last->faceName, c->faceName, 32) != 0) {
            fontMetrics(c, &a, &d);
            last = c;
        } else {
            // Only fontMetrics finds out whether a face is available, so a character that skips
            // the measuring takes the answer from its neighbour.
            c->faceAvailable = last->faceAvailable;
        }
        *ascent = std::max(*ascent, a);
        *descent = std::max(*descent, d);
    };
    for (int i = 0; i < count; ++i)
        take(&chars[i]);
    if (extra)
        take(extra);
}

// Every selected element with text and a non-empty selection must keep its
// kerns plus advances within 0..MAX_TEXT_LENGTH with change applied to a copy
// of its characters. Only asked while the text tool is active.
template <class F>
int textChangeFits(HWND hwnd, F change) {
    // Any 1 returned early means that nothing speaks against the change, not that the text was
    // measured.
    if (!textToolActive(hwnd))
        return 1;
    ElementsLock lock(hwnd);
    if (!lock)
        return 1;
    HDC dc = 0;
    int fits = 1;
    for (int i = 0; i < lock.count() && fits; ++i) {
        cwElement *e = lock.at(i);
        if (e->selected != 1 || !hasText(e) || e->selStart == e->selEnd)
            continue;
        BlockLock<cwChar> chars(e->hChars);
        if (!chars)
            continue;
        // Copies all the characters, not just the selected ones: the limit is on the whole text,
        // and change uses the element's own indexes. The block is unlocked before anything is
        // measured.
        std::vector<cwChar> trial(chars.get(), chars.get() + e->charCount);
        chars.unlock();
        change(e, trial.data());
        // Fetched for the first text that needs measuring and kept for the rest. Without one
        // nothing can be measured and the change is let through.
        if (!dc && !(dc = GetDC(hwnd)))
            return 1;
        Fixed total = getTextLength(hwnd, dc, trial.data(), (int)trial.size());
        // The first text that does not fit ends the loop. A negative total fails too, which strong
        // negative kerns can bring about.
        fits = total >= 0 && total <= MAX_TEXT_LENGTH;
    }
    if (dc)
        ReleaseDC(hwnd, dc);
    return fits;
}

// One undo snapshot per command, before the first element changes; the
// typing that follows starts an undo step of its own.
struct Snapshot {
    HWND hwnd;
    bool taken = false;
    explicit Snapshot(HWND h) : hwnd(h) {}
    // Can be called for each element: only the first call registers the document, so one undo
    // takes back the whole command. A command that touches no element leaves no undo step.
    void take() {
        if (taken)
            return;
        registerDocument(hwnd);
        setCursorMoved(hwnd);
        taken = true;
    }
};

// What changedFont, changedSize and changedStyle write.
enum { CHANGE_FONT, CHANGE_SIZE, CHANGE_STYLE };
// kind tells which members count; the others are left at zero. face must be filled by copyFace,
// because all 32 bytes are copied on.
struct StyleChange {
    int kind;
    char face[32];
    int size;
    int weight, italic, styleBits;
};

// The fields of one style record (a character's, or the defaults in the
// MainED) that a change writes.
struct StyleFields {
    char *face;  // 32 bytes
    int16_t *size, *weight;
    BYTE *italic;
    int16_t *styleBits;
};

void writeStyle(const StyleFields &f, const StyleChange &s) {
    // The copy below goes through a bare pointer, so the compiler could not notice if the two
    // sizes came to differ.
    static_assert(sizeof s.face == sizeof cwChar{}.faceName, "face names are 32 bytes");
    switch (s.kind) {
    case CHANGE_FONT:
        memcpy(f.face, s.face, sizeof s.face);
        break;
    case CHANGE_SIZE:
        *f.size = (int16_t)s.size;
        break;
    default:
        *f.weight = (int16_t)s.weight;
        *f.italic = (BYTE)(s.italic ? 1 : 0);
        *f.styleBits = (int16_t)s.styleBits;
        break;
    }
}

void applyStyle(cwChar *c, const StyleChange &s) {
    writeStyle(StyleFields{c->faceName, &c->size, &c->weight, &c->italic, &c->styleBits}, s);
}

// Answers 1 when the change was accepted, even if no element was touched, and 0 when it was
// refused or there is no MainED. The order matters: the fit check comes before any write, so a
// refusal leaves defaults, currentChar and text as they were.
int changeStyle(HWND hwnd, const StyleChange &s) {
    const bool typing = textToolActive(hwnd);
    if (s.kind != CHANGE_STYLE) {
        auto apply = [&](const cwElement *e, cwChar *chars) {
            int lo, hi;
            selectionRange(e, &lo, &hi);
            for (int i = lo; i < hi; ++i)
                applyStyle(&chars[i], s);
        };
        if (!textChangeFits(hwnd, apply)) {
            refuseSizeLimits(hwnd);
            return 0;
        }
    }
    {
        // The lock ends with this block; getTextDefaults below takes its own.
        MainEDLock ed(hwnd);
        if (!ed)
            return 0;
        writeStyle(StyleFields{ed->defaultFaceName, &ed->defaultSize, &ed->defaultWeight,
                               &ed->defaultItalic, &ed->defaultStyleBits},
                   s);
    }
    applyStyle(&currentChar, s);
    if (s.kind == CHANGE_FONT)
        currentChar.faceAvailable =
            glvFontAvailable(currentChar.faceName, currentChar.weight, currentChar.italic) ? 1 : 0;

    // Read after the write above, so it already holds the new value. Elements without text take
    // their height from it.
    cwChar defaults = {};
    getTextDefaults(hwnd, &defaults);
    // -1 means not measured yet. The font is made only when an element without text turns up.
    int defaultAscent = -1, defaultDescent = -1;
    Snapshot snapshot(hwnd);
    // Made before the elements are locked, and kept until the function returns, after the last
    // layout and the status line.
    CaretAside aside(hwnd, typing);
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (e->selected != 1)
            continue;
        // Elements without text follow the defaults with any tool. Their ascent and descent are
        // all there is to change, and an equal pair costs no undo step.
        if (!hasText(e)) {
            if (defaultAscent < 0)
                fontMetrics(&defaults, &defaultAscent, &defaultDescent);
            if (defaultAscent != e->ascent || defaultDescent != e->descent) {
                snapshot.take();
                resizeElement(hwnd, e, defaultAscent, defaultDescent);
            }
            continue;
        }
        // With another tool, existing text keeps its style; only the defaults and currentChar have
        // changed.
        if (!typing)
            continue;
        int lo, hi;
        selectionRange(e, &lo, &hi);
        const bool selection = lo < hi;
        // Comes first, while the element still has the shape that is on the screen.
        eraseElement(hwnd, e);
        if (selection)
            snapshot.take();
        int ascent, descent;
        {
            // The block is unlocked at the end of this scope, before the resize or layout below
            // works on the same element.
            BlockLock<cwChar> chars(e->hChars);
            if (!chars)
                continue;
            for (int c = lo; c < hi; ++c)
                applyStyle(&chars[c], s);
            // With only a caret, currentChar counts as one more character: choosing 48 points in a
            // text of 12 makes room for what is typed next. With a selection it already wears the
            // new style and is left out.
            tallestCharacter(chars.get(), e->charCount, selection ? nullptr : &currentChar,
                             &ascent, &descent);
        }
        // Restyling all 5 of 5 characters resizes even when the heights stay equal. Restyling 2 of
        // them with equal heights needs a new layout only, and a bare caret with equal heights
        // needs nothing.
        if ((lo == 0 && hi == e->charCount) || ascent != e->ascent || descent != e->descent) {
            snapshot.take();
            resizeElement(hwnd, e, ascent, descent);
        } else if (selection) {
            relayoutText(hwnd, e);
        }
    }
    lock.unlock();
    if (typing)
        statusChar(hwnd, &currentChar);
    return 1;
}

}  // namespace

// Fills in only face, size, weight, italic and styleBits. Colour, kern and the rest keep the
// caller's values, so a new record should be zeroed first; without a MainED nothing is written.
void getTextDefaults(HWND hwnd, cwChar *record) {
    if (!record)
        return;
    MainEDLock ed(hwnd);
    if (!ed)
        return;
    record->weight = ed->defaultWeight;
    record->italic = ed->defaultItalic;
    record->styleBits = ed->defaultStyleBits;
    record->size = ed->defaultSize;
    copyFace(record->faceName, ed->defaultFaceName);
}

// Answers the measured ascent, not the point size; the point size comes back only when the font
// cannot be measured. Also updates the record's faceAvailable.
int getFontSize(HWND hwnd, cwChar *record) {
    if (!record)
        return 0;
    int ascent, descent;
    fontMetrics(record, &ascent, &descent);
    return ascent;
}

int getFontDescent(HWND hwnd, cwChar *record) {
    if (!record)
        return 0;
    int ascent, descent;
    fontMetrics(record, &ascent, &descent);
    return descent;
}

// ---- what the menus and dialogs show ----

namespace {

// currentChar speaks for the text while the text tool edits a document.
bool currentSpeaks(HWND hwnd) {
    if (!textToolActive(hwnd))
        return false;
    MainEDLock ed(hwnd);
    // With no element in the document there is no text for currentChar to describe, and the
    // defaults answer instead.
    return ed && ed->elementCount > 0;
}

}  // namespace

void getCurrentFont(HWND hwnd, char *face) {
    if (!face)
        return;
    // Leaves an empty name if there is no MainED. The buffer must hold 32 bytes, since copyFace
    // fills them all.
    face[0] = 0;
    if (currentSpeaks(hwnd)) {
        copyFace(face, currentChar.faceName);
        return;
    }
    MainEDLock ed(hwnd);
    if (ed)
        copyFace(face, ed->defaultFaceName);
}

int getCurrentSize(HWND hwnd) {
    if (currentSpeaks(hwnd))
        return currentChar.size;
    MainEDLock ed(hwnd);
    return ed ? ed->defaultSize : 0;
}

void getCurrentStyle(HWND hwnd, int *weight, int *italic, int *styleBits) {
    // The zeros are the answer without a MainED. Each of the three pointers may be null.
    int w = 0, i = 0, b = 0;
    if (currentSpeaks(hwnd)) {
        w = currentChar.weight;
        i = currentChar.italic;
        b = currentChar.styleBits;
    } else {
        MainEDLock ed(hwnd);
        if (ed) {
            w = ed->defaultWeight;
            i = ed->defaultItalic;
            b = ed->defaultStyleBits;
        }
    }
    if (weight)
        *weight = w;
    if (italic)
        *italic = i;
    if (styleBits)
        *styleBits = b;
}

void getCurrentColor(HWND hwnd, int16_t color[4]) {
    if (!color)
        return;
    if (currentSpeaks(hwnd)) {
        memcpy(color, currentChar.color, sizeof currentChar.color);
        return;
    }
    // color is a pointer here, so the size is worked out from one entry; sizeof color would give
    // the size of the pointer.
    memset(color, 0, 4 * sizeof color[0]);
    MainEDLock ed(hwnd);
    if (ed)
        memcpy(color, ed->defaultColor, sizeof ed->defaultColor);
}

// Searches from the end of the list, so with several selected elements the last one answers. The
// default is used only when none is selected.
int getCurrentJustification(HWND hwnd) {
    ElementsLock lock(hwnd);
    if (!lock)
        return 0;
    for (int i = lock.count() - 1; i >= 0; --i)
        if (lock.at(i)->selected == 1)
            return lock.at(i)->justification;
    return lock.ed()->defaultJustification;
}

WORD getCurrentElementFlags(HWND hwnd) {
    ElementsLock lock(hwnd);
    if (!lock)
        return 0;
    for (int i = lock.count() - 1; i >= 0; --i)
        if (lock.at(i)->selected == 1)
            return lock.at(i)->elementFlags;
    return lock.ed()->defaultElementFlags;
}

// The first selected element with text decides, even when its answer is 0. The value is in em, the
// unit changedKerning takes.
double getCurrentKerning(HWND hwnd) {
    if (!textToolActive(hwnd))
        return 0.0;
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (e->selected != 1 || !hasText(e))
            continue;
        // A caret at 3 reads character 3, the one after it. A selection from 2 to 5 also reads 3,
        // because the kern of its first character belongs to the gap before the selection.
        int j = e->selStart + (e->selEnd != e->selStart ? 1 : 0);
        if (j <= 0 || j >= e->charCount)
            return 0.0;
        BlockLock<cwChar> chars(e->hChars);
        // Size 0 would make the division below fail.
        if (!chars || chars[j].size == 0)
            return 0.0;
        // Reverses emKern: 78643 / 65536 / 24 gives 0.05 again.
        return chars[j].kern / 65536.0 / chars[j].size;
    }
    return 0.0;
}

void setCurrentAttributes(HWND hwnd, cwElement *element) {
    bool fromText = false;
    if (element && hasText(element)) {
        const int start = element->selStart, end = element->selEnd, n = element->charCount;
        // A selection shows its first character, a caret the one before it. A caret at 0 gives -1,
        // which sends the choice to the defaults.
        const int i = end > start ? start : start - 1;
        if (i >= 0 && i < n) {
            BlockLock<cwChar> chars(element->hChars);
            if (chars) {
                const cwChar &c = chars[i];
                memcpy(currentChar.faceName, c.faceName, sizeof c.faceName);
                currentChar.faceName[sizeof currentChar.faceName - 1] = 0;
                currentChar.faceAvailable = c.faceAvailable;
                currentChar.size = c.size;
                currentChar.weight = c.weight;
                currentChar.italic = c.italic;
                currentChar.styleBits = c.styleBits;
                currentChar.styleExtra = c.styleExtra;
                memcpy(currentChar.color, c.color, sizeof c.color);
                // The kern comes from another character than the style. With 2 to 5 selected the
                // style is that of 2 and the kern that of 3; with a caret at 3 again 2 and 3. A
                // caret after the last character has no gap to show, so the kern is 0.
                if (end >= start + 2 && start + 1 < n)
                    currentChar.kern = chars[start + 1].kern;
                else if (start >= 0 && start < n)
                    currentChar.kern = chars[start].kern;
                else
                    currentChar.kern = 0;
                fromText = true;
            }
        }
    }
    if (!fromText) {
        MainEDLock ed(hwnd);
        if (ed) {
            copyFace(currentChar.faceName, ed->defaultFaceName);
            currentChar.size = ed->defaultSize;
            currentChar.weight = ed->defaultWeight;
            currentChar.italic = ed->defaultItalic;
            currentChar.styleBits = ed->defaultStyleBits;
            currentChar.styleExtra = ed->defaultStyleExtra;
            memcpy(currentChar.color, ed->defaultColor, sizeof ed->defaultColor);
        }
        // These two are set even without a MainED, when the other members keep their old values.
        // The default face is taken as available without asking.
        currentChar.faceAvailable = 1;
        currentChar.kern = 0;
    }
    if (textToolActive(hwnd))
        statusChar(hwnd, &currentChar);
}

// ---- the restyling commands ----

int changedFont(HWND hwnd, const char *face) {
    // An empty name is refused before it can reach the defaults.
    if (!face || !face[0])
        return 0;
    StyleChange s = {CHANGE_FONT, {}, 0, 0, 0, 0};
    copyFace(s.face, face);
    return changeStyle(hwnd, s);
}

int changedSize(HWND hwnd, int size) {
    // The upper limit is there because the size is stored in 16 bits; a larger one would be cut to
    // another number.
    if (size < 1 || size > INT16_MAX)
        return 0;
    StyleChange s = {CHANGE_SIZE, {}, size, 0, 0, 0};
    return changeStyle(hwnd, s);
}

int changedStyle(HWND hwnd, int weight, int italic, int styleBits) {
    StyleChange s = {CHANGE_STYLE, {}, 0, weight, italic, styleBits};
    return changeStyle(hwnd, s);
}

int changedColor(HWND hwnd, int index) {
    if (index < 0 || index >= CW_PALETTE_COLORS)
        return 0;
    int16_t color[4];
    {
        MainEDLock ed(hwnd);
        if (!ed)
            return 0;
        BlockLock<CWColorTable> table(ed->hColorTable);
        // The block must be large enough for a whole table before an entry is read from it. A
        // failure here leaves the defaults and currentChar unchanged.
        if (!table || GlobalSize(ed->hColorTable) < sizeof(CWColorTable))
            return 0;
        memcpy(color, table->entry[index], sizeof color);
        memcpy(ed->defaultColor, color, sizeof color);
    }
    memcpy(currentChar.color, color, sizeof color);
    if (!textToolActive(hwnd))
        return 1;
    Snapshot snapshot(hwnd);
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        int lo, hi;
        if (e->selected != 1 || !hasText(e))
            continue;
        selectionRange(e, &lo, &hi);
        if (lo == hi)
            continue;
        // Taken before the characters are locked and written, so the snapshot holds the old
        // colours.
        snapshot.take();
        BlockLock<cwChar> chars(e->hChars);
        if (!chars)
            continue;
        for (int c = lo; c < hi; ++c)
            memcpy(chars[c].color, color, sizeof color);
        chars.unlock();
        // The cached polygons do not depend on the colour: a repaint will do.
        eraseElement(hwnd, e);
    }
    return 1;
}

// Works with any tool, and on whole elements: the selection inside the text plays no part. The
// default is stored first, so it changes even when no element is selected.
int changedJustification(HWND hwnd, int value) {
    {
        MainEDLock ed(hwnd);
        if (!ed)
            return 0;
        ed->defaultJustification = (int16_t)value;
    }
    Snapshot snapshot(hwnd);
    CaretAside aside(hwnd, textToolActive(hwnd));
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (e->selected != 1)
            continue;
        snapshot.take();
        e->justification = (int16_t)value;
        // An element without text only records the value; there is nothing to lay out.
        if (hasText(e)) {
            eraseElement(hwnd, e);
            relayoutText(hwnd, e);
        }
    }
    return 1;
}

int changedElementFlags(HWND hwnd, WORD value) {
    {
        MainEDLock ed(hwnd);
        if (!ed)
            return 0;
        ed->defaultElementFlags = value;
    }
    Snapshot snapshot(hwnd);
    CaretAside aside(hwnd, textToolActive(hwnd));
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (e->selected != 1)
            continue;
        snapshot.take();
        // Worked out before the flags are overwritten. The exclusive or leaves the bits that
        // differ, so only a change of STRETCH_TO_FIT itself leads to a new shape.
        const bool stretchChanged = ((e->elementFlags ^ value) & STRETCH_TO_FIT) != 0;
        // Erased with the old flags here. After the change the layout, or a second erase for an
        // element without text, deals with the new look.
        eraseElement(hwnd, e);
        e->elementFlags = value;
        if (stretchChanged)
            reshapeElement(hwnd, e);
        if (hasText(e))
            relayoutText(hwnd, e);
        else
            eraseElement(hwnd, e);
    }
    return 1;
}

int changedKerning(HWND hwnd, double em) {
    if (!textToolActive(hwnd) || !std::isfinite(em))
        return 0;
    // Tried on all the selected texts before the first one is written, so either all of them
    // change or none does.
    if (!kernChangeFits(hwnd, em)) {
        refuseSizeLimits(hwnd);
        return 0;
    }
    Snapshot snapshot(hwnd);
    CaretAside aside(hwnd, true);
    ElementsLock lock(hwnd);
    bool shown = false;
    cwChar first = {};
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        int from, end;
        if (e->selected != 1 || !getKernRange(e, &from, &end))
            continue;
        snapshot.take();
        eraseElement(hwnd, e);
        {
            BlockLock<cwChar> chars(e->hChars);
            if (!chars)
                continue;
            // Each character uses its own size: 0.1 em is 1 point at size 10 and 2 points at size
            // 20.
            for (int c = from; c < end; ++c)
                chars[c].kern = emKern(em, chars[c].size);
            // The first character changed speaks for the command in currentChar and the status
            // line.
            if (!shown) {
                first = chars[from];
                shown = true;
            }
        }
        relayoutText(hwnd, e);
    }
    lock.unlock();
    // No element offered a gap to kern, for instance with a caret at the start of the text.
    // Nothing was changed, so the answer is 0.
    if (!shown)
        return 0;
    currentChar.kern = first.kern;
    statusChar(hwnd, &first);
    return 1;
}

// ---- fit checks ----

int fontChangeFits(HWND hwnd, const char *face) {
    if (!face)
        return 1;
    StyleChange s = {CHANGE_FONT, {}, 0, 0, 0, 0};
    copyFace(s.face, face);
    // Runs the same style code on the copies as changeStyle does on the text, so both agree on
    // what the change means. It shows no message.
    return textChangeFits(hwnd, [&](const cwElement *e, cwChar *chars) {
        int lo, hi;
        selectionRange(e, &lo, &hi);
        for (int i = lo; i < hi; ++i)
            applyStyle(&chars[i], s);
    });
}

int sizeChangeFits(HWND hwnd, int size) {
    return textChangeFits(hwnd, [&](const cwElement *e, cwChar *chars) {
        int lo, hi;
        selectionRange(e, &lo, &hi);
        for (int i = lo; i < hi; ++i)
            chars[i].size = (int16_t)size;
    });
}

// Uses getKernRange and emKern just as changedKerning does; a change to the range or the rounding
// there must go through these two, or the check would measure another text.
int kernChangeFits(HWND hwnd, double em) {
    return textChangeFits(hwnd, [&](const cwElement *e, cwChar *chars) {
        int from, end;
        if (getKernRange(e, &from, &end))
            for (int i = from; i < end; ++i)
                chars[i].kern = emKern(em, chars[i].size);
    });
}

// Kern belongs to the gap before a character, so only gaps inside the text count. A caret at 3
// gives 3 to 4, and a selection from 2 to 6 gives 3 to 6. A caret at either end, or a selection of
// one character, has no gap and answers 0, with first and end left untouched.
int getKernRange(const cwElement *element, int *first, int *end) {
    if (!element || !hasText(element))
        return 0;
    int lo, hi;
    selectionRange(element, &lo, &hi);
    int a, b;
    if (lo == hi) {
        if (lo <= 0 || lo >= element->charCount)
            return 0;
        a = lo;
        b = lo + 1;
    } else {
        // Skips the first selected character, whose gap lies outside the selection. For 2 to 3
        // this gives a = 3 and b = 3, which the test below turns away.
        a = lo + 1;
        b = hi;
    }
    if (a >= b)
        return 0;
    if (first)
        *first = a;
    if (end)
        *end = b;
    return 1;
}
