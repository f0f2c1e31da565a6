#include "model/node.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/memory.h"
#include "core/misc.h"
#include "model/document.h"
#include "model/element.h"
#include "model/outline.h"
#include "paths/curve.h"
#include "paths/edit.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "view/draw.h"

namespace {

// The path (0 baseline, 1 top) and position of a node index, false when the
// index lies outside the element.
bool locateNode(const cwElement *element, int index, int *path, int *position) {
    if (!element)
        return false;
    int n = element->nodeCount;
    if (index < 0 || index >= 2 * n)
        return false;
    *path = index < n ? PATH_BASE : PATH_TOP;
    *position = index % n;
    return true;
}

// Whether node i of an n-node path of that kind has the incoming / outgoing
// segment (and so that handle).
inline bool hasIncoming(int i, int n, bool closed) { return i > 0 || closed; }
inline bool hasOutgoing(int i, int n, bool closed) { return i < n - 1 || closed; }

inline FPOINT plus(FPOINT a, FPOINT b) { return FPOINT{a.x + b.x, a.y + b.y}; }

// Grows or shrinks one of the element's node arrays to count nodes. Answers
// false (array unchanged) when it cannot.
bool resizeNodes(cwElement *element, int path, int count) {
    HGLOBAL h = getPathNodes(element, path);
    HGLOBAL resized = floatrealloc(h, (DWORD)count * sizeof(cwNode));
    if (!resized)
        return false;
    if (path == PATH_BASE)
        element->hBaseNodes = resized;
    else if (path == PATH_TOP)
        element->hTopNodes = resized;
    else
        element->hDescNodes = resized;
    return true;
}

// Whether the handles of both ends of a two-node path lie along its chord.
bool handlesAlongChord(const cwNode *nodes) {
    return isPointOnLine(plus(nodes[0].pt, nodes[0].outVec), nodes[0].pt, nodes[1].pt) >= 0 &&
           isPointOnLine(plus(nodes[1].pt, nodes[1].inVec), nodes[0].pt, nodes[1].pt) >= 0;
}

void drawSquare(HDC hdc, POINT c, int half, bool filled) {
    HGDIOBJ old = SelectObject(hdc, GetStockObject(filled ? BLACK_BRUSH : WHITE_BRUSH));
    Rectangle(hdc, c.x - half, c.y - half, c.x + half + 1, c.y + half + 1);
    SelectObject(hdc, old);
}

// Under NOT-XOR a pen of (0, 127, 255) turns a pixel d into d XOR
// (255, 128, 0): green always moves by 128, whatever lies beneath.
HPEN createHandlePen(HWND hwnd) {
    const bool fewColours = getNumColorBits(hwnd) < 4;
    const COLORREF colour = fewColours ? RGB(0, 0, 0) : RGB(0, 127, 255);
    return CreatePen(fewColours ? PS_DASH : PS_SOLID, 0, colour);
}

void drawHandles(HWND hwnd, HDC hdc, HPEN pen, const cwNode &node, bool hasIn, bool hasOut, int dx,
                 int dy) {
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    FPOINT pts[3] = {node.pt, plus(node.pt, node.inVec), plus(node.pt, node.outVec)};
    POINT px[3];
    convertGlobalToBuffer(hwnd, pts, px, 3);
    for (POINT &p : px) {
        p.x += dx;
        p.y += dy;
    }
    const bool ends[2] = {hasIn, hasOut};
    const int bits[2] = {NODE_IN_SELECTED, NODE_OUT_SELECTED};
    for (int k = 0; k < 2; ++k) {
        if (!ends[k])
            continue;
        const POINT h = px[1 + k];
        MoveTo(hdc, h.x, h.y);
        LineTo(hdc, px[0].x, px[0].y);
        drawSquare(hdc, h, 2, (node.nodeState & bits[k]) != 0);
    }
    SelectObject(hdc, oldPen);
}

// The handle pen of createHandlePen for displays of few colours (1) and
// others (0), made once and kept: outlines are drawn on every repaint.
HPEN keptHandlePen(HWND hwnd) {
    static HPEN pens[2] = {0, 0};
    const int few = getNumColorBits(hwnd) < 4 ? 1 : 0;
    if (!pens[few])
        pens[few] = createHandlePen(hwnd);
    return pens[few];
}

// Whether drawing a after b leaves what drawing b after a leaves: the
// operations that only invert bits of the destination.
bool ordersAlike(int rop) {
    return rop == R2_NOTXORPEN || rop == R2_XORPEN || rop == R2_NOT || rop == R2_NOP;
}

// The squares of one brush in one call each: [0] white, [1] black; the
// context's brush is put back afterwards.
void drawSquarePairs(HDC hdc, const std::vector<RECT> squares[2]) {
    HGDIOBJ oldBrush = 0;
    bool selected = false;
    for (int black = 0; black < 2; ++black) {
        if (squares[black].empty())
            continue;
        HGDIOBJ was = SelectObject(hdc, GetStockObject(black ? BLACK_BRUSH : WHITE_BRUSH));
        if (!selected)
            oldBrush = was;
        selected = true;
        cwRectangles(hdc, squares[black].data(), (int)squares[black].size());
    }
    if (selected)
        SelectObject(hdc, oldBrush);
}

// The handles of every adjusting node of count paths of n nodes each, under
// an inverting raster operation, where the order makes no difference: all the
// lines in one call and the squares in one call a brush, with one pen. With
// centres (paths[k]'s square centres) and ends (appendHandleEnds' points),
// both window pixels already shifted by (dx, dy), nothing is converted here.
void drawInvertedHandles(HWND hwnd, HDC hdc, const cwNode *const *paths, int count, int n,
                         bool closed, int dx, int dy, const POINT *const *centres = nullptr,
                         const POINT *ends = nullptr) {
    static std::vector<FPOINT> pts;
    static std::vector<POINT> px, lines;
    static std::vector<RECT> squares[2];  // white, black
    static std::vector<DWORD> counts;
    const bool converted = centres && ends;
    if (!converted) {
        // Each adjusting node's point and its two handle ends, converted at once.
        pts.clear();
        for (int p = 0; p < count; ++p)
            for (int i = 0; i < n; ++i) {
                const cwNode &node = paths[p][i];
                if (node.nodeState < NODE_ADJUSTING)
                    continue;
                pts.push_back(node.pt);
                pts.push_back(plus(node.pt, node.inVec));
                pts.push_back(plus(node.pt, node.outVec));
            }
        if (pts.empty())
            return;
        px.resize(pts.size());
        convertGlobalToBuffer(hwnd, pts.data(), px.data(), (int)pts.size());
    }
    lines.clear();
    squares[0].clear();
    squares[1].clear();
    const int bits[2] = {NODE_IN_SELECTED, NODE_OUT_SELECTED};
    size_t at = 0;
    for (int p = 0; p < count; ++p)
        for (int i = 0; i < n; ++i) {
            const cwNode &node = paths[p][i];
            if (node.nodeState < NODE_ADJUSTING)
                continue;
            const bool present[2] = {hasIncoming(i, n, closed), hasOutgoing(i, n, closed)};
            const POINT c = converted ? centres[p][i] : POINT{px[at].x + dx, px[at].y + dy};
            const POINT *end = converted ? ends + at : px.data() + at + 1;
            for (int k = 0; k < 2; ++k) {
                if (!present[k])
                    continue;
                const POINT h = converted ? end[k] : POINT{end[k].x + dx, end[k].y + dy};
                lines.push_back(h);
                lines.push_back(c);
                squares[(node.nodeState & bits[k]) ? 1 : 0].push_back(
                    RECT{h.x - 2, h.y - 2, h.x + 3, h.y + 3});
            }
            at += converted ? 2 : 3;
        }
    if (lines.empty())
        return;
    HPEN pen = keptHandlePen(hwnd);
    if (!pen)
        return;
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    counts.assign(lines.size() / 2, 2);
    PolyPolyline(hdc, lines.data(), counts.data(), (DWORD)counts.size());
    drawSquarePairs(hdc, squares);
    SelectObject(hdc, oldPen);
}

// The handles of every adjusting node of a path (as drawHandles draws them,
// node by node), with one pen; under an inverting raster operation as
// drawInvertedHandles batches them.
void drawAdjustingHandles(HWND hwnd, HDC hdc, const cwNode *nodes, int n, bool closed, int dx,
                          int dy, bool inverting) {
    if (inverting) {
        drawInvertedHandles(hwnd, hdc, &nodes, 1, n, closed, dx, dy);
        return;
    }
    int adjusting = 0;
    for (int i = 0; i < n; ++i)
        adjusting += nodes[i].nodeState >= NODE_ADJUSTING;
    if (!adjusting)
        return;
    HPEN pen = keptHandlePen(hwnd);
    if (!pen)
        return;
    for (int i = 0; i < n; ++i)
        if (nodes[i].nodeState >= NODE_ADJUSTING)
            drawHandles(hwnd, hdc, pen, nodes[i], hasIncoming(i, n, closed),
                        hasOutgoing(i, n, closed), dx, dy);
}

}  // namespace

void selectNode(HWND hwnd, cwElement *element, int index, int state) {
    int path, k;
    if (!locateNode(element, index, &path, &k))
        return;
    BlockLock<cwNode> nodes(getPathNodes(element, path));
    if (nodes)
        nodes[k].nodeState = (int16_t)state;
}

int getNodeSelect(const cwElement *element, int index) {
    int path, k;
    if (!locateNode(element, index, &path, &k))
        return 0;
    BlockLock<cwNode> nodes(getPathNodes(element, path));
    return nodes ? nodes[k].nodeState : 0;
}

void unSuperSelectAllNodes(cwElement *element) {
    if (!element)
        return;
    for (int path : {PATH_BASE, PATH_TOP}) {
        BlockLock<cwNode> nodes(getPathNodes(element, path));
        if (!nodes)
            continue;
        for (int i = 0; i < element->nodeCount; ++i)
            if (nodes[i].nodeState >= NODE_ADJUSTING)
                nodes[i].nodeState = NODE_SELECTED;
    }
    element->flags |= ELEMENT_BOUNDS_STALE;
}

void choseNode(HWND hwnd, int elementIndex, int nodeIndex, UINT keys) {
    hideAllOutlines(hwnd);
    ElementsLock lock(hwnd);
    cwElement *element = lock.at(elementIndex);
    if (!element)
        return;
    for (int i = 0; i < lock.count(); ++i)
        if (i != elementIndex && lock.at(i)->selected)
            selectElement(hwnd, lock.at(i), 0);
    bool shift = (keys & MK_SHIFT) != 0;
    int state = getNodeSelect(element, nodeIndex);
    if (!shift && state == NODE_UNSELECTED)
        selectOutline(hwnd, element, 0);
    if (!shift || state != NODE_SELECTED) {
        unSuperSelectAllNodes(element);
        selectNode(hwnd, element, nodeIndex, NODE_SELECTED);
    } else {
        selectNode(hwnd, element, nodeIndex, NODE_UNSELECTED);
    }
    int saved;
    HDC hdc = getClippedWindowDC(hwnd, &saved);
    if (hdc) {
        showOutline(hwnd, element, hdc, 0, 0);
        releaseClippedWindowDC(hwnd, hdc, saved);
    }
}

void choseControl(HWND hwnd, int elementIndex, int bit, UINT keys) {
    ElementsLock lock(hwnd);
    cwElement *element = lock.at(elementIndex);
    if (!element)
        return;
    int saved;
    HDC hdc = getClippedWindowDC(hwnd, &saved);
    if (hdc)
        hideOutline(hwnd, element, hdc, 0, 0);
    bool shift = (keys & MK_SHIFT) != 0;
    for (int index = 0; index < 2 * element->nodeCount; ++index) {
        int state = getNodeSelect(element, index);
        if (state < NODE_ADJUSTING)
            continue;
        if (shift)
            state ^= bit;
        else if (!(state & bit))
            state = NODE_ADJUSTING | bit;
        selectNode(hwnd, element, index, state);
    }
    if (hdc) {
        showOutline(hwnd, element, hdc, 0, 0);
        releaseClippedWindowDC(hwnd, hdc, saved);
    }
}

void moveSelectedNodes(HWND hwnd, cwElement *element, int dx, int dy) {
    if (!element)
        return;
    POINT pixels = {dx, dy};
    FPOINT d = {0, 0};
    convertPixelsToPoints(hwnd, &pixels, &d, 1);
    bool moved = false;
    for (int path : {PATH_BASE, PATH_TOP}) {
        BlockLock<cwNode> nodes(getPathNodes(element, path));
        if (!nodes)
            continue;
        for (int i = 0; i < element->nodeCount; ++i) {
            // Adjusting nodes stay put: their handles are being dragged.
            if (nodes[i].nodeState != NODE_SELECTED)
                continue;
            nodes[i].pt.x += d.x;
            nodes[i].pt.y += d.y;
            moved = true;
        }
    }
    if (moved && element->pathKind == PATH_OVAL)
        element->pathKind = PATH_CLOSED;
    element->flags |= ELEMENT_BOUNDS_STALE;
}

void moveSelectedControls(HWND hwnd, cwElement *element, POINT mouse, int bit) {
    if (!element || (bit != NODE_IN_SELECTED && bit != NODE_OUT_SELECTED))
        return;
    FPOINT m = {0, 0};
    convertBufferToGlobal(hwnd, &mouse, &m, 1);
    int n = element->nodeCount;
    bool closed = isClosedPath(element->pathKind);
    int opposite = bit == NODE_IN_SELECTED ? NODE_OUT_SELECTED : NODE_IN_SELECTED;
    bool adjusted = false;
    for (int path : {PATH_BASE, PATH_TOP}) {
        BlockLock<cwNode> nodes(getPathNodes(element, path));
        if (!nodes)
            continue;
        for (int i = 0; i < n; ++i) {
            cwNode &node = nodes[i];
            if (node.nodeState < NODE_ADJUSTING)
                continue;
            adjusted = true;
            FPOINT &dragged = bit == NODE_IN_SELECTED ? node.inVec : node.outVec;
            FPOINT &other = bit == NODE_IN_SELECTED ? node.outVec : node.inVec;
            double a0 = std::atan2(fixedToDouble(dragged.y), fixedToDouble(dragged.x));
            double a1 = std::atan2(fixedToDouble(m.y - node.pt.y), fixedToDouble(m.x - node.pt.x));
            dragged = FPOINT{m.x - node.pt.x, m.y - node.pt.y};
            bool otherExists = opposite == NODE_OUT_SELECTED ? hasOutgoing(i, n, closed)
                                                             : hasIncoming(i, n, closed);
            if ((node.nodeState & opposite) && otherExists) {
                // A smooth node: the other handle turns with the dragged one
                // and keeps its length.
                FPOINT handle;
                getPointOnSlope(plus(node.pt, other), node.pt, node.pt,
                                getLength(other.x, other.y), a1 - a0, &handle);
                other = FPOINT{handle.x - node.pt.x, handle.y - node.pt.y};
            }
        }
    }
    if (adjusted) {
        if (element->pathKind == PATH_LINE)
            element->pathKind = PATH_OPEN;
        else if (element->pathKind == PATH_OVAL)
            element->pathKind = PATH_CLOSED;
    }
    element->flags |= ELEMENT_BOUNDS_STALE;
}

int getNodeBeingAdjusted(HWND hwnd, const cwElement *element, cwNode *node) {
    if (!element || !node)
        return 0;
    for (int path : {PATH_BASE, PATH_TOP}) {
        BlockLock<cwNode> nodes(getPathNodes(element, path));
        if (!nodes)
            continue;
        for (int i = 0; i < element->nodeCount; ++i)
            if (nodes[i].nodeState >= NODE_ADJUSTING) {
                *node = nodes[i];
                return 1;
            }
    }
    return 0;
}

int addNode(HWND hwnd, cwElement *element, int index, Fixed offset) {
    int clicked, k;
    if (!locateNode(element, index, &clicked, &k))
        return 0;
    int n = element->nodeCount;
    bool closed = isClosedPath(element->pathKind);
    // The last node of an open path starts no segment.
    if (k == n - 1 && !closed)
        return 0;
    int next = k == n - 1 ? 0 : k + 1;

    // Grow all three arrays first so that a failure leaves the path as it
    // was: the arrays may be larger, but nodeCount still counts the old nodes.
    for (int path : {PATH_BASE, PATH_TOP, PATH_DESCEND})
        if (!resizeNodes(element, path, n + 1))
            return 0;

    Fixed fraction = 0;
    {
        BlockLock<cwNode> nodes(getPathNodes(element, clicked));
        if (!nodes)
            return 0;
        Fixed segLen = nodes[next].segLen;
        // A segment of no length: the node goes at its start.
        fraction = segLen > 0 ? fixdiv(offset, segLen) : 0;
    }
    int other = clicked == PATH_BASE ? PATH_TOP : PATH_BASE;
    for (int path : {clicked, other}) {
        {
            BlockLock<cwNode> nodes(getPathNodes(element, path));
            if (!nodes)
                continue;
            Fixed m = path == clicked ? offset : fixmul(fraction, nodes[next].segLen);
            Fixed start = 0;
            for (int i = 1; i <= k; ++i)
                start += nodes[i].segLen;
            FPOINT point;
            findPointAtLength(start + m, nodes.get(), n, element->pathKind, &point);
            if (k + 1 < n)
                std::memmove(&nodes[k + 2], &nodes[k + 1], (size_t)(n - k - 1) * sizeof(cwNode));
            std::memset(&nodes[k + 1], 0, sizeof(cwNode));
            nodes[k + 1].pt = point;
        }
        splitCurve(hwnd, element, path, k + 1);
    }
    {
        // The descender gets its new node's place; reshapeElement fills it.
        BlockLock<cwNode> desc(element->hDescNodes);
        if (desc && k + 1 < n)
            std::memmove(&desc[k + 2], &desc[k + 1], (size_t)(n - k - 1) * sizeof(cwNode));
    }
    element->nodeCount = (int16_t)(n + 1);
    if (element->pathKind == PATH_LINE)
        element->pathKind = PATH_OPEN;
    else if (element->pathKind == PATH_OVAL)
        element->pathKind = PATH_CLOSED;
    reshapeElement(hwnd, element);
    element->flags |= ELEMENT_BOUNDS_STALE;
    return 1;
}

int deleteNode(HWND hwnd, cwElement *element, int index) {
    if (!element)
        return 0;
    int n = element->nodeCount;
    if (n <= 2) {
        MessageBeep(0);
        return 0;
    }
    int path, k;
    if (!locateNode(element, index, &path, &k))
        return 0;
    for (int p : {PATH_BASE, PATH_TOP, PATH_DESCEND}) {
        {
            BlockLock<cwNode> nodes(getPathNodes(element, p));
            if (!nodes)
                continue;
            if (k + 1 < n)
                std::memmove(&nodes[k], &nodes[k + 1], (size_t)(n - k - 1) * sizeof(cwNode));
        }
        // Shrinking cannot lose data; when it fails the block is merely
        // larger than the count says.
        resizeNodes(element, p, n - 1);
    }
    element->nodeCount = (int16_t)(n - 1);
    reshapeElement(hwnd, element);
    if (element->pathKind == PATH_OPEN && element->nodeCount == 2) {
        BlockLock<cwNode> base(element->hBaseNodes);
        BlockLock<cwNode> top(element->hTopNodes);
        if (base && top && handlesAlongChord(base.get()) && handlesAlongChord(top.get())) {
            element->pathKind = PATH_LINE;
            base.unlock();
            top.unlock();
            // A line's handles are derived from its ends: make them so now
            // rather than at the next edit.
            reshapeElement(hwnd, element);
        }
    }
    element->flags |= ELEMENT_BOUNDS_STALE;
    return 1;
}

void showNodeHandles(HWND hwnd, HDC hdc, const cwNode &node, bool hasIn, bool hasOut, int dx,
                     int dy) {
    HPEN pen = createHandlePen(hwnd);
    if (!pen)
        return;
    drawHandles(hwnd, hdc, pen, node, hasIn, hasOut, dx, dy);
    DeleteObject(pen);
}

void showNodes(HWND hwnd, cwElement *element, int which, HDC hdc, int dx, int dy) {
    if (!element || !hdc)
        return;
    BlockLock<cwNode> nodes(getPathNodes(element, which));
    if (!nodes)
        return;
    int n = element->nodeCount;
    // The squares' centres, all converted at once.
    static std::vector<FPOINT> pts;
    static std::vector<POINT> px;
    pts.resize((size_t)n);
    px.resize((size_t)n);
    for (int i = 0; i < n; ++i)
        pts[i] = nodes[i].pt;
    convertGlobalToBuffer(hwnd, pts.data(), px.data(), n);
    for (POINT &p : px)
        p.x += dx, p.y += dy;
    drawNodeMarks(hwnd, hdc, nodes.get(), n, isClosedPath(element->pathKind), px.data(), dx, dy);
}

void drawNodeMarks(HWND hwnd, HDC hdc, const cwNode *nodes, int n, bool closed, const POINT *px,
                   int dx, int dy) {
    if (!hdc || !nodes || !px || n <= 0)
        return;
    const bool inverting = ordersAlike(GetROP2(hdc));
    drawAdjustingHandles(hwnd, hdc, nodes, n, closed, dx, dy, inverting);
    // The squares in node order, each run of one brush (black for a selected
    // node, white for another) in one call; under an inverting operation the
    // squares of one brush all go in one call.
    static std::vector<RECT> squares;
    squares.resize((size_t)n);
    HGDIOBJ oldBrush = 0;
    int shown = -1;  // the brush selected: 1 black, 0 white, -1 the context's own
    bool drawn[2] = {false, false};  // inverting: every square of the brush is drawn
    for (int i = 0; i < n;) {
        const int black = nodes[i].nodeState != NODE_UNSELECTED;
        int run = 0;
        for (; i < n && (nodes[i].nodeState != NODE_UNSELECTED) == black; ++i, ++run)
            squares[(size_t)run] = RECT{px[i].x - 3, px[i].y - 3, px[i].x + 4, px[i].y + 4};
        if (inverting) {
            if (drawn[black])
                continue;
            drawn[black] = true;
            for (int j = i; j < n; ++j)
                if ((nodes[j].nodeState != NODE_UNSELECTED) == black)
                    squares[(size_t)run++] = RECT{px[j].x - 3, px[j].y - 3, px[j].x + 4, px[j].y + 4};
        }
        HGDIOBJ was = SelectObject(hdc, GetStockObject(black ? BLACK_BRUSH : WHITE_BRUSH));
        if (shown < 0)
            oldBrush = was;
        shown = black;
        cwRectangles(hdc, squares.data(), run);
    }
    if (shown >= 0)
        SelectObject(hdc, oldBrush);
}

void appendHandleEnds(const cwNode *const *paths, int count, int n, std::vector<FPOINT> &pts) {
    for (int p = 0; p < count; ++p)
        for (int i = 0; i < n; ++i) {
            const cwNode &node = paths[p][i];
            if (node.nodeState < NODE_ADJUSTING)
                continue;
            pts.push_back(plus(node.pt, node.inVec));
            pts.push_back(plus(node.pt, node.outVec));
        }
}

void drawInvertedNodeMarks(HWND hwnd, HDC hdc, const cwNode *const *paths, const POINT *const *px,
                           int count, int n, bool closed, int dx, int dy,
                           const POINT *handleEnds) {
    if (!hdc || n <= 0)
        return;
    drawInvertedHandles(hwnd, hdc, paths, count, n, closed, dx, dy, handleEnds ? px : nullptr,
                        handleEnds);
    // Every square of one brush in one call: white for an unselected node,
    // black for another.
    static std::vector<RECT> squares[2];
    squares[0].clear();
    squares[1].clear();
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i) {
            const POINT c = px[k][i];
            squares[paths[k][i].nodeState != NODE_UNSELECTED ? 1 : 0].push_back(
                RECT{c.x - 3, c.y - 3, c.x + 4, c.y + 4});
        }
    drawSquarePairs(hdc, squares);
}

void appendNodeMarks(const cwNode *nodes, int n, bool closed, PageNodeMarks &marks) {
    if (!nodes)
        return;
    const int bits[2] = {NODE_IN_SELECTED, NODE_OUT_SELECTED};
    for (int i = 0; i < n; ++i) {
        const cwNode &node = nodes[i];
        marks.squares[node.nodeState != NODE_UNSELECTED ? 1 : 0].push_back(node.pt);
        if (node.nodeState < NODE_ADJUSTING)
            continue;
        const bool present[2] = {hasIncoming(i, n, closed), hasOutgoing(i, n, closed)};
        const FPOINT ends[2] = {plus(node.pt, node.inVec), plus(node.pt, node.outVec)};
        for (int k = 0; k < 2; ++k) {
            if (!present[k])
                continue;
            marks.handles.push_back(ends[k]);
            marks.handles.push_back(node.pt);
            marks.black.push_back((node.nodeState & bits[k]) != 0);
        }
    }
}

void drawPageNodeMarks(HWND hwnd, HDC hdc, const PageNodeMarks &marks) {
    if (!hdc)
        return;
    // Every point in one conversion: the handle pairs, then the squares of
    // each brush.
    static std::vector<FPOINT> pts;
    static std::vector<POINT> px;
    static std::vector<RECT> squares[2];
    static std::vector<DWORD> counts;
    const size_t handles = marks.handles.size(), white = marks.squares[0].size(),
                 black = marks.squares[1].size();
    pts.clear();
    pts.insert(pts.end(), marks.handles.begin(), marks.handles.end());
    pts.insert(pts.end(), marks.squares[0].begin(), marks.squares[0].end());
    pts.insert(pts.end(), marks.squares[1].begin(), marks.squares[1].end());
    if (pts.empty())
        return;
    px.resize(pts.size());
    convertGlobalToBuffer(hwnd, pts.data(), px.data(), (int)pts.size());
    if (handles) {
        if (HPEN pen = keptHandlePen(hwnd)) {
            squares[0].clear();
            squares[1].clear();
            for (size_t j = 0; j < handles / 2; ++j) {
                const POINT h = px[2 * j];
                squares[marks.black[j] ? 1 : 0].push_back(RECT{h.x - 2, h.y - 2, h.x + 3, h.y + 3});
            }
            HGDIOBJ oldPen = SelectObject(hdc, pen);
            counts.assign(handles / 2, 2);
            PolyPolyline(hdc, px.data(), counts.data(), (DWORD)counts.size());
            drawSquarePairs(hdc, squares);
            SelectObject(hdc, oldPen);
        }
    }
    squares[0].clear();
    squares[1].clear();
    for (size_t j = 0; j < white + black; ++j) {
        const POINT c = px[handles + j];
        squares[j < white ? 0 : 1].push_back(RECT{c.x - 3, c.y - 3, c.x + 4, c.y + 4});
    }
    drawSquarePairs(hdc, squares);
}
