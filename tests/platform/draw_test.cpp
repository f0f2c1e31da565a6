// Primitives and binary raster operations on a colour memory bitmap.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "tests/platform/gdi_surface.h"

namespace {

// Checks GDI drawing calls by reading pixels back from a small in-memory surface. The usual path
// is to make a GdiSurface, select pens, brushes, modes or a clip into its device context, draw,
// and compare pixels or colour counts with values worked out by hand. Two groups compare drawings
// with each other instead: one draws a figure twice with an operation that undoes itself, and one
// sends the same strokes through different calls and clips and expects equal pixels.
const uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000;

// Draws with whatever pen, brush and raster operation the caller selected. MoveToEx comes first so
// that a second call covers the same pixels, although the first left the current position at (5,
// 35).
void drawFigure(HDC dc) {
    MoveToEx(dc, 2, 3, nullptr);
    LineTo(dc, 40, 17);
    LineTo(dc, 5, 35);
    POINT tri[] = {{10, 10}, {30, 12}, {18, 30}};
    Polygon(dc, tri, 3);
    Rectangle(dc, 4, 4, 25, 20);
    Ellipse(dc, 12, 8, 38, 36);
    POINT pp[] = {{1, 1}, {20, 1}, {20, 20}, {1, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
    int counts[] = {4, 4};
    PolyPolygon(dc, pp, counts, 2);
    POINT line[] = {{0, 39}, {39, 0}, {39, 39}, {0, 0}};
    Polyline(dc, line, 4);
}

struct PenCase {
    const char *name;
    int style;
    int width;
    int bkMode;
};

class NotXorTwice : public ::testing::TestWithParam<PenCase> {};

// R2_NOTXORPEN stores ~(p ^ d), which is its own inverse for a fixed p. With p = 0xC8 and d = 0x5A
// the first pass gives 0x6D and the second gives 0x5A back. Pixels touched several times in one
// pass cancel too, as long as both passes touch them with the same colours.
TEST_P(NotXorTwice, LeavesThePixelsAsTheyWere) {
    GdiSurface s(40, 40);
    s.fillVaried();
    auto before = s.pixels();
    HPEN pen = CreatePen(GetParam().style, GetParam().width, RGB(200, 30, 90));
    HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(10, 200, 70));
    HGDIOBJ oldPen = SelectObject(s.dc, pen);
    HGDIOBJ oldBrush = SelectObject(s.dc, brush);
    SetBkMode(s.dc, GetParam().bkMode);
    SetROP2(s.dc, R2_NOTXORPEN);
    drawFigure(s.dc);
    // Guards against a pass that draws nothing, which would satisfy the equality below as well.
    EXPECT_NE(s.pixels(), before);
    drawFigure(s.dc);
    EXPECT_EQ(s.pixels(), before);
    // A pen or brush must not be deleted while it is selected into a device context, so the old
    // ones go back first.
    SelectObject(s.dc, oldPen);
    SelectObject(s.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// In the styled pens, OPAQUE paints the gaps with the background colour through the raster
// operation and TRANSPARENT skips them; both have to cancel out. The name becomes the test's
// suffix, so it must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pens, NotXorTwice,
                         ::testing::Values(PenCase{"thin", PS_SOLID, 0, OPAQUE},
                                           PenCase{"wide", PS_SOLID, 5, OPAQUE},
                                           PenCase{"dotted_opaque", PS_DOT, 1, OPAQUE},
                                           PenCase{"dashed_transparent", PS_DASH, 1, TRANSPARENT},
                                           PenCase{"insideframe", PS_INSIDEFRAME, 3, OPAQUE}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each binary operation as its definition on (pen, destination) bits.
struct Rop2Case {
    int rop;
    // Works on whole 32-bit words, so inverting operations also set the unused top byte; the
    // caller masks it off.
    std::function<uint32_t(uint32_t, uint32_t)> f;
};

// Runs sixteen operations over three pens and four destinations, 192 combinations, each on a fresh
// surface. One line pixel tests the pen and one filled pixel tests the brush against the same
// formula.
TEST(Rop2, EveryCodeOnPenAndBrush) {
    const Rop2Case cases[] = {
        {R2_BLACK, [](uint32_t, uint32_t) { return 0u; }},
        {R2_NOTMERGEPEN, [](uint32_t p, uint32_t d) { return ~(p | d); }},
        {R2_MASKNOTPEN, [](uint32_t p, uint32_t d) { return ~p & d; }},
        {R2_NOTCOPYPEN, [](uint32_t p, uint32_t) { return ~p; }},
        {R2_MASKPENNOT, [](uint32_t p, uint32_t d) { return p & ~d; }},
        {R2_NOT, [](uint32_t, uint32_t d) { return ~d; }},
        {R2_XORPEN, [](uint32_t p, uint32_t d) { return p ^ d; }},
        {R2_NOTMASKPEN, [](uint32_t p, uint32_t d) { return ~(p & d); }},
        {R2_MASKPEN, [](uint32_t p, uint32_t d) { return p & d; }},
        {R2_NOTXORPEN, [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
        {R2_NOP, [](uint32_t, uint32_t d) { return d; }},
        {R2_MERGENOTPEN, [](uint32_t p, uint32_t d) { return ~p | d; }},
        {R2_COPYPEN, [](uint32_t p, uint32_t) { return p; }},
        {R2_MERGEPENNOT, [](uint32_t p, uint32_t d) { return p | ~d; }},
        {R2_MERGEPEN, [](uint32_t p, uint32_t d) { return p | d; }},
        {R2_WHITE, [](uint32_t, uint32_t) { return 0xFFFFFFu; }},
    };
    const uint32_t pens[] = {0x0F33C5, 0xFFFFFF, 0x000000};
    const uint32_t dests[] = {0x5A0FF0, 0x000000, 0xFFFFFF, 0x123456};
    for (const auto &c : cases) {
        for (uint32_t pen : pens) {
            for (uint32_t dst : dests) {
                GdiSurface s(4, 2);
                for (int x = 0; x < 4; x++)
                    for (int y = 0; y < 2; y++)
                        s.setPx(x, y, dst);
                // The constants are 0xRRGGBB, the order px() reports, while a COLORREF keeps red
                // in the low byte: 0x0F33C5 becomes 0x00C5330F.
                COLORREF cr = RGB(pen >> 16, (pen >> 8) & 0xFF, pen & 0xFF);
                HPEN hp = CreatePen(PS_SOLID, 0, cr);
                HBRUSH hb = CreateSolidBrush(cr);
                HGDIOBJ op = SelectObject(s.dc, hp);
                SetROP2(s.dc, c.rop);
                MoveToEx(s.dc, 0, 0, nullptr);
                LineTo(s.dc, 1, 0);  // pixel (0, 0) only
                SelectObject(s.dc, GetStockObject(NULL_PEN));
                HGDIOBJ ob = SelectObject(s.dc, hb);
                Rectangle(s.dc, 0, 1, 2, 3);  // null pen: pixel (0, 1) only
                // For R2_NOTMERGEPEN with pen 0x0F33C5 on 0x5A0FF0, p | d is 0x5F3FF5, its inverse
                // 0xFFA0C00A, and the expected pixel 0xA0C00A.
                uint32_t want = c.f(pen, dst) & 0xFFFFFF;
                EXPECT_EQ(s.px(0, 0), want) << "pen rop " << c.rop << " pen " << std::hex << pen << " dst " << dst;
                EXPECT_EQ(s.px(0, 1), want) << "brush rop " << c.rop << " pen " << std::hex << pen << " dst " << dst;
                // Column 1 lies just past both shapes, so a drawn end point or a fill one column
                // too wide shows up here.
                EXPECT_EQ(s.px(1, 0), dst);
                EXPECT_EQ(s.px(1, 1), dst);
                SelectObject(s.dc, op);
                SelectObject(s.dc, ob);
                DeleteObject(hp);
                DeleteObject(hb);
            }
        }
    }
}

struct LineCase {
    int x0, y0, x1, y1;
};

class LineEnds : public ::testing::TestWithParam<LineCase> {};

// The pixel count equals the longer of the two axis distances, since the end is left out. From
// (20, 2) to (4, 9) the distances are 16 and 7, giving 16 black pixels.
TEST_P(LineEnds, LineToLeavesOutTheEndPoint) {
    const LineCase c = GetParam();
    GdiSurface s(24, 24);
    MoveToEx(s.dc, c.x0, c.y0, nullptr);
    LineTo(s.dc, c.x1, c.y1);
    EXPECT_EQ(s.px(c.x0, c.y0), kBlack);
    EXPECT_EQ(s.px(c.x1, c.y1), kWhite);
    int steps = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
    EXPECT_EQ(s.count(kBlack), steps);
    // MoveToEx hands back the position it replaces. That is the end point itself, although its
    // pixel was not drawn, so a following LineTo would continue without a gap.
    POINT cur{0, 0};
    MoveToEx(s.dc, 0, 0, &cur);
    EXPECT_EQ(cur.x, c.x1);
    EXPECT_EQ(cur.y, c.y1);
}

// The last two cases are a shallow line running left and a steep one running up, so each axis is
// the longer one with negative steps.
INSTANTIATE_TEST_SUITE_P(Directions, LineEnds,
                         ::testing::Values(LineCase{2, 5, 15, 5}, LineCase{15, 5, 2, 5},
                                           LineCase{7, 1, 7, 20}, LineCase{3, 3, 18, 18},
                                           LineCase{20, 2, 4, 9}, LineCase{5, 20, 9, 2}));

// The right and bottom coordinates are exclusive and the frame lies inside the box. Here that is
// columns 2 to 7 and rows 3 to 6: 24 pixels, 16 in the black frame and 8 red.
TEST(Rectangle, FramesAndFillsLeftTopToRightBottomMinusOne) {
    GdiSurface s(12, 12);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(s.dc, red);
    Rectangle(s.dc, 2, 3, 8, 7);
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 12; x++) {
            bool inside = x >= 2 && x <= 7 && y >= 3 && y <= 6;
            bool edge = inside && (x == 2 || x == 7 || y == 3 || y == 6);
            uint32_t want = !inside ? kWhite : edge ? kBlack : kRed;
            ASSERT_EQ(s.px(x, y), want) << x << "," << y;
        }
    }
    SelectObject(s.dc, old);
    DeleteObject(red);
}

// With no pen the fill gives up a further column and row, leaving columns 2 to 6 and rows 3 to 5.
// A polygon filled without a pen does not shrink this way, as FillCoversPixelCentresInside shows.
TEST(Rectangle, NullPenFillsOneLessOnRightAndBottom) {
    GdiSurface s(12, 12);
    SelectObject(s.dc, GetStockObject(NULL_PEN));
    SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
    Rectangle(s.dc, 2, 3, 8, 7);
    EXPECT_EQ(s.count(kBlack), 5 * 3);
    EXPECT_EQ(s.px(2, 3), kBlack);
    EXPECT_EQ(s.px(6, 5), kBlack);
    EXPECT_EQ(s.px(7, 5), kWhite);
    EXPECT_EQ(s.px(6, 6), kWhite);
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
}

// Under R2_NOP a fill that obeyed the raster operation would leave the surface white, so the black
// pixels prove that FillRect copies.
TEST(FillRect, CoversTheRectangleWhateverTheRop) {
    GdiSurface s(10, 10);
    SetROP2(s.dc, R2_NOP);
    RECT r{1, 2, 6, 4};
    FillRect(s.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(s.count(kBlack), 5 * 2);
    EXPECT_EQ(s.px(1, 2), kBlack);
    EXPECT_EQ(s.px(5, 3), kBlack);
    EXPECT_EQ(s.px(6, 3), kWhite);
    EXPECT_EQ(s.px(5, 4), kWhite);
}

TEST(FrameAndInvertRect, TouchOnlyTheirPixels) {
    GdiSurface s(10, 10);
    RECT r{1, 1, 6, 5};
    FrameRect(s.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // The box is 5 by 4 with a frame one pixel thick: two rows of 5 plus the 2 remaining pixels of
    // each side column, 14 in all.
    EXPECT_EQ(s.count(kBlack), 2 * 5 + 2 * 2);
    EXPECT_EQ(s.px(3, 3), kWhite);
    InvertRect(s.dc, &r);
    EXPECT_EQ(s.px(3, 3), kBlack);
    EXPECT_EQ(s.px(1, 1), kWhite);
    EXPECT_EQ(s.px(6, 5), kWhite);
}

// Alternate filling counts crossings, so a centre wound twice is even and stays empty; winding
// filling takes a nonzero count as inside. The tips are wound once and are filled under both
// rules.
TEST(Polygon, FillModesDifferWhereThePolygonOverlapsItself) {
    // a pentagram: its centre is wound twice
    POINT star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    int centre[2] = {};
    for (int mode : {ALTERNATE, WINDING}) {
        GdiSurface s(40, 40);
        SelectObject(s.dc, GetStockObject(NULL_PEN));
        SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(s.dc, mode);
        Polygon(s.dc, star, 5);
        // ALTERNATE is 1 and WINDING is 2, so mode - 1 indexes the two results.
        centre[mode - 1] = s.px(20, 20) == kBlack;
        EXPECT_EQ(s.px(20, 5), kBlack) << "a point of the star is filled in both modes";
        EXPECT_EQ(s.px(2, 36), kWhite);
        SelectObject(s.dc, GetStockObject(BLACK_PEN));
        SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
    }
    EXPECT_FALSE(centre[0]);
    EXPECT_TRUE(centre[1]);
}

TEST(Polygon, OutlineReachesEveryVertex) {
    GdiSurface s(14, 14);
    SelectObject(s.dc, GetStockObject(NULL_BRUSH));
    POINT sq[] = {{1, 1}, {10, 1}, {10, 10}, {1, 10}};
    Polygon(s.dc, sq, 4);
    EXPECT_EQ(s.px(10, 10), kBlack);
    EXPECT_EQ(s.px(1, 10), kBlack);
    EXPECT_EQ(s.px(11, 10), kWhite);
    // Each side contributes 9 pixels and leaves its end corner to the next side, so the corners
    // are counted once and the total is 36.
    EXPECT_EQ(s.count(kBlack), 4 * 9);
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
}

// The fill stops short of the right and bottom edges: columns 2 to 8 and rows 2 to 5, 28 pixels.
TEST(Polygon, FillCoversPixelCentresInside) {
    GdiSurface s(14, 14);
    SelectObject(s.dc, GetStockObject(NULL_PEN));
    SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
    POINT sq[] = {{2, 2}, {9, 2}, {9, 6}, {2, 6}};
    Polygon(s.dc, sq, 4);
    EXPECT_EQ(s.count(kBlack), 7 * 4);
    EXPECT_EQ(s.px(8, 5), kBlack);
    EXPECT_EQ(s.px(9, 5), kWhite);
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
}

// The box covers columns 2 to 20 and rows 3 to 15. Both sizes are odd, so there is a true middle
// pixel at (11, 9), and the mirror sums are 2 + 20 = 22 and 3 + 15 = 18.
TEST(Ellipse, IsSymmetricAndInsideItsBox) {
    GdiSurface s(24, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(s.dc, red);
    Ellipse(s.dc, 2, 3, 21, 16);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 24; x++) {
            if (x < 2 || x > 20 || y < 3 || y > 15) {
                ASSERT_EQ(s.px(x, y), kWhite) << x << "," << y;
            }
            // mirror about the box centre: x -> 22 - x, y -> 18 - y
            if (x >= 2 && x <= 20 && y >= 3 && y <= 15) {
                ASSERT_EQ(s.px(x, y), s.px(22 - x, y)) << x << "," << y;
                ASSERT_EQ(s.px(x, y), s.px(x, 18 - y)) << x << "," << y;
            }
        }
    EXPECT_EQ(s.px(11, 9), kRed);
    EXPECT_EQ(s.px(2, 9), kBlack);
    EXPECT_EQ(s.px(20, 9), kBlack);
    EXPECT_EQ(s.px(11, 3), kBlack);
    EXPECT_EQ(s.px(2, 3), kWhite);
    // the frame is closed: no interior pixel touches the outside
    for (int y = 1; y < 19; y++)
        for (int x = 1; x < 23; x++)
            if (s.px(x, y) == kRed) {
                // Diagonal neighbours are left out because a frame may step diagonally and still
                // be closed. The loops stay one pixel off the surface edge so that these reads are
                // in range.
                ASSERT_NE(s.px(x - 1, y), kWhite);
                ASSERT_NE(s.px(x + 1, y), kWhite);
                ASSERT_NE(s.px(x, y - 1), kWhite);
                ASSERT_NE(s.px(x, y + 1), kWhite);
            }
    SelectObject(s.dc, old);
    DeleteObject(red);
}

// Width 5 puts two rows on either side of row 10. The check is made at column 10, midway, away
// from the shape of the line's ends.
TEST(Pens, WidePenIsCentredOnTheLine) {
    GdiSurface s(20, 20);
    HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(s.dc, pen);
    MoveToEx(s.dc, 5, 10, nullptr);
    LineTo(s.dc, 15, 10);
    for (int y = 8; y <= 12; y++)
        EXPECT_EQ(s.px(10, y), kBlack) << y;
    EXPECT_EQ(s.px(10, 7), kWhite);
    EXPECT_EQ(s.px(10, 13), kWhite);
    SelectObject(s.dc, old);
    DeleteObject(pen);
}

// The dotted pen draws three pixels and skips three. LineTo to x = 12 covers columns 0 to 11,
// exactly two periods.
TEST(Pens, DotsAndGapsFollowTheBackgroundMode) {
    for (int mode : {TRANSPARENT, OPAQUE}) {
        GdiSurface s(20, 3);
        HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(s.dc, pen);
        SetBkMode(s.dc, mode);
        SetBkColor(s.dc, RGB(255, 0, 0));
        MoveToEx(s.dc, 0, 1, nullptr);
        LineTo(s.dc, 12, 1);
        uint32_t gap = mode == OPAQUE ? kRed : kWhite;
        const uint32_t want[12] = {kBlack, kBlack, kBlack, gap, gap, gap,
                                   kBlack, kBlack, kBlack, gap, gap, gap};
        for (int x = 0; x < 12; x++)
            EXPECT_EQ(s.px(x, 1), want[x]) << "mode " << mode << " x " << x;
        SelectObject(s.dc, old);
        DeleteObject(pen);
    }
}

// The clip's right and bottom are exclusive, so 5 to 10 admits 5 pixels per axis and a fill of the
// whole surface leaves 25. GetPixel obeys the clip too and answers CLR_INVALID outside it.
TEST(Clipping, ClipRegionLimitsEveryPrimitive) {
    GdiSurface s(20, 20);
    HRGN clip = CreateRectRgn(5, 5, 10, 10);
    SelectClipRgn(s.dc, clip);
    DeleteObject(clip);  // the DC keeps its own copy
    RECT all{0, 0, 20, 20};
    FillRect(s.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(s.count(kBlack), 25);
    EXPECT_EQ(s.px(5, 5), kBlack);
    EXPECT_EQ(s.px(10, 10), kWhite);
    EXPECT_EQ(GetPixel(s.dc, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(GetPixel(s.dc, 6, 6), RGB(0, 0, 0));

    // This takes 2 by 2 pixels out of the clip; the white fill misses them, so they alone stay
    // black.
    ExcludeClipRect(s.dc, 5, 5, 7, 7);
    FillRect(s.dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(s.count(kBlack), 4);

    // A null region removes the clip; without this the next rectangle would not overlap the old
    // clip and nothing would be drawn.
    SelectClipRgn(s.dc, nullptr);
    IntersectClipRect(s.dc, 0, 0, 3, 2);
    MoveToEx(s.dc, 0, 1, nullptr);
    LineTo(s.dc, 20, 1);
    EXPECT_EQ(s.px(2, 1), kBlack);
    EXPECT_EQ(s.px(3, 1), kWhite);
}

// With the window origin at (10, 10), logical (10, 10) lands on device pixel (0, 0). The region of
// 2 by 3 units therefore covers columns 0 and 1 and rows 0 to 2, 6 pixels.
TEST(Regions, PaintAndInvertTakeLogicalCoordinates) {
    GdiSurface s(10, 10);
    SetWindowOrgEx(s.dc, 10, 10, nullptr);
    HRGN r = CreateRectRgn(10, 10, 12, 13);
    InvertRgn(s.dc, r);
    EXPECT_EQ(s.count(kBlack), 6);
    EXPECT_EQ(s.px(0, 0), kBlack);
    EXPECT_EQ(s.px(1, 2), kBlack);
    InvertRgn(s.dc, r);
    EXPECT_EQ(s.count(kBlack), 0);
    SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
    // XOR with a black brush changes nothing, so green surviving PaintRgn shows that the operation
    // was applied; a plain copy would leave black.
    SetROP2(s.dc, R2_XORPEN);
    s.image().fill(0xFF00FF00u);
    PaintRgn(s.dc, r);  // PaintRgn obeys ROP2
    EXPECT_EQ(s.px(0, 0), 0x00FF00u);
    FillRgn(s.dc, r, (HBRUSH)GetStockObject(BLACK_BRUSH));  // FillRgn copies
    EXPECT_EQ(s.px(0, 0), kBlack);
    DeleteObject(r);
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
}

// Width 2 applies to the vertical strokes and height 1 to the horizontal ones, so columns 1 and 2
// turn black at the left but just row 1 at the top.
TEST(Regions, FrameRgnDrawsInsideTheEdge) {
    GdiSurface s(12, 12);
    HRGN r = CreateRectRgn(1, 1, 9, 7);
    FrameRgn(s.dc, r, (HBRUSH)GetStockObject(BLACK_BRUSH), 2, 1);
    EXPECT_EQ(s.px(1, 3), kBlack);
    EXPECT_EQ(s.px(2, 3), kBlack);
    EXPECT_EQ(s.px(3, 3), kWhite);
    EXPECT_EQ(s.px(4, 1), kBlack);
    EXPECT_EQ(s.px(4, 2), kWhite);
    EXPECT_EQ(s.px(0, 3), kWhite);
    DeleteObject(r);
}

// The hatch has one line in 8 rows, so the area holds 8 line pixels and 56 between them. The green
// surface tells untouched pixels from a painted red background.
TEST(Brushes, HatchBackgroundFollowsTheBackgroundMode) {
    for (int mode : {TRANSPARENT, OPAQUE}) {
        GdiSurface s(8, 8, 0x00FF00);
        HBRUSH hb = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
        SetBkMode(s.dc, mode);
        SetBkColor(s.dc, RGB(255, 0, 0));
        RECT r{0, 0, 8, 8};
        FillRect(s.dc, &r, hb);
        EXPECT_EQ(s.count(kBlack), 8);
        EXPECT_EQ(s.count(mode == OPAQUE ? kRed : 0x00FF00u), 56);
        DeleteObject(hb);
    }
}

// px() reports red in the top byte, so 10, 20, 30 reads as 0x0A141E. A point outside the surface
// makes both calls answer CLR_INVALID.
TEST(Pixels, SetPixelAnswersTheColourSet) {
    GdiSurface s(4, 4);
    EXPECT_EQ(SetPixel(s.dc, 1, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(s.px(1, 2), 0x0A141Eu);
    EXPECT_EQ(GetPixel(s.dc, 1, 2), RGB(10, 20, 30));
    EXPECT_EQ(SetPixel(s.dc, 9, 9, RGB(1, 2, 3)), 0xFFFFFFFFu);
    EXPECT_EQ(GetPixel(s.dc, -1, 0), 0xFFFFFFFFu);
}

}  // namespace

namespace {

// How drawStrokes hands over its lines and frames.
// MANY_CHAINS is CHAINS_AND_BATCHES with the two chains (and a chain of one
// point between them) in one cwLineChains call.
enum StrokeCalls { ONE_BY_ONE, SEGMENT_PAIRS, CHAINS_AND_BATCHES, MANY_CHAINS };

// Rectangles with the current pen and brush, one call each or in one batch.
void frames(HDC dc, std::initializer_list<RECT> rects, StrokeCalls calls) {
    if (calls == CHAINS_AND_BATCHES || calls == MANY_CHAINS) {
        std::vector<RECT> all(rects);
        cwRectangles(dc, all.data(), (int)all.size());
        return;
    }
    for (const RECT &r : rects)
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

// Lines that cross and retrace each other, one-pixel frames with hollow and
// solid insides, and a solid fill, partly outside the clip and partly
// inside it: the work of a selection outline.
void drawStrokes(HDC dc, StrokeCalls calls) {
    // Revisits (30, 9) and (1, 1) and leaves the surface at (-4, 12) and (17, 40), so XOR-like
    // operations reveal a pixel drawn too often or too rarely.
    const POINT across[] = {{1, 1}, {30, 9}, {3, 20}, {32, 28}, {30, 9}, {1, 1}, {-4, 12}, {17, 40}};
    const POINT within[] = {{6, 6}, {7, 6}, {7, 7}, {6, 6}, {6, 6}, {20, 8}, {9, 25}, {24, 24},
                            {24, 23}, {10, 10}, {11, 12}};
    if (calls == MANY_CHAINS) {
        std::vector<POINT> all(std::begin(across), std::end(across));
        // A chain of one point has no segment and must draw nothing, as the other call styles have
        // no counterpart for it.
        all.push_back(POINT{13, 13});
        all.insert(all.end(), std::begin(within), std::end(within));
        const int counts[3] = {(int)std::size(across), 1, (int)std::size(within)};
        cwLineChains(dc, all.data(), counts, 3);
    }
    for (const auto &chain : {std::vector<POINT>(std::begin(across), std::end(across)),
                              std::vector<POINT>(std::begin(within), std::end(within))}) {
        // Both chains were drawn above in one call; drawing them again would undo them under an
        // XOR operation.
        if (calls == MANY_CHAINS)
            break;
        const int n = (int)chain.size();
        if (calls == SEGMENT_PAIRS) {
            // Each pair is a line of its own that omits its last point, as LineTo does: the 8
            // points of the first chain become 7 pairs. PolyPolyline neither uses nor moves the
            // current position.
            std::vector<POINT> pairs;
            std::vector<DWORD> counts;
            for (int i = 1; i < n; ++i) {
                pairs.push_back(chain[i - 1]);
                pairs.push_back(chain[i]);
                counts.push_back(2);
            }
            PolyPolyline(dc, pairs.data(), counts.data(), (DWORD)counts.size());
        } else if (calls == CHAINS_AND_BATCHES) {
            cwLineChain(dc, chain.data(), n);
        } else {
            MoveToEx(dc, chain[0].x, chain[0].y, nullptr);
            for (int i = 1; i < n; ++i)
                LineTo(dc, chain[i].x, chain[i].y);
        }
    }
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    frames(dc, {{5, 5, 12, 12}, {-3, 20, 4, 27}, {16, 18, 23, 25}}, calls);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    frames(dc, {{8, 2, 30, 30}}, calls);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // Awkward shapes: a single pixel, a strip one pixel wide running out below the clip, a box
    // without width and one with left and right swapped.
    frames(dc, {{20, 16, 27, 23}, {9, 9, 10, 10}, {14, 30, 15, 38}, {12, 3, 12, 9}, {25, 4, 20, 9}},
           calls);
    RECT r{18, 3, 36, 8};
    FillRect(dc, &r, (HBRUSH)GetStockObject(GRAY_BRUSH));
    // A dotted frame, as the printable area's: its corners are drawn once.
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(200, 30, 90));
    HGDIOBJ pen = SelectObject(dc, dotted);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    frames(dc, {{3, 4, 29, 26}, {6, 31, 40, 34}}, calls);
    // This ends at (6, 6) in each style, including SEGMENT_PAIRS, which takes the LineTo branch
    // here. The caller checks the current position against that point, so a call that moves the
    // position must stay last.
    if (calls == CHAINS_AND_BATCHES || calls == MANY_CHAINS) {
        cwLineChain(dc, within, 5);
    } else {
        MoveToEx(dc, within[0].x, within[0].y, nullptr);
        for (int i = 1; i < 5; ++i)
            LineTo(dc, within[i].x, within[i].y);
    }
    SelectObject(dc, pen);
    DeleteObject(dotted);
}

struct DirectCase {
    int rop;
    POINT origin;  // the window origin: a mapping that moves every point
};

class DirectDrawing : public ::testing::TestWithParam<DirectCase> {};

// One rectangle of clip lets the primitives write the rows directly; a clip
// of two rectangles takes the general path. Where both clips let pixels
// through the two must agree, and one PolyPolyline of separate lines, one
// chain of lines and one batch of rectangles must draw what the same lines
// and rectangles drawn one by one draw.
TEST_P(DirectDrawing, MatchesTheGeneralPathAndLineByLine) {
    struct Run {
        StrokeCalls calls;
        bool twoPieces;
    };
    // The order is tied to the comparisons at the end: run 0 is the reference and the others are
    // addressed by index.
    const Run runs[] = {{ONE_BY_ONE, false},         {SEGMENT_PAIRS, false}, {CHAINS_AND_BATCHES, false},
                        {SEGMENT_PAIRS, true},         {CHAINS_AND_BATCHES, true}, {MANY_CHAINS, false},
                        {MANY_CHAINS, true}};
    const int kRuns = (int)std::size(runs);
    std::vector<uint32_t> results[kRuns];
    for (int k = 0; k < kRuns; ++k) {
        GdiSurface s(36, 36);
        s.fillVaried();
        HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 127, 255));
        HGDIOBJ oldPen = SelectObject(s.dc, pen);
        HGDIOBJ oldBrush = SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
        HRGN clip = CreateRectRgn(2, 2, 33, 33);
        if (runs[k].twoPieces) {
            // A second piece far from the first makes the clip complex.
            HRGN corner = CreateRectRgn(34, 34, 36, 36);
            // The second piece lies outside the 33 by 33 pixels compared below, so it changes the
            // clip's shape but not the result.
            CombineRgn(clip, clip, corner, RGN_OR);
            DeleteObject(corner);
        }
        // The clip is taken in device units, so the window origin set afterwards shifts the
        // drawing but not the clip.
        SelectClipRgn(s.dc, clip);
        DeleteObject(clip);
        SetROP2(s.dc, GetParam().rop);
        SetWindowOrg(s.dc, GetParam().origin.x, GetParam().origin.y);
        drawStrokes(s.dc, runs[k].calls);
        POINT end;
        MoveToEx(s.dc, 0, 0, &end);
        EXPECT_EQ(6, end.x) << "run " << k << ": the current position ends at the last point";
        EXPECT_EQ(6, end.y) << "run " << k;
        SelectObject(s.dc, oldPen);
        SelectObject(s.dc, oldBrush);
        DeleteObject(pen);
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 33; ++x)
                results[k].push_back(s.px(x, y));
    }
    EXPECT_EQ(results[0], results[1]) << "PolyPolyline against LineTo";
    EXPECT_EQ(results[0], results[2]) << "chains and batches against one by one";
    EXPECT_EQ(results[0], results[3]) << "one clip rectangle against two";
    EXPECT_EQ(results[0], results[4]) << "chains and batches on two clip rectangles";
    EXPECT_EQ(results[0], results[5]) << "several chains in one call";
    EXPECT_EQ(results[0], results[6]) << "several chains in one call on two clip rectangles";
}

// Operations that depend on the destination expose double drawing, which R2_COPYPEN hides. The
// shifted cases move the strokes against the clip: origin (-3, 2) puts logical (6, 6) on device
// (9, 4).
INSTANTIATE_TEST_SUITE_P(
    Rops, DirectDrawing,
    ::testing::Values(DirectCase{R2_COPYPEN, {0, 0}}, DirectCase{R2_NOTXORPEN, {0, 0}},
                      DirectCase{R2_XORPEN, {0, 0}}, DirectCase{R2_MERGEPEN, {0, 0}},
                      DirectCase{R2_NOT, {0, 0}}, DirectCase{R2_MASKPENNOT, {0, 0}},
                      DirectCase{R2_NOTXORPEN, {-3, 2}}, DirectCase{R2_COPYPEN, {4, -1}}));

}  // namespace
