// Bitmaps: monochrome bits, compatible bitmaps, picture resources, pattern brushes.
#include <gtest/gtest.h>

#include "platform/resource.h"
#include "tests/platform/gdi_surface.h"

namespace {

// Follows bitmaps from creation to pixels: raw rows of 1 and 24 bits, bitmaps compatible with a
// DC, named picture resources, pattern brushes and conversion from a QImage. Pixels are mostly
// read through cwBitmapImage and masked with 0xFFFFFF, so the top byte does not take part in the
// comparison; sizes and depths come from GetObject. Where a bitmap is selected into a DC, the old
// object is put back before the DC and the bitmap are deleted.
const uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

TEST(CreateBitmap, MonochromeRowsArePaddedTo16BitsMostSignificantBitFirst) {
    // 10 x 2: each row takes two bytes; bits past x = 9 are padding
    const uint8_t bits[] = {0xA5, 0xC0 | 0x3F, 0x00, 0x40};
    // Row 1 starts at bits[2]. If rows were packed without padding, it would start with the six
    // set bits of 0x3F and come out white where black is expected.
    HBITMAP bm = CreateBitmap(10, 2, 1, 1, bits);
    ASSERT_NE(bm, nullptr);
    QImage *img = cwBitmapImage(bm);
    // a set bit is white: 0xA5 = 1010 0101, then 0xFF; 0x00, then 0x40 sets only x = 9
    const char *want[] = {".#.##.#...", "#########."};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(img->pixel(x, y) & 0xFFFFFF, want[y][x] == '.' ? kWhite : kBlack) << x << "," << y;
    BITMAP info{};
    // GetObject answers the number of bytes it filled in, so a full BITMAP gives its own size.
    ASSERT_EQ(GetObject(bm, sizeof info, &info), (int)sizeof info);
    EXPECT_EQ(info.bmWidth, 10);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmWidthBytes, 2);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteObject(bm);
}

TEST(CreateBitmap, ColourBitsAreBlueGreenRed) {
    const uint8_t bits[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0};  // 2 pixels, padded to 8 bytes
    HBITMAP bm = CreateBitmap(2, 1, 1, 24, bits);
    QImage *img = cwBitmapImage(bm);
    // The first byte of a pixel, 0x10, lands in the low blue byte and the third, 0x30, in red,
    // which gives 0x302010.
    EXPECT_EQ(img->pixel(0, 0) & 0xFFFFFF, 0x302010u);
    EXPECT_EQ(img->pixel(1, 0) & 0xFFFFFF, 0x605040u);
    DeleteObject(bm);
    // A zero or negative width yields a null handle, not an empty bitmap.
    EXPECT_EQ(CreateBitmap(0, 5, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(-3, 5, 1, 1, nullptr), nullptr);
}

TEST(CompatibleBitmap, FollowsTheDC) {
    BITMAP info{};
    HBITMAP screen = CreateCompatibleBitmap(nullptr, 4, 3);
    GetObject(screen, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 24);
    HDC mem = CreateCompatibleDC(nullptr);
    // A new memory DC holds a monochrome bitmap until another is selected, so a bitmap compatible
    // with it has 1 bit per pixel, unlike one made for the null DC.
    HBITMAP mono = CreateCompatibleBitmap(mem, 4, 3);
    GetObject(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // With a colour bitmap selected, the same DC now leads to 24 bits: the depth follows the
    // selected bitmap, not the DC itself.
    HGDIOBJ old = SelectObject(mem, screen);
    HBITMAP colour = CreateCompatibleBitmap(mem, 4, 3);
    GetObject(colour, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 24);
    SelectObject(mem, old);
    DeleteDC(mem);
    for (HBITMAP b : {screen, mono, colour})
        DeleteObject(b);
}

TEST(MonochromeBitmap, DrawingStaysBlackAndWhite) {
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, mono);
    // Neither brush is pure black or white, so each fill has to be reduced to one of the two: the
    // light grey to white, the dark red to black.
    HBRUSH light = CreateSolidBrush(RGB(200, 200, 200)), dark = CreateSolidBrush(RGB(90, 20, 20));
    RECT top{0, 0, 8, 4}, bottom{0, 4, 8, 8};
    FillRect(mem, &top, light);
    FillRect(mem, &bottom, dark);
    QImage *img = cwBitmapImage(mono);
    EXPECT_EQ(img->pixel(3, 1) & 0xFFFFFF, kWhite);
    EXPECT_EQ(img->pixel(3, 6) & 0xFFFFFF, kBlack);
    // This mode combines brush and pixel. Worked out on full bytes, 200 over black would give 55
    // and over white 200, so the loop below checks that no grey gets into the bitmap.
    SetROP2(mem, R2_NOTXORPEN);
    SelectObject(mem, light);
    Rectangle(mem, 0, 0, 8, 8);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            uint32_t p = img->pixel(x, y) & 0xFFFFFF;
            EXPECT_TRUE(p == kWhite || p == kBlack) << std::hex << p;
        }
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(mono);
    DeleteObject(light);
    DeleteObject(dark);
}

// The third row is two characters short of the width 4, and the last row holds the special marks:
// 'o' for transparent and 'x' for inverted.
const char *const kPicRows[] = {"#..#", ".##.", "#.", "ox#."};
const CWPictureResource kPictures[] = {{"testpic", 4, 4, 0, 0, kPicRows}};

TEST(LoadBitmap, MakesAMonochromeBitmapFromThePicture) {
    CWResourceTables tables{};
    tables.bitmaps = kPictures;
    tables.bitmapCount = 1;
    cwRegisterResources(&tables);
    // The name is looked up in the registered tables, so registration has to come first.
    HBITMAP bm = LoadBitmap(nullptr, "testpic");
    ASSERT_NE(bm, nullptr);
    BITMAP info{};
    GetObject(bm, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 4);
    EXPECT_EQ(info.bmBitsPixel, 1);
    QImage *img = cwBitmapImage(bm);
    const char *want[] = {"#..#", ".##.", "#...", ".##."};  // short rows end white; o white, x black
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(img->pixel(x, y) & 0xFFFFFF, want[y][x] == '#' ? kBlack : kWhite) << x << "," << y;
    DeleteObject(bm);
    EXPECT_EQ(LoadBitmap(nullptr, "nosuchpic"), nullptr);
}

TEST(PictureImage, MarksTransparentAndInvertedInAlpha) {
    // The picture is passed directly, so this needs no registered tables.
    QImage img = cwPictureImage(&kPictures[0]);
    ASSERT_EQ(img.width(), 4);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 255);
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, kBlack);
    EXPECT_EQ(img.pixel(1, 0) & 0xFFFFFF, kWhite);
    EXPECT_EQ(qAlpha(img.pixel(0, 3)), 0);
    // Here 128 marks an inverted pixel, as distinct from 255 for an opaque and 0 for a transparent
    // one.
    EXPECT_EQ(qAlpha(img.pixel(1, 3)), 128);
    EXPECT_EQ(qAlpha(img.pixel(2, 3)), 255);
}

TEST(PatternBrush, MonochromePatternTakesTextAndBackgroundColours) {
    // black on the even columns
    const uint8_t bits[16] = {0x55, 0, 0x55, 0, 0x55, 0, 0x55, 0, 0x55, 0, 0x55, 0, 0x55, 0, 0x55, 0};
    // Each row is one byte of pixels and one of padding. 0x55 is 0101 0101, so x = 0 is a clear
    // bit, which is black.
    HBITMAP pat = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH br = CreatePatternBrush(pat);
    DeleteObject(pat);  // the brush keeps its own copy
    GdiSurface s(16, 2);
    SetTextColor(s.dc, RGB(255, 0, 0));
    SetBkColor(s.dc, RGB(0, 0, 255));
    RECT r{0, 0, 16, 2};
    FillRect(s.dc, &r, br);
    // Clear bits take the text colour and set bits the background colour. The 16 pixels hold the
    // 8-pixel pattern twice, so its repetition is checked too.
    for (int x = 0; x < 16; x++)
        EXPECT_EQ(s.px(x, 1), x % 2 == 0 ? 0xFF0000u : 0x0000FFu) << x;
    DeleteObject(br);
}

TEST(InternalBitmaps, FromImageDropsAlphaAndCanBeMonochrome) {
    QImage img(2, 1, QImage::Format_ARGB32);
    // This pixel is fully transparent, yet its colour must survive: the alpha is dropped, not
    // blended in.
    img.setPixel(0, 0, 0x00C8C8C8u);
    img.setPixel(1, 0, 0xFF101010u);
    HBITMAP c = cwCreateBitmapFromImage(img, false), m = cwCreateBitmapFromImage(img, true);
    EXPECT_EQ(cwBitmapImage(c)->pixel(0, 0) & 0xFFFFFF, 0xC8C8C8u);
    EXPECT_EQ(cwBitmapImage(m)->pixel(0, 0) & 0xFFFFFF, kWhite);
    EXPECT_EQ(cwBitmapImage(m)->pixel(1, 0) & 0xFFFFFF, kBlack);
    DeleteObject(c);
    DeleteObject(m);
}

}  // namespace
