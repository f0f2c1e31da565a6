// Device contexts: their state, SaveDC/RestoreDC, mapping modes and clipping.
//
// Mapping: device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg
// per axis, in 64-bit arithmetic, rounded to the nearest pixel with halves away
// from zero. LPtoDP, DPtoLP and every primitive go through cwToDevice/cwToLogical,
// so what a caller computes with LPtoDP is where the pixels land.
#include "platform/printer.h"
#include <algorithm>

#include <cstdlib>
#include <unordered_set>

#include "platform/gdi_internal.h"
#include "platform/metafile.h"
#include "platform/user.h"

namespace {

// The DCs that exist now. An HDC is the CWDC pointer itself, and membership here is what makes it
// valid.
std::unordered_set<CWDC *> &liveDCs() {
    static auto *live = new std::unordered_set<CWDC *>;
    return *live;
}

// The DC cwDCOf found last, 0 once it is deleted: a repaint makes many calls
// on one DC in a row.
CWDC *lastFoundDC = nullptr;

// a * b / c rounded to nearest, halves away from zero; c != 0.
int64_t mulDivRound(int64_t a, int64_t b, int64_t c) {
    // Works on magnitudes because integer division truncates towards zero, then puts the sign
    // back. For 5 * 1 / 2 it takes (5 + 1) / 2 = 3, and for -5 it answers -3.
    int64_t n = a * b;
    bool neg = (n < 0) != (c < 0);
    int64_t an = n < 0 ? -n : n, ac = c < 0 ? -c : c;
    int64_t q = (an + ac / 2) / ac;
    return neg ? -q : q;
}

int clampInt(int64_t v) {
    // Saturates instead of wrapping, so a point far off the plane stays on its own side.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return (int)v;
}

// Keeps the low 16 bits of both values, x in the low word: (5, -1) becomes 0xFFFF0005.
DWORD packPoint(int x, int y) { return (DWORD)(x & 0xFFFF) | ((DWORD)(y & 0xFFFF) << 16); }

// A clip region "without limit" for IntersectClipRect / ExcludeClipRect on a DC
// that had none: the drawable area is intersected with the image anyway.
const QRect kWholePlane(-0x10000, -0x10000, 0x20000, 0x20000);

// Metric modes at the display's 96 pixels per inch, y upward.
void metricExtents(int mode, SIZE *w, SIZE *v) {
    // The window extent is the number of units in an inch and the viewport extent the pixels in
    // that inch. In MM_LOMETRIC 254 units cover 96 pixels, and the negative y extent turns the
    // axis upward.
    int units = 1;
    switch (mode) {
    case MM_LOMETRIC: units = 254; break;     // 0.1 mm
    case MM_HIMETRIC: units = 2540; break;    // 0.01 mm
    case MM_LOENGLISH: units = 100; break;    // 0.01 inch
    case MM_HIENGLISH: units = 1000; break;   // 0.001 inch
    case MM_TWIPS: units = 1440; break;       // 1/1440 inch
    default: break;
    }
    *w = SIZE{units, units};
    *v = SIZE{96, -96};
}

// Keeps one scale on both axes in MM_ISOTROPIC by shrinking the larger viewport extent.
void fixIsotropic(CWDCState &s) {
    // A zero extent has no scale to compare and would end up as a divisor below.
    if (s.mapMode != MM_ISOTROPIC || !s.wExt.cx || !s.wExt.cy || !s.vExt.cx || !s.vExt.cy)
        return;
    // Magnitudes decide which axis to shrink; the sign of the viewport extent, which gives the
    // axis direction, is put back afterwards. With a window of 100 x 100 and a viewport of 200 x
    // 50, 200 * 100 exceeds 50 * 100, so the x extent becomes 100 * 50 / 100 = 50 and the viewport
    // 50 x 50.
    int64_t wx = std::llabs(s.wExt.cx), wy = std::llabs(s.wExt.cy);
    int64_t vx = std::llabs(s.vExt.cx), vy = std::llabs(s.vExt.cy);
    // compare vx/wx with vy/wy
    if (vx * wy < vy * wx) {
        int64_t ny = mulDivRound(wy, vx, wx);
        s.vExt.cy = (int)(s.vExt.cy < 0 ? -ny : ny);
    } else if (vx * wy > vy * wx) {
        int64_t nx = mulDivRound(wx, vy, wy);
        s.vExt.cx = (int)(s.vExt.cx < 0 ? -nx : nx);
    }
}

bool scalable(const CWDCState &s) { return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC; }

// Sets one whole-number mode of dc's state when valid: answers the old
// value, 0 (nothing set) for a bad dc or an invalid value.
int swapMode(HDC dc, int CWDCState::*mode, int value, bool valid) {
    CWDC *d = cwDCOf(dc);
    if (!d || !valid)
        return 0;
    int old = d->s.*mode;
    d->s.*mode = value;
    return old;
}

// Sets the window or viewport origin; the old one goes to *old (may be null).
BOOL setOrigin(HDC dc, POINT CWDCState::*origin, int x, int y, POINT *old) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return FALSE;
    // The old origin is written before the new one is stored, and stays untouched when the DC is
    // bad.
    if (old)
        *old = d->s.*origin;
    d->s.*origin = POINT{x, y};
    return TRUE;
}

// Extents change only in the scalable modes; the others answer the old value
// and keep it. A zero extent is refused.
BOOL setExtent(HDC dc, SIZE CWDCState::*extent, int x, int y, SIZE *old) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return FALSE;
    // Filled before the checks below, so the caller gets the extent in force even when the change
    // is ignored or refused.
    if (old)
        *old = d->s.*extent;
    if (!scalable(d->s))
        return TRUE;
    if (x == 0 || y == 0)
        return FALSE;
    d->s.*extent = SIZE{x, y};
    // In MM_ISOTROPIC this shrinks the viewport extent whichever extent was set, and never grows
    // it back. Setting the window extent first and the viewport extent second therefore gives the
    // largest fit: window 100 x 50, then viewport 200 x 200, ends with a viewport of 200 x 100.
    fixIsotropic(d->s);
    return TRUE;
}

CWDC *newDC(int kind) {
    auto *d = new CWDC;
    d->kind = kind;
    cwDefaultState(&d->s, kind == CW_DC_MEMORY);
    // Without this entry cwDCOf would reject the new handle.
    liveDCs().insert(d);
    return d;
}

}  // namespace

// ---- internal ----

CWDC *cwDCOf(HDC dc) {
    if (!dc)
        return nullptr;
    // Skips the hash lookup for a repeated DC. It holds because DeleteDC resets lastFoundDC when
    // that DC goes.
    if (dc == lastFoundDC)
        return dc;
    auto &live = liveDCs();
    // The set is searched by address and the pointer is not followed, so a handle of a deleted DC
    // can be passed in.
    if (live.find(dc) == live.end())
        return nullptr;
    lastFoundDC = dc;
    return dc;
}

// Finds the pixels a DC draws on: the selected bitmap for a memory DC, the attached image for
// other kinds. Null means there is nothing to draw on, and callers have to check for it.
QImage *cwTargetImage(CWDC *d) {
    QImage *img = nullptr;
    if (d->kind == CW_DC_MEMORY) {
        auto *b = static_cast<CWBitmap *>(d->s.bitmap.get());
        img = b ? &b->img : nullptr;
    } else {
        img = d->img;
    }
    if (!img || img->isNull())
        return nullptr;
    // The pixel loops read and write 32-bit pixels.
    QImage::Format f = img->format();
    // The image is converted in place, so the pointer stays the same and later calls find a 32-bit
    // format and skip this.
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied)
        *img = img->convertToFormat(QImage::Format_RGB32);
    return img;
}

bool cwTargetMono(CWDC *d) {
    if (d->kind != CW_DC_MEMORY)
        return false;
    auto *b = static_cast<CWBitmap *>(d->s.bitmap.get());
    return b && b->mono;
}

// Drops the top byte of the colour; on a monochrome bitmap the result is further reduced by
// cwMonoOf.
uint32_t cwDeviceColor(CWDC *d, uint32_t rgb) {
    rgb &= 0xFFFFFF;
    return cwTargetMono(d) ? cwMonoOf(rgb) : rgb;
}

namespace {

// Returns the region where drawing may land, recomputed when the image, its size or a clip differs
// from what the cache was built for. Setters of clips and images therefore need not invalidate
// anything. The reference points into the DC and changes with the next recomputation.
const CWDC::DrawableCache &drawableOf(CWDC *d) {
    CWDC::DrawableCache &c = d->drawable;
    QImage *img = cwTargetImage(d);
    // QRegion compares by shared data first, so an unchanged clip costs a pointer test.
    if (c.valid && c.img == img && (!img || c.size == img->size()) && c.base == d->baseClip &&
        c.hasClip == d->s.hasClip && (!c.hasClip || c.clip == d->s.clip))
        return c;
    c.valid = true;
    c.img = img;
    // The size is kept beside the pointer because the same QImage object can be given an image of
    // another size.
    c.size = img ? img->size() : QSize();
    c.base = d->baseClip;
    c.hasClip = d->s.hasClip;
    c.clip = d->s.hasClip ? d->s.clip : QRegion();
    if (!img) {
        c.region = QRegion();
    } else {
        QRegion r(img->rect());
        // An empty baseClip means no limit, whereas an empty s.clip with hasClip set leaves
        // nothing to draw on. That is why the second one needs its own flag.
        if (!d->baseClip.isEmpty())
            r &= d->baseClip;
        if (d->s.hasClip)
            r &= d->s.clip;
        c.region = r;
    }
    c.box = c.region.boundingRect();
    return c;
}

}  // namespace

const QRegion &cwDrawableRegion(CWDC *d) { return drawableOf(d).region; }

QRect cwDrawableBox(CWDC *d) { return drawableOf(d).box; }

POINT cwToDevice(const CWDCState &s, int x, int y) {
    // Equal extents (MM_TEXT and every mapping without a scale) only move the
    // point: the same answer without the divisions.
    if (s.wExt.cx == s.vExt.cx && s.wExt.cy == s.vExt.cy && s.wExt.cx && s.wExt.cy)
        return POINT{clampInt((int64_t)x - s.wOrg.x + s.vOrg.x),
                     clampInt((int64_t)y - s.wOrg.y + s.vOrg.y)};
    // A zero extent counts as 1 here, since mulDivRound must not divide by zero.
    int wx = s.wExt.cx ? s.wExt.cx : 1, wy = s.wExt.cy ? s.wExt.cy : 1;
    // In MM_LOMETRIC with origins at 0, x = 100 gives 100 * 96 / 254 = 37.8, so pixel 38. The
    // origin is added after rounding, so moving the viewport shifts a drawing by whole pixels
    // without changing its shape.
    int64_t dx = mulDivRound((int64_t)x - s.wOrg.x, s.vExt.cx, wx) + s.vOrg.x;
    int64_t dy = mulDivRound((int64_t)y - s.wOrg.y, s.vExt.cy, wy) + s.vOrg.y;
    return POINT{clampInt(dx), clampInt(dy)};
}

// The inverse of cwToDevice up to rounding: in MM_LOMETRIC 100 goes to pixel 38, and 38 * 254 / 96
// = 100.5 comes back as 101. A round trip may be off where a pixel spans several units.
POINT cwToLogical(const CWDCState &s, int x, int y) {
    int vx = s.vExt.cx ? s.vExt.cx : 1, vy = s.vExt.cy ? s.vExt.cy : 1;
    int64_t lx = mulDivRound((int64_t)x - s.vOrg.x, s.wExt.cx, vx) + s.wOrg.x;
    int64_t ly = mulDivRound((int64_t)y - s.vOrg.y, s.wExt.cy, vy) + s.wOrg.y;
    return POINT{clampInt(lx), clampInt(ly)};
}

QRect cwDeviceRect(const CWDCState &s, int l, int t, int r, int b) {
    // A negative extent swaps the corners, so they are sorted before the rectangle is built. Since
    // QRect takes inclusive corners, edges 10 and 20 become 10 to 19, a width of 10, and equal
    // edges give an empty rectangle.
    POINT a = cwToDevice(s, l, t), c = cwToDevice(s, r, b);
    int L = std::min(a.x, c.x), R = std::max(a.x, c.x);
    int T = std::min(a.y, c.y), B = std::max(a.y, c.y);
    // right and bottom are exclusive
    return QRect(QPoint(L, T), QPoint(R - 1, B - 1));
}

// These four convert lengths, not positions: the origins are left out and the sign is dropped, so
// a flipped axis still gives a positive size.
int cwDeviceDX(const CWDCState &s, int v) {
    return clampInt(std::llabs(mulDivRound(v, s.vExt.cx, s.wExt.cx ? s.wExt.cx : 1)));
}
int cwDeviceDY(const CWDCState &s, int v) {
    return clampInt(std::llabs(mulDivRound(v, s.vExt.cy, s.wExt.cy ? s.wExt.cy : 1)));
}
int cwLogicalDX(const CWDCState &s, int v) {
    return clampInt(std::llabs(mulDivRound(v, s.wExt.cx, s.vExt.cx ? s.vExt.cx : 1)));
}
int cwLogicalDY(const CWDCState &s, int v) {
    return clampInt(std::llabs(mulDivRound(v, s.wExt.cy, s.vExt.cy ? s.vExt.cy : 1)));
}

QRegion cwRegionToDevice(const CWDCState &s, const QRegion &r) {
    // With equal extents the mapping is a pure shift, which moves the whole region at once.
    if (s.wExt.cx == s.vExt.cx && s.wExt.cy == s.vExt.cy)
        return r.translated(s.vOrg.x - s.wOrg.x, s.vOrg.y - s.wOrg.y);
    QRegion out;
    // QRect's right and bottom are inclusive, so 1 is added to get the exclusive edges
    // cwDeviceRect expects. Neighbouring rectangles then map their common edge to the same pixel
    // and no gap opens between them.
    for (const QRect &q : r)
        out |= cwDeviceRect(s, q.left(), q.top(), q.right() + 1, q.bottom() + 1);
    return out;
}

// Tells the owner window which part of its image changed. DCs of another kind, or without an
// owner, have no window to notify.
void cwNoteDrawn(CWDC *d, const QRect &rect) {
    if (d->kind != CW_DC_IMAGE || !d->owner || !d->img || rect.isEmpty())
        return;
    QRect r = rect & d->img->rect();
    if (!r.isEmpty())
        cwWindowImageChanged(d->owner, r);
}

BOOL cwSetSmoothFill(HDC dc, BOOL on) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return FALSE;
    BOOL old = d->s.smoothFill ? TRUE : FALSE;
    d->s.smoothFill = on != 0;
    return old;
}

HDC cwCreateImageDC(QImage *img, HWND owner) {
    CWDC *d = newDC(CW_DC_IMAGE);
    d->img = img;
    d->owner = owner;
    return d;
}

void cwSetDCBaseClip(HDC dc, const QRegion &clip) {
    // baseClip sits outside the saved state, so SaveDC and RestoreDC do not touch it. An empty
    // region lifts the limit.
    if (CWDC *d = cwDCOf(dc))
        d->baseClip = clip;
}

void cwRetargetDC(HDC dc, QImage *img) {
    // Clips, modes and selected objects stay; the drawable region follows the new image by itself
    // because its cache compares the pointer.
    if (CWDC *d = cwDCOf(dc))
        d->img = img;
}

// ---- creation ----

HDC CreateCompatibleDC(HDC dc) {
    // The given DC is just checked for validity, and null is accepted. The new DC starts from the
    // default state and copies nothing from it.
    if (dc && !cwDCOf(dc))
        return nullptr;
    return newDC(CW_DC_MEMORY);
}

BOOL DeleteDC(HDC dc) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return FALSE;
    // Called while the DC is still in the live set, so its handle can still be looked up.
    cwPrinterDCDeleted(dc);
    liveDCs().erase(d);
    if (lastFoundDC == d)
        lastFoundDC = nullptr;
    // By now cwDCOf rejects the handle, but the object still exists, so its address can be used
    // until the delete below.
    cwMetaDCDeleted(d);
    delete d;  // lets go of the selected objects, freeing those deleted meanwhile
    return TRUE;
}

int SaveDC(HDC dc) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return 0;
    cwMetaRecord(dc, META_SAVEDC, {});
    // Pushes a copy of the whole state. The returned level counts from 1, which leaves 0 free to
    // mean failure.
    d->saved.push_back(d->s);
    return (int)d->saved.size();
}

BOOL RestoreDC(HDC dc, int saved) {
    CWDC *d = cwDCOf(dc);
    if (!d || saved == 0)
        return FALSE;
    cwMetaRecord(dc, META_RESTOREDC, {saved});
    int k = (int)d->saved.size();
    // A positive value names a level, a negative one counts back from the newest. With 3 levels
    // saved, -1 gives 3 + 1 - 1 = 3, the newest, and -3 gives level 1.
    int level = saved > 0 ? saved : k + 1 + saved;
    if (level < 1 || level > k)
        return FALSE;
    d->s = d->saved[(size_t)level - 1];
    // Drops the restored level and those above it: restoring level 2 of 3 leaves one saved state.
    d->saved.resize((size_t)level - 1);
    return TRUE;
}

// ---- modes ----

int SetROP2(HDC dc, int rop) {
    cwMetaRecord(dc, META_SETROP2, {rop});
    // A value out of range leaves the old mode in place and returns 0, which is not a valid mode.
    return swapMode(dc, &CWDCState::rop2, rop, rop >= R2_BLACK && rop <= R2_WHITE);
}

int GetROP2(HDC dc) {
    CWDC *d = cwDCOf(dc);
    return d ? d->s.rop2 : 0;
}

int SetPolyFillMode(HDC dc, int mode) {
    cwMetaRecord(dc, META_SETPOLYFILLMODE, {mode});
    return swapMode(dc, &CWDCState::fillMode, mode, mode == ALTERNATE || mode == WINDING);
}

int GetPolyFillMode(HDC dc) {
    CWDC *d = cwDCOf(dc);
    return d ? d->s.fillMode : 0;
}

int SetBkMode(HDC dc, int mode) {
    cwMetaRecord(dc, META_SETBKMODE, {mode});
    return swapMode(dc, &CWDCState::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE);
}

COLORREF SetBkColor(HDC dc, COLORREF c) {
    // Metafile parameters are 16-bit words, so the colour is split, low word first: 0x00FF8040
    // becomes 0x8040 and 0x00FF.
    cwMetaRecord(dc, META_SETBKCOLOR, {(int)(c & 0xFFFF), (int)(c >> 16)});
    CWDC *d = cwDCOf(dc);
    if (!d)
        return 0xFFFFFFFFu;
    // The state holds colours in the form cwRgbOf makes, while callers deal in COLORREF, so the
    // value is converted on the way in and out.
    COLORREF old = cwColorRefOf(d->s.bkColor);
    d->s.bkColor = cwRgbOf(c);
    return old;
}

COLORREF SetTextColor(HDC dc, COLORREF c) {
    cwMetaRecord(dc, META_SETTEXTCOLOR, {(int)(c & 0xFFFF), (int)(c >> 16)});
    CWDC *d = cwDCOf(dc);
    if (!d)
        return 0xFFFFFFFFu;
    COLORREF old = cwColorRefOf(d->s.textColor);
    d->s.textColor = cwRgbOf(c);
    return old;
}

UINT SetTextAlign(HDC dc, UINT align) {
    cwMetaRecord(dc, META_SETTEXTALIGN, {(int)align});
    CWDC *d = cwDCOf(dc);
    // Failure is all bits set because 0 is an ordinary alignment value.
    if (!d)
        return 0xFFFFFFFFu;
    UINT old = d->s.textAlign;
    d->s.textAlign = align;
    return old;
}

int SetStretchBltMode(HDC dc, int mode) {
    cwMetaRecord(dc, META_SETSTRETCHBLTMODE, {mode});
    return swapMode(dc, &CWDCState::stretchMode, mode, mode >= BLACKONWHITE && mode <= 4);
}

int SetMapMode(HDC dc, int mode) {
    cwMetaRecord(dc, META_SETMAPMODE, {mode});
    CWDC *d = cwDCOf(dc);
    if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    int old = d->s.mapMode;
    d->s.mapMode = mode;
    // The fixed modes overwrite both extents, while the origins stay as they are in all modes.
    // Changing from MM_LOMETRIC to MM_ANISOTROPIC thus begins with 254 units to 96 pixels and y
    // upward.
    if (mode == MM_TEXT) {
        d->s.wExt = SIZE{1, 1};
        d->s.vExt = SIZE{1, 1};
    } else if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
        metricExtents(mode, &d->s.wExt, &d->s.vExt);
    }
    // MM_ISOTROPIC and MM_ANISOTROPIC start from the extents in force.
    fixIsotropic(d->s);
    return old;
}

int GetMapMode(HDC dc) {
    CWDC *d = cwDCOf(dc);
    return d ? d->s.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT *old) {
    // Metafile records store parameters in reverse order, so y comes before x here and in the
    // three setters below.
    cwMetaRecord(dc, META_SETWINDOWORG, {y, x});
    return setOrigin(dc, &CWDCState::wOrg, x, y, old);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT *old) {
    cwMetaRecord(dc, META_SETVIEWPORTORG, {y, x});
    return setOrigin(dc, &CWDCState::vOrg, x, y, old);
}

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE *old) {
    cwMetaRecord(dc, META_SETWINDOWEXT, {y, x});
    return setExtent(dc, &CWDCState::wExt, x, y, old);
}

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE *old) {
    cwMetaRecord(dc, META_SETVIEWPORTEXT, {y, x});
    return setExtent(dc, &CWDCState::vExt, x, y, old);
}

// The packed forms go through the Ex functions, so the call is recorded once. A result of 0 can be
// a failure or an old origin of (0, 0).
DWORD SetWindowOrg(HDC dc, int x, int y) {
    POINT old{0, 0};
    return SetWindowOrgEx(dc, x, y, &old) ? packPoint(old.x, old.y) : 0;
}
DWORD SetViewportOrg(HDC dc, int x, int y) {
    POINT old{0, 0};
    return SetViewportOrgEx(dc, x, y, &old) ? packPoint(old.x, old.y) : 0;
}
DWORD SetWindowExt(HDC dc, int x, int y) {
    SIZE old{0, 0};
    return SetWindowExtEx(dc, x, y, &old) ? packPoint(old.cx, old.cy) : 0;
}
DWORD SetViewportExt(HDC dc, int x, int y) {
    SIZE old{0, 0};
    return SetViewportExtEx(dc, x, y, &old) ? packPoint(old.cx, old.cy) : 0;
}

BOOL LPtoDP(HDC dc, POINT *pts, int count) {
    CWDC *d = cwDCOf(dc);
    // A null array is accepted with a count of 0, which succeeds and converts nothing.
    if (!d || (!pts && count > 0) || count < 0)
        return FALSE;
    for (int i = 0; i < count; i++)
        pts[i] = cwToDevice(d->s, pts[i].x, pts[i].y);
    return TRUE;
}

BOOL DPtoLP(HDC dc, POINT *pts, int count) {
    CWDC *d = cwDCOf(dc);
    if (!d || (!pts && count > 0) || count < 0)
        return FALSE;
    for (int i = 0; i < count; i++)
        pts[i] = cwToLogical(d->s, pts[i].x, pts[i].y);
    return TRUE;
}

// ---- clipping ----

int SelectClipRgn(HDC dc, HRGN rgn) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return ERROR;
    // A null handle removes the clip, which is different from selecting an empty region: that one
    // hides all drawing.
    if (!rgn) {
        d->s.hasClip = false;
        d->s.clip = QRegion();
    } else {
        // The region is looked up before anything changes, so a bad handle keeps the previous
        // clip.
        auto *r = static_cast<CWRegion *>(cwObject(rgn, CW_OBJ_REGION));
        if (!r)
            return ERROR;
        d->s.hasClip = true;
        // Taken as device pixels, without mapping. QRegion has value semantics, so later changes
        // to the region object do not reach the DC.
        d->s.clip = r->rgn;
    }
    return cwRegionKind(cwDrawableRegion(d));
}

int IntersectClipRect(HDC dc, int l, int t, int r, int b) {
    cwMetaRecord(dc, META_INTERSECTCLIPRECT, {b, r, t, l});
    CWDC *d = cwDCOf(dc);
    if (!d)
        return ERROR;
    QRegion base = d->s.hasClip ? d->s.clip : QRegion(kWholePlane);
    // The logical rectangle is mapped now and the clip kept in device pixels, so a later change of
    // origin or mapping mode does not move it.
    d->s.clip = base & QRegion(cwDeviceRect(d->s, l, t, r, b));
    d->s.hasClip = true;
    return cwRegionKind(cwDrawableRegion(d));
}

int ExcludeClipRect(HDC dc, int l, int t, int r, int b) {
    cwMetaRecord(dc, META_EXCLUDECLIPRECT, {b, r, t, l});
    CWDC *d = cwDCOf(dc);
    if (!d)
        return ERROR;
    // Without a clip the region is empty, and subtracting from it would leave nothing visible.
    // Starting from the whole plane cuts out just the rectangle.
    QRegion base = d->s.hasClip ? d->s.clip : QRegion(kWholePlane);
    d->s.clip = base - QRegion(cwDeviceRect(d->s, l, t, r, b));
    d->s.hasClip = true;
    return cwRegionKind(cwDrawableRegion(d));
}

int GetClipBox(HDC dc, RECT *r) {
    CWDC *d = cwDCOf(dc);
    if (!d || !r)
        return ERROR;
    QRegion rgn = cwDrawableRegion(d);
    QRect box = rgn.boundingRect();
    if (box.isEmpty()) {
        *r = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    POINT a = cwToLogical(d->s, box.left(), box.top());
    // Adding 1 turns the inclusive corner into an exclusive edge: an unclipped image of 100 x 50
    // in MM_TEXT answers 0, 0, 100, 50. The corners are sorted below because y may run upward.
    POINT c = cwToLogical(d->s, box.right() + 1, box.bottom() + 1);
    *r = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    return cwRegionKind(rgn);
}

BOOL PtVisible(HDC dc, int x, int y) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return FALSE;
    POINT p = cwToDevice(d->s, x, y);
    // The region already includes the image bounds, so a point outside the image is not visible
    // even without a clip.
    return cwDrawableRegion(d).contains(QPoint(p.x, p.y)) ? TRUE : FALSE;
}

// ---- device ----

int GetDeviceCaps(HDC dc, int index) {
    // A null DC is allowed and answers for the screen; a handle that is not live answers 0.
    if (dc && !cwDCOf(dc))
        return 0;
    int printerValue = 0;
    // The printer code is asked first, and the screen values below serve for what it does not
    // answer.
    if (dc && cwPrinterDeviceCaps(dc, index, &printerValue))
        return printerValue;
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    // 254 / 960 is 25.4 mm over 96 pixels: a screen 1920 pixels wide reports 508 mm.
    case HORZSIZE: return (int)mulDivRound(GetSystemMetrics(SM_CXSCREEN), 254, 960);  // mm at 96 dpi
    case VERTSIZE: return (int)mulDivRound(GetSystemMetrics(SM_CYSCREEN), 254, 960);
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX: return 96;
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    default: return 0;
    }
}

COLORREF GetNearestColor(HDC dc, COLORREF c) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return 0xFFFFFFFFu;
    // Returns the colour as drawing would store it: unchanged apart from the top byte on a colour
    // target, reduced by cwMonoOf on a monochrome one.
    return cwColorRefOf(cwDeviceColor(d, cwRgbOf(c)));
}
