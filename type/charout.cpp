/*
 * Prints the text's characters from their bent outlines, either as PostScript path operators
 * handed to a write callback or as filled polygons on a GDI context. Both paths work alike: the
 * element's text is laid out once, then for each character the outline is fetched into the shared
 * segment buffer, placed in that buffer relative to a reference point, and written or drawn from
 * it. That buffer holds one character at a time, so a character must be finished before the next
 * outline is fetched. The PostScript side reports failure through its return value, while the GDI
 * side silently leaves a character out.
 */
#include "type/charout.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "colour/palette.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/node.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "type/char.h"
#include "type/charcache.h"
#include "type/warp.h"

namespace {

const double kFixedOne = 65536.0;

// Scratch for printGDIChar, shared by all calls: the contents matter only from flattenOutline to
// the drawOutlineNow that follows it.
std::vector<FPOINT> flatPoints;
std::vector<int> flatCounts;

// Turns placed points into the numbers a line carries.
struct PSPlace {
    FPOINT ref;
    int mode;
    double height;  // rect's height in points (modes 1 and 2)
    double sx, sy;  // device pixels per point (mode 0)
    void at(FPOINT p, double *x, double *y) const {
        // The sum is taken in double, so a reference point and an offset that are both large
        // cannot overflow the 32-bit Fixed. In printer mode at 300 pixels per inch sx is 300/72,
        // so 72 points become 300. The other modes turn y over: with a height of 200, a point 50
        // below the top edge comes out at 150.
        double px = ((double)ref.x + p.x) / kFixedOne;
        double py = ((double)ref.y + p.y) / kFixedOne;
        if (mode == PS_MODE_PRINTER) {
            *x = px * sx;
            *y = py * sy;
        } else {
            *x = px;
            *y = height - py;
        }
    }
};

// Formats one line at a time into a buffer that the next line overwrites, so the write callback
// must be done with the text when it returns. A failed write clears ok for good; later calls then
// write nothing, which lets callers check once at the end.
struct LineWriter {
    const cwPSOut *out;
    char line[256];
    int ok = 1;
    int put(const char *text) {
        if (ok && !out->write(out->target, text, strlen(text)))
            ok = 0;
        return ok;
    }
    int line0(const char *op) {
        snprintf(line, sizeof line, "%s\r\n", op);
        return put(line);
    }
    // Numbers first, then the operator.
    int numbers(const double *v, int n, const char *op) {
        size_t at = 0;
        line[0] = 0;
        for (int i = 0; i < n; ++i) {
            // Each number takes at most 31 characters and a space, so the six of a curve fill at
            // most 192 of the 256 bytes and leave room for the operator. A longer list needs a
            // larger line, since at must stay below its size.
            char num[32];
            psNumber(v[i], num, sizeof num);
            at += (size_t)snprintf(line + at, sizeof line - at, "%s ", num);
        }
        snprintf(line + at, sizeof line - at, "%s\r\n", op);
        return put(line);
    }
    int point(const PSPlace &pl, FPOINT p, const char *op) {
        double v[2];
        pl.at(p, &v[0], &v[1]);
        return numbers(v, 2, op);
    }
    int curve(const PSPlace &pl, const cwSegment &s) {
        double v[6];
        pl.at(s.p1, &v[0], &v[1]);
        pl.at(s.p2, &v[2], &v[3]);
        pl.at(s.p3, &v[4], &v[5]);
        return numbers(v, 6, "c");
    }
};

// Bounds of the placed points (only p1 of a move, nothing of a close), the
// way the glyph box is taken for placement.
struct PlacedBox {
    // The maxima start at 0, so the box reaches at least to the reference point: a glyph lying
    // from -5 to -2 gets maxX 0. The page test in printGDIChar then leans towards drawing.
    Fixed minX = 32767 << 16, maxX = 0, minY = 32767 << 16, maxY = 0;
};
PlacedBox placedBox() {
    PlacedBox b;
    const cwSegment *s = outlineSegments();
    auto take = [&b](FPOINT p) {
        b.minX = p.x < b.minX ? p.x : b.minX;
        b.maxX = p.x > b.maxX ? p.x : b.maxX;
        b.minY = p.y < b.minY ? p.y : b.minY;
        b.maxY = p.y > b.maxY ? p.y : b.maxY;
    };
    for (int i = 0; i < outlineStoredCount(); ++i) {
        if (s[i].type == SEG_CLOSE)
            continue;
        take(s[i].p1);
        if (s[i].type != SEG_MOVE) {
            take(s[i].p2);
            take(s[i].p3);
        }
    }
    return b;
}

// A placed coordinate moved by o and taken to 1/14 point, saturated so that
// text far off the page cannot wrap round onto it.
Fixed units(Fixed v, Fixed o) {
    // The sum and product need 64 bits. At 14 units a point, Fixed runs out near 2340 points, and
    // anything beyond stays at that limit.
    int64_t x = ((int64_t)v + o) * OUTLINE_UNITS;
    return x > INT32_MAX ? INT32_MAX : x < INT32_MIN ? INT32_MIN : (Fixed)x;
}

// The whole-point rectangle edge as Fixed.
Fixed edge(int v) { return wholeFixed(v); }

}  // namespace

void psNumber(double v, char *out, size_t size) { decimalDoubleToString(v, out, size); }

// Writes the placed outline in the segment buffer and answers 0 once a write has failed. When rect
// is given, ref must already be relative to its top-left corner, because only the height is taken
// from rect here.
int writePSOutline(const cwPSOut *out, FPOINT ref, const int16_t color[4], const RECT *rect,
                   int mode, int linesBend) {
    LineWriter w{out};
    PSPlace pl = {ref, mode, 0, 1, 1};
    if (rect)
        pl.height = (double)rect->bottom - rect->top;
    if (mode == PS_MODE_PRINTER) {
        pl.sx = out->logPixelsX / 72.0;
        pl.sy = out->logPixelsY / 72.0;
    }
    // Colour components are hundredths, so 50 is written as 0.5; the same four numbers set both
    // the fill (k) and the stroke (K).
    const double cmyk[4] = {color[0] * 0.01, color[1] * 0.01, color[2] * 0.01, color[3] * 0.01};
    if (mode == PS_MODE_EPS)
        w.line0("u");
    else if (mode == PS_MODE_VECTRIX)
        w.line0("*u");
    w.numbers(cmyk, 4, "k");
    w.numbers(cmyk, 4, "K");
    if (mode == PS_MODE_VECTRIX)
        w.line0("u");
    const cwSegment *s = outlineSegments();
    const int n = outlineStoredCount();
    bool firstMove = true;
    for (int i = 0; i < n && w.ok; ++i) {
        switch (s[i].type) {
        case SEG_MOVE:
            // Each contour is its own group inside the outer one. Two contours give *u, k, K, u,
            // first path, b, U, u, second path, b, U, *U; the last b and U come after the loop,
            // and firstMove keeps a pair from being written before any path.
            if (mode == PS_MODE_VECTRIX && !firstMove) {
                w.line0("b");
                w.line0("U");
                w.line0("u");
            }
            firstMove = false;
            w.point(pl, s[i].p1, "m");
            break;
        case SEG_LINE:
            // A line segment also carries p1 and p2, so where the warp can bend lines it is
            // written as a curve; otherwise its end point is enough.
            if (linesBend)
                w.curve(pl, s[i]);
            else
                w.point(pl, s[i].p3, "l");
            break;
        case SEG_CURVE:
            w.curve(pl, s[i]);
            break;
        default:  // the close's midpoint is never drawn
            break;
        }
    }
    if (mode == PS_MODE_VECTRIX) {
        w.line0("b");
        w.line0("U");
        w.line0("*U");
    } else {
        w.line0("f");
        if (mode == PS_MODE_EPS)
            w.line0("U");
    }
    return w.ok;
}

// Answers 1 also when there is nothing to print, such as a space, a missing font or an empty
// outline, so that printPSText goes on; 0 stops the whole text. The text must already be laid out,
// since startLen is read here.
int printPSChar(HWND hwnd, cwElement *element, int index, const cwPSOut *out, const RECT *rect,
                int mode) {
    if (!element || !out || !element->hChars || index < 0 || index >= element->charCount)
        return 1;
    // Without a rectangle there is no height to turn y over with; only printer mode does without
    // it.
    if (!rect && mode != PS_MODE_PRINTER)
        return 0;
    BlockLock<cwChar> chars(element->hChars);
    BlockLock<cwNode> base(element->hBaseNodes), top(element->hTopNodes);
    if (!chars || !base || !top || element->nodeCount < 2)
        return 0;
    const cwChar *c = &chars[index];
    if (c->code == ' ')
        return 1;
    HDC fontDC = GetDC(hwnd);
    if (!fontDC)
        return 0;
    int result = getCharOutline(fontDC, c, 0);
    // The outline is in the segment buffer by now, so the window's context is no longer needed.
    ReleaseDC(hwnd, fontDC);
    if (result == OUTLINE_NO_FONT || outlineSegmentCount() == 0)
        return 1;
    if (!outlineWhole(result))
        return 0;
    cwWarpPaths paths;
    setupWarpPaths(element, base.get(), top.get(), &paths);
    FPOINT ref;
    placeOutline(&paths, c->startLen, &ref);
    if (rect) {
        ref.x -= edge(rect->left);
        ref.y -= edge(rect->top);
    }
    return writePSOutline(out, ref, c->color, rect, mode,
                          outlineLinesBend(element->elementFlags, element->pathKind));
}

int printPSText(HWND hwnd, cwElement *element, const cwPSOut *out, const RECT *rect, int mode) {
    if (!element || !element->hChars || element->charCount <= 0)
        return 1;
    // Done before the loop because printPSChar places each character from the layout and does not
    // make it itself.
    setupTextLocation(hwnd, element);
    for (int i = 0; i < element->charCount; ++i)
        if (!printPSChar(hwnd, element, i, out, rect, mode))
            return 0;
    return 1;
}

void printGDIChar(HWND hwnd, cwElement *element, int index, HDC hdc, const RECT *pageRect) {
    if (!element || !hdc || !pageRect || !element->hChars || index < 0 ||
        index >= element->charCount)
        return;
    BlockLock<cwChar> chars(element->hChars);
    BlockLock<cwNode> base(element->hBaseNodes), top(element->hTopNodes);
    if (!chars || !base || !top || element->nodeCount < 2)
        return;
    const cwChar *c = &chars[index];
    if (c->code == ' ')
        return;
    HDC fontDC = GetDC(hwnd);
    if (!fontDC)
        return;
    int result = getCharOutline(fontDC, c, 0);
    ReleaseDC(hwnd, fontDC);
    if (!outlineWhole(result))
        return;

    COLORREF rgb = CMYKtoRGB(c->color[0], c->color[1], c->color[2], c->color[3]);
    HPEN pen = CreatePen(PS_SOLID, 0, rgb);
    HBRUSH brush = CreateSolidBrush(rgb);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    SetBkMode(hdc, TRANSPARENT);

    cwWarpPaths paths;
    setupWarpPaths(element, base.get(), top.get(), &paths);
    FPOINT ref;
    placeOutline(&paths, c->startLen, &ref);
    // The box must be taken while the segments are still in points, as the loop below rewrites
    // them in place.
    PlacedBox b = placedBox();
    // A glyph is skipped only when wholly off the page. With the left edge at 0, a right end of
    // -0.5 shifts down to -1 and is outside, while 0.25 gives 0 and is drawn.
    const bool outside = ((ref.x + b.maxX) >> 16) < pageRect->left ||
                         ref.x + b.minX > edge(pageRect->right) ||
                         ((ref.y + b.maxY) >> 16) < pageRect->top ||
                         ref.y + b.minY > edge(pageRect->bottom);
    if (!outside) {
        // 1/14 point per logical unit from the page's top-left corner.
        const Fixed ox = ref.x - edge(pageRect->left), oy = ref.y - edge(pageRect->top);
        cwSegment *s = outlineSegments();
        for (int i = 0; i < outlineStoredCount(); ++i)
            for (FPOINT *p : {&s[i].p1, &s[i].p2, &s[i].p3}) {
                p->x = units(p->x, ox);
                p->y = units(p->y, oy);
            }
        const int w = pageRect->right - pageRect->left, h = pageRect->bottom - pageRect->top;
        const int dpiX = GetDeviceCaps(hdc, LOGPIXELSX), dpiY = GetDeviceCaps(hdc, LOGPIXELSY);
        int saved = SaveDC(hdc);
        SetMapMode(hdc, MM_ANISOTROPIC);
        SetViewportExt(hdc, w, h);
        // One inch is 72 * 14 = 1008 logical units. For a width of 612 at 300 dpi the window
        // extent is 612 * 3.36, rounded to 2056, against a viewport of 612, so 1008 units cover
        // about 300 pixels. The anisotropic mode has to be set first, or the extents are ignored.
        SetWindowExt(hdc, roundFixed(fixmul(wholeFixed(w), fixdiv(1008 << 16, wholeFixed(dpiX)))),
                     roundFixed(fixmul(wholeFixed(h), fixdiv(1008 << 16, wholeFixed(dpiY)))));
        flattenOutline(outlineLinesBend(element->elementFlags, element->pathKind), &flatPoints,
                       &flatCounts);
        drawOutlineNow(hdc, flatPoints, flatCounts, 0);
        RestoreDC(hdc, saved);
    }
    // The old pen and brush go back first, because a GDI object must not be deleted while it is
    // selected into a context.
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void printGDIText(HWND hwnd, cwElement *element, HDC hdc, const RECT *pageRect) {
    if (!element || !element->hChars || element->charCount <= 0)
        return;
    setupTextLocation(hwnd, element);
    for (int i = 0; i < element->charCount; ++i)
        printGDIChar(hwnd, element, i, hdc, pageRect);
}
