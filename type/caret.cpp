#include "type/caret.h"

#include <algorithm>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/node.h"
#include "model/outline.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "type/attrs.h"
#include "type/charcache.h"
#include "type/text.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace {

CaretState g;
// The drawing window whose screen g describes.
HWND gWindow = 0;

// The drawing window, whichever window of the program the caller holds; a
// new drawing window starts with nothing shown.
HWND caretWindow(HWND hwnd) {
    HWND draw = 0;
    {
        MainEDLock ed(hwnd);
        if (ed)
            draw = ed->hwndDraw;
    }
    if (!draw)
        draw = hwnd;
    if (draw != gWindow) {
        g = CaretState();
        gWindow = draw;
    }
    return draw;
}

bool textToolCurrent(HWND hwnd) { return currentTool(hwnd) == textTool; }

bool isSelected(const cwElement *e) { return e && e->selected == 1; }

// The first selected element in document order, or null.
cwElement *firstSelected(const ElementsLock &lock) {
    for (int i = 0; i < lock.count(); ++i)
        if (isSelected(lock.at(i)))
            return lock.at(i);
    return nullptr;
}

bool hasText(const cwElement *e) { return e->hChars && e->charCount > 0; }

// Halves the sum without the 32-bit overflow that two long lengths could
// give; the shift of a negative sum still rounds towards minus infinity.
Fixed halfSum(Fixed a, Fixed b) { return (Fixed)(((int64_t)a + (int64_t)b) >> 1); }

// Non-zero while the screen shows a caret line rather than a highlighted
// range (then shownFrom == shownTo).
bool screenShowsCaret() { return g.shownFrom == g.shownTo; }

void setShown(int a, int b) {
    g.shownFrom = (int16_t)std::min(a, b);
    g.shownTo = (int16_t)std::max(a, b);
}

// The caret at position pos, blinking from now on, as the one thing shown.
void placeCaretAt(HWND hwnd, cwElement *e, int pos) {
    e->selStart = e->selEnd = (int16_t)pos;
    placeCaretLine(hwnd, e);
    setCursorMoved(hwnd);
    startCaretBlink(hwnd);
    g.caretShown = 1;
    setShown(pos, pos);
    setCurrentAttributes(hwnd, e);
}

}  // namespace

const CaretState *getCaretState(void) { return &g; }

void resetCaretState(void) {
    g = CaretState();
    gWindow = 0;
}

Fixed caretLength(const cwChar *characters, int count, int i, int middles) {
    if (!characters || count <= 0)
        return 0;
    if (middles) {
        if (i < 0)
            return characters[0].startLen;
        if (i < count)
            return halfSum(characters[i].startLen, characters[i].endLen);
        return characters[count - 1].endLen;
    }
    if (i <= 0)
        return characters[0].startLen;
    if (i >= count)
        return characters[count - 1].endLen;
    return halfSum(characters[i - 1].endLen, characters[i].startLen);
}

// ---- the caret line ----

void changeCaret(HWND hwnd, int how) {
    hwnd = caretWindow(hwnd);
    bool draw;
    if (how > 0) {
        // A tick that was already queued when the blinking stopped would
        // otherwise leave a line nobody removes.
        if (!g.caretBlinking)
            return;
        draw = true;
    } else if (how == -1) {
        draw = !g.caretDrawn;
    } else if (how == 0) {
        draw = g.caretDrawn != 0;
    } else {
        draw = g.caretDrawn != 0;
    }
    if (!draw)
        return;
    int saved = 0;
    HDC hdc = getClippedWindowDC(hwnd, &saved);
    if (hdc) {
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        SetROP2(hdc, R2_NOTXORPEN);
        MoveTo(hdc, g.caretLine[0].x, g.caretLine[0].y);
        LineTo(hdc, g.caretLine[1].x, g.caretLine[1].y);
        releaseClippedWindowDC(hwnd, hdc, saved);
    }
    if (how != -2)
        g.caretDrawn = !g.caretDrawn;
}

void placeCaretLine(HWND hwnd, cwElement *element) {
    hwnd = caretWindow(hwnd);
    if (!element)
        return;
    Fixed len = 0;
    if (hasText(element)) {
        BlockLock<cwChar> chars(element->hChars);
        if (!chars)
            return;
        len = caretLength(chars.get(), element->charCount, element->selStart, 0);
    } else if (element->justification == JUST_RIGHT || element->justification == JUST_CENTER) {
        BlockLock<cwNode> nodes(element->hBaseNodes);
        if (!nodes)
            return;
        len = getBezierLength(nodes.get(), element->nodeCount);
        if (element->justification == JUST_CENTER)
            len >>= 1;
    }
    FPOINT ends[2];
    if (!getBoundsIntersects(hwnd, element, len, &ends[0], &ends[1]))
        return;
    POINT px[2];
    convertGlobalToBuffer(hwnd, ends, px, 2);
    // The client rectangle in the DC's logical units: shifted by the window
    // origin that centres a small canvas.
    RECT client;
    GetClientRect(hwnd, &client);
    POINT origin;
    getDrawOrigin(hwnd, &origin);
    OffsetRect(&client, origin.x, origin.y);
    clipLineToRect(px[0].x, px[0].y, px[1].x, px[1].y, client, &g.caretLine[0], &g.caretLine[1]);
}

void startCaretBlink(HWND hwnd) {
    hwnd = caretWindow(hwnd);
    if (!g.caretBlinking && SetTimer(hwnd, CARET_TIMER_ID, GetCaretBlinkTime(), nullptr))
        g.caretBlinking = 1;
    changeCaret(hwnd, -1);
}

void stopCaretBlink(HWND hwnd) {
    hwnd = caretWindow(hwnd);
    if (g.caretBlinking) {
        KillTimer(hwnd, CARET_TIMER_ID);
        g.caretBlinking = 0;
    }
    changeCaret(hwnd, 0);
}

void refreshCaret(HWND hwnd) {
    hwnd = caretWindow(hwnd);
    if (g.caretBlinking)
        changeCaret(hwnd, -2);
    else
        startCaretBlink(hwnd);
}

// ---- highlight ----

void invertCharRange(HWND hwnd, cwElement *element, int a, int b) {
    hwnd = caretWindow(hwnd);
    if (!element || a == b)
        return;
    int lo = std::max(0, std::min(a, b));
    int hi = std::min((int)element->charCount, std::max(a, b));
    if (lo >= hi)
        return;
    int saved = 0;
    HDC hdc = getClippedWindowDC(hwnd, &saved);
    if (!hdc)
        return;
    for (int c = lo; c < hi; ++c) {
        HRGN rgn = getTextRegion(hwnd, element, c, c + 1, 0, 0);
        if (!rgn)
            continue;
        InvertRgn(hdc, rgn);
        DeleteObject(rgn);
    }
    releaseClippedWindowDC(hwnd, hdc, saved);
}

void updateSelectionDisplay(HWND hwnd, cwElement *element) {
    hwnd = caretWindow(hwnd);
    if (!element)
        return;
    const int lo = std::min(element->selStart, element->selEnd);
    const int hi = std::max(element->selStart, element->selEnd);
    if (!g.caretShown) {
        // Nothing of this element is on the screen, whatever shownFrom and
        // shownTo still say: show the new state whole, so that the next hide
        // finds what it removes.
        if (lo == hi) {
            placeCaretLine(hwnd, element);
            refreshCaret(hwnd);
        } else {
            invertCharRange(hwnd, element, lo, hi);
        }
        g.caretShown = 1;
        setShown(lo, hi);
        return;
    }
    if (lo == hi) {
        if (screenShowsCaret())
            stopCaretBlink(hwnd);
        else
            invertCharRange(hwnd, element, g.shownFrom, g.shownTo);
        placeCaretLine(hwnd, element);
        refreshCaret(hwnd);
        setShown(lo, lo);
        return;
    }
    if (screenShowsCaret())
        stopCaretBlink(hwnd);
    // Inverting [shownFrom, lo) and [shownTo, hi) turns the shown range into
    // [lo, hi) whichever way the ends moved, a caret included.
    if (g.shownFrom != lo)
        invertCharRange(hwnd, element, g.shownFrom, lo);
    if (g.shownTo != hi)
        invertCharRange(hwnd, element, g.shownTo, hi);
    setShown(lo, hi);
}

// ---- showing and hiding ----

void showCaret(HWND hwnd, int force) {
    hwnd = caretWindow(hwnd);
    if (!textToolCurrent(hwnd) || g.caretShown != 0 || (!force && g.caretHoldHidden))
        return;
    g.caretHoldHidden = 0;
    ElementsLock lock(hwnd);
    // One caret, the first selected element's: the screen state records one
    // caret line and one shown range. The text tool keeps one element
    // selected, but an undo can bring back a state with several.
    cwElement *e = lock ? firstSelected(lock) : nullptr;
    if (!e)
        return;
    g.caretShown += 1;
    if (e->selStart == e->selEnd) {
        placeCaretLine(hwnd, e);
        refreshCaret(hwnd);
    } else {
        invertCharRange(hwnd, e, e->selStart, e->selEnd);
    }
    setShown(e->selStart, e->selEnd);
}

void hideCaret(HWND hwnd, int hideSelection, int hold) {
    hwnd = caretWindow(hwnd);
    if (g.caretShown != 1)
        return;
    ElementsLock lock(hwnd);
    cwElement *any = lock ? firstSelected(lock) : nullptr;
    if (!any) {
        // The element that showed the caret is gone or deselected: only the
        // line and the count are left to clear.
        g.caretShown = std::max(0, g.caretShown - 1);
        stopCaretBlink(hwnd);
        if (hold)
            g.caretHoldHidden = 1;
        return;
    }
    // What comes off is what the screen shows, which is what the selection
    // of the caret's element was when it was last displayed.
    cwElement *e = any;
    if (screenShowsCaret()) {
        stopCaretBlink(hwnd);
    } else if (hideSelection) {
        invertCharRange(hwnd, e, g.shownFrom, g.shownTo);
    } else {
        return;
    }
    g.caretShown = std::max(0, g.caretShown - 1);
    if (hold)
        g.caretHoldHidden = 1;
}

void moveCaret(HWND hwnd) {
    hwnd = caretWindow(hwnd);
    ElementsLock lock(hwnd);
    if (cwElement *e = lock ? firstSelected(lock) : nullptr)
        placeCaretLine(hwnd, e);
}

// ---- hit test ----

int hitTestText(HWND hwnd, cwElement *element, FPOINT p) {
    hwnd = caretWindow(hwnd);
    if (!element || !hasText(element))
        return -1;
    const int x = roundFixed(p.x), y = roundFixed(p.y);
    const int n = element->charCount;
    for (int i = 0; i <= n; ++i) {
        HRGN rgn = getTextRegion(hwnd, element, i - 1, i, 1, 1);
        if (!rgn)
            break;
        BOOL in = PtInRegion(rgn, x, y);
        DeleteObject(rgn);
        if (in)
            return i;
    }
    Fixed first, last, w;
    {
        BlockLock<cwChar> chars(element->hChars);
        if (!chars)
            return -1;
        first = chars[0].startLen;
        last = chars[n - 1].endLen;
        w = 2 * (chars[0].endLen - chars[0].startLen);
    }
    // The margin before the text is measured from where the text starts, so
    // that right-justified and centred text get it too.
    HRGN before = getOutlineRegion(hwnd, element, first - w, first, 1);
    if (before) {
        BOOL in = PtInRegion(before, x, y);
        DeleteObject(before);
        if (in)
            return 0;
    }
    HRGN after = getOutlineRegion(hwnd, element, last, last + w, 1);
    if (after) {
        BOOL in = PtInRegion(after, x, y);
        DeleteObject(after);
        if (in)
            return n;
    }
    return -1;
}

// ---- mouse ----

int startTextSelection(HWND hwnd, UINT keys, POINT point) {
    hwnd = caretWindow(hwnd);
    g.selectingText = 0;
    FPOINT p;
    convertBufferToGlobal(hwnd, &point, &p, 1);
    ElementsLock lock(hwnd);
    if (!lock)
        return 1;
    cwElement *current = firstSelected(lock);
    int hit = current ? hitTestText(hwnd, current, p) : -1;
    if (hit >= 0) {
        if (keys & MK_SHIFT) {
            if (hit < current->selStart)
                current->selStart = (int16_t)hit;
            else
                current->selEnd = (int16_t)hit;
            updateSelectionDisplay(hwnd, current);
        } else {
            hideCaret(hwnd, 1, 0);
            placeCaretAt(hwnd, current, hit);
        }
        g.selectingText = 1;
        return 1;
    }
    for (int i = lock.count() - 1; i >= 0; --i) {
        cwElement *e = lock.at(i);
        hit = hitTestText(hwnd, e, p);
        if (hit < 0)
            continue;
        hideCaret(hwnd, 1, 0);
        int saved = 0;
        HDC hdc = getClippedWindowDC(hwnd, &saved);
        for (int j = 0; j < lock.count(); ++j) {
            cwElement *old = lock.at(j);
            if (old == e || !isSelected(old))
                continue;
            if (hdc)
                hideOutline(hwnd, old, hdc, 0, 0);
            selectElement(hwnd, old, 0);
        }
        selectElement(hwnd, e, 1);
        if (hdc) {
            showOutline(hwnd, e, hdc, 0, 0);
            releaseClippedWindowDC(hwnd, hdc, saved);
        }
        placeCaretAt(hwnd, e, hit);
        g.selectingText = 1;
        break;
    }
    return 1;
}

void continueTextSelection(HWND hwnd, POINT point) {
    hwnd = caretWindow(hwnd);
    if (!g.selectingText)
        return;
    FPOINT p;
    convertBufferToGlobal(hwnd, &point, &p, 1);
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (!isSelected(e))
            continue;
        int hit = hitTestText(hwnd, e, p);
        if (hit < 0 || hit == e->selEnd)
            continue;
        e->selEnd = (int16_t)hit;
        updateSelectionDisplay(hwnd, e);
    }
}

void endTextSelection(HWND hwnd) {
    hwnd = caretWindow(hwnd);
    // selectingText stays set: the double click that may follow belongs to
    // this selection.
    if (!g.selectingText)
        return;
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (!isSelected(e))
            continue;
        int16_t lo = std::min(e->selStart, e->selEnd), hi = std::max(e->selStart, e->selEnd);
        e->selStart = lo;
        e->selEnd = hi;
        setCurrentAttributes(hwnd, e);
    }
}

void doubleClickText(HWND hwnd) {
    hwnd = caretWindow(hwnd);
    if (!g.selectingText)
        return;
    ElementsLock lock(hwnd);
    // Only the first selected element's selection is on the screen (see
    // selectAllText).
    cwElement *shown = lock ? firstSelected(lock) : nullptr;
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (!isSelected(e) || !hasText(e))
            continue;
        {
            BlockLock<cwChar> chars(e->hChars);
            if (!chars)
                continue;
            const int n = e->charCount;
            int s = std::clamp((int)std::min(e->selStart, e->selEnd), 0, n);
            int t = std::clamp((int)std::max(e->selStart, e->selEnd), 0, n);
            while (s > 0 && chars[s - 1].code != ' ')
                --s;
            while (t < n && chars[t].code != ' ')
                ++t;
            e->selStart = (int16_t)s;
            e->selEnd = (int16_t)t;
        }
        if (e == shown)
            updateSelectionDisplay(hwnd, e);
        setCurrentAttributes(hwnd, e);
    }
}

void selectAllText(HWND hwnd) {
    hwnd = caretWindow(hwnd);
    ElementsLock lock(hwnd);
    // The screen shows the one caret of the first selected element; others
    // (several are selected only after an undo) are selected unseen, as a
    // repaint shows them: the shown range is that one element's.
    cwElement *shown = lock ? firstSelected(lock) : nullptr;
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (!isSelected(e) || !hasText(e))
            continue;
        e->selStart = 0;
        e->selEnd = e->charCount;
        if (e == shown)
            updateSelectionDisplay(hwnd, e);
        setCurrentAttributes(hwnd, e);
        g.caretShown = std::max<int16_t>(g.caretShown, 1);
    }
}

// ---- keys ----

int handleTextKey(HWND hwnd, int key, int ctrl, int shift) {
    hwnd = caretWindow(hwnd);
    ElementsLock lock(hwnd);
    cwElement *e = lock ? firstSelected(lock) : nullptr;
    if (!e)
        return 0;
    int acted = 0;
    if ((key == VK_LEFT || key == VK_RIGHT) && ctrl) {
        kernSelectedText(hwnd, key == VK_LEFT ? kernInTool : kernOutTool, shift ? 5 : 1);
        acted = 1;
    } else if (key == VK_BACK || key == VK_DELETE) {
        hideCaret(hwnd, 1, 0);
        registerText(hwnd);
        deleteSelectedCharacters(hwnd, e, key, 0);
        // The repaint the deletion asked for takes the caret off and puts it
        // back at its new place (showDocument): shown here as well, it would
        // be drawn and taken off again for nothing. Without a repaint to
        // come, it is shown here.
        if (!GetUpdateRect(hwnd, nullptr, FALSE)) {
            moveCaret(hwnd);
            showCaret(hwnd, 0);
        }
        setCurrentAttributes(hwnd, e);
        acted = 1;
    } else if (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT) {
        const int n = hasText(e) ? e->charCount : 0;
        int pos = std::clamp((int)e->selStart, 0, n);
        if (key == VK_END)
            pos = n;
        else if (key == VK_HOME)
            pos = 0;
        else if (key == VK_LEFT && pos > 0)
            --pos;
        else if (key == VK_RIGHT && pos < n)
            ++pos;
        hideCaret(hwnd, 1, 0);
        e->selStart = e->selEnd = (int16_t)pos;
        moveCaret(hwnd);
        showCaret(hwnd, 0);
        setCurrentAttributes(hwnd, e);
        setCursorMoved(hwnd);
        // Only the caret moved: the element's bounds are as they were.
        return 1;
    }
    e->flags |= ELEMENT_BOUNDS_STALE;
    return acted;
}

int handleTextCursor(HWND hwnd, int key) {
    return handleTextKey(hwnd, key, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0);
}

void initializeTextCursor(HWND hwnd) {
    hwnd = caretWindow(hwnd);
    ElementsLock lock(hwnd);
    cwElement *e = lock ? firstSelected(lock) : nullptr;
    if (e)
        setCurrentAttributes(hwnd, e);
}
