#include "model/outline.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/node.h"
#include "model/textcalls.h"
#include "paths/chordcache.h"
#include "paths/curve.h"
#include "paths/edit.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace {

// A whole number of points (or pixels) as Fixed; negative values included.

// Sums and differences of page coordinates wrap rather than overflow: they
// stay far from the limits, and a wrapped value is at least defined.
inline Fixed fadd(Fixed a, Fixed b) { return (Fixed)((uint32_t)a + (uint32_t)b); }
inline Fixed fsub(Fixed a, Fixed b) { return (Fixed)((uint32_t)a - (uint32_t)b); }

bool isOpenPath(int kind) { return kind == PATH_LINE || kind == PATH_OPEN; }

// Refreshes the bounds and answers whether they meet the visible part of
// the canvas: an outline wholly off screen is not drawn.
bool outlineVisible(HWND hwnd, cwElement *element) {
    getElementBoundingBox(hwnd, element);
    RECT visible, bounds, meet;
    getVisibleRect(hwnd, &visible);
    SetRect(&bounds, element->bounds[0], element->bounds[1], element->bounds[2],
            element->bounds[3]);
    return IntersectRect(&meet, &bounds, &visible) != 0;
}

// A straight line between two page points, in window pixels shifted by (dx, dy).
void drawPageLine(HWND hwnd, HDC hdc, FPOINT a, FPOINT b, int dx, int dy) {
    FPOINT pts[2] = {a, b};
    POINT px[2];
    convertGlobalToBuffer(hwnd, pts, px, 2);
    MoveTo(hdc, px[0].x + dx, px[0].y + dy);
    LineTo(hdc, px[1].x + dx, px[1].y + dy);
}

// The connectors from baseline node 0 to top node 0 and from the last
// baseline node to the last top node; start or end may be left out.
void drawConnectors(HWND hwnd, cwElement *element, HDC hdc, int dx, int dy, bool start,
                    bool end) {
    BlockLock<cwNode> base(element->hBaseNodes), top(element->hTopNodes);
    if (!base || !top)
        return;
    int last = element->nodeCount - 1;
    // Both connectors in one call, each a line of its own.
    FPOINT ends[4];
    int count = 0;
    if (start) {
        ends[count++] = base[0].pt;
        ends[count++] = top[0].pt;
    }
    if (end) {
        ends[count++] = base[last].pt;
        ends[count++] = top[last].pt;
    }
    if (!count)
        return;
    POINT px[4];
    convertGlobalToBuffer(hwnd, ends, px, count);
    for (int i = 0; i < count; ++i) {
        px[i].x += dx;
        px[i].y += dy;
    }
    const DWORD pairs[2] = {2, 2};
    PolyPolyline(hdc, px, pairs, (DWORD)(count / 2));
}

// The whole selection outline of an element with curved paths in as few
// calls as it takes: the chords of both paths, the end connectors and the
// node centres converted to pixels at once, all the lines in one call.
// The same pixels as showCurve, drawConnectors and showNodes in turn, under
// the NOT-XOR operation drawOutline draws with.
bool drawCurvedOutline(HWND hwnd, cwElement *element, HDC hdc, int dx, int dy) {
    const int n = element->nodeCount;
    BlockLock<cwNode> base(element->hBaseNodes), top(element->hTopNodes);
    if (!base || !top || n < 2)
        return false;
    const bool closed = isClosedPath(element->pathKind), open = isOpenPath(element->pathKind);
    static std::vector<FPOINT> pts;
    static std::vector<POINT> px;
    pts.clear();
    appendOutlineChords(element->hTopNodes, top.get(), base.get(), n, closed, pts);
    // Both chains have the same number of points.
    const int chainPoints = (int)(pts.size() / 2);
    if (open) {
        for (const FPOINT &p : {base[0].pt, top[0].pt, base[n - 1].pt, top[n - 1].pt})
            pts.push_back(p);
    }
    const size_t centres = pts.size();
    for (int i = 0; i < n; ++i)
        pts.push_back(top[i].pt);
    for (int i = 0; i < n; ++i)
        pts.push_back(base[i].pt);
    const cwNode *paths[2] = {top.get(), base.get()};
    const size_t handles = pts.size();
    appendHandleEnds(paths, 2, n, pts);
    px.resize(pts.size());
    convertGlobalToBuffer(hwnd, pts.data(), px.data(), (int)pts.size());
    if (dx || dy)
        for (POINT &p : px)
            p.x += dx, p.y += dy;
    // Both chains, then the connectors (each a line of its own), in one call.
    const int counts[4] = {chainPoints, chainPoints, 2, 2};
    cwLineChains(hdc, px.data(), counts, open ? 4 : 2);
    // Under NOT-XOR the order makes no difference: the squares of both paths
    // go together.
    const POINT *centre[2] = {px.data() + centres, px.data() + centres + n};
    drawInvertedNodeMarks(hwnd, hdc, paths, centre, 2, n, closed, dx, dy, px.data() + handles);
    return true;
}

bool baselineOnlyTool(int tool) {
    return tool == textTool || tool == kernInTool || tool == kernOutTool;
}

// The outline of a visible element under NOT-XOR, the tool given.
void drawVisibleOutline(HWND hwnd, cwElement *element, HDC hdc, int dx, int dy, int tool) {
    if (baselineOnlyTool(tool)) {
        // While typing only the baseline matters; nodes would sit under the glyphs.
        showCurve(hwnd, element, PATH_BASE, hdc, dx, dy);
    } else if (element->pathKind == PATH_LINE ||
               !drawCurvedOutline(hwnd, element, hdc, dx, dy)) {
        // A line is clipped to the canvas before it is drawn.
        showCurve(hwnd, element, PATH_TOP, hdc, dx, dy);
        showCurve(hwnd, element, PATH_BASE, hdc, dx, dy);
        if (isOpenPath(element->pathKind))
            drawConnectors(hwnd, element, hdc, dx, dy, true, true);
        showNodes(hwnd, element, PATH_TOP, hdc, dx, dy);
        showNodes(hwnd, element, PATH_BASE, hdc, dx, dy);
    }
}

void drawOutline(HWND hwnd, cwElement *element, HDC hdc, int dx, int dy) {
    if (!outlineVisible(hwnd, element))
        return;
    int oldRop = SetROP2(hdc, R2_NOTXORPEN);
    drawVisibleOutline(hwnd, element, hdc, dx, dy, currentTool(hwnd));
    SetROP2(hdc, oldRop);
}

// The selection outlines of curved elements (what drawCurvedOutline draws
// for each), gathered in page points and drawn together under NOT-XOR: all
// the chains and connectors in one call, the handles and squares in one call
// a pen and brush.
class OutlineBatch {
public:
    // Gathers element's outline; false when its paths cannot be read.
    bool add(cwElement *element) {
        const int n = element->nodeCount;
        BlockLock<cwNode> base(element->hBaseNodes), top(element->hTopNodes);
        if (!base || !top || n < 2)
            return false;
        const bool closed = isClosedPath(element->pathKind);
        const size_t before = pts_.size();
        appendOutlineChords(element->hTopNodes, top.get(), base.get(), n, closed, pts_);
        // Both chains have the same number of points.
        const int chainPoints = (int)((pts_.size() - before) / 2);
        counts_.push_back(chainPoints);
        counts_.push_back(chainPoints);
        if (isOpenPath(element->pathKind)) {
            for (const FPOINT &p : {base[0].pt, top[0].pt, base[n - 1].pt, top[n - 1].pt})
                pts_.push_back(p);
            counts_.push_back(2);
            counts_.push_back(2);
        }
        appendNodeMarks(top.get(), n, closed, marks_);
        appendNodeMarks(base.get(), n, closed, marks_);
        ++elements_;
        return true;
    }
    int elements() const { return elements_; }
    void draw(HWND hwnd, HDC hdc) {
        if (!pts_.empty()) {
            px_.resize(pts_.size());
            convertGlobalToBuffer(hwnd, pts_.data(), px_.data(), (int)pts_.size());
            cwLineChains(hdc, px_.data(), counts_.data(), (int)counts_.size());
        }
        drawPageNodeMarks(hwnd, hdc, marks_);
        pts_.clear();
        counts_.clear();
        marks_.clear();
        elements_ = 0;
    }

private:
    std::vector<FPOINT> pts_;
    std::vector<int> counts_;
    std::vector<POINT> px_;
    PageNodeMarks marks_;
    int elements_ = 0;
};

// Elements drawn together: neighbours in a document, whose pixels share the
// rows the cache holds.
enum { OUTLINE_BATCH = 16 };

// A square of side 2 * half + 1 pixels centred on p, filled black or white,
// framed with the context's pen.
void drawSquare(HDC hdc, POINT p, int half, bool black) {
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(black ? BLACK_BRUSH : WHITE_BRUSH));
    Rectangle(hdc, p.x - half, p.y - half, p.x + half + 1, p.y + half + 1);
    SelectObject(hdc, oldBrush);
}

// The segments of one path next to its moving nodes, each once.
void drawMovingSegments(HWND hwnd, HDC hdc, const cwNode *nodes, int n, bool closed) {
    for (int i = 0; i < n; ++i) {
        if (nodes[i].nodeState == 0)
            continue;
        if (i > 0)
            drawSegment(hwnd, hdc, &nodes[i - 1], &nodes[i], 0, 0);
        // A segment whose end node moves too is drawn as that node's incoming one.
        if (i < n - 1 && nodes[i + 1].nodeState == 0)
            drawSegment(hwnd, hdc, &nodes[i], &nodes[i + 1], 0, 0);
    }
    if (closed && (nodes[0].nodeState != 0 || nodes[n - 1].nodeState != 0))
        drawSegment(hwnd, hdc, &nodes[n - 1], &nodes[0], 0, 0);
}

bool anyMoving(const cwNode *nodes, int n) {
    for (int i = 0; i < n; ++i)
        if (nodes[i].nodeState != 0)
            return true;
    return false;
}

}  // namespace

HDC getClippedWindowDC(HWND hwnd, int *saved) {
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return 0;
    int level = SaveDC(hdc);
    if (saved)
        *saved = level;
    applyDrawOrigin(hwnd, hdc);
    setDrawClipRegion(hwnd, hdc, nullptr);
    return hdc;
}

void releaseClippedWindowDC(HWND hwnd, HDC hdc, int saved) {
    if (!hdc)
        return;
    RestoreDC(hdc, saved);
    ReleaseDC(hwnd, hdc);
}

int createOutline(HWND hwnd, cwElement *element) {
    DWORD size = (DWORD)element->nodeCount * sizeof(cwNode);
    HGLOBAL top = floatalloc(size);
    HGLOBAL desc = top ? floatalloc(size) : 0;
    if (!top || !desc) {
        floatfree(top);
        return 0;
    }
    element->hTopNodes = top;
    element->hDescNodes = desc;
    cwChar defaults = {};
    getTextDefaults(hwnd, &defaults);
    element->ascent = (int16_t)getFontSize(hwnd, &defaults);
    element->descent = (int16_t)getFontDescent(hwnd, &defaults);
    createTopCurve(hwnd, element);
    createDescendCurve(hwnd, element);
    return 1;
}

int duplicateOutline(HWND hwnd, cwElement *destination, const cwElement *source) {
    const HGLOBAL from[3] = {source->hBaseNodes, source->hTopNodes, source->hDescNodes};
    HGLOBAL to[3] = {0, 0, 0};
    DWORD size = (DWORD)source->nodeCount * sizeof(cwNode);
    bool ok = true;
    for (int p = 0; p < 3 && ok; ++p) {
        to[p] = floatalloc(size);
        BlockLock<cwNode> src(from[p]), dst(to[p]);
        if (!src || !dst)
            ok = false;
        else
            memcpy(dst.get(), src.get(), size);
    }
    if (!ok) {
        for (HGLOBAL h : to)
            floatfree(h);
        destination->hBaseNodes = destination->hTopNodes = destination->hDescNodes = 0;
        return 0;
    }
    destination->hBaseNodes = to[0];
    destination->hTopNodes = to[1];
    destination->hDescNodes = to[2];
    return 1;
}

void deleteOutline(HWND hwnd, cwElement *element) {
    dropPathChords(element->hBaseNodes);
    dropPathChords(element->hTopNodes);
    floatfree(element->hBaseNodes);
    floatfree(element->hTopNodes);
    floatfree(element->hDescNodes);
    element->hBaseNodes = element->hTopNodes = element->hDescNodes = 0;
}

void moveOutline(HWND hwnd, cwElement *element, Fixed dx, Fixed dy) {
    for (int path : {PATH_BASE, PATH_TOP, PATH_DESCEND})
        moveCurve(hwnd, element, path, dx, dy);
    element->flags |= ELEMENT_BOUNDS_STALE;
}

void resizeOutline(HWND hwnd, cwElement *element, int newAscent, int newDescent) {
    resizeCurve(hwnd, element, PATH_TOP, newAscent);
    element->ascent = (int16_t)newAscent;
    element->descent = (int16_t)newDescent;
    createDescendCurve(hwnd, element);
    element->flags |= ELEMENT_BOUNDS_STALE;
}

void reshapeOutline(HWND hwnd, cwElement *element) {
    reshapeCurve(hwnd, element, PATH_BASE);
    reshapeCurve(hwnd, element, PATH_TOP);
    element->flags |= ELEMENT_BOUNDS_STALE;
}

void rotateOutline(HWND hwnd, cwElement *element, Fixed cx, Fixed cy, Fixed sine, Fixed cosine) {
    for (int path : {PATH_BASE, PATH_TOP, PATH_DESCEND})
        rotateCurve(hwnd, element, path, cx, cy, sine, cosine);
}

void selectOutline(HWND hwnd, cwElement *element, int state) {
    selectCurve(hwnd, element, PATH_BASE, state);
    selectCurve(hwnd, element, PATH_TOP, state);
}

void showOutline(HWND hwnd, cwElement *element, HDC hdc, int dx, int dy) {
    if (element->selected != 1 || (element->flags & ELEMENT_OUTLINE_SHOWN))
        return;
    drawOutline(hwnd, element, hdc, dx, dy);
    element->flags |= ELEMENT_OUTLINE_SHOWN;
}

namespace {

// showOutline (show) or hideOutline for count elements side by side, at
// their places.
void toggleOutlines(HWND hwnd, cwElement *elements, int count, HDC hdc, bool show) {
    if (!elements || count <= 0 || !hdc)
        return;
    // Drawing outlines neither scrolls nor changes the tool.
    const int tool = currentTool(hwnd);
    RECT visible;
    getVisibleRect(hwnd, &visible);
    static OutlineBatch batch;
    int oldRop = -1;
    for (int i = 0; i < count; ++i) {
        cwElement *e = &elements[i];
        if (e->selected != 1 || ((e->flags & ELEMENT_OUTLINE_SHOWN) != 0) == show)
            continue;
        e->flags ^= ELEMENT_OUTLINE_SHOWN;
        getElementBoundingBox(hwnd, e);
        RECT bounds, meet;
        SetRect(&bounds, e->bounds[0], e->bounds[1], e->bounds[2], e->bounds[3]);
        if (!IntersectRect(&meet, &bounds, &visible))
            continue;
        if (oldRop < 0)
            oldRop = SetROP2(hdc, R2_NOTXORPEN);
        // Under NOT-XOR the order makes no difference: an outline drawn on
        // its own goes before the batch it would have been part of.
        if (baselineOnlyTool(tool) || e->pathKind == PATH_LINE || !batch.add(e))
            drawVisibleOutline(hwnd, e, hdc, 0, 0, tool);
        if (batch.elements() >= OUTLINE_BATCH)
            batch.draw(hwnd, hdc);
    }
    batch.draw(hwnd, hdc);
    if (oldRop >= 0)
        SetROP2(hdc, oldRop);
}

}  // namespace

void showOutlines(HWND hwnd, cwElement *elements, int count, HDC hdc) {
    toggleOutlines(hwnd, elements, count, hdc, true);
}

void hideOutlines(HWND hwnd, cwElement *elements, int count, HDC hdc) {
    toggleOutlines(hwnd, elements, count, hdc, false);
}

void hideOutline(HWND hwnd, cwElement *element, HDC hdc, int dx, int dy) {
    if (element->selected != 1 || !(element->flags & ELEMENT_OUTLINE_SHOWN))
        return;
    drawOutline(hwnd, element, hdc, dx, dy);
    element->flags &= (WORD)~ELEMENT_OUTLINE_SHOWN;
}

void markOutlineAsHidden(HWND hwnd, cwElement *element) {
    element->flags &= (WORD)~ELEMENT_OUTLINE_SHOWN;
}

void showTempOutlineParts(HWND hwnd, cwElement *element, HDC hdc) {
    if (!outlineVisible(hwnd, element) || element->selected != 1)
        return;
    int oldRop = SetROP2(hdc, R2_NOTXORPEN);
    const int n = element->nodeCount;
    const bool open = isOpenPath(element->pathKind);
    {
        BlockLock<cwNode> base(element->hBaseNodes), top(element->hTopNodes);
        if (!base || !top) {
            SetROP2(hdc, oldRop);
            return;
        }
        if (element->pathKind == PATH_LINE) {
            // A line is redrawn whole (and clipped) when either end moves.
            bool baseMoves = anyMoving(base.get(), n), topMoves = anyMoving(top.get(), n);
            base.unlock();
            top.unlock();
            if (baseMoves)
                showCurve(hwnd, element, PATH_BASE, hdc, 0, 0);
            if (topMoves)
                showCurve(hwnd, element, PATH_TOP, hdc, 0, 0);
        } else {
            drawMovingSegments(hwnd, hdc, base.get(), n, !open);
            drawMovingSegments(hwnd, hdc, top.get(), n, !open);
        }
    }
    BlockLock<cwNode> base(element->hBaseNodes), top(element->hTopNodes);
    if (!base || !top) {
        SetROP2(hdc, oldRop);
        return;
    }
    if (open) {
        bool start = base[0].nodeState != 0 || top[0].nodeState != 0;
        bool end = base[n - 1].nodeState != 0 || top[n - 1].nodeState != 0;
        if (start)
            drawPageLine(hwnd, hdc, base[0].pt, top[0].pt, 0, 0);
        if (end)
            drawPageLine(hwnd, hdc, base[n - 1].pt, top[n - 1].pt, 0, 0);
    }
    for (int j = 0; j < n; ++j) {
        bool hasIn = !(open && j == 0), hasOut = !(open && j == n - 1);
        for (const cwNode *node : {&base[j], &top[j]}) {
            if (node->nodeState >= NODE_ADJUSTING)
                showNodeHandles(hwnd, hdc, *node, hasIn, hasOut, 0, 0);
            if (node->nodeState != 0) {
                POINT px;
                convertGlobalToBuffer(hwnd, &node->pt, &px, 1);
                drawSquare(hdc, px, 3, true);
            }
        }
    }
    SetROP2(hdc, oldRop);
}

void showTempBaselineParts(HWND hwnd, cwElement *element, Fixed l1, Fixed l2, HDC hdc) {
    int oldRop = SetROP2(hdc, R2_NOTXORPEN);
    if (l1 > l2) {
        Fixed t = l1;
        l1 = l2;
        l2 = t;
    }
    const int n = element->nodeCount;
    if (element->pathKind == PATH_LINE) {
        showCurve(hwnd, element, PATH_BASE, hdc, 0, 0);
        SetROP2(hdc, oldRop);
        return;
    }
    BlockLock<cwNode> base(element->hBaseNodes);
    if (!base) {
        SetROP2(hdc, oldRop);
        return;
    }
    if (element->pathKind == PATH_OPEN && n == 2) {
        drawSegment(hwnd, hdc, &base[0], &base[1], 0, 0);
        SetROP2(hdc, oldRop);
        return;
    }
    FPOINT ignored;
    int a = pathPosNode(findPointAtLength(l1, base.get(), n, element->pathKind, &ignored));
    int b = pathPosNode(findPointAtLength(l2, base.get(), n, element->pathKind, &ignored));
    bool draw = true, closing = false;
    if (isClosedPath(element->pathKind)) {
        closing = b == 0;
        if (a == 0)
            a = 1;
        if (b == 0)
            b = n - 1;
    } else if (a != b || a > 0) {
        if (a == -1)
            a = 0;
        if (b == -2)
            b = n - 1;
        if (a == 0)
            a = 1;
    } else {
        draw = false;
    }
    if (draw) {
        for (int k = a < 1 ? 1 : a; k <= b && k < n; ++k)
            drawSegment(hwnd, hdc, &base[k - 1], &base[k], 0, 0);
        if (closing)
            drawSegment(hwnd, hdc, &base[n - 1], &base[0], 0, 0);
    }
    SetROP2(hdc, oldRop);
}

HRGN getOutlineRegion(HWND hwnd, cwElement *element, Fixed from, Fixed to, int inPoints) {
    if (from > to) {
        Fixed t = from;
        from = to;
        to = t;
    }
    const bool closed = isClosedPath(element->pathKind);
    Fixed t0, t1, d0, d1;
    {
        BlockLock<cwNode> base(element->hBaseNodes), top(element->hTopNodes),
            desc(element->hDescNodes);
        if (!base || !top || !desc)
            return 0;
        const int n = element->nodeCount;
        Fixed length = getBezierLength(base.get(), n);
        if (closed && from > length)
            return 0;
        Fixed topLength = getBezierLength(top.get(), n);
        Fixed descLength = getBezierLength(desc.get(), n);
        Fixed rt = fixdiv(topLength, length), rd = fixdiv(descLength, length);
        t0 = fixmul(from, rt);
        t1 = fixmul(to, rt);
        d0 = fixmul(from, rd);
        d1 = fixmul(to, rd);
        if (closed) {
            if (t1 > topLength)
                t1 = topLength;
            if (d1 > descLength)
                d1 = descLength;
        }
    }
    return getCurveRegion(hwnd, element, PATH_DESCEND, d0, d1, PATH_TOP, t0, t1, inPoints);
}

BandSides::BandSides(cwElement *element)
    : element_(element), base_(element->hBaseNodes), top_(element->hTopNodes) {
    ok_ = base_ && top_ && element->nodeCount >= 2;
    if (!ok_)
        return;
    baseLength_ = getBezierLength(base_.get(), element->nodeCount);
    const WORD tailoring = element->elementFlags;
    const bool bit0 = tailoring & 1, bit1 = tailoring & 2, bit2 = tailoring & 4;
    if ((bit0 && !bit1) || (!bit0 && !bit2))
        ratio_ = fixdiv(getBezierLength(top_.get(), element->nodeCount), baseLength_);
}

int BandSides::at(Fixed len, FPOINT *topOut, FPOINT *descOut) {
    if (!ok_)
        return 0;
    cwElement *element = element_;
    const cwNode *base = base_.get(), *top = top_.get();
    const int n = element->nodeCount, kind = element->pathKind;
    const Fixed ascent = wholeFixed(element->ascent);
    const Fixed reach = wholeFixed(2048);  // far enough to cross any top path on the canvas
    FPOINT b, t;
    const WORD tailoring = element->elementFlags;
    const bool bit0 = tailoring & 1, bit1 = tailoring & 2, bit2 = tailoring & 4;
    const bool alongTop = (bit0 && !bit1) || (!bit0 && !bit2);
    if (!onBase_ && many_) {
        getCumulativeLengths(base, n, &baseCum_);
        onBase_.emplace(base, n, kind, baseCum_.data());
        if (alongTop) {
            getCumulativeLengths(top, n, &topCum_);
            onTop_.emplace(top, n, kind, topCum_.data());
        }
    }
    many_ = true;
    PathPos p = onBase_ ? onBase_->at(len, &b) : findPointAtLength(len, base, n, kind, &b);
    const Fixed baseLength = baseLength_;
    if (alongTop) {
        const Fixed along = fixmul(len, ratio_);
        if (onTop_)
            onTop_->at(along, &t);
        else
            findPointAtLength(along, top, n, kind, &t);
    } else if (bit0 && bit1 && !bit2) {
        FPOINT a0, a1, far;
        getCurveTangent(len, base, n, kind, &a0, &a1);
        // a0 - a1 turned a quarter towards y is the left normal of the travel direction.
        getPointOnSlope(a0, a1, b, reach, CW_HALF_PI, &far);
        if (!getReferencePoint(b, far, top, p, n, kind, &t))
            getPointOnSlope(a0, a1, b, ascent, CW_HALF_PI, &t);
    } else if (len == 0) {
        t = top[0].pt;
    } else if (len == baseLength) {
        t = top[n - 1].pt;
    } else {
        Fixed f = fixdiv(len, baseLength);
        FPOINT d0 = {fsub(top[0].pt.x, base[0].pt.x), fsub(top[0].pt.y, base[0].pt.y)};
        FPOINT d1 = {fsub(top[n - 1].pt.x, base[n - 1].pt.x),
                     fsub(top[n - 1].pt.y, base[n - 1].pt.y)};
        FPOINT d = {fadd(d0.x, fixmul(f, fsub(d1.x, d0.x))),
                    fadd(d0.y, fixmul(f, fsub(d1.y, d0.y)))};
        const FPOINT origin = {0, 0};
        FPOINT far;
        getPointOnSlope(d, origin, b, reach, 0.0, &far);
        if (!getReferencePoint(b, far, top, p, n, kind, &t))
            getPointOnSlope(d, origin, b, ascent, 0.0, &t);
    }
    // The descender side follows the same rule as the descender path: the
    // descent scaled by the local distance to the top over the ascent.
    Fixed k = fixdiv(getLength(fsub(t.x, b.x), fsub(t.y, b.y)), ascent);
    Fixed offset = wholeFixed((tailoring & 8) ? element->ascent : element->descent);
    FPOINT d;
    getPointOnSlope(b, t, b, fixmul(k, offset), 0.0, &d);
    *topOut = t;
    *descOut = d;
    return 1;
}

int getBoundsIntersects(HWND hwnd, cwElement *element, Fixed len, FPOINT *topOut,
                        FPOINT *descOut) {
    BandSides sides(element);
    return sides.at(len, topOut, descOut);
}
