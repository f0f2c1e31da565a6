// The view transform of the drawing window: page <-> buffer conversions, the
// visible rectangle, the scroll offsets and the main window's scroll bars.
#include "view/draw.h"

#include <cstdint>

#include "core/memory.h"
#include "core/misc.h"
#include "platform/user.h"

namespace {

HGLOBAL drawBlock(HWND hwnd) { return hwnd && IsWindow(hwnd) ? (HGLOBAL)GetWindowWord(hwnd, 0) : 0; }

inline int32_t saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

// v x 2^scale, an arithmetic shift right for a negative scale; a value
// pushed past the Fixed range stays at its edge.
inline Fixed shiftByScale(Fixed v, int scale) {
    if (scale >= 0)
        return saturate((int64_t)v * ((int64_t)1 << scale));
    return v >> -scale;
}

// fixmul and roundFixed written out where every point of every repaint passes:
// the same rounding (half up on the magnitude) and the same saturation.
inline Fixed productFixed(Fixed a, Fixed b) {
    int64_t p = (int64_t)a * (int64_t)b;
    p += p >= 0 ? 0x8000 : 0x7FFF;
    return saturate(p >> 16);
}

inline int bufferPixel(Fixed d) {
    int p = (int)(((int64_t)d + (d >= 0 ? 0x8000 : 0x7FFF)) >> 16);
    return p > INT16_MAX ? INT16_MAX : p < INT16_MIN ? INT16_MIN : p;
}

inline int toPixel(Fixed length, Fixed pixelsPerPoint, int scale) {
    return bufferPixel(shiftByScale(productFixed(length, pixelsPerPoint), scale));
}

Fixed toPoints(int pixel, Fixed pixelsPerPoint, int scale) {
    return fixdiv(shiftByScale(saturate((int64_t)pixel * FIXED_ONE), -scale), pixelsPerPoint);
}

struct Extents {
    int x, y;
};

// The client size in whole points at this zoom, as getVisibleRect adds it.
Extents visibleExtents(HWND hwnd, const DrawData &d) {
    RECT client;
    GetClientRect(hwnd, &client);
    Fixed w = shiftByScale(fixdiv(saturate((int64_t)(client.right - client.left) * FIXED_ONE),
                                  d.pixelsPerPointX),
                           -d.drawScale);
    Fixed h = shiftByScale(fixdiv(saturate((int64_t)(client.bottom - client.top) * FIXED_ONE),
                                  d.pixelsPerPointY),
                           -d.drawScale);
    return {roundFixed(w), roundFixed(h)};
}

// One axis of setScrollOffsets: the far end in whole points, the near end 0.
Fixed clampOffset(Fixed v, int ext) {
    int max = CANVAS_POINTS - ext;
    if ((v >> 16) >= max)
        v = saturate((int64_t)max * FIXED_ONE);
    return v < 0 ? 0 : v;
}

}  // namespace

namespace {

// One axis of a page point as a buffer pixel without any of the limits of
// toPixel, or false when some step would meet one: then the limits matter.
bool pixelWithinLimits(int64_t d, Fixed pixelsPerPoint, int scale, int *pixel) {
    if (d < INT32_MIN || d > INT32_MAX)
        return false;
    int64_t p = d * pixelsPerPoint;
    p = (p + (p >= 0 ? 0x8000 : 0x7FFF)) >> 16;
    if (p < INT32_MIN || p > INT32_MAX)
        return false;
    p = scale >= 0 ? p * ((int64_t)1 << scale) : p >> -scale;
    if (p < INT32_MIN || p > INT32_MAX)
        return false;
    p = (p + (p >= 0 ? 0x8000 : 0x7FFF)) >> 16;
    if (p <= INT16_MIN || p >= INT16_MAX)
        return false;
    *pixel = (int)p;
    return true;
}

// One coordinate without the limits of toPixel: a step of shift halvings
// or doublings after the rounding of the pixels-per-point product, then the
// rounding to whole pixels, as toPixel does them.
// Half up on the magnitude: 0x8000 added, one less for a negative value
// (its sign bit), without a branch.
inline int64_t roundedShift16(int64_t p) {
    return (p + 0x8000 - (int64_t)((uint64_t)p >> 63)) >> 16;
}

template <bool Enlarge>
inline int64_t freePixel(int64_t d, int64_t pixelsPerPoint, int shift) {
    int64_t p = roundedShift16(d * pixelsPerPoint);
    p = Enlarge ? p * ((int64_t)1 << shift) : p >> shift;
    return roundedShift16(p);
}

// Both axes of many points in one pass, keeping the extremes of the
// distances from the scroll offsets.
template <bool Enlarge>
void convertFree(const DrawData &d, const FPOINT *points, POINT *pixels, int count, int shift,
                 int64_t *lo, int64_t *hi) {
    const int64_t sx = d.scrollX, sy = d.scrollY, px = d.pixelsPerPointX, py = d.pixelsPerPointY;
    int64_t loX = INT64_MAX, hiX = INT64_MIN, loY = INT64_MAX, hiY = INT64_MIN;
    for (int i = 0; i < count; ++i) {
        const int64_t dx = (int64_t)points[i].x - sx, dy = (int64_t)points[i].y - sy;
        loX = dx < loX ? dx : loX;
        hiX = dx > hiX ? dx : hiX;
        loY = dy < loY ? dy : loY;
        hiY = dy > hiY ? dy : hiY;
        pixels[i].x = (int)freePixel<Enlarge>(dx, px, shift);
        pixels[i].y = (int)freePixel<Enlarge>(dy, py, shift);
    }
    lo[0] = loX, hi[0] = hiX, lo[1] = loY, hi[1] = hiY;
}

// convertGlobalToBuffer for a run of points none of which reaches a limit
// of the conversion: each step of it is monotone, so the run's extremes
// decide for every point between them. The points are converted without the
// limits first; answers false when some point might reach one, and then the
// caller converts them all again with the limits.
bool convertWithinLimits(const DrawData &d, const FPOINT *points, POINT *pixels, int count) {
    if (count <= 0 || d.pixelsPerPointX <= 0 || d.pixelsPerPointY <= 0)
        return false;
    const int scale = d.drawScale;
    int64_t lo[2], hi[2];
    if (scale >= 0)
        convertFree<true>(d, points, pixels, count, scale, lo, hi);
    else
        convertFree<false>(d, points, pixels, count, -scale, lo, hi);
    int ignored;
    return pixelWithinLimits(lo[0], d.pixelsPerPointX, scale, &ignored) &&
           pixelWithinLimits(hi[0], d.pixelsPerPointX, scale, &ignored) &&
           pixelWithinLimits(lo[1], d.pixelsPerPointY, scale, &ignored) &&
           pixelWithinLimits(hi[1], d.pixelsPerPointY, scale, &ignored);
}

}  // namespace

void convertGlobalToBuffer(HWND hwnd, const FPOINT *points, POINT *pixels, int count) {
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (!d || !points || !pixels)
        return;
    // A run of points (a path's chords) is worth looking over first.
    if (count >= 8 && convertWithinLimits(*d, points, pixels, count))
        return;
    for (int i = 0; i < count; ++i) {
        Fixed dx = saturate((int64_t)points[i].x - d->scrollX);
        Fixed dy = saturate((int64_t)points[i].y - d->scrollY);
        pixels[i].x = toPixel(dx, d->pixelsPerPointX, d->drawScale);
        pixels[i].y = toPixel(dy, d->pixelsPerPointY, d->drawScale);
    }
}

void convertBufferToGlobal(HWND hwnd, const POINT *pixels, FPOINT *points, int count) {
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (!d || !points || !pixels)
        return;
    for (int i = 0; i < count; ++i) {
        points[i].x = saturate((int64_t)toPoints(pixels[i].x, d->pixelsPerPointX, d->drawScale) +
                               d->scrollX);
        points[i].y = saturate((int64_t)toPoints(pixels[i].y, d->pixelsPerPointY, d->drawScale) +
                               d->scrollY);
    }
}

void convertPointsToPixels(HWND hwnd, const FPOINT *points, POINT *pixels, int count) {
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (!d || !points || !pixels)
        return;
    for (int i = 0; i < count; ++i) {
        pixels[i].x = toPixel(points[i].x, d->pixelsPerPointX, d->drawScale);
        pixels[i].y = toPixel(points[i].y, d->pixelsPerPointY, d->drawScale);
    }
}

void convertPixelsToPoints(HWND hwnd, const POINT *pixels, FPOINT *points, int count) {
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (!d || !points || !pixels)
        return;
    for (int i = 0; i < count; ++i) {
        points[i].x = toPoints(pixels[i].x, d->pixelsPerPointX, d->drawScale);
        points[i].y = toPoints(pixels[i].y, d->pixelsPerPointY, d->drawScale);
    }
}

void getVisibleRect(HWND hwnd, RECT *rect) {
    if (!rect)
        return;
    *rect = RECT{0, 0, 0, 0};
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (!d)
        return;
    Extents e = visibleExtents(hwnd, *d);
    rect->left = roundFixed(d->scrollX);
    rect->top = roundFixed(d->scrollY);
    rect->right = rect->left + e.x;
    rect->bottom = rect->top + e.y;
}

void getScrollOffsets(HWND hwnd, Fixed *x, Fixed *y) {
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (x)
        *x = d ? d->scrollX : 0;
    if (y)
        *y = d ? d->scrollY : 0;
}

void setScrollOffsets(HWND hwnd, Fixed x, Fixed y) {
    {
        BlockLock<DrawData> d(drawBlock(hwnd));
        if (!d)
            return;
        Extents e = visibleExtents(hwnd, *d);
        d->scrollX = clampOffset(x, e.x);
        d->scrollY = clampOffset(y, e.y);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

void initializeWindowScrollers(HWND hwnd) {
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (!d)
        return;
    Extents e = visibleExtents(hwnd, *d);
    // Halving the Fixed value keeps the half point of an odd difference.
    d->scrollX = saturate((int64_t)(CANVAS_POINTS - e.x) * FIXED_ONE) >> 1;
    d->scrollY = saturate((int64_t)(CANVAS_POINTS - e.y) * FIXED_ONE) >> 1;
}

void setWindowScrollers(HWND hwnd) {
    HWND main = 0;
    int max[2] = {0, 0};    // x, y: the bars' ranges in whole points
    Fixed pos[2] = {0, 0};  // the offsets limited to them
    {
        BlockLock<DrawData> d(drawBlock(hwnd));
        if (!d)
            return;
        main = d->hwndMain;
        Extents e = visibleExtents(hwnd, *d);
        int ext[2] = {e.x, e.y};
        Fixed scroll[2] = {d->scrollX, d->scrollY};
        for (int axis = 0; axis < 2; ++axis) {
            max[axis] = CANVAS_POINTS - ext[axis] > 0 ? CANVAS_POINTS - ext[axis] : 0;
            Fixed limit = saturate((int64_t)max[axis] * FIXED_ONE);
            pos[axis] = scroll[axis] < limit ? scroll[axis] : limit;
        }
    }
    if (main) {
        // The vertical bar first; each range is set without a redraw, the
        // position with one.
        SetScrollRange(main, SB_VERT, 0, max[1], FALSE);
        SetScrollPos(main, SB_VERT, roundFixed(pos[1]), TRUE);
        SetScrollRange(main, SB_HORZ, 0, max[0], FALSE);
        SetScrollPos(main, SB_HORZ, roundFixed(pos[0]), TRUE);
    }
    setScrollOffsets(hwnd, pos[0], pos[1]);
}

void getSizeMultiples(HWND hwnd, Fixed *ppx, Fixed *ppy) {
    BlockLock<DrawData> d(drawBlock(hwnd));
    if (ppx)
        *ppx = d ? d->pixelsPerPointX : 0;
    if (ppy)
        *ppy = d ? d->pixelsPerPointY : 0;
}

int getNumColorBits(HWND hwnd) {
    BlockLock<DrawData> d(drawBlock(hwnd));
    return d ? d->colorBits : 0;
}
