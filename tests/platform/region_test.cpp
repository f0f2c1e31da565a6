// Regions: combining, hit tests, polygon and ellipse regions.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/internal.h"

namespace {

// Checks regions by the kind a call answers and by probing single pixels. The combining modes run
// from a table over two fixed overlapping squares, while the other tests build rectangle, polygon,
// ellipse or Qt-made regions and compare them by box, by pixel or as whole regions. Handles come
// from the create calls, and the test that made them deletes them at its end.
struct Probe {
    int x, y;
    bool in;
};

// The kind tells whether the result is one rectangle: the overlap of the two squares is one,
// (5,5)-(10,10), but their union has a stepped outline and counts as complex.
struct CombineCase {
    const char *name;
    int mode;
    int kind;
    std::vector<Probe> probes;
};

class Combine : public ::testing::TestWithParam<CombineCase> {};

// a = (0,0)-(10,10), b = (5,5)-(15,15)
TEST_P(Combine, AnswersTheKindAndTheRightPixels) {
    const CombineCase &c = GetParam();
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
    // The destination must already be a region; it starts empty, and CombineRgn replaces what it
    // holds.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind);
    for (const Probe &p : c.probes)
        EXPECT_EQ(PtInRegion(out, p.x, p.y) != 0, p.in) << c.name << " " << p.x << "," << p.y;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Combine,
    ::testing::Values(
        CombineCase{"and", RGN_AND, SIMPLEREGION, {{5, 5, true}, {9, 9, true}, {10, 9, false}, {4, 5, false}}},
        CombineCase{"or", RGN_OR, COMPLEXREGION, {{0, 0, true}, {14, 14, true}, {14, 0, false}, {15, 15, false}}},
        CombineCase{"xor", RGN_XOR, COMPLEXREGION, {{0, 0, true}, {7, 7, false}, {12, 12, true}}},
        CombineCase{"diff", RGN_DIFF, COMPLEXREGION, {{0, 0, true}, {7, 7, false}, {12, 12, false}, {9, 4, true}}},
        CombineCase{"copy", RGN_COPY, SIMPLEREGION, {{0, 0, true}, {12, 12, false}}}),
    [](const auto &info) { return std::string(info.param.name); });

// The rectangles share only the edge x = 2, which belongs to the second one. The destination
// starts with one pixel, so the null kind from GetRgnBox shows that the old contents were dropped.
TEST(Combine, DisjointAndGivesNullRegion) {
    HRGN a = CreateRectRgn(0, 0, 2, 2), b = CreateRectRgn(2, 0, 4, 2), out = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), NULLREGION);
    RECT box;
    EXPECT_EQ(GetRgnBox(out, &box), NULLREGION);
    EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_OR), ERROR);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
}

TEST(RectRegions, BoxOffsetAndTests) {
    HRGN r = CreateRectRgn(8, 6, 2, 1);  // corners in either order
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(box.bottom, 6);
    EXPECT_EQ(OffsetRgn(r, 10, -1), SIMPLEREGION);
    GetRgnBox(r, &box);
    EXPECT_EQ(box.left, 12);
    EXPECT_EQ(box.top, 0);
    // After the offset the region is (12,0)-(18,5). A rectangle starting at x = 18 misses it,
    // while one starting at (17,4) shares exactly the last pixel.
    RECT touching{18, 0, 20, 5}, overlapping{17, 4, 30, 30};
    EXPECT_FALSE(RectInRegion(r, &touching));
    EXPECT_TRUE(RectInRegion(r, &overlapping));
    SetRectRgn(r, 0, 0, 3, 3);
    HRGN a = CreateRectRgn(0, 0, 3, 1), b = CreateRectRgn(0, 1, 3, 3), u = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(u, a, b, RGN_OR);
    EXPECT_TRUE(EqualRgn(r, u)) << "the same pixels made in two ways";
    EXPECT_FALSE(EqualRgn(r, a));
    for (HRGN h : {r, a, b, u})
        DeleteObject(h);
}

// The star's outline winds twice around its middle. ALTERNATE counts crossings and leaves (20,20)
// out, WINDING keeps it in, and the tip at (20,5) is inside under both.
TEST(PolygonRegions, FillModesDifferInTheOverlap) {
    POINT star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
    EXPECT_FALSE(PtInRegion(alt, 20, 20));
    EXPECT_TRUE(PtInRegion(wind, 20, 20));
    EXPECT_TRUE(PtInRegion(alt, 20, 5));
    EXPECT_TRUE(PtInRegion(wind, 20, 5));
    EXPECT_FALSE(PtInRegion(wind, 2, 36));
    DeleteObject(alt);
    DeleteObject(wind);
}

// Two triangles split a 10 by 10 square along x + y = 10. Pixel (8,0) has its centre at (8.5,0.5),
// sum 9, so it is in the upper one. An empty intersection and a union equal to the square prove
// that no pixel is doubled or lost.
TEST(PolygonRegions, PixelCentreRuleSharesNoPixelBetweenNeighbours) {
    POINT upper[] = {{0, 0}, {10, 0}, {0, 10}}, lower[] = {{10, 0}, {10, 10}, {0, 10}};
    HRGN a = CreatePolygonRgn(upper, 3, ALTERNATE), b = CreatePolygonRgn(lower, 3, ALTERNATE);
    // centre (9.5, 0.5) lies on the slanted edge: it belongs to the lower triangle
    EXPECT_TRUE(PtInRegion(a, 8, 0));
    EXPECT_FALSE(PtInRegion(a, 9, 0));
    EXPECT_TRUE(PtInRegion(b, 9, 0));
    HRGN both = CreateRectRgn(0, 0, 0, 0), square = CreateRectRgn(0, 0, 10, 10);
    EXPECT_EQ(CombineRgn(both, a, b, RGN_AND), NULLREGION);
    CombineRgn(both, a, b, RGN_OR);
    EXPECT_TRUE(EqualRgn(both, square));
    for (HRGN h : {a, b, both, square})
        DeleteObject(h);
}

TEST(PolygonRegions, PolyPolygonWithAHole) {
    POINT pts[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
    // Cuts the point list into two squares of four corners. The inner one lies inside the outer
    // one, so ALTERNATE turns it into a hole.
    int counts[] = {4, 4};
    HRGN r = CreatePolyPolygonRgn(pts, counts, 2, ALTERNATE);
    EXPECT_TRUE(PtInRegion(r, 2, 2));
    EXPECT_FALSE(PtInRegion(r, 10, 10));
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 20);
    DeleteObject(r);
}

TEST(EllipticRegions, SymmetricAroundTheCentre) {
    HRGN r = CreateEllipticRgn(0, 0, 21, 13);
    QRegion q = cwRegionOf(r);
    int area = 0;
    for (int y = 0; y < 13; y++)
        for (int x = 0; x < 21; x++) {
            bool in = q.contains(QPoint(x, y));
            area += in;
            // Columns run from 0 to 20 and rows from 0 to 12, so 20 - x and 12 - y are the
            // mirrored pixels.
            EXPECT_EQ(in, q.contains(QPoint(20 - x, y)));
            EXPECT_EQ(in, q.contains(QPoint(x, 12 - y)));
        }
    EXPECT_TRUE(PtInRegion(r, 10, 6));
    EXPECT_TRUE(PtInRegion(r, 0, 6));
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    // The exact ellipse area is about 214.4; the tolerance allows for whole pixels along the
    // curved edge.
    EXPECT_NEAR(area, 3.14159 * 10.5 * 6.5, 12);
    DeleteObject(r);
}

TEST(Regions, InternalConversionKeepsThePixels) {
    QRegion q = QRegion(0, 0, 4, 4) | QRegion(10, 0, 2, 2);
    HRGN r = cwCreateRegion(q);
    EXPECT_EQ(cwRegionOf(r), q);
    // Replaces the contents behind the same handle, so the pixel at (0,0) from the first shape
    // must be gone.
    cwSetRegion(r, QRegion(1, 1, 1, 1));
    EXPECT_TRUE(PtInRegion(r, 1, 1));
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    DeleteObject(r);
    EXPECT_FALSE(PtInRegion(r, 1, 1)) << "a deleted region answers nothing";
}

}  // namespace
