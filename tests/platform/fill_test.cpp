// Smooth fills: coverage at the edges, the fill rules, what stays exact, and
// the same pixels whatever the clip.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/gdi_surface.h"

namespace {

const uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

int grey(uint32_t rgb) { return (int)(rgb & 0xFF); }

// A black brush, no pen, smooth fills on, coordinates in 1/8 pixel.
struct SmoothSurface : GdiSurface {
    HGDIOBJ oldPen, oldBrush;
    explicit SmoothSurface(int w = 40, int h = 40) : GdiSurface(w, h) {
        oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        cwSetSmoothFill(dc, TRUE);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 8, 8, nullptr);
        SetViewportExtEx(dc, 1, 1, nullptr);
    }
    ~SmoothSurface() {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
};

TEST(SmoothFill, EdgePixelsTakeTheCoveredShare) {
    SmoothSurface s;
    // x from 10.5 to 20.25, y from 4 to 12: half a pixel at the left, a quarter at the right
    POINT r[] = {{84, 32}, {162, 32}, {162, 96}, {84, 96}};
    ASSERT_TRUE(Polygon(s.dc, r, 4));
    EXPECT_EQ(kWhite, s.px(9, 8));
    EXPECT_NEAR(255 - 128, grey(s.px(10, 8)), 1);
    EXPECT_EQ(kBlack, s.px(11, 8));
    EXPECT_EQ(kBlack, s.px(19, 8));
    EXPECT_NEAR(255 - 64, grey(s.px(20, 8)), 1);
    EXPECT_EQ(kWhite, s.px(21, 8));
    EXPECT_EQ(kWhite, s.px(15, 3));
    EXPECT_EQ(kBlack, s.px(15, 4));
    EXPECT_EQ(kBlack, s.px(15, 11));
    EXPECT_EQ(kWhite, s.px(15, 12));
    // A slanted edge: the diagonal of a square covers half of each pixel it crosses.
    GdiSurface t(40, 40);
    SelectObject(t.dc, GetStockObject(NULL_PEN));
    SelectObject(t.dc, GetStockObject(BLACK_BRUSH));
    cwSetSmoothFill(t.dc, TRUE);
    POINT tri[] = {{0, 0}, {30, 0}, {30, 30}};
    Polygon(t.dc, tri, 3);
    for (int i = 1; i < 29; ++i)
        EXPECT_NEAR(128, grey(t.px(i, i)), 1) << i;
}

TEST(SmoothFill, NonZeroKeepsOverlapsAndOpensCountersAlternateAsBefore) {
    // An outer square, an inner square the other way round (a counter) and one
    // the same way round (an overlap).
    POINT counter[] = {{40, 40}, {280, 40}, {280, 280}, {40, 280},
                       {120, 120}, {120, 200}, {200, 200}, {200, 120}};
    POINT overlap[] = {{40, 40}, {280, 40}, {280, 280}, {40, 280},
                       {120, 120}, {200, 120}, {200, 200}, {120, 200}};
    int counts[] = {4, 4};
    struct Case {
        const POINT *pts;
        int mode;
        uint32_t centre;
    } cases[] = {{counter, WINDING, kWhite}, {overlap, WINDING, kBlack},
                 {counter, ALTERNATE, kWhite}, {overlap, ALTERNATE, kWhite}};
    for (const Case &c : cases) {
        SmoothSurface s;
        SetPolyFillMode(s.dc, c.mode);
        PolyPolygon(s.dc, c.pts, counts, 2);
        EXPECT_EQ(c.centre, s.px(20, 20)) << c.mode;
        EXPECT_EQ(kBlack, s.px(8, 20));
    }
}

TEST(SmoothFill, OnlySolidCopiesAreSmoothed) {
    POINT r[] = {{84, 32}, {162, 32}, {162, 96}, {84, 96}};
    // R2_NOTXORPEN stays exact: drawn twice, the pixels are as they were.
    SmoothSurface s;
    s.fillVaried();
    auto before = s.pixels();
    SetROP2(s.dc, R2_NOTXORPEN);
    Polygon(s.dc, r, 4);
    EXPECT_NE(before, s.pixels());
    Polygon(s.dc, r, 4);
    EXPECT_EQ(before, s.pixels());
    // Off again (or a hatch brush): no grey pixel.
    SmoothSurface off;
    cwSetSmoothFill(off.dc, FALSE);
    Polygon(off.dc, r, 4);
    EXPECT_EQ(40 * 40, off.count(kWhite) + off.count(kBlack));
    // SaveDC keeps the setting.
    SmoothSurface kept;
    int saved = SaveDC(kept.dc);
    cwSetSmoothFill(kept.dc, FALSE);
    RestoreDC(kept.dc, saved);
    EXPECT_FALSE(cwSetSmoothFill(kept.dc, TRUE) == FALSE);
}

TEST(SmoothFill, ClippedDrawingGivesTheSamePixelsAsAWholeOne) {
    // A curved star that crosses the image's left edge, filled whole and then
    // through clip rectangles of every position: each clipped pixel matches.
    std::vector<POINT> star;
    for (int i = 0; i < 23; ++i) {
        double a = i * 2.0 * M_PI * 9 / 23, rad = 150 + 40 * std::sin(i * 1.7);
        star.push_back(POINT{(int)std::lround(100 + rad * std::cos(a)), (int)std::lround(170 + rad * std::sin(a))});
    }
    SmoothSurface whole;
    SetPolyFillMode(whole.dc, WINDING);
    Polygon(whole.dc, star.data(), (int)star.size());
    auto full = whole.pixels();
    for (int k = 0; k < 9; ++k) {
        SmoothSurface part;
        SetPolyFillMode(part.dc, WINDING);
        RECT c = {(k % 3) * 13, (k / 3) * 13, (k % 3) * 13 + 11 + k, (k / 3) * 13 + 9};
        HRGN rgn = CreateRectRgnIndirect(&c);
        SelectClipRgn(part.dc, rgn);
        DeleteObject(rgn);
        Polygon(part.dc, star.data(), (int)star.size());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(in ? full[(size_t)(y * 40 + x)] : kWhite, part.px(x, y)) << x << "," << y;
            }
    }
}

}  // namespace
