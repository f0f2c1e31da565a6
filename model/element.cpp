#include "model/element.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/document.h"
#include "model/node.h"
#include "model/outline.h"
#include "model/textcalls.h"
#include "paths/curve.h"
#include "paths/edit.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace {

// A whole number of points (or pixels) as Fixed; negative values included.

// The canvas in whole points or in window pixels: what stands in for a
// region that cannot be made.
HRGN canvasRegion(HWND hwnd, int inPoints) {
    if (inPoints)
        return CreateRectRgn(0, 0, CANVAS_POINTS, CANVAS_POINTS);
    FPOINT corners[2] = {{0, 0}, {wholeFixed(CANVAS_POINTS), wholeFixed(CANVAS_POINTS)}};
    POINT px[2];
    convertGlobalToBuffer(hwnd, corners, px, 2);
    return CreateRectRgn(px[0].x, px[0].y, px[1].x, px[1].y);
}

struct BoxBuilder {
    bool any = false;
    RECT r = {0, 0, 0, 0};
    void add(int x, int y) {
        if (!any) {
            r = RECT{x, y, x, y};
            any = true;
            return;
        }
        if (x < r.left) r.left = x;
        if (x > r.right) r.right = x;
        if (y < r.top) r.top = y;
        if (y > r.bottom) r.bottom = y;
    }
    void add(FPOINT p) { add(roundFixed(p.x), roundFixed(p.y)); }
};

int16_t clamp16(long v) { return (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// ---- the text band's box, kept from one bounds refresh to the next ----
// The bounds take the box of the text band's points at every caret position
// (the top and descender sides, in whole page points). After typing or
// deleting at the end of a long text only the last position or two differ,
// so the box of each prefix of positions is kept, with the length of each
// position and the paths it was measured on: a refresh measures again only
// from the first position whose length changed. The prefixes sit in a
// discardable block, first in line when memory runs short; a lost block is
// simply measured again.
struct BandBox {
    Fixed len;
    int32_t left, top, right, bottom;
};

struct BandMemo {
    HGLOBAL key = 0;     // the characters' block of the element measured
    HGLOBAL block = 0;   // BandBox per position, discardable
    int valid = 0;       // positions measured
    // Positions below this one were measured and no character they rest on
    // has moved since (noteTextPlaces): taken without comparing their lengths.
    int trusted = 0;
    unsigned used = 0;   // for replacing the oldest
    int16_t nodeCount = 0, pathKind = 0, ascent = 0, descent = 0;
    WORD elementFlags = 0;
    std::vector<FPOINT> shape;  // the nodes of the three paths (shapeOf)
    // The box of the path's band (whole page points), which no edit of the
    // text changes: pathKnown once measured on this shape, pathAny when the
    // band had points at all.
    bool pathKnown = false, pathAny = false;
    RECT pathBox = {0, 0, 0, 0};
};

enum { kBandMemos = 4 };
BandMemo bandMemos[kBandMemos];
unsigned bandMemoClock = 0;

void shapeOf(const cwElement *e, const cwNode *base, const cwNode *top, const cwNode *desc,
             std::vector<FPOINT> *out) {
    out->clear();
    for (const cwNode *path : {base, top, desc})
        for (int i = 0; path && i < e->nodeCount; ++i) {
            out->push_back(path[i].pt);
            out->push_back(path[i].outVec);
            out->push_back(path[i].inVec);
            out->push_back(FPOINT{path[i].segLen, path[i].flat[FLAT_POINTS / 2].x});
        }
}

// Caret position i's length, as the text band takes it: the first
// character's start, the last one's end, else halfway across the gap.
Fixed bandLength(const cwChar *chars, int count, int i) {
    if (i <= 0)
        return chars[0].startLen;
    if (i >= count)
        return chars[count - 1].endLen;
    return (Fixed)((uint32_t)chars[i - 1].endLen + (uint32_t)chars[i].startLen) >> 1;
}

// The box (whole page points, right and bottom included) of the text band's
// points at caret positions 0 .. charCount, as getTextRegion would capture
// them. false when it cannot be had this way (the caller takes the region).
// *memo is the record kept for this text and shape (0 when there is none).
bool textBandBox(HWND hwnd, cwElement *e, RECT *out, BandMemo **memo) {
    *memo = nullptr;
    const int count = e->charCount, steps = count + 1;
    if (!e->hChars || count <= 0 || steps > 0x7FFF)
        return false;
    BlockLock<cwNode> base(e->hBaseNodes), top(e->hTopNodes), desc(e->hDescNodes);
    BlockLock<cwChar> chars(e->hChars);
    if (!base || !top || !chars || e->nodeCount < 2)
        return false;
    static std::vector<FPOINT> shape;
    shapeOf(e, base.get(), top.get(), desc.get(), &shape);
    base.unlock();
    top.unlock();
    desc.unlock();
    BandMemo *m = nullptr;
    for (BandMemo &c : bandMemos)
        if (c.key == e->hChars)
            m = &c;
    if (!m) {
        m = &bandMemos[0];
        for (BandMemo &c : bandMemos)
            if (c.used < m->used)
                m = &c;
        m->key = e->hChars;
        m->valid = 0;
        m->pathKnown = false;
    }
    m->used = ++bandMemoClock;
    if (m->nodeCount != e->nodeCount || m->pathKind != e->pathKind || m->ascent != e->ascent ||
        m->descent != e->descent || m->elementFlags != e->elementFlags || m->shape.size() != shape.size() ||
        memcmp(m->shape.data(), shape.data(), shape.size() * sizeof(FPOINT)) != 0) {
        m->nodeCount = e->nodeCount, m->pathKind = e->pathKind, m->ascent = e->ascent;
        m->descent = e->descent, m->elementFlags = e->elementFlags;
        m->shape = shape;
        m->valid = 0;
        m->pathKnown = false;
    }
    *memo = m;
    // Room for some typing before the block must grow.
    const DWORD size = (DWORD)(steps + 64) * sizeof(BandBox);
    if (m->block && (GlobalFlags(m->block) & GMEM_DISCARDED))
        m->valid = 0;
    if (m->block && ((GlobalFlags(m->block) & GMEM_DISCARDED) ||
                     GlobalSize(m->block) < (DWORD)steps * sizeof(BandBox))) {
        // Growing keeps what the block held.
        HGLOBAL h = GlobalReAlloc(m->block, size, GMEM_MOVEABLE);
        if (!h) {
            GlobalFree(m->block);
            m->block = 0;
        } else {
            m->block = h;
        }
    }
    if (!m->block) {
        // Not the allocator that tells the user: a box that cannot be kept
        // is simply measured the long way.
        m->block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, size);
        m->valid = 0;
        if (!m->block)
            return false;
    }
    BlockLock<BandBox> boxes(m->block);
    if (!boxes) {
        m->valid = 0;
        return false;
    }
    const int keep = std::min(m->valid, steps);
    int k = std::min(m->trusted, keep);
    while (k < keep && boxes[k].len == bandLength(chars.get(), count, k))
        ++k;
    if (k < steps) {
        BandSides sides(e);
        for (; k < steps; ++k) {
            const Fixed len = bandLength(chars.get(), count, k);
            FPOINT f[2];
            if (!sides.at(len, &f[0], &f[1])) {
                m->valid = 0;
                return false;
            }
            POINT p[2];
            convertFixedToPoints(f, p, 2);
            BandBox b = {len, std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y),
                         std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
            if (k > 0) {
                const BandBox &a = boxes[k - 1];
                b.left = std::min(b.left, a.left), b.top = std::min(b.top, a.top);
                b.right = std::max(b.right, a.right), b.bottom = std::max(b.bottom, a.bottom);
            }
            boxes[k] = b;
            m->valid = k + 1;
        }
    }
    m->valid = steps;
    // Position count rests on the count itself: it is always compared.
    m->trusted = count;
    const BandBox &b = boxes[count];
    *out = RECT{b.left, b.top, b.right, b.bottom};
    boxes.unlock();
    GlobalLRUOldest(m->block);
    return true;
}

// Grows the element array of MainED to hold count elements (allocates it
// when there is none). Answers 0, with the array as it was, when memory runs out.
int growElementArray(MainED *ed, int count) {
    DWORD size = (DWORD)count * sizeof(cwElement);
    HGLOBAL h = ed->hElements ? floatrealloc(ed->hElements, size) : floatalloc(size);
    if (!h)
        return 0;
    ed->hElements = h;
    return 1;
}

}  // namespace

// ---- ElementsLock ----

ElementsLock::ElementsLock(HWND hwnd) {
    HWND main = mainWindowOf(hwnd);
    if (!main)
        return;
    mainHandle_ = (HGLOBAL)GetWindowWord(main, 0);
    if (mainHandle_)
        ed_ = static_cast<MainED *>(GlobalLock(mainHandle_));
    if (!ed_) {
        mainHandle_ = 0;
        return;
    }
    if (ed_->hElements && ed_->elementCount > 0) {
        arrayHandle_ = ed_->hElements;
        elements_ = static_cast<cwElement *>(GlobalLock(arrayHandle_));
        if (!elements_)
            arrayHandle_ = 0;
    }
}

ElementsLock::~ElementsLock() {
    unlock();
    if (mainHandle_)
        GlobalUnlock(mainHandle_);
}

int ElementsLock::count() const { return elements_ ? ed_->elementCount : 0; }

cwElement *ElementsLock::at(int index) const {
    return index >= 0 && index < count() ? &elements_[index] : nullptr;
}

void ElementsLock::unlock() {
    if (arrayHandle_)
        GlobalUnlock(arrayHandle_);
    arrayHandle_ = 0;
    elements_ = nullptr;
}

// ---- element operations ----

int createElement(HWND hwnd, HGLOBAL hBaseNodes, int nodeCount, int pathKind) {
    registerDocument(hwnd);
    int index;
    {
        MainEDLock ed(hwnd);
        bool ok = ed && nodeCount >= 2 && hBaseNodes;
        index = ok ? ed->elementCount : 0;
        bool wasEmpty = ok && index == 0;
        if (ok && !growElementArray(ed.get(), index + 1))
            ok = false;
        if (ok) {
            BlockLock<cwElement> elements(ed->hElements);
            if (!elements) {
                ok = false;
            } else {
                cwElement &e = elements[index];
                memset(&e, 0, sizeof e);
                e.pathKind = (int16_t)pathKind;
                e.hBaseNodes = hBaseNodes;
                e.nodeCount = (int16_t)nodeCount;
                e.justification = ed->defaultJustification;
                e.elementFlags = ed->defaultElementFlags;
                e.flags = ELEMENT_BOUNDS_STALE;
                if (!createOutline(hwnd, &e)) {
                    memset(&e, 0, sizeof e);
                    ok = false;
                }
            }
            if (!ok && wasEmpty) {
                elements.unlock();
                floatfree(ed->hElements);
                ed->hElements = 0;
            }
        }
        if (!ok) {
            // The new element owns its baseline once handed over, also when
            // it could not be made: nobody else frees it.
            floatfree(hBaseNodes);
            goAhead(hwnd);
            return 0;
        }
        ed->elementCount = (int16_t)(index + 1);
    }
    goAhead(hwnd);
    {
        MainEDLock ed(hwnd);
        if (ed)
            wChangeTool(ed->hwndToolbox, textTool);
    }
    ElementsLock lock(hwnd);
    cwElement *e = lock.at(index);
    if (!e)
        return 1;
    e->selected = 1;
    setCurrentAttributes(hwnd, e);
    eraseElement(hwnd, e);
    return 1;
}

void deleteElement(HWND hwnd, int index, int compact) {
    ElementsLock lock(hwnd);
    cwElement *e = lock.at(index);
    if (!e)
        return;
    if (e->selected && currentTool(hwnd) == textTool)
        hideCaret(hwnd, 1, 0);
    eraseElement(hwnd, e);
    deleteElementContent(hwnd, e);
    if (!compact)
        return;
    MainED *ed = lock.ed();
    const int count = lock.count();
    if (count < 2) {
        lock.unlock();
        floatfree(ed->hElements);
        ed->hElements = 0;
        return;
    }
    cwElement *elements = lock.elements();
    memmove(&elements[index], &elements[index + 1], (size_t)(count - 1 - index) * sizeof(cwElement));
    memset(&elements[count - 1], 0, sizeof(cwElement));
    lock.unlock();
    // A shrink that fails leaves the larger block, which still holds every element.
    if (HGLOBAL h = floatrealloc(ed->hElements, (DWORD)(count - 1) * sizeof(cwElement)))
        ed->hElements = h;
}

void drawElement(HWND hwnd, cwElement *element, HDC hdc) { drawText(hwnd, element, hdc); }

void imageElement(HWND hwnd, cwElement *element, HDC hdc, POINT offset, int useColour,
                  int outlineOnly, int all) {
    if (element->selected || all)
        imageText(hwnd, element, hdc, offset, useColour, outlineOnly);
}

RECT elementInkArea(HWND hwnd, cwElement *element) {
    // A stale box may be zero (a new element) or describe an older shape.
    getElementBoundingBox(hwnd, element);
    FPOINT corners[2] = {{wholeFixed(element->bounds[0]), wholeFixed(element->bounds[1])},
                         {wholeFixed(element->bounds[2]), wholeFixed(element->bounds[3])}};
    POINT px[2];
    convertGlobalToBuffer(hwnd, corners, px, 2);
    RECT r = {px[0].x, px[0].y, px[1].x, px[1].y};
    addTextInkArea(hwnd, element, &r);
    // A curve stays within its control points, handles not shown included:
    // the outline drawn along a curve that bulges past its nodes lies there.
    Fixed lo[2] = {INT32_MAX, INT32_MAX}, hi[2] = {INT32_MIN, INT32_MIN};
    {
        BlockLock<cwNode> base(element->hBaseNodes), top(element->hTopNodes);
        for (const BlockLock<cwNode> *path : {&base, &top}) {
            if (!*path)
                continue;
            for (int i = 0; i < element->nodeCount; ++i) {
                const cwNode &node = (*path)[i];
                for (const FPOINT &p : {node.pt, FPOINT{node.pt.x + node.outVec.x, node.pt.y + node.outVec.y},
                                        FPOINT{node.pt.x + node.inVec.x, node.pt.y + node.inVec.y}}) {
                    lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
                    lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
                }
            }
        }
    }
    if (lo[0] <= hi[0]) {
        FPOINT hull[2] = {{lo[0], lo[1]}, {hi[0], hi[1]}};
        POINT h[2];
        convertGlobalToBuffer(hwnd, hull, h, 2);
        RECT curves = {std::min(h[0].x, h[1].x) - 2, std::min(h[0].y, h[1].y) - 2,
                       std::max(h[0].x, h[1].x) + 2, std::max(h[0].y, h[1].y) + 2};
        UnionRect(&r, &r, &curves);
    }
    return r;
}

RECT elementScreenArea(HWND hwnd, cwElement *element) {
    RECT r = elementInkArea(hwnd, element);
    POINT origin;
    getDrawOrigin(hwnd, &origin);
    InflateRect(&r, 4, 4);
    OffsetRect(&r, -origin.x, -origin.y);
    return r;
}

void eraseElement(HWND hwnd, cwElement *element) {
    RECT r = elementScreenArea(hwnd, element);
    InvalidateRect(hwnd, &r, FALSE);
}

void moveElement(HWND hwnd, cwElement *element, int dx, int dy) {
    POINT px = {dx, dy};
    FPOINT pts;
    convertPixelsToPoints(hwnd, &px, &pts, 1);
    moveOutline(hwnd, element, pts.x, pts.y);
    // The glyphs are bent afresh at the new place: a cache carried along
    // keeps the rounding of the old one and parts from what any later
    // rebuild draws.
    reshapeText(hwnd, element);
    element->flags |= ELEMENT_BOUNDS_STALE;
}

void resizeElement(HWND hwnd, cwElement *element, int newAscent, int newDescent) {
    eraseElement(hwnd, element);
    resizeOutline(hwnd, element, newAscent, newDescent);
    reshapeText(hwnd, element);
    element->flags |= ELEMENT_BOUNDS_STALE;
    setupTextLocation(hwnd, element);
    eraseElement(hwnd, element);
}

void reshapeElement(HWND hwnd, cwElement *element) {
    reshapeOutline(hwnd, element);
    createDescendCurve(hwnd, element);
    reshapeText(hwnd, element);
    element->flags |= ELEMENT_BOUNDS_STALE;
}

void extendElement(HWND hwnd, cwElement *element) {
    eraseElement(hwnd, element);
    int saved = 0;
    HDC hdc = getClippedWindowDC(hwnd, &saved);
    if (hdc)
        hideOutline(hwnd, element, hdc, 0, 0);
    // A free path gains up to one node at each end. Room for both is made in
    // all three arrays first: once the baseline has been extended, a top or
    // descender array that could not follow would leave the three paths with
    // different node counts.
    const bool free = element->pathKind == PATH_OPEN;
    bool room = true;
    HGLOBAL *arrays[3] = {&element->hBaseNodes, &element->hTopNodes, &element->hDescNodes};
    if (free) {
        for (HGLOBAL *a : arrays) {
            HGLOBAL h = floatrealloc(*a, (DWORD)(element->nodeCount + 2) * sizeof(cwNode));
            if (!h) {
                room = false;
                break;
            }
            *a = h;
        }
    }
    if (room && extendCurve(hwnd, element, PATH_BASE, hdc)) {
        int added = extendCurve(hwnd, element, PATH_TOP, hdc);
        if (added > 0)
            element->nodeCount = (int16_t)(element->nodeCount + added);
        if (added != 0) {
            reshapeElement(hwnd, element);
            eraseElement(hwnd, element);
        }
    }
    if (free) {
        // Back to the exact size; a shrink that fails keeps the larger block.
        for (HGLOBAL *a : arrays)
            if (HGLOBAL h = floatrealloc(*a, (DWORD)element->nodeCount * sizeof(cwNode)))
                *a = h;
    }
    if (hdc) {
        showOutline(hwnd, element, hdc, 0, 0);
        releaseClippedWindowDC(hwnd, hdc, saved);
    }
}

void rotateElement(HWND hwnd, cwElement *element, Fixed cx, Fixed cy, Fixed sine, Fixed cosine) {
    rotateOutline(hwnd, element, cx, cy, sine, cosine);
    reshapeElement(hwnd, element);
    element->flags |= ELEMENT_BOUNDS_STALE;
}

void selectElement(HWND hwnd, cwElement *element, int state) {
    if (state == 0 && element->selected != 0)
        selectOutline(hwnd, element, 0);
    element->selected = (int16_t)state;
}

int duplicateElement(HWND hwnd, int index, int dx, int dy) {
    cwElement copy;
    {
        ElementsLock lock(hwnd);
        cwElement *source = lock.at(index);
        if (!source || !copyElementContent(hwnd, &copy, source))
            return -1;
    }
    int at;
    {
        MainEDLock ed(hwnd);
        at = ed ? ed->elementCount : 0;
        if (!ed || !growElementArray(ed.get(), at + 1)) {
            deleteElementContent(hwnd, &copy);
            return -1;
        }
        // The copy is not on the screen yet, whatever its source showed.
        copy.flags &= (WORD)~ELEMENT_OUTLINE_SHOWN;
        copy.selected = 1;
        BlockLock<cwElement> elements(ed->hElements);
        if (!elements) {
            deleteElementContent(hwnd, &copy);
            return -1;
        }
        elements[at] = copy;
        ed->elementCount = (int16_t)(at + 1);
    }
    ElementsLock lock(hwnd);
    cwElement *source = lock.at(index), *made = lock.at(at);
    int saved = 0;
    if (HDC hdc = getClippedWindowDC(hwnd, &saved)) {
        hideOutline(hwnd, source, hdc, 0, 0);
        releaseClippedWindowDC(hwnd, hdc, saved);
    }
    source->selected = 0;
    moveElement(hwnd, made, dx, dy);
    eraseElement(hwnd, made);
    return at;
}

int loadElement(HWND hwnd, const cwElement *source, int n, int move) {
    if (n <= 0)
        return n == 0 ? 0 : -1;
    int first;
    {
        MainEDLock ed(hwnd);
        if (!ed)
            return -1;
        first = ed->elementCount;
        if (!growElementArray(ed.get(), first + n))
            return -1;
    }
    RECT visible;
    getVisibleRect(hwnd, &visible);
    FPOINT quarter = {wholeFixed(visible.left + (visible.right - visible.left) / 4),
                      wholeFixed(visible.top + (visible.bottom - visible.top) / 4)};
    POINT offset;
    convertPointsToPixels(hwnd, &quarter, &offset, 1);
    for (int i = 0; i < n; ++i) {
        MainEDLock ed(hwnd);
        int at = first + i;
        {
            BlockLock<cwElement> elements(ed->hElements);
            bool copied = elements && copyElementContent(hwnd, &elements[at], &source[i]);
            if (!copied) {
                if (elements)
                    memset(&elements[at], 0, sizeof(cwElement));
                elements.unlock();
                // An empty document keeps no array.
                if (ed->elementCount == 0) {
                    floatfree(ed->hElements);
                    ed->hElements = 0;
                }
                return -1;
            }
        }
        ed->elementCount = (int16_t)(at + 1);
        ElementsLock lock(hwnd);
        cwElement *e = lock.at(at);
        e->flags &= (WORD)~ELEMENT_OUTLINE_SHOWN;
        reshapeElement(hwnd, e);
        if (move)
            moveElement(hwnd, e, offset.x, offset.y);
        setupTextLocation(hwnd, e);
        eraseElement(hwnd, e);
    }
    return n;
}

void choseElement(HWND hwnd, int index, UINT keys) {
    hideAllOutlines(hwnd);
    const bool shift = (keys & MK_SHIFT) != 0;
    {
        ElementsLock lock(hwnd);
        cwElement *e = lock.at(index);
        if (e) {
            if (!shift && !e->selected)
                selectDocument(hwnd, 0);
            if (shift && e->selected) {
                selectElement(hwnd, e, 0);
            } else {
                selectElement(hwnd, e, 1);
                selectOutline(hwnd, e, 0);
            }
        }
    }
    showAllOutlines(hwnd);
}

int copyElementContent(HWND hwnd, cwElement *destination, const cwElement *source) {
    *destination = *source;
    if (!duplicateOutline(hwnd, destination, source)) {
        destination->hChars = 0;
        return 0;
    }
    if (!duplicateText(hwnd, destination, source)) {
        deleteOutline(hwnd, destination);
        destination->hChars = 0;
        return 0;
    }
    return 1;
}

void deleteElementContent(HWND hwnd, cwElement *element) {
    deleteOutline(hwnd, element);
    deleteText(hwnd, element);
}

int isElementOnPage(HWND hwnd, cwElement *element) {
    getElementBoundingBox(hwnd, element);
    RECT page, bounds, meet;
    getPageRectangle(hwnd, 0, &page);
    SetRect(&bounds, element->bounds[0], element->bounds[1], element->bounds[2],
            element->bounds[3]);
    return IntersectRect(&meet, &bounds, &page) ? 1 : 0;
}

int getElementSelect(HWND hwnd, int index) {
    ElementsLock lock(hwnd);
    cwElement *e = lock.at(index);
    return e ? e->selected : 0;
}

HRGN getElementRegion(HWND hwnd, cwElement *element, int includePath, int inPoints) {
    HRGN band = 0, text = 0;
    if (includePath) {
        // An open band reaches a quarter of the ascent past each end, along
        // the end tangents, so that a click just beyond the path still hits.
        Fixed margin = isClosedPath(element->pathKind) ? 0 : wholeFixed(element->ascent) / 4;
        Fixed length = 0;
        {
            BlockLock<cwNode> base(element->hBaseNodes);
            if (base)
                length = getBezierLength(base.get(), element->nodeCount);
        }
        band = getOutlineRegion(hwnd, element, -margin, length + margin, inPoints);
    }
    if (element->hChars) {
        text = getTextRegion(hwnd, element, 0, element->charCount, 0, inPoints);
        if (!text)
            text = canvasRegion(hwnd, inPoints);
    }
    if (band && text) {
        HRGN both = CreateRectRgn(0, 0, 0, 0);
        int kind = both ? CombineRgn(both, band, text, RGN_OR) : ERROR;
        DeleteObject(band);
        if (kind == ERROR || kind == NULLREGION) {
            if (both)
                DeleteObject(both);
            return text;
        }
        DeleteObject(text);
        return both;
    }
    if (band)
        return band;
    if (text)
        return text;
    return canvasRegion(hwnd, inPoints);
}

void noteTextPlaces(HGLOBAL hChars, int from) {
    if (!hChars)
        return;
    // Position k rests on characters k - 1 and k.
    for (BandMemo &m : bandMemos)
        if (m.key == hChars)
            m.trusted = std::min(m.trusted, std::max(from, 0));
}

void forgetTextBounds(HGLOBAL hChars) {
    if (!hChars)
        return;
    forgetKeptLayout(hChars);
    forgetTextInk(hChars);
    for (BandMemo &m : bandMemos)
        if (m.key == hChars) {
            if (m.block)
                GlobalFree(m.block);
            m = BandMemo();
        }
}

void getElementBoundingBox(HWND hwnd, cwElement *element) {
    if (!(element->flags & ELEMENT_BOUNDS_STALE))
        return;
    // The box of the band polygons' points, not of the filled polygons: the
    // same outline within a point, without filling thousands of rows.
    BoxBuilder box;
    RECT r;
    RECT text;
    BandMemo *memo = nullptr;
    if (textBandBox(hwnd, element, &text, &memo)) {
        // The path's band as getElementRegion makes it (kept with the text's
        // prefixes while the paths stay), the text's from the kept prefixes.
        bool any = false;
        if (memo && memo->pathKnown) {
            any = memo->pathAny;
            r = memo->pathBox;
        } else {
            BandBoxCapture capture;
            Fixed margin = isClosedPath(element->pathKind) ? 0 : wholeFixed(element->ascent) / 4;
            Fixed length = 0;
            {
                BlockLock<cwNode> base(element->hBaseNodes);
                if (base)
                    length = getBezierLength(base.get(), element->nodeCount);
            }
            HRGN band = getOutlineRegion(hwnd, element, -margin, length + margin, 1);
            if (band)
                DeleteObject(band);
            any = capture.box(&r);
            // A band that could not be made is measured again next time.
            if (memo && band) {
                memo->pathKnown = true;
                memo->pathAny = any;
                memo->pathBox = any ? r : RECT{0, 0, 0, 0};
            }
        }
        if (any) {
            box.add(r.left, r.top);
            box.add(r.right, r.bottom);
        }
        box.add(text.left, text.top);
        box.add(text.right, text.bottom);
    } else {
        BandBoxCapture capture;
        HRGN region = getElementRegion(hwnd, element, 1, 1);
        if (!region)
            return;
        int kind = GetRgnBox(region, &r);
        DeleteObject(region);
        if (kind != ERROR && kind != NULLREGION && !IsRectEmpty(&r)) {
            box.add(r.left, r.top);
            box.add(r.right, r.bottom);
        }
        if (capture.box(&r)) {
            box.add(r.left, r.top);
            box.add(r.right, r.bottom);
        }
    }
    {
        BlockLock<cwNode> base(element->hBaseNodes), top(element->hTopNodes),
            desc(element->hDescNodes);
        for (const BlockLock<cwNode> *path : {&base, &top}) {
            if (!*path)
                continue;
            for (int i = 0; i < element->nodeCount; ++i) {
                const cwNode &node = (*path)[i];
                box.add(node.pt);
                // Handles of adjusting nodes are drawn, so they count as covered.
                if (node.nodeState > 1) {
                    box.add(FPOINT{node.pt.x + node.outVec.x, node.pt.y + node.outVec.y});
                    box.add(FPOINT{node.pt.x + node.inVec.x, node.pt.y + node.inVec.y});
                }
            }
        }
        if (desc)
            for (int i = 0; i < element->nodeCount; ++i)
                box.add(desc[i].pt);
    }
    if (!box.any)
        return;
    // Bent glyphs reach past the band in places (round letters' overshoot,
    // the tips of slanted strokes, the pen round each contour): the box
    // takes a sixth of the ascent more with text, so that erasing and
    // repainting an element always covers every pixel it drew.
    const int margin = 2 + (element->hChars && element->charCount > 0 ? element->ascent / 6 : 0);
    element->bounds[0] = clamp16(box.r.left - margin);
    element->bounds[1] = clamp16(box.r.top - margin);
    element->bounds[2] = clamp16(box.r.right + margin);
    element->bounds[3] = clamp16(box.r.bottom + margin);
    element->flags &= (WORD)~ELEMENT_BOUNDS_STALE;
}
