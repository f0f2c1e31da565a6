#include "type/charcache.h"

#include <climits>
#include <cstring>

#include "colour/palette.h"
#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/node.h"
#include "model/outline.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "type/char.h"
#include "type/glyphmask.h"
#include "type/inkarea.h"
#include "type/warp.h"
#include "view/draw.h"

namespace {

unsigned long buildCount = 0;
unsigned long inkBoxCount = 0;

const Fixed kScreenFlatness = 2 << 16;  // outline units

// Working storage reused from one character to the next: a text of a thousand
// characters would otherwise allocate the same buffers a thousand times.
std::vector<FPOINT> flatPoints;
std::vector<int> flatCounts;
cwPolySet polySet;
std::vector<POINT> placedPoints;

int clamp16(int v) { return v > 32767 ? 32767 : v < -32767 ? -32767 : v; }

// The view a glyph's ink box belongs to (cwChar::inkBox).
struct InkView {
    int scale = 0;
    Fixed scrollX = 0, scrollY = 0;
    bool matches(const cwChar *c) const {
        return c->inkScale == scale && c->inkScroll[0] == scrollX && c->inkScroll[1] == scrollY &&
               c->inkLen == c->startLen;
    }
};

// What drawing the characters of one element needs, locked once for all of
// them; the pen and brush of the last colour are kept for the next character.
struct ElementDraw {
    HWND hwnd;
    cwElement *element;
    BlockLock<cwNode> base, top;
    cwWarpPaths paths;
    int drawScale;
    int draft;
    int smooth;
    InkView view;  // the zoom and scroll glyph ink boxes are known for
    COLORREF rgb = 0;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    ElementDraw(HWND w, cwElement *e)
        : hwnd(w), element(e), base(e->hBaseNodes), top(e->hTopNodes), paths(), drawScale(0),
          draft(0), smooth(0) {
        if (base && top)
            setupWarpPaths(e, base.get(), top.get(), &paths);
        drawScale = getDrawScale(w);
        view.scale = drawScale;
        getScrollOffsets(w, &view.scrollX, &view.scrollY);
        MainEDLock ed(w);
        draft = ed && (ed->viewFlags & VIEW_DRAFT) ? 1 : 0;
        smooth = ed && !draft && !(ed->viewFlags2 & VIEW2_ROUGH_EDGES) ? 1 : 0;
    }
    ~ElementDraw() { release(); }
    ElementDraw(const ElementDraw &) = delete;
    ElementDraw &operator=(const ElementDraw &) = delete;
    bool ok() const { return base && top && element->nodeCount >= 2; }
    // The baseline's point at len, found through the paths' cumulative lengths
    // (the point the walk from the first node finds).
    void baselinePoint(Fixed len, FPOINT *point) const {
        findPointAtLengthIn(len, paths.base, paths.nodeCount, paths.pathKind,
                            paths.baseCum.empty() ? nullptr : paths.baseCum.data(), point);
    }
    // Draft mode draws outlines with the pen; otherwise glyphs are filled to
    // their outline with the brush alone.
    void use(COLORREF c) {
        if (made && c == rgb)
            return;
        release();
        made = true;
        rgb = c;
        pen = draft ? CreatePen(PS_SOLID, 0, c) : nullptr;
        brush = draft ? nullptr : CreateSolidBrush(c);
    }
    void release() {
        if (pen)
            DeleteObject(pen);
        if (brush)
            DeleteObject(brush);
        pen = nullptr;
        brush = nullptr;
        made = false;
    }
    bool made = false;

    // What stays the same for every glyph drawn on one context: the client
    // size, the outline units per pixel, the pixels per inch and the clip box.
    struct Frame {
        HDC hdc = nullptr;
        int cw = 0, ch = 0;
        Fixed sx = 0, sy = 0;
        int dpiX = 0, dpiY = 0;
        int clipKind = NULLREGION;
        RECT window = {0, 0, 0, 0};  // where the context may draw, logical
    };
    const Frame &frame(HDC hdc) {
        if (frame_.hdc != hdc) {
            frame_.hdc = hdc;
            RECT client;
            GetClientRect(hwnd, &client);
            frame_.cw = client.right - client.left;
            frame_.ch = client.bottom - client.top;
            frame_.dpiX = GetDeviceCaps(hdc, LOGPIXELSX);
            frame_.dpiY = GetDeviceCaps(hdc, LOGPIXELSY);
            frame_.sx = fixdiv(1008 << 16, frame_.dpiX << 16);
            frame_.sy = fixdiv(1008 << 16, frame_.dpiY << 16);
            frame_.clipKind = GetClipBox(hdc, &frame_.window);
        }
        return frame_;
    }

  private:
    Frame frame_;
};

// The cache as a valid empty one: what a glyph that cannot be shown keeps, so
// that it is not asked for again until something changes.
void setEmptyCache(cwChar *c) {
    freeCharCache(c);
    c->outlinePointCount = 0;
    c->outlineContourCount = 0;
    c->outlineTouching = 0;
    c->outlineState = OUTLINE_VALID;
}

// Moves the placed outline onto the page for imaging: ref plus each point, in
// thousandths of an inch with colour, else in points.
void imagePlacedOutline(FPOINT ref, int thousandths) {
    cwSegment *s = outlineSegments();
    const int n = outlineStoredCount();
    auto move = [&](Fixed base, Fixed &v) {
        int64_t x = (int64_t)base + v;
        if (thousandths) {
            x *= 1000;
            x = x >= 0 ? (x + 36) / 72 : -((-x + 36) / 72);
        }
        v = x > INT32_MAX ? INT32_MAX : x < INT32_MIN ? INT32_MIN : (Fixed)x;
    };
    for (int i = 0; i < n; ++i)
        for (FPOINT *p : {&s[i].p1, &s[i].p2, &s[i].p3}) {
            move(ref.x, p->x);
            move(ref.y, p->y);
        }
}

// Records where the cache of c drawn at the reference pixel px lands (see
// cwChar::inkBox): the box of its points at dpi, grown by two pixels and one
// more on the far side, wider than both the coverage mask and the filled
// polygon with its pen.
void setInkBox(cwChar *c, POINT px, int dpiX, int dpiY, const InkView &view) {
    ++inkBoxCount;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    {
        BlockLock<int16_t> pts(c->hOutlinePoints);
        if (!pts)
            return;
        for (int i = 0; i < c->outlinePointCount; ++i) {
            const int x = pts[2 * (size_t)i], y = pts[2 * (size_t)i + 1];
            minX = x < minX ? x : minX;
            maxX = x > maxX ? x : maxX;
            minY = y < minY ? y : minY;
            maxY = y > maxY ? y : maxY;
        }
    }
    if (minX > maxX)
        return;
    // Outline units are 1/1008 inch.
    auto floorPx = [](int v, int dpi) { return (int)((v * (int64_t)dpi - (v < 0 ? 1007 : 0)) / 1008); };
    c->inkBox[0] = (int16_t)clamp16(px.x + floorPx(minX, dpiX) - 2);
    c->inkBox[1] = (int16_t)clamp16(px.y + floorPx(minY, dpiY) - 2);
    c->inkBox[2] = (int16_t)clamp16(px.x + floorPx(maxX, dpiX) + 3);
    c->inkBox[3] = (int16_t)clamp16(px.y + floorPx(maxY, dpiY) + 3);
    c->inkLen = c->startLen;
    c->inkScroll[0] = view.scrollX;
    c->inkScroll[1] = view.scrollY;
    c->inkScale = (int16_t)view.scale;
}

// A valid cache already drawn at this place and zoom whose box lies wholly
// outside clip (logical pixels of the paint context): nothing of it can show.
bool inkOutside(const cwChar *c, const InkView &view, const RECT &clip) {
    return c->outlineState == OUTLINE_VALID && view.matches(c) &&
           (c->inkBox[0] >= clip.right || c->inkBox[2] <= clip.left || c->inkBox[1] >= clip.bottom ||
            c->inkBox[3] <= clip.top);
}

// Pixel v of the reference point in outline units at scale s (outline units
// per pixel), rounded as roundFixed(fixmul(wholeFixed(v), s)) rounds, but not
// cut to 16 bits: a glyph stretched far along its path reaches the window
// from a reference point thousands of pixels outside it, and a cut one would
// draw it where it is not, though its box (from the true point) passes it over
// in the next repaint.
int outlineOffset(int v, Fixed s) {
    const int64_t far = (int64_t)1 << 24;  // pixels: the product stays within 64 bits
    const int64_t at = v > far ? far : v < -far ? -far : v;
    int64_t p = at * 65536 * s;
    p += p >= 0 ? 0x8000 : 0x7FFF;
    int64_t r = p >> 16;
    r += r >= 0 ? 0x8000 : 0x7FFF;
    r >>= 16;
    const int64_t limit = (int64_t)1 << 30;
    return (int)(r > limit ? limit : r < -limit ? -limit : r);
}

// Draws the valid cache of c at its reference point on the paint context,
// one logical unit being one outline unit at this zoom.
void drawFromCache(ElementDraw &d, cwChar *c, HDC hdc) {
    if (c->outlinePointCount <= 0 || !c->hOutlinePoints || !c->hOutlineCounts)
        return;
    const ElementDraw::Frame &f = d.frame(hdc);
    const int cw = f.cw, ch = f.ch;
    if (cw <= 0 || ch <= 0)
        return;
    FPOINT ref = {0, 0};
    d.baselinePoint(c->startLen, &ref);
    POINT px;
    convertGlobalToBuffer(d.hwnd, &ref, &px, 1);
    if (!d.view.matches(c)) {
        noteInkChangeIn(d.element->hChars, c);
        setInkBox(c, px, f.dpiX, f.dpiY, d.view);
    }
    const Fixed sx = f.sx, sy = f.sy;
    const int ox = outlineOffset(px.x, sx), oy = outlineOffset(px.y, sy);
    const int n = c->outlinePointCount, contours = c->outlineContourCount;
    static std::vector<int> counts;

    if (d.smooth) {
        // Smooth glyphs come from their coverage mask, made at the first draw.
        const int dpiX = f.dpiX, dpiY = f.dpiY;
        RECT window = f.window;
        if (f.clipKind == NULLREGION)
            return;
        if (drawGlyphCoverage(hdc, c->hOutlinePoints, nullptr, nullptr, n, contours, px, d.rgb, dpiX,
                              dpiY, &window))
            return;
        BlockLock<int16_t> pts(c->hOutlinePoints);
        BlockLock<int16_t> cnt(c->hOutlineCounts);
        if (!pts || !cnt)
            return;
        counts.resize((size_t)contours);
        for (int i = 0; i < contours; ++i)
            counts[(size_t)i] = cnt[(size_t)i];
        if (drawGlyphCoverage(hdc, c->hOutlinePoints, pts.get(), counts.data(), n, contours, px, d.rgb,
                              dpiX, dpiY, &window))
            return;
    }

    BlockLock<int16_t> pts(c->hOutlinePoints);
    BlockLock<int16_t> cnt(c->hOutlineCounts);
    if (!pts || !cnt)
        return;
    placedPoints.resize((size_t)n);
    int left = INT_MAX, right = INT_MIN, topY = INT_MAX, bottom = INT_MIN;
    for (int i = 0; i < n; ++i) {
        POINT p = {pts[2 * (size_t)i] + ox, pts[2 * (size_t)i + 1] + oy};
        placedPoints[(size_t)i] = p;
        left = p.x < left ? p.x : left;
        right = p.x > right ? p.x : right;
        topY = p.y < topY ? p.y : topY;
        bottom = p.y > bottom ? p.y : bottom;
    }
    counts.resize((size_t)contours);
    for (int i = 0; i < contours; ++i)
        counts[(size_t)i] = cnt[(size_t)i];
    pts.unlock();
    cnt.unlock();

    int saved = SaveDC(hdc);
    cwSetSmoothFill(hdc, d.smooth);
    POINT prev = {0, 0};
    SetWindowOrgEx(hdc, 0, 0, &prev);
    SetMapMode(hdc, MM_ANISOTROPIC);
    SetViewportExt(hdc, cw, ch);
    const int wx = roundFixed(fixmul(cw << 16, sx)), wy = roundFixed(fixmul(ch << 16, sy));
    const int orgX = roundFixed(fixmul(wholeFixed(prev.x), sx)), orgY = roundFixed(fixmul(wholeFixed(prev.y), sy));
    SetWindowExt(hdc, wx, wy);
    SetWindowOrg(hdc, orgX, orgY);
    const bool outside = right < orgX || left > orgX + wx || bottom < orgY || topY > orgY + wy;
    if (!outside)
        drawCharPolygon(hdc, placedPoints.data(), counts.data(), n, contours, d.draft, 0,
                        c->outlineTouching);
    RestoreDC(hdc, saved);
}

// The pen and brush of the glyphs' colour, selected into the context once
// for a run of glyphs of one colour and put back when the colour changes or
// the run ends. Declared after its ElementDraw, which owns the objects.
class GlyphInk {
  public:
    GlyphInk(ElementDraw &d, HDC hdc) : d_(d), hdc_(hdc) {}
    ~GlyphInk() { off(); }
    GlyphInk(const GlyphInk &) = delete;
    GlyphInk &operator=(const GlyphInk &) = delete;
    void wear(COLORREF rgb) {
        if (on_ && d_.made && d_.rgb == rgb)
            return;
        off();  // before use() deletes the objects of the old colour
        d_.use(rgb);
        oldPen_ = SelectObject(hdc_, d_.pen ? (HGDIOBJ)d_.pen : GetStockObject(NULL_PEN));
        brushed_ = d_.brush != nullptr;
        oldBrush_ = brushed_ ? SelectObject(hdc_, d_.brush) : nullptr;
        on_ = true;
    }

  private:
    void off() {
        if (!on_)
            return;
        SelectObject(hdc_, oldPen_);
        if (brushed_)
            SelectObject(hdc_, oldBrush_);
        on_ = false;
    }
    ElementDraw &d_;
    HDC hdc_;
    bool on_ = false, brushed_ = false;
    HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr;
};

// Builds the cache of c when it is missing, stale or discarded.
void ensureCache(ElementDraw &d, cwChar *c, HDC hdc) {
    if (c->hOutlinePoints && (GlobalFlags(c->hOutlinePoints) & GMEM_DISCARDED)) {
        noteInkChangeIn(d.element->hChars, c);
        freeCharCache(c);
        c->outlineState = OUTLINE_DISCARDED;
    }
    if (c->outlineState != OUTLINE_VALID) {
        noteInkChangeIn(d.element->hChars, c);
        c->inkScale = INK_UNKNOWN;  // a new cache lands where it will
        if (c->outlineState == OUTLINE_STALE) {
            freeCharCache(c);
            c->outlineState = OUTLINE_NONE;
        }
        switch (getCharOutline(hdc, c, d.draft)) {
        case OUTLINE_NO_FONT:
        case OUTLINE_TOO_COMPLEX:
            setEmptyCache(c);
            break;
        case OUTLINE_USABLE: {
            FPOINT ref;
            placeOutline(&d.paths, c->startLen, &ref);
            scaleOutline(OUTLINE_UNITS, 0);
            buildCharCache(d.hwnd, d.element, c, d.drawScale, d.draft);
            break;
        }
        default:  // no outline: tried again at the next draw
            break;
        }
    }
}

void drawOne(ElementDraw &d, GlyphInk &ink, cwChar *c, HDC hdc) {
    if (c->code == ' ')
        return;
    ink.wear(CMYKtoRGB(c->color[0], c->color[1], c->color[2], c->color[3]));
    SetBkMode(hdc, TRANSPARENT);
    ensureCache(d, c, hdc);
    if (c->outlineState == OUTLINE_VALID)
        drawFromCache(d, c, hdc);
}

// Arc length of caret position i: for highlighting, a boundary halfway
// between neighbours; with middles, the middle of character i.
Fixed caretLengthOf(const cwChar *chars, int count, int i, int middles) {
    if (i <= 0 && (!middles || i < 0))
        return chars[0].startLen;
    if (i >= count)
        return chars[count - 1].endLen;
    if (middles)
        return (Fixed)((uint32_t)chars[i].startLen + (uint32_t)chars[i].endLen) >> 1;
    return (Fixed)((uint32_t)chars[i - 1].endLen + (uint32_t)chars[i].startLen) >> 1;
}

}  // namespace

void drawCharPolygon(HDC hdc, const POINT *points, const int *counts, int n, int contours,
                     int draft, int outlineOnly, int touching) {
    if (n <= 0)
        return;
    (void)touching;
    if (draft) {
        Polyline(hdc, points, n);
        return;
    }
    if (outlineOnly) {
        if (contours > 1) {
            const POINT *p = points;
            for (int i = 0; i < contours; ++i) {
                Polyline(hdc, p, counts[i]);
                p += counts[i];
            }
        } else {
            Polyline(hdc, points, n);
        }
        return;
    }
    int mode = SetPolyFillMode(hdc, WINDING);
    if (contours > 1)
        PolyPolygon(hdc, points, counts, contours);
    else
        Polygon(hdc, points, n);
    if (mode)
        SetPolyFillMode(hdc, mode);
}

void drawOutlineNow(HDC hdc, const std::vector<FPOINT> &points, const std::vector<int> &counts,
                    int outlineOnly) {
    roundOutline(points, counts, 0, &polySet);
    drawCharPolygon(hdc, polySet.points.data(), polySet.counts.data(), (int)polySet.points.size(),
                    (int)polySet.counts.size(), 0, outlineOnly, polySet.touching);
}

int buildCharCache(HWND hwnd, const cwElement *element, cwChar *record, int drawScale, int draft) {
    scaleOutline(1, drawScale);
    // The screen needs curves only to a fraction of a pixel: at 96 pixels per
    // inch one pixel is 10.5 outline units, so 2 units is a fifth of a pixel.
    flattenOutline(outlineLinesBend(element->elementFlags, element->pathKind), &flatPoints,
                   &flatCounts, kScreenFlatness);
    roundOutline(flatPoints, flatCounts, draft, &polySet);
    const size_t n = polySet.points.size(), contours = polySet.counts.size();
    if (n == 0 || n > 32767 || contours > 32767) {
        // Nothing to fill (a glyph without contours), or more than a cache can count.
        setEmptyCache(record);
        ++buildCount;
        return 1;
    }
    HGLOBAL hPoints = floatdiscardalloc((DWORD)(n * 2 * sizeof(int16_t)));
    if (!hPoints)
        return 0;
    HGLOBAL hCounts = floatalloc((DWORD)(contours * sizeof(int16_t)));
    if (!hCounts) {
        floatfree(hPoints);
        return 0;
    }
    {
        BlockLock<int16_t> p(hPoints), c(hCounts);
        if (!p || !c) {
            p.unlock();
            c.unlock();
            floatfree(hPoints);
            floatfree(hCounts);
            return 0;
        }
        for (size_t i = 0; i < n; ++i) {
            p[2 * i] = (int16_t)polySet.points[i].x;
            p[2 * i + 1] = (int16_t)polySet.points[i].y;
        }
        for (size_t i = 0; i < contours; ++i)
            c[i] = (int16_t)polySet.counts[i];
    }
    freeCharCache(record);
    record->hOutlinePoints = hPoints;
    record->hOutlineCounts = hCounts;
    record->outlinePointCount = (int16_t)n;
    record->outlineContourCount = (int16_t)contours;
    record->outlineTouching = (int16_t)polySet.touching;
    record->outlineState = OUTLINE_VALID;
    ++buildCount;
    return 1;
}

void drawChar(HWND hwnd, cwElement *element, int index, HDC hdc) {
    if (!element || !element->hChars || index < 0 || index >= element->charCount)
        return;
    ElementDraw d(hwnd, element);
    BlockLock<cwChar> chars(element->hChars);
    if (!chars || !d.ok())
        return;
    GlyphInk ink(d, hdc);
    drawOne(d, ink, &chars[index], hdc);
}

void buildTextCaches(HWND hwnd, cwElement *element, HDC hdc) {
    if (!element || !element->hChars || element->charCount <= 0 || !hdc)
        return;
    ElementDraw d(hwnd, element);
    BlockLock<cwChar> chars(element->hChars);
    if (!chars || !d.ok())
        return;
    const ElementDraw::Frame &f = d.frame(hdc);
    for (int i = 0; i < element->charCount; ++i) {
        cwChar *c = &chars[i];
        if (c->code == ' ' || c->outlineState == OUTLINE_VALID)
            continue;
        ensureCache(d, c, hdc);
        if (c->outlineState != OUTLINE_VALID || c->outlinePointCount <= 0 || f.cw <= 0 ||
            f.ch <= 0)
            continue;
        // Where drawFromCache will put it, recorded as it would record it.
        FPOINT ref = {0, 0};
        d.baselinePoint(c->startLen, &ref);
        POINT px;
        convertGlobalToBuffer(hwnd, &ref, &px, 1);
        noteInkChangeIn(element->hChars, c);
        setInkBox(c, px, f.dpiX, f.dpiY, d.view);
    }
}

void drawText(HWND hwnd, cwElement *element, HDC hdc) {
    if (!element || !element->hChars || element->charCount <= 0)
        return;
    layoutText(hwnd, hdc, element);
    ElementDraw d(hwnd, element);
    BlockLock<cwChar> chars(element->hChars);
    if (!chars || !d.ok())
        return;
    GlyphInk ink(d, hdc);
    // Glyphs whose place on the screen is known and misses the clip box are
    // passed over before anything else is done for them: a repaint of a few
    // glyphs' area costs little more in a long text than in a short one.
    const ElementDraw::Frame &f = d.frame(hdc);
    const RECT clip = f.clipKind == ERROR ? RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX} : f.window;
    for (int i = 0; i < element->charCount;) {
        // Whole runs of glyphs known to miss the clip, as the element's glyph
        // area last joined them, are passed over at once.
        if (i % 64 == 0) {
            const int next = skipInkRun(element, i, clip, d.view.scale, d.view.scrollX, d.view.scrollY);
            if (next > i) {
                i = next;
                continue;
            }
        }
        if (!inkOutside(&chars[i], d.view, clip))
            drawOne(d, ink, &chars[i], hdc);
        ++i;
    }
}

void imageChar(HWND hwnd, cwElement *element, int index, HDC hdc, POINT offset, int useColour,
               int outlineOnly) {
    if (!element || !element->hChars || index < 0 || index >= element->charCount)
        return;
    BlockLock<cwChar> chars(element->hChars);
    BlockLock<cwNode> base(element->hBaseNodes), top(element->hTopNodes);
    if (!chars || !base || !top || element->nodeCount < 2)
        return;
    cwChar *c = &chars[index];
    if (c->code == ' ')
        return;
    HDC fontDC = GetDC(hwnd);
    if (!fontDC)
        return;
    int result = getCharOutline(fontDC, c, 0);
    ReleaseDC(hwnd, fontDC);

    SetBkMode(hdc, TRANSPARENT);
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HGDIOBJ oldPen = nullptr, oldBrush;
    if (useColour) {
        COLORREF rgb = CMYKtoRGB(c->color[0], c->color[1], c->color[2], c->color[3]);
        pen = CreatePen(PS_SOLID, 0, rgb);
        brush = CreateSolidBrush(rgb);
        oldPen = SelectObject(hdc, pen);
        oldBrush = SelectObject(hdc, brush);
    } else {
        oldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    }
    if (outlineWhole(result)) {
        cwWarpPaths paths;
        setupWarpPaths(element, base.get(), top.get(), &paths);
        FPOINT ref;
        placeOutline(&paths, c->startLen, &ref);
        ref.x -= wholeFixed(offset.x);
        ref.y -= wholeFixed(offset.y);
        imagePlacedOutline(ref, useColour);
        flattenOutline(outlineLinesBend(element->elementFlags, element->pathKind), &flatPoints,
                       &flatCounts);
        drawOutlineNow(hdc, flatPoints, flatCounts, outlineOnly);
    }
    if (pen)
        SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    if (pen)
        DeleteObject(pen);
    if (brush)
        DeleteObject(brush);
}

void imageText(HWND hwnd, cwElement *element, HDC hdc, POINT offset, int useColour,
               int outlineOnly) {
    if (!element || !element->hChars || element->charCount <= 0)
        return;
    setupTextLocation(hwnd, element);
    for (int i = 0; i < element->charCount; ++i)
        imageChar(hwnd, element, i, hdc, offset, useColour, outlineOnly);
}

HRGN getTextRegion(HWND hwnd, cwElement *element, int from, int to, int middles, int inPoints) {
    if (!element || from == to || !element->hChars || element->charCount <= 0)
        return 0;
    if (from > to) {
        int t = from;
        from = to;
        to = t;
    }
    const int steps = to - from + 1;
    if (steps > 0x7FFF)
        return 0;
    HGLOBAL hf = floatalloc((DWORD)(2 * steps * sizeof(FPOINT)));
    if (!hf)
        return 0;
    HGLOBAL hp = floatalloc((DWORD)(2 * steps * sizeof(POINT)));
    if (!hp) {
        floatfree(hf);
        return 0;
    }
    HRGN region = 0;
    {
        BlockLock<FPOINT> band(hf);
        BlockLock<POINT> pts(hp);
        BlockLock<cwChar> chars(element->hChars);
        bool ok = band && pts && chars;
        BandSides sides(element);
        for (int k = 0; ok && k < steps; ++k) {
            Fixed len = caretLengthOf(chars.get(), element->charCount, from + k, middles);
            // Top side forward, descender side back, so the polygon runs round the band.
            ok = sides.at(len, &band[(size_t)k], &band[(size_t)(2 * steps - 1 - k)]) != 0;
        }
        if (ok) {
            if (inPoints)
                convertFixedToPoints(band.get(), pts.get(), 2 * steps);
            else
                convertGlobalToBuffer(hwnd, band.get(), pts.get(), 2 * steps);
            region = BandBoxCapture::add(pts.get(), 2 * steps) ? CreateRectRgn(0, 0, 0, 0)
                                                               : CreatePolygonRgn(pts.get(), 2 * steps, WINDING);
        }
    }
    floatfree(hf);
    floatfree(hp);
    return region;
}

unsigned long cwCharCacheBuildCount(void) { return buildCount; }

unsigned long cwInkBoxCount(void) { return inkBoxCount; }
