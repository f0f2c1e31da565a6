#include "type/glyphmask.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/kernel.h"

namespace {

// What a mask block holds before its width x height coverage bytes: the
// mask's first pixel relative to the reference pixel, its size, and the
// resolution it was made for.
struct MaskHeader {
    int32_t left, top, width, height;
    int32_t dpiX, dpiY;
};

// Mask block of each cache points block that has one.
std::unordered_map<HGLOBAL, HGLOBAL> &masks() {
    static auto *m = new std::unordered_map<HGLOBAL, HGLOBAL>;
    return *m;
}

HGLOBAL makeMask(const int16_t *points, const int *counts, int n, int contours, int dpiX, int dpiY) {
    // Outline units are 1/1008 inch: a point P lands at P * dpi / 1008 pixels.
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    static std::vector<POINT> pts;  // kept from glyph to glyph
    pts.resize((size_t)n);
    for (int i = 0; i < n; ++i) {
        pts[(size_t)i] = POINT{points[2 * i], points[2 * i + 1]};
        minX = std::min(minX, (int)points[2 * i]), maxX = std::max(maxX, (int)points[2 * i]);
        minY = std::min(minY, (int)points[2 * i + 1]), maxY = std::max(maxY, (int)points[2 * i + 1]);
    }
    auto floorPx = [](int v, int dpi) { return (int)((v * (int64_t)dpi - (v < 0 ? 1007 : 0)) / 1008); };
    const int left = floorPx(minX, dpiX) - 1, top = floorPx(minY, dpiY) - 1;
    const int width = floorPx(maxX, dpiX) + 2 - left, height = floorPx(maxY, dpiY) + 2 - top;
    if (width <= 0 || height <= 0 || (int64_t)width * height > 16 * 1024 * 1024)
        return 0;
    // Not floatdiscardalloc: a mask that cannot be had is no message to the user.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DISCARDABLE,
                            (DWORD)(sizeof(MaskHeader) + (size_t)width * height));
    if (!h)
        return 0;
    BlockLock<unsigned char> block(h);
    if (!block) {
        GlobalFree(h);
        return 0;
    }
    auto *head = reinterpret_cast<MaskHeader *>(block.get());
    *head = MaskHeader{left, top, width, height, dpiX, dpiY};
    // The mask's scale differs between the axes only with the resolution.
    const bool ok = dpiX == dpiY && cwRenderCoverage(pts.data(), counts, contours, WINDING, dpiX, 1008,
                                                     left, top, width, height,
                                                     block.get() + sizeof(MaskHeader));
    block.unlock();
    if (!ok) {
        GlobalFree(h);
        return 0;
    }
    return h;
}

}  // namespace

int drawGlyphCoverage(HDC hdc, HGLOBAL hPoints, const int16_t *points, const int *counts, int n,
                      int contours, POINT ref, COLORREF colour, int dpiX, int dpiY, const RECT *box) {
    if (!hPoints || n <= 0 || contours <= 0)
        return 0;
    auto &table = masks();
    auto it = table.find(hPoints);
    HGLOBAL h = it == table.end() ? 0 : it->second;
    if (h && (GlobalFlags(h) & GMEM_DISCARDED)) {
        GlobalFree(h);
        h = 0;
        table.erase(hPoints);
    }
    if (!h) {
        if (!points)
            return 0;
        h = makeMask(points, counts, n, contours, dpiX, dpiY);
        if (!h)
            return 0;
        table[hPoints] = h;
    }
    int drawn = 0;
    {
        BlockLock<unsigned char> block(h);
        if (!block)
            return 0;
        const auto *head = reinterpret_cast<const MaskHeader *>(block.get());
        if (head->dpiX == dpiX && head->dpiY == dpiY) {
            const int x = ref.x + head->left, y = ref.y + head->top;
            if (box && (x >= box->right || y >= box->bottom || x + head->width <= box->left ||
                        y + head->height <= box->top))
                drawn = 1;
            else
                drawn = cwBlendCoverage(hdc, x, y, head->width, head->height,
                                        block.get() + sizeof(MaskHeader), colour)
                            ? 1
                            : 0;
        }
    }
    // Masks go before anything else when memory runs short.
    GlobalLRUOldest(h);
    return drawn;
}

void dropGlyphCoverage(HGLOBAL hPoints) {
    auto &table = masks();
    auto it = table.find(hPoints);
    if (it == table.end())
        return;
    GlobalFree(it->second);
    table.erase(it);
}

int glyphCoverageCount(void) { return (int)masks().size(); }
