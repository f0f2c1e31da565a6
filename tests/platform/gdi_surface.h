// A colour memory bitmap selected into a memory DC, for the drawing tests, and
// direct access to its pixels (0x00RRGGBB).
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

#include "platform/gdi.h"
#include "platform/internal.h"

struct GdiSurface {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    int w, h;

    GdiSurface(int width, int height, uint32_t fill = 0xFFFFFF) : w(width), h(height) {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateCompatibleBitmap(nullptr, w, h);
        old = SelectObject(dc, bm);
        image().fill(0xFF000000u | fill);
    }
    ~GdiSurface() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
    GdiSurface(const GdiSurface &) = delete;
    GdiSurface &operator=(const GdiSurface &) = delete;

    QImage &image() { return *cwBitmapImage(bm); }
    uint32_t px(int x, int y) { return image().pixel(x, y) & 0xFFFFFF; }
    void setPx(int x, int y, uint32_t rgb) { image().setPixel(x, y, 0xFF000000u | rgb); }
    std::vector<uint32_t> pixels() {
        std::vector<uint32_t> out;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                out.push_back(px(x, y));
        return out;
    }
    int count(uint32_t rgb) {
        int n = 0;
        for (uint32_t p : pixels())
            n += p == rgb;
        return n;
    }
    // Every pixel a different colour, so that any pixel a ROP touches shows.
    void fillVaried() {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                setPx(x, y, (uint32_t)((x * 37 + y * 101) * 2654435761u) & 0xFFFFFF);
    }
};
