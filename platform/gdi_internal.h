// Private records of the drawing half of the layer: GDI objects, DC state and
// the helpers the drawing files share. Only files of this folder include it.
//
// Colours inside the layer are 0x00RRGGBB (the image's byte order without
// alpha); COLORREF values from callers are converted once, by cwRgbOf.
#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/gdi.h"
#include "platform/internal.h"

enum CWObjectKind { CW_OBJ_PEN = 1, CW_OBJ_BRUSH, CW_OBJ_FONT, CW_OBJ_BITMAP, CW_OBJ_REGION, CW_OBJ_PALETTE };

// Every GDI object. `refs` counts the DC states (current and saved) that have it
// selected; an object deleted while selected is only marked and freed when the
// last DC state lets go of it, so a DC never draws with freed memory.
struct CWGdiObject {
    explicit CWGdiObject(int k) : kind(k) {}
    virtual ~CWGdiObject() {}
    int kind;
    bool stock = false;
    bool doomed = false;  // DeleteObject came while selected
    int refs = 0;
};

struct CWPen : CWGdiObject {
    CWPen() : CWGdiObject(CW_OBJ_PEN) {}
    LOGPEN lp{};
};

struct CWBrush : CWGdiObject {
    CWBrush() : CWGdiObject(CW_OBJ_BRUSH) {}
    LOGBRUSH lb{};
    // BS_PATTERN: 8 x 8 pixels, 0x00RRGGBB; monoPattern: the pattern came from a
    // monochrome bitmap and takes the DC's colours (bit set = black pixel = text colour).
    uint32_t pattern[64]{};
    bool monoPattern = false;
};

struct CWFont : CWGdiObject {
    CWFont() : CWGdiObject(CW_OBJ_FONT) {}
    LOGFONT lf{};
};

struct CWBitmap : CWGdiObject {
    CWBitmap() : CWGdiObject(CW_OBJ_BITMAP) {}
    QImage img;  // Format_RGB32; monochrome bitmaps hold only 0xFF000000 and 0xFFFFFFFF
    bool mono = false;
};

struct CWRegion : CWGdiObject {
    CWRegion() : CWGdiObject(CW_OBJ_REGION) {}
    QRegion rgn;
};

struct CWPalette : CWGdiObject {
    CWPalette() : CWGdiObject(CW_OBJ_PALETTE) {}
    std::vector<PALETTEENTRY> entries;
};

// A counted reference from a DC state to an object.
class CWObjRef {
public:
    CWObjRef() {}
    explicit CWObjRef(CWGdiObject *o);
    CWObjRef(const CWObjRef &o);
    CWObjRef &operator=(const CWObjRef &o);
    ~CWObjRef();
    CWGdiObject *get() const { return p_; }

private:
    CWGdiObject *p_ = nullptr;
};

// Everything SaveDC keeps.
struct CWDCState {
    CWObjRef pen, brush, font, bitmap, palette;
    uint32_t textColor = 0x000000, bkColor = 0xFFFFFF;  // 0x00RRGGBB
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int fillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = 0;
    int mapMode = MM_TEXT;
    POINT wOrg{0, 0}, vOrg{0, 0};
    SIZE wExt{1, 1}, vExt{1, 1};
    POINT cur{0, 0};  // logical
    bool hasClip = false;
    QRegion clip;  // device
    bool smoothFill = false;  // cwSetSmoothFill: solid copy fills with coverage-blended edges
};

enum CWDCKind { CW_DC_IMAGE = 1, CW_DC_MEMORY, CW_DC_METAFILE };

struct CWMetaRecorder;

struct CWDC {
    int kind = CW_DC_IMAGE;
    QImage *img = nullptr;  // CW_DC_IMAGE: the target; memory DCs draw on their bitmap
    HWND owner = 0;
    QRegion baseClip;  // device; empty: none
    CWDCState s;
    std::vector<CWDCState> saved;
    CWMetaRecorder *meta = nullptr;  // CW_DC_METAFILE: the recording (metafile.cpp)
    // The drawable region of the last call, with what it was made from: a
    // repaint asks for it once per primitive, and it seldom changes between.
    struct DrawableCache {
        bool valid = false;
        const QImage *img = nullptr;
        QSize size;
        QRegion base, clip;
        bool hasClip = false;
        QRegion region;
        QRect box;
    } drawable;
};

// ---- metafile recording (metafile.cpp) ----
// Each answers false, doing nothing, unless dc records a metafile; then it appends
// the record (parameters as 16-bit words in file order) and answers whether the
// recorder took it.
bool cwMetaRecord(HDC dc, WORD fn, std::initializer_list<int> params);
// Polygon / Polyline (counts 0, polygons = point count) or PolyPolygon.
bool cwMetaRecordPoints(HDC dc, WORD fn, const POINT *pts, const int *counts, int polygons);
bool cwMetaRecordText(HDC dc, int x, int y, const char *text, int count);
bool cwMetaSelect(HDC dc, CWGdiObject *o);
// An object is being deleted: every recorder holding it records the deletion.
void cwMetaForget(CWGdiObject *o);
void cwMetaDCDeleted(CWDC *d);

// ---- objects (gdiobj.cpp) ----
// The object behind a handle when it is live and of that kind (0: any kind), else 0.
CWGdiObject *cwObject(HGDIOBJ h, int kind);
// Registers a new object so that handles to it are accepted.
void cwAddObject(CWGdiObject *o);
// The default objects of a fresh DC.
void cwDefaultState(CWDCState *s, bool memoryDC);
// COLORREF 0x00BBGGRR <-> 0x00RRGGBB.
inline uint32_t cwRgbOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF cwColorRefOf(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}
// Nearest of black and white, for monochrome targets.
inline uint32_t cwMonoOf(uint32_t rgb) {
    int sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
    return sum >= 384 ? 0xFFFFFF : 0x000000;
}

// ---- DCs (dc.cpp) ----
CWDC *cwDCOf(HDC dc);
// The pixels the DC draws on (0 when there are none) and whether they are monochrome.
QImage *cwTargetImage(CWDC *d);
bool cwTargetMono(CWDC *d);
// A colour as the target can show it.
uint32_t cwDeviceColor(CWDC *d, uint32_t rgb);
// Where drawing may land, device pixels: image ∩ base clip ∩ clip region.
// Kept by the DC: good until its clip, image or size changes.
const QRegion &cwDrawableRegion(CWDC *d);
QRect cwDrawableBox(CWDC *d);
// Logical to device with the classic rounding (the same as LPtoDP).
POINT cwToDevice(const CWDCState &s, int x, int y);
POINT cwToLogical(const CWDCState &s, int x, int y);
// A logical rectangle as device pixels, normalised (left <= right, top <= bottom).
QRect cwDeviceRect(const CWDCState &s, int l, int t, int r, int b);
// Lengths mapped by the x and y scale of the DC (absolute, rounded).
int cwDeviceDX(const CWDCState &s, int v);
int cwDeviceDY(const CWDCState &s, int v);
int cwLogicalDX(const CWDCState &s, int v);
int cwLogicalDY(const CWDCState &s, int v);
// A region given in logical units as device pixels.
QRegion cwRegionToDevice(const CWDCState &s, const QRegion &r);
// Tells a window that its image changed under rect (device).
void cwNoteDrawn(CWDC *d, const QRect &rect);

// ---- raster operations and masks (draw.cpp) ----
inline uint32_t cwRop2(int rop, uint32_t p, uint32_t d) {
    unsigned code = (unsigned)(rop - 1) & 15;
    uint32_t r = 0;
    if (code & 1) r |= ~p & ~d;
    if (code & 2) r |= ~p & d;
    if (code & 4) r |= p & ~d;
    if (code & 8) r |= p & d;
    return r & 0xFFFFFF;
}
// Bit i of the operation code (bits 16..23 of a ternary ROP) is the result for
// pattern, source, destination bits i = P<<2 | S<<1 | D, applied to every colour bit.
inline uint32_t cwRop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
    unsigned code = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    for (int i = 0; i < 8; i++) {
        if (!(code & (1u << i)))
            continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & 0xFFFFFF;
}

// Pixels a primitive covers, device coordinates, limited to `box`.
// rowMin/rowMax hold the leftmost and rightmost set pixel of each row (rowMin > rowMax
// for an empty row), so that painting a thin slanted shape does not walk its whole box.
struct CWMask {
    QRect box;
    std::vector<uint8_t> bits;
    std::vector<int> rowMin, rowMax;
    void init(const QRect &b) {
        box = b.isValid() ? b : QRect();
        bits.assign(box.isEmpty() ? 0 : (size_t)box.width() * box.height(), 0);
        rowMin.assign(box.isEmpty() ? 0 : (size_t)box.height(), INT32_MAX);
        rowMax.assign(box.isEmpty() ? 0 : (size_t)box.height(), INT32_MIN);
    }
    bool empty() const { return box.isEmpty(); }
    void set(int x, int y) {
        if (!box.contains(x, y))
            return;
        size_t r = (size_t)(y - box.top());
        bits[r * box.width() + (x - box.left())] = 1;
        if (x < rowMin[r])
            rowMin[r] = x;
        if (x > rowMax[r])
            rowMax[r] = x;
    }
    bool test(int x, int y) const {
        return box.contains(x, y) && bits[(size_t)(y - box.top()) * box.width() + (x - box.left())];
    }
    void span(int y, int x0, int x1);  // pixels x0..x1-1 of row y
};

// Brush as a source of pattern pixels: false where a hatch background is transparent.
struct CWBrushSource {
    bool hollow = true;
    bool transparentBk = false;
    uint32_t pix[64]{};   // colour per (y & 7) * 8 + (x & 7)
    bool ink[64]{};       // false: hatch background
    uint32_t at(int x, int y) const { return pix[(y & 7) * 8 + (x & 7)]; }
    bool draws(int x, int y) const { return !transparentBk || ink[(y & 7) * 8 + (x & 7)]; }
};
CWBrushSource cwBrushSource(CWDC *d, CWBrush *b);
// Applies the binary ROP to the masked pixels with a solid colour or a brush.
void cwPaintMaskSolid(CWDC *d, const CWMask &m, uint32_t rgb, int rop2);
void cwPaintMaskBrush(CWDC *d, const CWMask &m, const CWBrushSource &b, int rop2);
// Fills a device region with a brush (ternary PATCOPY or DSTINVERT when b is 0).
void cwFillDeviceRegion(CWDC *d, const QRegion &r, CWBrush *b, int rop2, bool invert);

// ---- shapes as spans (fill.cpp, region.cpp) ----
typedef std::function<void(int y, int x0, int x1)> CWSpanFn;
// Pixels whose centres lie inside the polygons (integer vertices), rows limit.top..limit.bottom,
// row by row from the top.
void cwPolygonSpans(const POINT *pts, const int *counts, int polygons, int fillMode,
                    const QRect &limit, const CWSpanFn &out);
// Fills polygons with the DC's brush, fill mode and ROP2 (smoothly when cwSetSmoothFill
// applies). pts are logical, dev the same points in device pixels; counts were checked.
void cwFillPolyPolygon(CWDC *d, const POINT *pts, const int *counts, int polygons, int total,
                       const std::vector<POINT> &dev);
// Whether the DC's next polygon fill is smooth (it then needs no device points).
bool cwSmoothFillApplies(CWDC *d);
// Pixels whose centres lie inside the ellipse inscribed in [l, r) x [t, b).
void cwEllipseSpans(int l, int t, int r, int b, const QRect &limit, const CWSpanFn &out);
// Region of spans (one per row, x0 < x1, rows ascending).
QRegion cwRegionFromRows(const std::vector<std::vector<std::pair<int, int>>> &rows, int top);
int cwRegionKind(const QRegion &r);

// ---- fonts (font.cpp) ----
CWFont *cwSelectedFont(CWDC *d);
QFont cwQtFont(CWDC *d, CWFont *f);
