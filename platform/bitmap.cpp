// Bitmaps: monochrome and colour bitmaps held as 32-bit images, bitmaps from
// the program's picture resources, and pictures as images for cursors.
#include <cstring>

#include "platform/gdi_internal.h"
#include "platform/resource.h"

namespace {

// Refuses sizes whose pixels would not fit comfortably in memory (64 M pixels).
bool sizeOk(int w, int h) { return w > 0 && h > 0 && (int64_t)w * h <= (int64_t)64 * 1024 * 1024; }

// Gives an opaque black bitmap registered as a GDI object, or null when the size is refused or the
// image cannot be allocated. The mono flag changes only how the pixels are read and written:
// storage is 32-bit either way.
HBITMAP newBitmap(int w, int h, bool mono) {
    if (!sizeOk(w, h))
        return nullptr;
    auto *b = new CWBitmap;
    b->img = QImage(w, h, QImage::Format_RGB32);
    if (b->img.isNull()) {
        delete b;
        return nullptr;
    }
    b->img.fill(0xFF000000u);
    b->mono = mono;
    cwAddObject(b);
    return b;
}

CWBitmap *bitmapOf(HBITMAP h) { return static_cast<CWBitmap *>(cwObject(h, CW_OBJ_BITMAP)); }

}  // namespace

// The pointer leads into the bitmap object itself, so it is good only as long as that object
// lives.
QImage *cwBitmapImage(HBITMAP bm) {
    CWBitmap *b = bitmapOf(bm);
    return b ? &b->img : nullptr;
}

HBITMAP cwCreateBitmapFromImage(const QImage &img, bool monochrome) {
    if (img.isNull())
        return nullptr;
    HBITMAP h = newBitmap(img.width(), img.height(), monochrome);
    if (!h)
        return nullptr;
    CWBitmap *b = bitmapOf(h);
    // alpha is dropped, not composed: the colours are what the picture says
    QImage src = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); y++) {
        auto *in = reinterpret_cast<const uint32_t *>(src.constScanLine(y));
        auto *out = reinterpret_cast<uint32_t *>(b->img.scanLine(y));
        for (int x = 0; x < src.width(); x++) {
            // Masking alone turns the picture's transparent 0x00FFFFFF into white and its inverted
            // 0x80000000 into black.
            uint32_t rgb = in[x] & 0xFFFFFF;
            out[x] = 0xFF000000u | (monochrome ? cwMonoOf(rgb) : rgb);
        }
    }
    return h;
}

// A null picture or a refused size gives a null image; missing rows give white ones.
QImage cwPictureImage(const CWPictureResource *pic) {
    if (!pic || !sizeOk(pic->width, pic->height))
        return QImage();
    // Not premultiplied, so a pixel with alpha 0 can still hold white in its colour bits, which
    // cwCreateBitmapFromImage relies on.
    QImage img(pic->width, pic->height, QImage::Format_ARGB32);
    if (img.isNull())
        return img;
    for (int y = 0; y < pic->height; y++) {
        const char *row = pic->rows ? pic->rows[y] : nullptr;
        // Measured once for each row, so that a row shorter than the width is not read past its
        // end.
        size_t len = row ? strlen(row) : 0;
        auto *out = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = 0; x < pic->width; x++) {
            char c = (size_t)x < len ? row[x] : '.';  // a short row is white to its end
            switch (c) {
            case '#': out[x] = 0xFF000000u; break;
            case 'o': out[x] = 0x00FFFFFFu; break;  // transparent; white when made a bitmap
            case 'x': out[x] = 0x80000000u; break;  // inverted; black when made a bitmap
            default: out[x] = 0xFFFFFFFFu; break;
            }
        }
    }
    return img;
}

// Null bits leave the new bitmap black. Otherwise bits must hold h rows of the padded stride: 10
// pixels at depth 1 take 2 bytes, 17 take 4, and 3 pixels at depth 24 take 10.
HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitsPerPixel, const void *bits) {
    // Only the product counts: 4 planes of 1 bit are depth 4, which is neither monochrome nor
    // decoded below.
    UINT depth = planes * bitsPerPixel;
    HBITMAP hb = newBitmap(w, h, depth == 1);
    if (!hb || !bits)
        return hb;
    CWBitmap *b = bitmapOf(hb);
    const auto *p = static_cast<const uint8_t *>(bits);
    // rows padded to 16 bits
    size_t stride = ((size_t)w * depth + 15) / 16 * 2;
    for (int y = 0; y < h; y++) {
        const uint8_t *row = p + stride * (size_t)y;
        auto *out = reinterpret_cast<uint32_t *>(b->img.scanLine(y));
        for (int x = 0; x < w; x++) {
            switch (depth) {
            // The leftmost pixel is the top bit of its byte: x = 10 tests 0x20 in row[1].
            case 1: out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u; break;
            case 24:
                // The bytes lie blue, green, red in memory.
                out[x] = 0xFF000000u | ((uint32_t)row[3 * x + 2] << 16) | ((uint32_t)row[3 * x + 1] << 8) |
                         row[3 * x];
                break;
            case 32:
                // The fourth byte is skipped, and the pixel is made opaque whatever it holds.
                out[x] = 0xFF000000u | ((uint32_t)row[4 * x + 2] << 16) | ((uint32_t)row[4 * x + 1] << 8) |
                         row[4 * x];
                break;
            default: break;  // palette depths have no palette here: the bitmap stays black
            }
        }
    }
    return hb;
}

// A null dc gives a colour bitmap, but a handle that names no device context fails. A negative
// size is refused by newBitmap.
HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h) {
    CWDC *d = dc ? cwDCOf(dc) : nullptr;
    if (dc && !d)
        return nullptr;
    // as the classic system: a zero size gives a 1 x 1 monochrome bitmap
    if (w == 0 || h == 0)
        return newBitmap(1, 1, true);
    bool mono = d && cwTargetMono(d);
    return newBitmap(w, h, mono);
}

HBITMAP LoadBitmap(HINSTANCE inst, const char *name) {
    const CWPictureResource *pic = cwFindBitmapResource(name);
    if (!pic)
        return nullptr;
    QImage img = cwPictureImage(pic);
    if (img.isNull())
        return nullptr;
    // Pictures load as monochrome whatever the device, so a blit to a colour target paints them in
    // its text and background colours.
    return cwCreateBitmapFromImage(img, true);
}

DWORD GetBitmapDimension(HBITMAP bm) {
    // no SetBitmapDimension here, so no bitmap carries a dimension
    return 0;
}

// Writes rows in the layout CreateBitmap reads, at depth 1 or 32, and returns the bytes written. A
// small count cuts the last row short: 10 monochrome pixels by 3 rows with count 5 give 2, 2 and 1
// bytes, so the third row yields only its first 8 pixels.
LONG GetBitmapBits(HBITMAP bm, LONG count, void *bits) {
    CWBitmap *b = bitmapOf(bm);
    if (!b || !bits || count <= 0)
        return 0;
    const int w = b->img.width(), h = b->img.height();
    const size_t depth = b->mono ? 1 : 32;
    const size_t stride = ((size_t)w * depth + 15) / 16 * 2;
    auto *out = static_cast<uint8_t *>(bits);
    size_t left = (size_t)count, written = 0;
    for (int y = 0; y < h && left > 0; y++) {
        const auto *in = reinterpret_cast<const uint32_t *>(b->img.constScanLine(y));
        size_t n = stride < left ? stride : left;
        // Clears the row first because monochrome bits are only ORed in, and because padding and
        // the fourth byte of a colour pixel are not written later.
        memset(out + written, 0, n);
        for (int x = 0; x < w; x++) {
            uint32_t rgb = in[x] & 0xFFFFFF;
            if (b->mono) {
                size_t at = (size_t)x >> 3;
                if (at < n && cwMonoOf(rgb))
                    out[written + at] |= (uint8_t)(0x80 >> (x & 7));
            } else if ((size_t)x * 4 + 3 < n) {
                // Reached only when all four bytes of the pixel fit: with 6 bytes left, pixel 0 is
                // stored and the last 2 bytes stay zero.
                uint8_t *px = out + written + (size_t)x * 4;
                px[0] = (uint8_t)rgb;
                px[1] = (uint8_t)(rgb >> 8);
                px[2] = (uint8_t)(rgb >> 16);
            }
        }
        written += n;
        left -= n;
    }
    return (LONG)written;
}
