/*
 * Measures characters with the screen's outline fonts and turns the widths into startLen and
 * endLen, the arc lengths that place each character on its baseline. Layout runs measureText,
 * which drives one AdvanceMeter over the characters, then places them with a running position and
 * passes noteTextChange the first one that moved. A single program-wide kept layout lets the
 * layout after an edit skip measuring: the places are already in the records, so it holds just
 * what is needed to check that they still stand. The other routines mark outline caches stale,
 * leaving the rebuild to the next draw, or free them.
 */
#include "type/char.h"

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/misc.h"
#include "model/node.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "type/glvbind.h"
#include "type/glyphmask.h"
#include "type/inkarea.h"
#include "type/warp.h"

namespace {

// Advances in whole points for a run of characters: one font made per
// face, size, weight and slant rather than per character, each code's width
// asked once. The figures are those of charAdvance, character by character.
class AdvanceMeter {
  public:
    // The context is borrowed and must outlive the meter, which leaves its current font selected
    // there between calls. px_ and py_ are pixels per point: 96 pixels per inch gives 96 / 72 =
    // 1.333.
    explicit AdvanceMeter(HDC hdc) : hdc_(hdc) {
        px_ = fixdiv(GetDeviceCaps(hdc, LOGPIXELSX) << 16, 72 << 16);
        py_ = fixdiv(GetDeviceCaps(hdc, LOGPIXELSY) << 16, 72 << 16);
    }
    ~AdvanceMeter() { release(); }
    // A copy would delete the same font a second time.
    AdvanceMeter(const AdvanceMeter &) = delete;
    AdvanceMeter &operator=(const AdvanceMeter &) = delete;

    int advance(cwChar *record) {
        if (!same(record))
            enter(record);
        record->faceAvailable = available_;
        // Without a font the size stands in for the width. entered_ is set even then, so the rest
        // of the run does not try to make the font again.
        if (!font_)
            return record->size;
        // Each code's advance in whole points, worked out once per run.
        int &a = advances_[record->code];
        if (a == kUnknown) {
            int got = 0;
            const int w = GetCharWidth(hdc_, record->code, record->code, &got) ? got : kFailed;
            // 12 pixels at 96 per inch come back as 12 / 1.333 = 9 points. A failed width is
            // stored as the size, so it too is asked once per run.
            a = w == kFailed || px_ == 0 ? record->size : roundFixed(fixdiv(w << 16, px_));
        }
        return a;
    }

  private:
    enum { kUnknown = INT32_MIN, kFailed = INT32_MIN + 1 };

    bool same(const cwChar *r) const {
        // The whole name block equal is the common case and cheap; names that
        // differ only past their end still make the same font.
        return entered_ && r->size == size_ && r->weight == weight_ && r->italic == italic_ &&
               (std::memcmp(r->faceName, face_, sizeof face_) == 0 ||
                std::strncmp(r->faceName, face_, sizeof face_) == 0);
    }

    // Starts a new run: the old font goes first, then the key fields that same() compares are
    // copied and every width is forgotten, since widths belong to one font.
    void enter(cwChar *record) {
        release();
        entered_ = true;
        size_ = record->size;
        weight_ = record->weight;
        italic_ = record->italic;
        std::memcpy(face_, record->faceName, sizeof face_);
        for (int &a : advances_)
            a = kUnknown;
        available_ = glvFontAvailable(record->faceName, record->weight, record->italic) ? 1 : 0;
        record->faceAvailable = available_;
        glvForceCreate();
        // The negative height asks CreateFont for the character height rather than the cell
        // height; 12 points at 96 pixels per inch make -16.
        int h = roundFixed(fixmul((Fixed)record->size << 16, py_));
        font_ = CreateFont(-h, 0, 0, 0, record->weight, record->italic, 0, 0, 0, 0, 0,
                           PROOF_QUALITY, 0, charFontFace(record));
        if (font_)
            old_ = SelectObject(hdc_, font_);
    }

    void release() {
        if (!font_)
            return;
        // The font must be out of the context before it is deleted.
        SelectObject(hdc_, old_);
        DeleteObject(font_);
        font_ = 0;
        old_ = 0;
    }

    HDC hdc_;
    Fixed px_ = 0, py_ = 0;
    // False until the first character, so that the zeroed key fields cannot pass for a real run;
    // advances_ has no values before then.
    bool entered_ = false;
    int16_t size_ = 0, weight_ = 0, available_ = 0;
    BYTE italic_ = 0;
    char face_[sizeof(cwChar::faceName)] = {};
    HFONT font_ = 0;
    HGDIOBJ old_ = 0;
    int advances_[256];
};

// Kerns plus advances of the characters, each advance in Fixed points also
// kept in advances; the sum saturates rather than wrapping.
Fixed measureText(HWND hwnd, HDC hdc, cwChar *chars, int count, std::vector<Fixed> *advances) {
    // Summed in 64 bits so that the clamp at the end sees the true total.
    int64_t total = 0;
    if (advances)
        advances->resize((size_t)count);
    AdvanceMeter meter(hdc);
    for (int i = 0; i < count; ++i) {
        Fixed advance = (Fixed)meter.advance(&chars[i]) << 16;
        if (advances)
            (*advances)[(size_t)i] = advance;
        total += (int64_t)chars[i].kern + advance;
    }
    return total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : (Fixed)total;
}

// 0 when the baseline has no nodes to lock; right-justified text then starts at minus its own
// length.
Fixed baselineLength(const cwElement *element) {
    BlockLock<cwNode> base(element->hBaseNodes);
    if (!base)
        return 0;
    return getBezierLength(base.get(), element->nodeCount);
}

}  // namespace

// Makes and deletes a font on every call; for a run of characters AdvanceMeter gives the same
// figures with fewer fonts.
int charAdvance(HWND hwnd, HDC hdc, cwChar *record) {
    const Fixed px = fixdiv(GetDeviceCaps(hdc, LOGPIXELSX) << 16, 72 << 16);
    const Fixed py = fixdiv(GetDeviceCaps(hdc, LOGPIXELSY) << 16, 72 << 16);
    int h = roundFixed(fixmul((Fixed)record->size << 16, py));
    record->faceAvailable = glvFontAvailable(record->faceName, record->weight, record->italic) ? 1 : 0;
    glvForceCreate();
    HFONT font = CreateFont(-h, 0, 0, 0, record->weight, record->italic, 0, 0, 0, 0, 0,
                            PROOF_QUALITY, 0, charFontFace(record));
    if (!font)
        return record->size;
    HGDIOBJ old = SelectObject(hdc, font);
    int w = 0;
    BOOL ok = GetCharWidth(hdc, record->code, record->code, &w);
    // The context and the font are put right before the result is looked at, so a failed width
    // leaks nothing.
    SelectObject(hdc, old);
    DeleteObject(font);
    if (!ok || px == 0)
        return record->size;
    return roundFixed(fixdiv(w << 16, px));
}

Fixed getTextLength(HWND hwnd, HDC hdc, cwChar *chars, int count) {
    return measureText(hwnd, hdc, chars, count, nullptr);
}

namespace {

// The one layout kept for the repaint after an edit (keepTextLayout), and
// what must still hold for it to stand.
struct KeptLayout {
    HGLOBAL key = 0;  // the characters' block; 0 when none is kept
    int16_t count = 0, justification = 0;
    Fixed pathLength = 0;  // the baseline's length, for the justifications that use it
    int dpiX = 0, dpiY = 0;
    // The ends of the layout and the last character: a block given out again
    // under the same handle, or one changed without reshapeText, rarely
    // matches them.
    Fixed firstStart = 0, lastEnd = 0;
    BYTE lastCode = 0;
    int16_t lastSize = 0;
};
// Shared by all elements: keeping a second layout replaces the first.
KeptLayout kept;

// Left-justified text does not depend on the path's length, so 0 stands for it and a changed
// baseline does not spoil its kept layout.
Fixed justifiedPathLength(const cwElement *element) {
    return element->justification == JUST_LEFT ? 0 : baselineLength(element);
}

// The kept layout of element, when it still stands: taken (it holds once).
bool takeKeptLayout(HDC hdc, const cwElement *element) {
    if (!kept.key || kept.key != element->hChars)
        return false;
    // Cleared before the checks, so a layout that fails them is dropped as well. A request for
    // another element's block returns earlier and leaves it in place.
    const KeptLayout k = kept;
    kept = KeptLayout();
    if (k.count != element->charCount || k.justification != element->justification ||
        k.dpiX != GetDeviceCaps(hdc, LOGPIXELSX) || k.dpiY != GetDeviceCaps(hdc, LOGPIXELSY) ||
        k.pathLength != justifiedPathLength(element))
        return false;
    BlockLock<cwChar> chars(element->hChars);
    if (!chars)
        return false;
    const cwChar &last = chars[k.count - 1];
    // Only the two ends are compared; a change between them goes unnoticed, which is why whoever
    // makes one must drop the layout first.
    return chars[0].startLen == k.firstStart && last.endLen == k.lastEnd && last.code == k.lastCode &&
           last.size == k.lastSize;
}

// Places characters from .. n - 1 of a left-justified text after those
// before from.
// Answers the first character whose place changed (n when none did).
int placeLeft(cwChar *chars, int n, int from, const std::vector<Fixed> &advances) {
    // advances[0] belongs to character from, not to character 0. With kerns 0 and 2 and advances 7
    // and 5 points, two characters from 0 get 0..7 and 9..14: the kern is a gap before the
    // character, outside its own span.
    int moved = n;
    Fixed pos = from > 0 ? chars[from - 1].endLen : 0;
    for (int i = from; i < n; ++i) {
        cwChar &c = chars[i];
        pos += c.kern;
        const Fixed start = pos;
        pos += advances[(size_t)(i - from)];
        if (moved == n && (c.startLen != start || c.endLen != pos))
            moved = i;
        c.startLen = start;
        c.endLen = pos;
    }
    return moved;
}

}  // namespace

void layoutText(HWND hwnd, HDC hdc, cwElement *element) {
    if (!element || !element->hChars || element->charCount <= 0)
        return;
    // The records already hold these places, so there is no move to report.
    if (takeKeptLayout(hdc, element))
        return;
    BlockLock<cwChar> chars(element->hChars);
    if (!chars)
        return;
    const int n = element->charCount;
    std::vector<Fixed> advances;
    Fixed total = measureText(hwnd, hdc, chars.get(), n, &advances);
    if (element->justification == JUST_LEFT) {
        noteTextChange(element->hChars, placeLeft(chars.get(), n, 0, advances));
        return;
    }
    Fixed offset = 0, extra = 0;
    int spaces = 0;
    for (int i = 0; i < n; ++i)
        spaces += chars[i].code == ' ';
    Fixed L = baselineLength(element);
    switch (element->justification) {
    case JUST_RIGHT:
        // Negative when the text is longer than the path: it then starts before the baseline's
        // first point.
        offset = L - total;
        break;
    case JUST_CENTER:
        // Halving each length first keeps the difference within 32 bits. A path of 200 and a text
        // of 150 give 100 - 75 = 25.
        offset = (L >> 1) - (total >> 1);
        break;
    case JUST_JUSTIFY:
        // The test also keeps the division from a zero count. A slack of 50 points over 4 spaces
        // adds 12.5 to each.
        if (spaces > 0 && L - total > 0)
            extra = fixdiv(L - total, (Fixed)spaces << 16);
        break;
    }
    Fixed pos = offset;
    int moved = n;
    for (int i = 0; i < n; ++i) {
        cwChar &c = chars[i];
        pos += c.kern;
        // The share goes before the space, as a kern does, so the space's own span keeps its
        // measured width.
        if (c.code == ' ')
            pos += extra;
        const Fixed start = pos;
        pos += advances[(size_t)i];
        if (moved == n && (c.startLen != start || c.endLen != pos))
            moved = i;
        c.startLen = start;
        c.endLen = pos;
    }
    noteTextChange(element->hChars, moved);
}

void layoutTextFrom(HWND hwnd, HDC hdc, cwElement *element, int from) {
    if (!element || !element->hChars || element->charCount <= 0)
        return;
    if (element->justification != JUST_LEFT || from <= 0) {
        layoutText(hwnd, hdc, element);
        return;
    }
    const int n = element->charCount;
    // With from at n nothing is measured or moved, and n is reported.
    if (from > n)
        from = n;
    BlockLock<cwChar> chars(element->hChars);
    if (!chars)
        return;
    std::vector<Fixed> advances;
    measureText(hwnd, hdc, chars.get() + from, n - from, &advances);
    noteTextChange(element->hChars, placeLeft(chars.get(), n, from, advances));
}

// Call it once the places are in the records, since it reads them from there. Arguments that
// cannot describe a layout drop the one kept before.
void keepTextLayout(HWND hwnd, HDC hdc, cwElement *element) {
    if (!element || !element->hChars || element->charCount <= 0 || !hdc) {
        kept = KeptLayout();
        return;
    }
    kept.key = element->hChars;
    kept.count = element->charCount;
    kept.justification = element->justification;
    kept.pathLength = justifiedPathLength(element);
    kept.dpiX = GetDeviceCaps(hdc, LOGPIXELSX);
    kept.dpiY = GetDeviceCaps(hdc, LOGPIXELSY);
    BlockLock<cwChar> chars(element->hChars);
    if (!chars) {
        kept = KeptLayout();
        return;
    }
    const cwChar &last = chars[element->charCount - 1];
    kept.firstStart = chars[0].startLen;
    kept.lastEnd = last.endLen;
    kept.lastCode = last.code;
    kept.lastSize = last.size;
}

void forgetKeptLayout(HGLOBAL hChars) {
    if (hChars && kept.key == hChars)
        kept = KeptLayout();
}

// Measures afresh and does not read the places in the records. Text that is empty or cannot be
// locked counts as length 0.
void getTextLineOffsets(HWND hwnd, HDC hdc, cwElement *element, Fixed *start, Fixed *overflow) {
    if (!element || !start || !overflow)
        return;
    Fixed total = 0;
    if (element->hChars && element->charCount > 0) {
        BlockLock<cwChar> chars(element->hChars);
        if (chars)
            total = measureText(hwnd, hdc, chars.get(), element->charCount, nullptr);
    }
    Fixed L = baselineLength(element);
    // For a path of 100 and a text of 120, left gives start 0 and overflow 20, right -20 and 0,
    // centre -10 and 10, justify 0 and 20.
    switch (element->justification) {
    case JUST_LEFT:
        *start = 0;
        *overflow = total - L;
        break;
    case JUST_RIGHT:
        *start = L - total;
        *overflow = 0;
        break;
    case JUST_CENTER:
        *start = (L >> 1) - (total >> 1);
        *overflow = -*start;
        break;
    case JUST_JUSTIFY:
        *start = 0;
        *overflow = L > total ? 0 : total - L;
        break;
    }
}

// imageText lays out through this, so text imaged on another context keeps the places measured on
// the window's.
void setupTextLocation(HWND hwnd, cwElement *element) {
    if (!element || !element->hChars)
        return;
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    layoutText(hwnd, dc, element);
    ReleaseDC(hwnd, dc);
}

// Only a valid cache changes state; the others are rebuilt at the next draw anyway. The old blocks
// stay until ensureCache frees them.
void reshapeChar(HWND hwnd, cwChar *record) {
    if (record && record->outlineState == OUTLINE_VALID) {
        noteInkChange(record);
        record->outlineState = OUTLINE_STALE;
    }
}

void reshapePlacedChar(cwChar *record) {
    if (record && record->outlineState == OUTLINE_VALID)
        record->outlineState = OUTLINE_STALE;
}

void reshapeText(HWND hwnd, cwElement *element) {
    if (!element)
        return;
    forgetKeptLayout(element->hChars);
    if (element->hChars && element->charCount > 0) {
        // One report from character 0 covers the whole text, so the loop sets the states without a
        // noteInkChange for each character.
        noteTextChange(element->hChars, 0);
        BlockLock<cwChar> chars(element->hChars);
        if (chars)
            for (int i = 0; i < element->charCount; ++i)
                if (chars[i].outlineState == OUTLINE_VALID)
                    chars[i].outlineState = OUTLINE_STALE;
    }
    element->flags |= ELEMENT_BOUNDS_STALE;
}

// Leaves outlineState and the counts alone; the caller must set a state that fits a record without
// blocks.
void freeCharCache(cwChar *record) {
    // A block the memory manager discarded still has its handle to free.
    if (record->hOutlinePoints) {
        // Coverage masks are looked up by this handle, so the mask must go before the handle is
        // freed and can be given to another glyph.
        dropGlyphCoverage(record->hOutlinePoints);
        floatfree(record->hOutlinePoints);
    }
    if (record->hOutlineCounts)
        floatfree(record->hOutlineCounts);
    record->hOutlinePoints = 0;
    record->hOutlineCounts = 0;
}

void deleteChar(HWND hwnd, cwElement *element, int index, int compact) {
    if (!element || !element->hChars || index < 0 || index >= element->charCount)
        return;
    BlockLock<cwChar> chars(element->hChars);
    if (!chars)
        return;
    noteTextChange(element->hChars, index);
    freeCharCache(&chars[index]);
    chars[index].outlineState = OUTLINE_NONE;
    // Deleting index 1 of 5 moves records 2..4 to 1..3. Slot 4 still holds a copy of the last
    // record with the same cache handles, so the caller must lower charCount before anything walks
    // the text and frees them twice.
    if (compact && index + 1 < element->charCount)
        memmove(&chars[index], &chars[index + 1],
                sizeof(cwChar) * (size_t)(element->charCount - index - 1));
}
