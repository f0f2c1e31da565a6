// BitBlt, StretchBlt and PatBlt: ternary raster operations, colour conversion
// between monochrome and colour, stretching.
#include <gtest/gtest.h>

#include "tests/platform/gdi_surface.h"

namespace {

// Runs block transfers on tiny surfaces and compares the pixels with results worked out
// separately. Raster operations are checked twice: the named ones against short formulas through
// blitOnePixel(), and the 256 codes against slowRop3(), which evaluates a code one bit at a time.
// The other tests cover conversion between monochrome and colour, stretching, overlap, mapping
// with clipping, and PatBlt. Objects selected into a DC are swapped out again before they are
// deleted.
const uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

// Pixels here are 0xRRGGBB while a COLORREF keeps red in the low byte, so 0xFF0000 becomes
// 0x0000FF. Without this swap a brush would have red and blue exchanged.
COLORREF refOf(uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The operation code evaluated one colour bit at a time.
uint32_t slowRop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    // Only the 24 colour bits are computed; the top byte stays 0, to match what px() is compared
    // with.
    for (int bit = 0; bit < 24; bit++) {
        // Pattern, source and destination bits form a number from 0 to 7, which picks a bit of the
        // code's third byte. For SRCCOPY that byte is 0xCC, with bits 2, 3, 6 and 7 set: exactly
        // the cases where the source bit is 1.
        int index = (int)(((p >> bit) & 1) << 2 | ((s >> bit) & 1) << 1 | ((d >> bit) & 1));
        out |= ((rop >> (16 + index)) & 1u) << bit;
    }
    return out;
}

// One pixel of each: pattern from a solid brush, source, destination.
uint32_t blitOnePixel(DWORD rop, uint32_t p, uint32_t sv, uint32_t dv) {
    GdiSurface src(1, 1, sv), dst(1, 1, dv);
    // The pattern operand is the brush selected into the destination DC; the source DC supplies
    // only the source pixel.
    HBRUSH br = CreateSolidBrush(refOf(p));
    HGDIOBJ old = SelectObject(dst.dc, br);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, rop));
    uint32_t out = dst.px(0, 0);
    SelectObject(dst.dc, old);
    DeleteObject(br);
    return out;
}

// A named code with its formula. The formula may leave bits set above the colour, as ~s does, so
// the caller masks its result with 0xFFFFFF.
struct NamedRop {
    const char *name;
    DWORD rop;
    uint32_t (*f)(uint32_t p, uint32_t s, uint32_t d);
};

TEST(TernaryRop, NamedOperationsMatchTheirDefinitions) {
    const NamedRop rops[] = {
        {"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
        {"SRCPAINT", SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
        {"SRCAND", SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
        {"SRCINVERT", SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
        {"SRCERASE", SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
        {"NOTSRCERASE", NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
        {"MERGECOPY", MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
        {"MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
        {"PATCOPY", PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
        {"PATPAINT", PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
        {"PATINVERT", PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
        {"DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
        {"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
        {"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFu; }},
        // the pattern where the source is black, the destination where it is white
        {"PSDPXAX", ROP_PSDPXAX, [](uint32_t p, uint32_t s, uint32_t d) { return (s & d) | (~s & p); }},
    };
    // Each row is pattern, source, destination. The second has a black source and the third a
    // white one, so a masking operation shows both sides: PSDPXAX gives the pattern 0xFFFFFF, then
    // the destination 0xFF00FF.
    const uint32_t values[][3] = {
        {0x3C5AF0, 0x0FF00F, 0xA5C3E1}, {0xFFFFFF, 0x000000, 0x123456}, {0x00FF00, 0xFFFFFF, 0xFF00FF}};
    for (const auto &r : rops)
        for (const auto &v : values)
            EXPECT_EQ(blitOnePixel(r.rop, v[0], v[1], v[2]), r.f(v[0], v[1], v[2]) & 0xFFFFFF) << r.name;
}

TEST(TernaryRop, EveryCodeWorksBitByBit) {
    // The top bytes 0xF0, 0xAA and 0x3C alone contain all eight combinations of pattern, source
    // and destination bits, so a mistake in any bit of a code changes the result.
    const uint32_t p = 0xF0CC33, s = 0xAA55F0, d = 0x3C96E1;
    GdiSurface src(1, 1, s);
    HBRUSH br = CreateSolidBrush(refOf(p));
    for (DWORD code = 0; code < 256; code++) {
        // The blit overwrites its destination, so each code starts with a fresh one.
        GdiSurface dst(1, 1, d);
        HGDIOBJ old = SelectObject(dst.dc, br);
        // The low word stays 0, so the operation has to be read from the third byte alone.
        DWORD rop = code << 16;
        BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, rop);
        EXPECT_EQ(dst.px(0, 0), slowRop3(rop, p, s, d)) << "code " << code;
        SelectObject(dst.dc, old);
    }
    DeleteObject(br);
}

TEST(ColourConversion, MonochromeSourceTakesTheDestinationColours) {
    // 1 0 (white, black) in the first row
    const uint8_t bits[] = {0x80, 0x00};
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, bits);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mdc, mono);
    GdiSurface dst(2, 1);
    // The two colours are set on the destination DC, since that is the one consulted when a
    // monochrome source is expanded.
    SetTextColor(dst.dc, RGB(255, 0, 0));
    SetBkColor(dst.dc, RGB(0, 0, 255));
    BitBlt(dst.dc, 0, 0, 2, 1, mdc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.px(0, 0), 0x0000FFu) << "white becomes the background colour";
    EXPECT_EQ(dst.px(1, 0), 0xFF0000u) << "black becomes the text colour";
    SelectObject(mdc, old);
    DeleteDC(mdc);
    DeleteObject(mono);
}

TEST(ColourConversion, ColourSourceOnMonochromeSplitsAtTheBackgroundColour) {
    GdiSurface src(3, 1);
    src.setPx(0, 0, 0x00FF00);
    src.setPx(1, 0, 0xFFFFFF);
    src.setPx(2, 0, 0x00FE00);
    // In this direction the source DC's background colour decides. Only an exact match becomes
    // white: 0x00FE00, one step away, turns black, and so does pure white.
    SetBkColor(src.dc, RGB(0, 255, 0));
    HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mdc, mono);
    BitBlt(mdc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY);
    QImage *img = cwBitmapImage(mono);
    EXPECT_EQ(img->pixel(0, 0) & 0xFFFFFF, kWhite);
    EXPECT_EQ(img->pixel(1, 0) & 0xFFFFFF, kBlack);
    EXPECT_EQ(img->pixel(2, 0) & 0xFFFFFF, kBlack);
    SelectObject(mdc, old);
    DeleteDC(mdc);
    DeleteObject(mono);
}

TEST(MaskedPattern, PsdpxaxPaintsThePatternThroughABlackMask) {
    // the mask: black in the left half
    const uint8_t bits[] = {0x0F, 0x00, 0x0F, 0x00};
    HBITMAP mask = CreateBitmap(8, 2, 1, 1, bits);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mdc, mask);
    GdiSurface dst(8, 2, 0x123456);
    HBRUSH br = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ ob = SelectObject(dst.dc, br);
    // A clear mask bit is black and lets the brush through; a set bit is white and keeps the
    // destination. 0x0F has its first four bits clear, so x = 0 to 3 turn red. The mask must
    // arrive as pure black and white: other text or background colours on dst.dc would mix brush
    // and destination.
    BitBlt(dst.dc, 0, 0, 8, 2, mdc, 0, 0, ROP_PSDPXAX);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(dst.px(x, y), x < 4 ? 0xFF0000u : 0x123456u) << x;
    SelectObject(dst.dc, ob);
    DeleteObject(br);
    SelectObject(mdc, old);
    DeleteDC(mdc);
    DeleteObject(mask);
}

TEST(Stretch, DoublingRepeatsEachPixel) {
    GdiSurface src(2, 2), dst(6, 6, 0x777777);
    src.setPx(0, 0, 0xFF0000);
    src.setPx(1, 0, 0x00FF00);
    src.setPx(0, 1, 0x0000FF);
    src.setPx(1, 1, 0x000000);
    // The target covers 1 to 4 in both directions, leaving a frame one pixel wide that must keep
    // 0x777777. Columns 1 and 2 take source column 0, columns 3 and 4 take column 1.
    StretchBlt(dst.dc, 1, 1, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++) {
            uint32_t want = 0x777777;
            if (x >= 1 && x <= 4 && y >= 1 && y <= 4)
                want = src.px((x - 1) / 2, (y - 1) / 2);
            EXPECT_EQ(dst.px(x, y), want) << x << "," << y;
        }
}

TEST(Stretch, NegativeWidthMirrors) {
    GdiSurface src(3, 1), dst(3, 1);
    src.setPx(0, 0, 0xFF0000);
    src.setPx(1, 0, 0x00FF00);
    src.setPx(2, 0, 0x0000FF);
    // Source pixel 0, red, lands at x = 1 and pixel 1, green, at x = 0; blue would fall at -1,
    // outside the surface.
    StretchBlt(dst.dc, 2, 0, -3, 1, src.dc, 0, 0, 3, 1, SRCCOPY);
    // the destination runs from x = 2 leftward, so it covers -1..1
    EXPECT_EQ(dst.px(0, 0), 0x00FF00u);
    EXPECT_EQ(dst.px(1, 0), 0xFF0000u);
}

TEST(Stretch, ShrinkingBlackOnWhiteKeepsBlack) {
    for (int mode : {BLACKONWHITE, COLORONCOLOR}) {
        GdiSurface src(4, 1), dst(1, 1, 0x777777);
        src.setPx(0, 0, kBlack);
        // BLACKONWHITE combines the merged pixels with AND, so one black among four wins.
        // COLORONCOLOR drops pixels instead, and the one kept here is white.
        SetStretchBltMode(dst.dc, mode);
        StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
        EXPECT_EQ(dst.px(0, 0), mode == BLACKONWHITE ? kBlack : kWhite) << mode;
    }
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
    GdiSurface s(6, 1);
    for (int x = 0; x < 6; x++)
        s.setPx(x, 0, (uint32_t)x * 0x10);
    // Source and target share one row. Copying in place from left to right would spread the 0x00
    // of x = 0 over all of it; the expected row is what reading the whole source first gives.
    BitBlt(s.dc, 1, 0, 5, 1, s.dc, 0, 0, SRCCOPY);
    const uint32_t want[] = {0x00, 0x00, 0x10, 0x20, 0x30, 0x40};
    for (int x = 0; x < 6; x++)
        EXPECT_EQ(s.px(x, 0), want[x]) << x;
}

TEST(BitBlt, RespectsMappingAndClip) {
    GdiSurface src(4, 4, 0x000000), dst(10, 10);
    // Logical (0, 0) now lies at device (3, 3). The clip below is given in logical units, so it
    // must come after this and covers device x 3 to 4 and y 3 to 6: eight pixels of the 4 x 4
    // blit.
    SetWindowOrgEx(dst.dc, -3, -3, nullptr);
    IntersectClipRect(dst.dc, 0, 0, 2, 4);
    BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.count(kBlack), 2 * 4);
    EXPECT_EQ(dst.px(3, 3), kBlack);
    EXPECT_EQ(dst.px(5, 3), kWhite);
}

TEST(PatBlt, PatternInvertTwiceRestores) {
    GdiSurface s(16, 16);
    s.fillVaried();
    auto before = s.pixels();
    HBRUSH hb = CreateHatchBrush(HS_CROSS, RGB(0, 128, 255));
    HGDIOBJ old = SelectObject(s.dc, hb);
    // Inverting twice cancels out, as d ^ p ^ p = d, but for a hatch only if both calls align the
    // pattern the same way.
    PatBlt(s.dc, 2, 3, 10, 9, PATINVERT);
    EXPECT_NE(s.pixels(), before);
    PatBlt(s.dc, 2, 3, 10, 9, PATINVERT);
    EXPECT_EQ(s.pixels(), before);
    EXPECT_FALSE(PatBlt(s.dc, 0, 0, 1, 1, SRCCOPY)) << "PatBlt has no source";
    SelectObject(s.dc, old);
    DeleteObject(hb);
}

TEST(PatBlt, DstInvertCoversTheRectangle) {
    GdiSurface s(8, 8);
    // The rectangle covers x 1 to 3 and y 2 to 5, which is 3 * 4 = 12 pixels; (3, 5) is its last
    // corner and (4, 5) lies just outside.
    PatBlt(s.dc, 1, 2, 3, 4, DSTINVERT);
    EXPECT_EQ(s.count(kBlack), 12);
    EXPECT_EQ(s.px(3, 5), kBlack);
    EXPECT_EQ(s.px(4, 5), kWhite);
}

}  // namespace
