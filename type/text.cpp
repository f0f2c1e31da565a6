#include "type/text.h"

#include <vector>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/document.h"
#include "model/outline.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "type/attrs.h"
#include "type/caret.h"
#include "type/char.h"
#include "type/charcache.h"
#include "type/inkarea.h"
#include "view/draw.h"
#include "view/status.h"
#include "view/toolbox.h"

namespace {

// Set by a caret move; the next text change takes the undo snapshot. Set at
// start so that the first edit of a run can always be undone.
bool cursorMoved = true;

bool hasText(const cwElement *e) { return e->hChars && e->charCount > 0; }

void selectionRange(const cwElement *e, int *lo, int *hi) {
    int a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
    *lo = std::clamp(a, 0, (int)e->charCount);
    *hi = std::clamp(b, 0, (int)e->charCount);
}

// The upper-case form of an 8-bit ANSI (Windows-1252) code; the code itself
// when it has none.
BYTE ansiUpper(BYTE c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return (BYTE)(c - 32);
    switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
    }
}

HWND clipboardOwner(HWND hwnd) {
    MainEDLock ed(hwnd);
    return ed ? ed->hwndMain : mainWindowOf(hwnd);
}

bool addInkBox(const cwChar &c, int drawScale, Fixed scrollX, Fixed scrollY, RECT *area);

// The glyph at index was drawn straight onto the window, over everything.
// Where an element in front of its own meets it, that part is repainted so
// the front element lies on top again, as a full repaint leaves it; when
// where the glyph landed is not known, its element's whole area is.
void repaintWhereCovered(HWND hwnd, cwElement *element, int index) {
    ElementsLock elements(hwnd);
    const int count = elements ? elements.count() : 0;
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (elements.at(i) == element)
            at = i;
    if (at < 0 || at == count - 1)
        return;
    RECT ink = {0, 0, 0, 0};
    bool known = false;
    {
        BlockLock<cwChar> chars(element->hChars);
        if (chars && index < element->charCount) {
            Fixed sx = 0, sy = 0;
            getScrollOffsets(hwnd, &sx, &sy);
            known = addInkBox(chars[index], getDrawScale(hwnd), sx, sy, &ink);
        }
    }
    if (!known) {
        eraseElement(hwnd, element);
        return;
    }
    if (IsRectEmpty(&ink))
        return;
    POINT origin;
    getDrawOrigin(hwnd, &origin);
    OffsetRect(&ink, -origin.x, -origin.y);
    for (int i = at + 1; i < count; ++i) {
        RECT front = elementScreenArea(hwnd, elements.at(i)), meet;
        if (IntersectRect(&meet, &front, &ink)) {
            InvalidateRect(hwnd, &ink, FALSE);
            return;
        }
    }
}

// Draws the character just placed at index without a repaint. Selection
// outlines run through the glyph's box: they come off first and go back
// afterwards, so that both stay exact under inversion. The whole outlines,
// not only the baseline segments under the new glyph: on a small or
// crossing path a glyph also covers parts of the path far from its own
// length range.
void drawTypedChar(HWND hwnd, cwElement *element, int index, Fixed, Fixed) {
    hideAllOutlines(hwnd);
    int saved = 0;
    if (HDC hdc = getClippedWindowDC(hwnd, &saved)) {
        drawChar(hwnd, element, index, hdc);
        releaseClippedWindowDC(hwnd, hdc, saved);
    }
    showAllOutlines(hwnd);
    repaintWhereCovered(hwnd, element, index);
}

}  // namespace

void relayoutText(HWND hwnd, cwElement *e) {
    // Where the glyphs show now, before the layout moves them: a glyph bent
    // out past the element's bounds leaves the area the new layout covers.
    eraseElement(hwnd, e);
    reshapeText(hwnd, e);
    e->flags |= ELEMENT_BOUNDS_STALE;
    setupTextLocation(hwnd, e);
    eraseElement(hwnd, e);
}

namespace {

// Adds to *area (buffer pixels) where the screen shows character c, and
// answers true; false when that is not known (a cache not drawn yet, or
// drawn elsewhere, at another zoom or scroll). A space shows nothing.
bool addInkBox(const cwChar &c, int drawScale, Fixed scrollX, Fixed scrollY, RECT *area) {
    if (c.code == ' ')
        return true;
    if (c.outlineState != OUTLINE_VALID || c.inkScale != drawScale || c.inkLen != c.startLen ||
        c.inkScroll[0] != scrollX || c.inkScroll[1] != scrollY)
        return false;
    RECT r = {c.inkBox[0], c.inkBox[1], c.inkBox[2], c.inkBox[3]};
    UnionRect(area, area, &r);
    return true;
}

}  // namespace

void addTextInkArea(HWND hwnd, cwElement *element, RECT *area) {
    if (!element || !hasText(element))
        return;
    joinTextInk(hwnd, element, area);
}

namespace {

// Where moved glyphs were and where they go, as a few boxes: the boxes of a
// run of neighbours, before and after the move, are joined and invalidated
// as one, so that a long text costs the region a few hundred rectangles
// rather than thousands.
class MovedArea {
  public:
    explicit MovedArea(HWND hwnd) : hwnd_(hwnd) { getDrawOrigin(hwnd, &origin_); }
    ~MovedArea() { flush(); }
    MovedArea(const MovedArea &) = delete;
    MovedArea &operator=(const MovedArea &) = delete;
    // One glyph's box before the move and after it (either may be empty).
    void add(const RECT &was, const RECT &goes) {
        join(was);
        join(goes);
        if (++glyphs_ == kRun)
            flush();
    }
    // A box that joins the run under way.
    void join(const RECT &box) {
        if (!IsRectEmpty(&box))
            UnionRect(&run_, &run_, &box);
    }

  private:
    enum { kRun = 16 };
    void flush() {
        if (!IsRectEmpty(&run_)) {
            OffsetRect(&run_, -origin_.x, -origin_.y);
            InvalidateRect(hwnd_, &run_, FALSE);
            SetRectEmpty(&run_);
        }
        glyphs_ = 0;
    }
    HWND hwnd_;
    POINT origin_ = {0, 0};
    int glyphs_ = 0;
    RECT run_ = {0, 0, 0, 0};
};

enum { kMostMovedBoxes = 1500 };

// Where the screen shows the valid cache of c drawn with its origin at at
// (buffer pixels, this zoom and scroll) into *box: true when known. A space
// and an empty cache show nothing (an empty box).
bool shownBox(const cwChar &c, int scale, Fixed scrollX, Fixed scrollY, Fixed at, RECT *box) {
    SetRectEmpty(box);
    if (c.code == ' ')
        return true;
    if (c.outlineState != OUTLINE_VALID)
        return false;
    if (c.outlinePointCount <= 0)
        return true;
    if (c.inkLen != at || c.inkScale != scale || c.inkScroll[0] != scrollX || c.inkScroll[1] != scrollY)
        return false;
    *box = RECT{c.inkBox[0], c.inkBox[1], c.inkBox[2], c.inkBox[3]};
    return true;
}

// Whether every glyph that taking characters lo .. hi - 1 out of e may move
// shows where the screen knows it at this zoom and scroll, and few enough of
// them to be repainted through their boxes: then relayoutMovedText finds
// where each was without the element's old area. Those after hi may move in
// left-justified text, all the others in any other; none is left when all go.
bool movedPlacesKnown(HWND hwnd, const cwElement *e, int lo, int hi) {
    const int n = e->charCount, first = e->justification == JUST_LEFT ? hi : 0;
    const int kept = n - (hi - lo), moving = first >= hi ? n - hi : kept;
    if (kept <= 0 || moving > kMostMovedBoxes)
        return false;
    BlockLock<cwChar> chars(e->hChars);
    if (!chars)
        return false;
    const int scale = getDrawScale(hwnd);
    Fixed sx = 0, sy = 0;
    getScrollOffsets(hwnd, &sx, &sy);
    RECT box;
    for (int i = first; i < n; ++i)
        if ((i < lo || i >= hi) && !shownBox(chars[i], scale, sx, sy, chars[i].startLen, &box))
            return false;
    return true;
}

// After characters were taken out: every character keeps its attributes, so
// only those the layout moved need new outlines; the others keep their caches.
// While the moved glyphs' old places are known, they are built at once (the
// repaint would build them anyway), so that where they land is known
// exactly. Invalidated are where the removed glyphs were (gone, buffer
// pixels, when known) and where the moved ones were and go; when any of that
// is not known, the element's old area (before) and its new one. The caller
// leaves before out (0: the whole window stands for it) only when nothing was
// to move or movedPlacesKnown, where it is needed only if building the moved
// glyphs fails. at: the index of the first character after those removed.
void relayoutMovedText(HWND hwnd, cwElement *e, const RECT *before, bool known, const RECT &gone,
                       int at) {
    e->flags |= ELEMENT_BOUNDS_STALE;
    auto eraseBoth = [&] {
        // Without the old area the whole window.
        InvalidateRect(hwnd, before, FALSE);
        eraseElement(hwnd, e);
    };
    if (!e->hChars || e->charCount <= 0) {
        eraseBoth();
        return;
    }
    // A left-justified text keeps the places of the characters before at;
    // any other is laid out whole and compared whole.
    const int from = e->justification == JUST_LEFT ? std::clamp(at, 0, (int)e->charCount) : 0;
    std::vector<std::pair<Fixed, Fixed>> lengths((size_t)(e->charCount - from));
    {
        BlockLock<cwChar> chars(e->hChars);
        if (!chars) {
            InvalidateRect(hwnd, before, FALSE);
            relayoutText(hwnd, e);
            return;
        }
        for (int i = from; i < e->charCount; ++i)
            lengths[(size_t)(i - from)] = {chars[i].startLen, chars[i].endLen};
    }
    if (HDC dc = GetDC(hwnd)) {
        layoutTextFrom(hwnd, dc, e, from);
        // The repaint that follows draws this layout: nothing changes it before.
        keepTextLayout(hwnd, dc, e);
        ReleaseDC(hwnd, dc);
    }
    const int scale = getDrawScale(hwnd);
    Fixed scrollX = 0, scrollY = 0;
    getScrollOffsets(hwnd, &scrollX, &scrollY);
    // Where each moved glyph was (buffer pixels); empty for one that showed nothing.
    std::vector<std::pair<int, RECT>> was;
    int movedCount = 0;
    {
        BlockLock<cwChar> chars(e->hChars);
        if (!chars)
            known = false;
        for (int i = from; chars && i < e->charCount; ++i) {
            const std::pair<Fixed, Fixed> &old = lengths[(size_t)(i - from)];
            if (chars[i].startLen != old.first || chars[i].endLen != old.second) {
                RECT box;
                // Past some fifteen hundred moved glyphs their boxes cost the
                // region more than repainting the whole element does.
                if (known && (movedCount >= kMostMovedBoxes ||
                              !shownBox(chars[i], scale, scrollX, scrollY, old.first, &box)))
                    known = false;
                if (known)
                    was.push_back({i, box});
                ++movedCount;
                // The layout above told the glyph areas where the places changed.
                reshapePlacedChar(&chars[i]);
            }
        }
    }
    if (!known) {
        // The repaint of the element's whole area builds the moved glyphs,
        // each just before it is drawn, while its points are still at hand.
        eraseBoth();
        return;
    }
    if (!was.empty()) {
        if (HDC dc = GetDC(hwnd)) {
            buildTextCaches(hwnd, e, dc);
            ReleaseDC(hwnd, dc);
        }
    }
    {
        // The removed glyphs' box goes with the run of their neighbours: a
        // short text is then repainted through one rectangle.
        MovedArea moved(hwnd);
        BlockLock<cwChar> chars(e->hChars);
        bool goneAdded = false;
        for (size_t k = 0; chars && k < was.size(); ++k) {
            const cwChar &c = chars[was[k].first];
            RECT goes;
            if (!shownBox(c, scale, scrollX, scrollY, c.startLen, &goes)) {
                known = false;
                break;
            }
            if (!goneAdded && was[k].first >= at) {
                moved.join(gone);
                goneAdded = true;
            }
            moved.add(was[k].second, goes);
        }
        if (!chars)
            known = false;
        if (known && !goneAdded)
            moved.join(gone);
    }
    if (!known)
        eraseBoth();
}

}  // namespace

int addText(HWND hwnd, cwElement *element, int code) {
    if (!element)
        return 0;
    hideCaret(hwnd, 1, 0);
    registerText(hwnd);
    if (element->selStart != element->selEnd)
        deleteSelectedCharacters(hwnd, element, VK_BACK, 0);
    if (currentChar.size <= 0)
        setCurrentAttributes(hwnd, element);

    cwChar record = currentChar;
    record.code = (BYTE)code;
    record.startLen = record.endLen = 0;
    record.hOutlinePoints = record.hOutlineCounts = 0;
    record.outlinePointCount = record.outlineContourCount = record.outlineTouching = 0;
    record.outlineState = OUTLINE_NONE;

    int advance = record.size;
    if (HDC dc = GetDC(hwnd)) {
        advance = charAdvance(hwnd, dc, &record);
        ReleaseDC(hwnd, dc);
    }
    const int count = hasText(element) ? element->charCount : 0;
    if (count > 0) {
        BlockLock<cwChar> chars(element->hChars);
        if (chars) {
            int64_t span = (int64_t)chars[count - 1].endLen - chars[0].startLen +
                           ((int64_t)advance << 16);
            if (span > MAX_TEXT_LENGTH) {
                chars.unlock();
                popMessage(hwnd, MSG_SIZE_LIMITS, nullptr, 0, MB_OK | MB_ICONINFORMATION);
                showCaret(hwnd, 0);
                return 0;
            }
        }
    }
    HGLOBAL h = element->hChars ? floatrealloc(element->hChars, (DWORD)(count + 1) * sizeof(cwChar))
                                : floatalloc(sizeof(cwChar));
    if (!h) {
        showCaret(hwnd, 0);
        return 0;
    }
    if (element->hChars && h != element->hChars)
        forgetTextBounds(element->hChars);
    element->hChars = h;

    const int caret = std::clamp((int)element->selStart, 0, count);
    const bool fast = caret == count && element->justification == JUST_LEFT;
    {
        BlockLock<cwChar> chars(element->hChars);
        if (!chars) {
            showCaret(hwnd, 0);
            return 0;
        }
        memmove(&chars[caret + 1], &chars[caret], sizeof(cwChar) * (size_t)(count - caret));
        noteTextChange(element->hChars, caret);
        if (fast) {
            // What the layout would give at the end of left-justified text.
            record.startLen = (caret > 0 ? chars[caret - 1].endLen : 0) + record.kern;
            record.endLen = record.startLen + ((Fixed)advance << 16);
        }
        chars[caret] = record;
    }
    element->charCount = (int16_t)(count + 1);
    if (fast) {
        drawTypedChar(hwnd, element, caret, record.startLen, record.endLen);
    } else {
        relayoutText(hwnd, element);
    }
    element->selStart = element->selEnd = (int16_t)(caret + 1);
    moveCaret(hwnd);
    showCaret(hwnd, 0);
    element->flags |= ELEMENT_BOUNDS_STALE;
    return 1;
}

int deleteSelectedCharacters(HWND hwnd, cwElement *element, int key, int flag) {
    if (!element || !hasText(element))
        return 0;
    int lo, hi;
    selectionRange(element, &lo, &hi);
    if (lo == hi) {
        if (key == VK_BACK) {
            if (lo == 0)
                return 0;
            --lo;
        } else if (key == VK_DELETE) {
            if (hi >= element->charCount)
                return 0;
            ++hi;
        } else {
            return 0;
        }
    }
    // Where the glyphs going away are on the screen, when known: if the
    // rest stays in place that is all the screen needs repainted.
    RECT gone = {0, 0, 0, 0};
    bool known = true;
    {
        BlockLock<cwChar> chars(element->hChars);
        const int scale = getDrawScale(hwnd);
        Fixed sx = 0, sy = 0;
        getScrollOffsets(hwnd, &sx, &sy);
        known = chars.get() != nullptr;
        for (int k = lo; known && k < hi; ++k)
            known = addInkBox(chars[k], scale, sx, sy, &gone);
    }
    // The element's area before the change, for when where the glyphs went is
    // not known. Taken off the end of left-justified text with the removed
    // glyphs' place known, nothing else moves: that area is not needed; nor is
    // it when every glyph that may move shows where the screen knows it
    // (unless building them fails, when the whole window is repainted).
    const bool nothingMoves = known && element->justification == JUST_LEFT &&
                              hi == element->charCount && lo > 0;
    const bool needBefore = !nothingMoves && !(known && movedPlacesKnown(hwnd, element, lo, hi));
    RECT before = {0, 0, 0, 0};
    if (needBefore)
        before = elementScreenArea(hwnd, element);
    for (int k = lo; k < hi; ++k) {
        deleteChar(hwnd, element, lo, 1);
        --element->charCount;
    }
    element->selStart = element->selEnd = (int16_t)lo;
    if (element->charCount <= 0) {
        forgetTextBounds(element->hChars);
        floatfree(element->hChars);
        element->hChars = 0;
        element->charCount = 0;
    } else {
        // Shrinking quietly: a block that cannot shrink is simply kept.
        HGLOBAL h = GlobalReAlloc(element->hChars, (DWORD)element->charCount * sizeof(cwChar),
                                  GMEM_MOVEABLE);
        if (h && h != element->hChars)
            forgetTextBounds(element->hChars);
        if (h)
            element->hChars = h;
    }
    relayoutMovedText(hwnd, element, needBefore ? &before : nullptr, known, gone, lo);
    return 1;
}

void deleteText(HWND hwnd, cwElement *element) {
    if (!element)
        return;
    if (element->hChars) {
        for (int i = 0; i < element->charCount; ++i)
            deleteChar(hwnd, element, i, 0);
        forgetTextBounds(element->hChars);
        floatfree(element->hChars);
    }
    element->hChars = 0;
    element->charCount = 0;
    element->flags |= ELEMENT_BOUNDS_STALE;
}

int duplicateText(HWND hwnd, cwElement *destination, const cwElement *source) {
    if (!destination || !source)
        return 0;
    destination->hChars = 0;
    if (!hasText(source))
        return 1;
    const int n = source->charCount;
    HGLOBAL h = floatalloc((DWORD)n * sizeof(cwChar));
    if (!h)
        return 0;
    {
        BlockLock<cwChar> from(source->hChars), to(h);
        if (!from || !to) {
            to.unlock();
            floatfree(h);
            return 0;
        }
        memcpy(to.get(), from.get(), (size_t)n * sizeof(cwChar));
        // The caches stay with the source; the copy builds its own.
        for (int i = 0; i < n; ++i) {
            to[i].hOutlinePoints = to[i].hOutlineCounts = 0;
            to[i].outlinePointCount = to[i].outlineContourCount = to[i].outlineTouching = 0;
            to[i].outlineState = OUTLINE_NONE;
        }
    }
    destination->hChars = h;
    return 1;
}

int copyText(HWND hwnd, cwElement *element) {
    if (!element || !hasText(element))
        return 0;
    int lo, hi;
    selectionRange(element, &lo, &hi);
    if (lo == hi)
        return 0;
    HGLOBAL h = floatalloc((DWORD)(hi - lo + 1));
    if (!h)
        return 0;
    {
        BlockLock<char> text(h);
        BlockLock<cwChar> chars(element->hChars);
        if (!text || !chars) {
            text.unlock();
            floatfree(h);
            return 0;
        }
        for (int i = lo; i < hi; ++i)
            text[(size_t)(i - lo)] = (char)chars[i].code;
        text[(size_t)(hi - lo)] = 0;
    }
    if (!OpenClipboard(clipboardOwner(hwnd))) {
        floatfree(h);
        return 0;
    }
    EmptyClipboard();
    int ok = SetClipboardData(CF_TEXT, h) != 0;
    CloseClipboard();
    return ok;
}

int pasteText(HWND hwnd, cwElement *element) {
    if (!element)
        return 0;
    // No element holds more characters than its count can say, so no more
    // than that is ever copied out of the clipboard, however long its text;
    // the length limit usually stops the paste long before.
    const int room = INT16_MAX - (hasText(element) ? element->charCount : 0);
    std::string bytes;
    if (!OpenClipboard(clipboardOwner(hwnd)))
        return 0;
    if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
        const DWORD size = GlobalSize(h);
        BlockLock<BYTE> text(h);
        if (text)
            for (DWORD i = 0; i < size && text[i] && (int)bytes.size() < room; ++i)
                if (text[i] >= 32)
                    bytes.push_back((char)text[i]);
    }
    CloseClipboard();
    int inserted = 0;
    // One refusal (the length limit, memory) stands for the rest of the text:
    // it is not repeated for every character that follows.
    for (char c : bytes) {
        if (!addText(hwnd, element, (BYTE)c))
            break;
        ++inserted;
    }
    return inserted;
}

int convertTextCase(HWND hwnd) {
    ElementsLock lock(hwnd);
    const bool typing = nWhatTool(hwnd) == textTool;
    CaretAside aside(hwnd, false);
    int changed = 0;
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (e->selected != 1 || !hasText(e))
            continue;
        int lo, hi;
        selectionRange(e, &lo, &hi);
        BlockLock<cwChar> chars(e->hChars);
        if (!chars)
            continue;
        int first = lo;
        while (first < hi && ansiUpper(chars[first].code) == chars[first].code)
            ++first;
        if (first == hi)
            continue;
        if (!changed) {
            // One snapshot for every element the command changes.
            registerDocument(hwnd);
            setCursorMoved(hwnd);
            if (typing) {
                hideCaret(hwnd, 1, 0);
                aside.active = true;
            }
        }
        ++changed;
        eraseElement(hwnd, e);
        for (int c = first; c < hi; ++c)
            chars[c].code = ansiUpper(chars[c].code);
        chars.unlock();
        relayoutText(hwnd, e);
    }
    return changed;
}

int kernSelectedText(HWND hwnd, int direction, int points) {
    if (direction != kernInTool && direction != kernOutTool)
        return 0;
    ElementsLock lock(hwnd);
    cwElement *e = nullptr;
    for (int i = 0; i < lock.count() && !e; ++i)
        if (lock.at(i)->selected)
            e = lock.at(i);
    int from, end;
    if (!e || !getKernRange(e, &from, &end))
        return 0;
    registerText(hwnd);
    // One step is the same distance on the screen at every zoom.
    Fixed step = (Fixed)points << 16;
    const int scale = getDrawScale(hwnd);
    step = scale > 0 ? step >> scale : step << -scale;
    if (direction == kernInTool)
        step = -step;
    CaretAside aside(hwnd, nWhatTool(hwnd) == textTool);
    eraseElement(hwnd, e);
    cwChar first;
    {
        BlockLock<cwChar> chars(e->hChars);
        if (!chars)
            return 0;
        for (int c = from; c < end; ++c) {
            int64_t k = (int64_t)chars[c].kern + step;
            chars[c].kern = (Fixed)std::clamp<int64_t>(k, INT32_MIN, INT32_MAX);
        }
        first = chars[from];
    }
    currentChar.kern = first.kern;
    statusChar(hwnd, &first);
    relayoutText(hwnd, e);
    return 1;
}

void registerText(HWND hwnd) {
    if (cursorMoved)
        registerDocument(hwnd);
    cursorMoved = false;
}

void setCursorMoved(HWND hwnd) { cursorMoved = true; }
