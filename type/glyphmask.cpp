#include "type/glyphmask.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/kernel.h"

namespace {

// What a mask block holds before its width x height coverage bytes: the
// mask's first pixel relative to the reference pixel, its size, the
// resolution it was made for, and where the rows' runs are (0 for none:
// a mask wider than a run can say). The runs follow the coverage: height + 1
// row starts (int32_t), then the runs.
struct MaskHeader {
    int32_t left, top, width, height;
    int32_t dpiX, dpiY;
    int32_t runsAt;  // bytes from the block's start
};

// The runs of each row of mask (see CWCoverageRun): non-zero stretches cut
// into their full and their partial parts.
void findRuns(const BYTE *mask, int width, int height, std::vector<int32_t> &rowStart,
              std::vector<CWCoverageRun> &runs) {
    rowStart.assign((size_t)height + 1, 0);
    runs.clear();
    for (int r = 0; r < height; ++r) {
        const BYTE *m = mask + (size_t)r * width;
        rowStart[(size_t)r] = (int32_t)runs.size();
        // Eight coverages at a time through the empty and the full stretches.
        auto word = [&](int at) {
            uint64_t w;
            memcpy(&w, m + at, sizeof w);
            return w;
        };
        int x = 0;
        while (x < width) {
            if (!m[x]) {
                while (x + 8 <= width && word(x) == 0)
                    x += 8;
                while (x < width && !m[x])
                    ++x;
                continue;
            }
            const bool full = m[x] == 255;
            int e = x + 1;
            if (full)
                while (e + 8 <= width && word(e) == ~(uint64_t)0)
                    e += 8;
            while (e < width && m[e] && (m[e] == 255) == full)
                ++e;
            runs.push_back(CWCoverageRun{(uint16_t)x, (uint16_t)e, (uint16_t)(full ? 1 : 0)});
            x = e;
        }
    }
    rowStart[(size_t)height] = (int32_t)runs.size();
}

// The mask block of each cache points block that has one: an open-addressing
// table (linear probing, a key of 0 is an empty slot), since a rebuild of a
// text forgets, looks up and adds one mask per glyph, thousands at a time.
class MaskTable {
  public:
    HGLOBAL find(HGLOBAL key) const {
        if (!count_)
            return 0;
        for (size_t i = slotOf(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key)
                return slots_[i].value;
            if (!slots_[i].key)
                return 0;
        }
    }
    void put(HGLOBAL key, HGLOBAL value) {
        if ((count_ + 1) * 4 > slots_.size() * 3)
            grow();
        size_t i = slotOf(key);
        while (slots_[i].key && slots_[i].key != key)
            i = (i + 1) & mask_;
        if (!slots_[i].key)
            ++count_;
        slots_[i] = Slot{key, value};
    }
    // Removes key and answers its value (0 when it had none).
    HGLOBAL take(HGLOBAL key) {
        if (!count_)
            return 0;
        size_t i = slotOf(key);
        while (slots_[i].key != key) {
            if (!slots_[i].key)
                return 0;
            i = (i + 1) & mask_;
        }
        const HGLOBAL value = slots_[i].value;
        // Moves back every later key of the run that may sit in the hole, so
        // that no search stops short of it.
        for (size_t j = (i + 1) & mask_; slots_[j].key; j = (j + 1) & mask_) {
            const size_t home = slotOf(slots_[j].key);
            if (((j - home) & mask_) >= ((j - i) & mask_)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot{};
        --count_;
        return value;
    }
    size_t size() const { return count_; }

  private:
    struct Slot {
        HGLOBAL key = 0, value = 0;
    };
    size_t slotOf(HGLOBAL key) const {
        return (size_t)(((uint64_t)key * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (const Slot &s : old)
            if (s.key)
                put(s.key, s.value);
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0, count_ = 0;
};

MaskTable &masks() {
    static auto *m = new MaskTable;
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
    // The mask's scale differs between the axes only with the resolution.
    static std::vector<BYTE> coverage;  // kept from glyph to glyph
    coverage.resize((size_t)width * height);
    if (dpiX != dpiY)
        return 0;
    static std::vector<int32_t> rowStart;
    static std::vector<CWCoverageRun> runs;  // room kept from glyph to glyph
    size_t runCount = 0;
    bool withRuns = width <= 65535;
    if (withRuns) {
        // Room for a few runs a row: found while the mask is made, or
        // afterwards for a glyph with more.
        rowStart.resize((size_t)height + 1);
        if (runs.size() < (size_t)height * 8)
            runs.resize((size_t)height * 8);
        const int found = cwRenderCoverageRuns(pts.data(), counts, contours, WINDING, dpiX, 1008, left, top,
                                               width, height, coverage.data(), rowStart.data(), runs.data(),
                                               (int)std::min<size_t>(runs.size(), INT32_MAX));
        if (found == -2)
            return 0;
        if (found >= 0) {
            runCount = (size_t)found;
        } else {
            findRuns(coverage.data(), width, height, rowStart, runs);
            runCount = runs.size();
        }
    } else if (!cwRenderCoverage(pts.data(), counts, contours, WINDING, dpiX, 1008, left, top, width,
                                 height, coverage.data())) {
        return 0;
    }
    const size_t runsAt = (sizeof(MaskHeader) + (size_t)width * height + 3) & ~(size_t)3;
    const size_t bytes = withRuns ? runsAt + rowStart.size() * sizeof(int32_t) + runCount * sizeof(CWCoverageRun)
                                  : sizeof(MaskHeader) + (size_t)width * height;
    // Not floatdiscardalloc: a mask that cannot be had is no message to the user.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, (DWORD)bytes);
    if (!h)
        return 0;
    BlockLock<unsigned char> block(h);
    if (!block) {
        block.unlock();
        GlobalFree(h);
        return 0;
    }
    auto *head = reinterpret_cast<MaskHeader *>(block.get());
    *head = MaskHeader{left, top, width, height, dpiX, dpiY, withRuns ? (int32_t)runsAt : 0};
    memcpy(block.get() + sizeof(MaskHeader), coverage.data(), coverage.size());
    if (withRuns) {
        memcpy(block.get() + runsAt, rowStart.data(), rowStart.size() * sizeof(int32_t));
        if (runCount)
            memcpy(block.get() + runsAt + rowStart.size() * sizeof(int32_t), runs.data(),
                   runCount * sizeof(CWCoverageRun));
    }
    // A glyph at a great size does not keep its working storage after it.
    if (coverage.capacity() > ((size_t)1 << 20))
        std::vector<BYTE>().swap(coverage);
    return h;
}

}  // namespace

int drawGlyphCoverage(HDC hdc, HGLOBAL hPoints, const int16_t *points, const int *counts, int n,
                      int contours, POINT ref, COLORREF colour, int dpiX, int dpiY, const RECT *box) {
    if (!hPoints || n <= 0 || contours <= 0)
        return 0;
    auto &table = masks();
    HGLOBAL h = table.find(hPoints);
    if (h && (GlobalFlags(h) & GMEM_DISCARDED)) {
        GlobalFree(h);
        h = 0;
        table.take(hPoints);
    }
    if (!h) {
        if (!points)
            return 0;
        h = makeMask(points, counts, n, contours, dpiX, dpiY);
        if (!h)
            return 0;
        table.put(hPoints, h);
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
            else if (head->runsAt) {
                const auto *rowStart = reinterpret_cast<const int32_t *>(block.get() + head->runsAt);
                const auto *runs = reinterpret_cast<const CWCoverageRun *>(rowStart + head->height + 1);
                drawn = cwBlendCoverageRuns(hdc, x, y, head->width, head->height,
                                            block.get() + sizeof(MaskHeader), rowStart, runs, colour)
                            ? 1
                            : 0;
            } else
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
    if (HGLOBAL h = masks().take(hPoints))
        GlobalFree(h);
}

int glyphCoverageCount(void) { return (int)masks().size(); }
