// DC state: mapping modes, SaveDC/RestoreDC, clipping, object lifetime.
#include <gtest/gtest.h>

#include "tests/platform/gdi_surface.h"

namespace {

// These tests draw through device contexts onto small images and then read back pixels or state,
// so each rule is checked by its visible effect. A table of mapping cases feeds one parameterised
// test, which sets origins and extents, maps a point and, where possible, maps it back. The other
// tests set, save or replace state and often use the old value a call returns as the way to read
// it. Objects are put back or the DC is deleted before the objects themselves are deleted, except
// where that very order is being tested.
struct MapCase {
    const char *name;
    POINT wOrg;
    SIZE wExt;
    POINT vOrg;
    SIZE vExt;
    POINT logical;
    POINT device;
};

// Runs once per MapCase; the suite's last argument turns the case name into the test name, so
// names must be unique and hold only letters, digits and underscores.
class Anisotropic : public ::testing::TestWithParam<MapCase> {};

TEST_P(Anisotropic, MapsLogicalToDeviceAsSet) {
    const MapCase c = GetParam();
    GdiSurface s(4, 4);
    // The mode comes first because MM_TEXT ignores new extents, so setting them before the mode
    // would leave the scale at 1:1.
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowOrgEx(s.dc, c.wOrg.x, c.wOrg.y, nullptr);
    SetWindowExtEx(s.dc, c.wExt.cx, c.wExt.cy, nullptr);
    SetViewportOrgEx(s.dc, c.vOrg.x, c.vOrg.y, nullptr);
    SetViewportExtEx(s.dc, c.vExt.cx, c.vExt.cy, nullptr);
    POINT p = c.logical;
    // The mapping is (logical - window origin) * viewport extent / window extent + viewport
    // origin, and the result replaces p.
    ASSERT_TRUE(LPtoDP(s.dc, &p, 1));
    EXPECT_EQ(p.x, c.device.x);
    EXPECT_EQ(p.y, c.device.y);
    // when a logical unit is at least a pixel, DPtoLP gives the logical point back
    if (std::abs(c.vExt.cx) >= std::abs(c.wExt.cx) && std::abs(c.vExt.cy) >= std::abs(c.wExt.cy)) {
        // p still holds the device point here. Shrinking cases are left out because several
        // logical points share a pixel: "third" takes 4 to 1, and 1 would come back as 3.
        ASSERT_TRUE(DPtoLP(s.dc, &p, 1));
        EXPECT_EQ(p.x, c.logical.x);
        EXPECT_EQ(p.y, c.logical.y);
    }
}

// Two cases traced: "origins" gives (101 - 100) * 3 + 5 = 8 and (49 - 50) * 2 + 6 = 4;
// "char_scale" gives (1050 + 210) * 800 / 8400 = 120. In "third", 4 / 3 rounds down to 1 and 5 / 3
// rounds up to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Anisotropic,
    ::testing::Values(
        MapCase{"identity", {0, 0}, {1, 1}, {0, 0}, {1, 1}, {7, -3}, {7, -3}},
        MapCase{"double", {0, 0}, {10, 10}, {0, 0}, {20, 20}, {3, 4}, {6, 8}},
        MapCase{"origins", {100, 50}, {1, 1}, {5, 6}, {3, 2}, {101, 49}, {8, 4}},
        MapCase{"y_up", {0, 0}, {1, 1}, {0, 100}, {1, -1}, {10, 30}, {10, 70}},
        // 7 * 2 / 4 = 3.5 rounds away from zero; -7 * 2 / 4 = -3.5 too
        MapCase{"half_up", {0, 0}, {4, 4}, {0, 0}, {2, 2}, {7, -7}, {4, -4}},
        MapCase{"third", {0, 0}, {3, 3}, {0, 0}, {1, 1}, {4, 5}, {1, 2}},
        // the program's character scale: 1008 / 96 = 10.5 logical units per pixel
        MapCase{"char_scale", {-210, 0}, {8400, 6300}, {0, 0}, {800, 600}, {1050, 2100}, {120, 200}}),
    [](const auto &info) { return std::string(info.param.name); });

// The scale is 20 / 10 = 2 with x moved by 1, so logical x 1 and 4 become 3 and 9, and y 1 and 3
// become 2 and 6. The right and bottom edges are exclusive, so the last column drawn is 8 and the
// last row is 5.
TEST(Mapping, RectangleLandsOnTheMappedPixels) {
    GdiSurface s(20, 20);
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowExtEx(s.dc, 10, 10, nullptr);
    SetViewportExtEx(s.dc, 20, 20, nullptr);
    SetViewportOrgEx(s.dc, 1, 0, nullptr);
    // Without a brush the interior stays as it was, so only the outline adds to the pixel count
    // below.
    SelectObject(s.dc, GetStockObject(NULL_BRUSH));
    Rectangle(s.dc, 1, 1, 4, 3);  // device (3, 2) - (9, 6)
    EXPECT_EQ(s.px(3, 2), 0u);
    EXPECT_EQ(s.px(8, 2), 0u);
    EXPECT_EQ(s.px(8, 5), 0u);
    EXPECT_EQ(s.px(3, 5), 0u);
    EXPECT_EQ(s.px(9, 2), 0xFFFFFFu);
    EXPECT_EQ(s.px(3, 6), 0xFFFFFFu);
    // The outline is 6 wide and 4 high: two full rows of 6, plus two side columns of 2 between
    // them.
    EXPECT_EQ(s.count(0), 2 * 6 + 2 * 2);
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
}

// The older calls return the previous pair in one DWORD, x in the low word and y in the high word.
// Each value is therefore checked by the call that replaces it.
TEST(Mapping, ClassicCallsAnswerTheOldValuePacked) {
    GdiSurface s(4, 4);
    EXPECT_EQ(SetWindowOrg(s.dc, 3, -2), 0u);
    // -2 as a 16-bit word is 0xFFFE, and it must not spill into the low word that holds 3.
    EXPECT_EQ(SetWindowOrg(s.dc, 0, 0), (DWORD)(3 | (0xFFFEu << 16)));
    EXPECT_EQ(SetViewportOrg(s.dc, 5, 6), 0u);
    EXPECT_EQ(SetViewportOrg(s.dc, 0, 0), (DWORD)(5 | (6 << 16)));
    // MM_TEXT keeps its extents
    EXPECT_EQ(SetWindowExt(s.dc, 10, 20), (DWORD)(1 | (1 << 16)));
    // The repeated call still answers 1 by 1, which shows that the call before it changed nothing.
    EXPECT_EQ(SetWindowExt(s.dc, 10, 20), (DWORD)(1 | (1 << 16)));
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowExt(s.dc, 10, 20);
    EXPECT_EQ(SetWindowExt(s.dc, 1, 1), (DWORD)(10 | (20 << 16)));
    EXPECT_EQ(SetViewportExt(s.dc, 30, 40), (DWORD)(1 | (1 << 16)));
    EXPECT_EQ(SetViewportExt(s.dc, 1, 1), (DWORD)(30 | (40 << 16)));
}

// Window 100 by 100 against viewport 50 by -200 would give scales of 0.5 and 2. The smaller one
// wins for both axes, so the viewport becomes 50 by -50.
TEST(Mapping, IsotropicKeepsOneScale) {
    GdiSurface s(4, 4);
    SetMapMode(s.dc, MM_ISOTROPIC);
    SetWindowExtEx(s.dc, 100, 100, nullptr);
    SetViewportExtEx(s.dc, 50, -200, nullptr);
    SIZE v{0, 0};
    // This call is made for its last argument, which receives the extents in force before it,
    // already adjusted.
    SetViewportExtEx(s.dc, 50, -50, &v);
    EXPECT_EQ(v.cx, 50);
    EXPECT_EQ(v.cy, -50);  // the larger axis shrank, its sign kept
}

// Two levels are saved, then unwound once by relative and once by absolute number. Each attribute
// is changed after the first save, so a value that is not restored shows up as the changed one.
TEST(SaveRestore, RestoresEveryPartOfTheState) {
    GdiSurface s(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    int level = SaveDC(s.dc);
    EXPECT_EQ(level, 1);
    SetROP2(s.dc, R2_XORPEN);
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowExtEx(s.dc, 2, 2, nullptr);
    SetWindowOrgEx(s.dc, 4, 4, nullptr);
    SelectObject(s.dc, pen);
    SetTextColor(s.dc, RGB(1, 2, 3));
    SetBkMode(s.dc, TRANSPARENT);
    SetPolyFillMode(s.dc, WINDING);
    IntersectClipRect(s.dc, 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(s.dc), 2);
    SetROP2(s.dc, R2_NOT);
    // -1 means the most recent save, so only R2_NOT is undone and the changes made at the first
    // level stay.
    ASSERT_TRUE(RestoreDC(s.dc, -1));
    EXPECT_EQ(GetROP2(s.dc), R2_XORPEN);
    ASSERT_TRUE(RestoreDC(s.dc, level));
    EXPECT_EQ(GetROP2(s.dc), R2_COPYPEN);
    EXPECT_EQ(GetMapMode(s.dc), MM_TEXT);
    EXPECT_EQ(GetPolyFillMode(s.dc), ALTERNATE);
    // The setters return the old value, so this line and the next read the restored state while
    // overwriting it.
    EXPECT_EQ(SetBkMode(s.dc, OPAQUE), OPAQUE);
    EXPECT_EQ(SetTextColor(s.dc, 0), RGB(0, 0, 0));
    POINT p{3, 3};
    LPtoDP(s.dc, &p, 1);
    // An unchanged 3 shows that the window origin of 4 and the extent of 2 are gone.
    EXPECT_EQ(p.x, 3);
    RECT box;
    EXPECT_EQ(GetClipBox(s.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 10);
    // The returned handle tells which pen was selected. It is the stock pen again, so the red one
    // is free to be deleted below.
    EXPECT_EQ(SelectObject(s.dc, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    // Restoring level 1 also removed it from the stack, so a relative restore finds nothing.
    EXPECT_FALSE(RestoreDC(s.dc, -1)) << "nothing is saved any more";
    EXPECT_FALSE(RestoreDC(s.dc, 3));
    DeleteObject(pen);
}

// The visible area is the clip region cut by the base clip. Here x from 5 to 20 meets 0 to 10 and
// leaves 5 to 10.
TEST(Clipping, BaseClipIsWhatSelectClipRgnZeroReturnsTo) {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    HDC dc = cwCreateImageDC(&img, nullptr);
    cwSetDCBaseClip(dc, QRegion(0, 0, 10, 20));
    HRGN r = CreateRectRgn(5, 0, 20, 5);
    EXPECT_EQ(SelectClipRgn(dc, r), SIMPLEREGION);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 10);  // clip region within the base clip
    EXPECT_EQ(box.bottom, 5);
    // A null region drops the clip region only; the base clip still cuts at x = 10.
    SelectClipRgn(dc, nullptr);
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 20);
    // The rectangle covers the whole image on purpose, so the clip alone decides that column 9 is
    // painted and column 10 is not.
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(img.pixel(9, 19) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(10, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(PtVisible(dc, 9, 9));
    EXPECT_FALSE(PtVisible(dc, 10, 9));
    DeleteObject(r);
    DeleteDC(dc);
}

TEST(Clipping, RetargetKeepsTheState) {
    QImage a(4, 4, QImage::Format_RGB32), b(8, 8, QImage::Format_RGB32);
    a.fill(0xFFFFFFFFu);
    b.fill(0xFFFFFFFFu);
    HDC dc = cwCreateImageDC(&a, nullptr);
    // With this origin, logical 4 maps to 4 - (-2) = 6. Pixel (6, 6) lies outside the 4 by 4
    // image, so it shows both the new target and the kept origin.
    SetWindowOrgEx(dc, -2, -2, nullptr);
    cwRetargetDC(dc, &b);
    SetPixel(dc, 4, 4, RGB(0, 0, 0));
    EXPECT_EQ(b.pixel(6, 6) & 0xFFFFFF, 0u);
    DeleteDC(dc);
}

TEST(MemoryDC, StartsWithAOneByOneMonochromeBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(nullptr, 5, 5);
    // Selecting another bitmap is how the test gets hold of the one the DC started with.
    HGDIOBJ initial = SelectObject(dc, colour);
    ASSERT_NE(initial, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObject(initial, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // This puts the monochrome bitmap back for the next check and also releases the colour one, so
    // it can be deleted at the end.
    SelectObject(dc, initial);
    // compatible with a DC holding the monochrome bitmap: monochrome
    HBITMAP m = CreateCompatibleBitmap(dc, 3, 3);
    GetObject(m, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(m);
    DeleteDC(dc);
    DeleteObject(colour);
}

// Deleting a selected pen succeeds and makes its handle invalid at once, but the DC goes on
// drawing with it until another pen is selected.
TEST(Objects, DeletingASelectedObjectWaitsForItsRelease) {
    GdiSurface s(6, 6);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(s.dc, pen);
    EXPECT_TRUE(DeleteObject(pen));
    MoveToEx(s.dc, 0, 0, nullptr);
    LineTo(s.dc, 3, 0);
    // The image stores red as 0xFF0000, whereas the value made by RGB(255, 0, 0) has red in its
    // low byte.
    EXPECT_EQ(s.px(1, 0), 0xFF0000u) << "the selected pen still draws";
    LOGPEN lp;
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), 0) << "the handle is no longer accepted";
    // The previous pen no longer has a valid handle, so there is none to return.
    EXPECT_EQ(SelectObject(s.dc, old), nullptr);
    // Deleting a stock object reports success but has no effect, as the next line shows.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObject(GetStockObject(BLACK_PEN), sizeof lp, &lp), (int)sizeof lp);
    EXPECT_FALSE(DeleteObject(pen));
}

// Each kind of object has its own slot: changing the brush leaves the pen alone, and the call
// answers the handle last held in that slot.
TEST(Objects, SelectObjectAnswersThePreviousOfItsKind) {
    GdiSurface s(4, 4);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(SelectObject(s.dc, b), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(s.dc, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(s.dc, GetStockObject(WHITE_BRUSH)), b);
    HRGN r = CreateRectRgn(0, 0, 2, 2);
    // A region is the exception, as the result is the kind of region and not a previous handle.
    EXPECT_EQ((intptr_t)SelectObject(s.dc, r), (intptr_t)SIMPLEREGION);
    LOGBRUSH lb;
    ASSERT_EQ(GetObject(b, sizeof lb, &lb), (int)sizeof lb);
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    EXPECT_EQ(lb.lbStyle, (UINT)BS_SOLID);
    DeleteObject(r);
    DeleteObject(b);
}

TEST(Palettes, KeepTheirEntries) {
    struct {
        LOGPALETTE lp;
        // LOGPALETTE itself ends in an array of one entry; these two extend the buffer to the
        // three that palNumEntries announces.
        PALETTEENTRY more[2];
    } buf{};
    buf.lp.palVersion = 0x300;
    buf.lp.palNumEntries = 3;
    PALETTEENTRY *e = buf.lp.palPalEntry;
    e[0] = {1, 2, 3, 0};
    e[1] = {4, 5, 6, 0};
    e[2] = {7, 8, 9, 0};
    HPALETTE pal = CreatePalette(&buf.lp);
    ASSERT_NE(pal, nullptr);
    // With no buffer and a count of zero, the call answers the size of the palette.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3u);
    PALETTEENTRY in{10, 11, 12, 0};
    // Five entries are asked for from index 2, but only one is left, so only one is read from the
    // single source entry.
    EXPECT_EQ(SetPaletteEntries(pal, 2, 5, &in), 1u);
    PALETTEENTRY out[3];
    // The count is cut the same way: from index 1 there are two entries, the original second one
    // and the one just replaced.
    EXPECT_EQ(GetPaletteEntries(pal, 1, 5, out), 2u);
    EXPECT_EQ(out[0].peRed, 4);
    EXPECT_EQ(out[1].peRed, 10);
    GdiSurface s(2, 2);
    HPALETTE old = SelectPalette(s.dc, pal, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_NE(RealizePalette(s.dc), 0xFFFFFFFFu);
    // Selecting the old palette back releases pal before it is deleted.
    EXPECT_EQ(SelectPalette(s.dc, old, FALSE), pal);
    DeleteObject(pal);
}

}  // namespace
