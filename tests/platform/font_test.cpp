// Fonts: metrics of interface fonts, text output without anti-aliasing, the
// outline-font provider, font resources.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/platform/gdi_surface.h"

namespace {

// Checks font selection, measurement and text drawing on small in-memory surfaces. A scoped helper
// selects a font, the tests query its metrics or draw with it, and the pixels or numbers are
// compared with relations between ascent, descent and extent rather than fixed glyph shapes. For
// outline fonts a fake provider with simple arithmetic is registered, so that exact results can be
// worked out by hand.
const uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

// Creates and selects a font, then restores the old one before deleting it. Declare it after its
// surface: destruction runs in reverse, so the device context still exists at that point.
struct FontInDC {
    HDC dc;
    HFONT font;
    HGDIOBJ old;
    FontInDC(HDC d, int height, const char *face, int weight = FW_NORMAL) : dc(d) {
        font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
        old = SelectObject(dc, font);
    }
    ~FontInDC() {
        SelectObject(dc, old);
        DeleteObject(font);
    }
};

TEST(InterfaceFont, EmHeightGivesMetricsAroundIt) {
    GdiSurface s(4, 4);
    FontInDC f(s.dc, -20, "Helv");
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(s.dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 20);
    EXPECT_LE(tm.tmHeight, 30);
    // A negative height asks for the em size, here 20; whatever the cell has beyond that is
    // internal leading.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);
    char face[LF_FACESIZE];
    EXPECT_EQ(GetTextFace(s.dc, sizeof face, face), 4);
    EXPECT_STREQ(face, "Helv");
}

// A positive height asks for the whole cell, ascent plus descent, instead of the em.
TEST(InterfaceFont, CellHeightGivesThatHeight) {
    GdiSurface s(4, 4);
    FontInDC f(s.dc, 24, "Helv");
    TEXTMETRIC tm{};
    GetTextMetrics(s.dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 24, 1);
}

TEST(TextOut, DrawsOnlyTextColourWithoutAntiAliasing) {
    GdiSurface s(80, 30);
    FontInDC f(s.dc, -18, "Helv");
    SetBkMode(s.dc, TRANSPARENT);
    SetTextColor(s.dc, RGB(255, 0, 0));
    ASSERT_TRUE(TextOut(s.dc, 2, 2, "Wag", 3));
    // Anti-aliased edges would add blends of red and white, so the set would hold more than two
    // colours.
    std::set<uint32_t> colours;
    for (uint32_t p : s.pixels())
        colours.insert(p);
    EXPECT_EQ(colours, (std::set<uint32_t>{kWhite, 0xFF0000u}));
}

TEST(TextOut, OpaqueModeFillsTheCell) {
    GdiSurface s(80, 30);
    FontInDC f(s.dc, -16, "Helv");
    SetBkColor(s.dc, RGB(0, 0, 255));
    TextOut(s.dc, 3, 4, "ii", 2);
    SIZE ext{};
    GetTextExtentPoint(s.dc, "ii", 2, &ext);
    EXPECT_EQ(s.px(3, 4), 0x0000FFu);
    // The extent is exclusive: the cell's last column is 3 + cx - 1, and the next one must still
    // be white.
    EXPECT_EQ(s.px(3 + ext.cx - 1, 4 + ext.cy - 1), 0x0000FFu);
    EXPECT_EQ(s.px(3 + ext.cx, 4), kWhite);
    EXPECT_EQ(s.px(3, 4 + ext.cy), kWhite);
}

// The lowest row with ink, or -1.
int lowestInk(GdiSurface &s) {
    for (int y = s.h - 1; y >= 0; y--)
        for (int x = 0; x < s.w; x++)
            if (s.px(x, y) != kWhite)
                return y;
    return -1;
}

// The reference row is 40 in each case. Top alignment puts the baseline at 40 + ascent, baseline
// alignment at 40 and bottom alignment at 40 - descent; the last ink row of "H" is one above it.
TEST(TextOut, AlignmentPlacesTheReferencePoint) {
    TEXTMETRIC tm{};
    int bottoms[3];
    const UINT aligns[3] = {TA_TOP, TA_BASELINE, TA_BOTTOM};
    for (int i = 0; i < 3; i++) {
        GdiSurface s(60, 80);
        FontInDC f(s.dc, -20, "Helv");
        GetTextMetrics(s.dc, &tm);
        SetBkMode(s.dc, TRANSPARENT);
        SetTextAlign(s.dc, aligns[i]);
        TextOut(s.dc, 5, 40, "H", 1);
        bottoms[i] = lowestInk(s);
    }
    // "H" sits on the baseline
    EXPECT_EQ(bottoms[0], 40 + tm.tmAscent - 1);
    EXPECT_EQ(bottoms[1], 39);
    EXPECT_EQ(bottoms[2], 40 - tm.tmDescent - 1);
}

// With TA_UPDATECP the passed (50, 50) is ignored and the text starts at (7, 3); afterwards x has
// moved on by the text's width.
TEST(TextOut, UpdateCPMovesTheCurrentPosition) {
    GdiSurface s(100, 30);
    FontInDC f(s.dc, -14, "Helv");
    SetTextAlign(s.dc, TA_UPDATECP);
    MoveToEx(s.dc, 7, 3, nullptr);
    TextOut(s.dc, 50, 50, "abc", 3);
    SIZE ext{};
    GetTextExtentPoint(s.dc, "abc", 3, &ext);
    POINT cur{};
    MoveToEx(s.dc, 0, 0, &cur);
    EXPECT_EQ(cur.x, 7 + ext.cx);
    EXPECT_EQ(cur.y, 3);
    int inCell = 0, outside = 0;
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++)
            if (s.px(x, y) != kWhite)
                (x >= 7 && x < 7 + ext.cx && y >= 3 && y < 3 + ext.cy ? inCell : outside)++;
    EXPECT_GT(inCell, 0) << "drawn at the current position";
    EXPECT_EQ(outside, 0);
}

// A provider with made-up numbers: ascent 0.8 em, descent 0.25 em, each
// advance (code % 7 + 3) / 10 em, all rounded down.
int fakeIsOutline(const char *face, int, int) { return strcmp(face, "Fakeface") == 0; }
int fakeMetrics(const char *face, int, int, int px, int *asc, int *desc) {
    *asc = px * 8 / 10;
    *desc = px / 4;
    return 1;
}
// The range includes last. At 40 pixels 'A' (65) gives 65 % 7 = 2 and an advance of 40 * 5 / 10 =
// 20.
int fakeAdvances(const char *, int, int, int px, int first, int last, int *out) {
    for (int c = first; c <= last; c++)
        out[c - first] = px * (c % 7 + 3) / 10;
    return 1;
}
const CWOutlineFontProvider kFake = {fakeIsOutline, fakeMetrics, fakeAdvances};

class OutlineFont : public ::testing::Test {
protected:
    void SetUp() override { cwSetOutlineFontProvider(&kFake); }
    // The provider is not tied to a device context, so it is taken out again to keep later tests
    // off the fake numbers.
    void TearDown() override { cwSetOutlineFontProvider(nullptr); }
};

// Logical -80 maps to 40 pixels, where the fake ascent is 32 and the descent 10. Results come back
// in logical units, twice as large: 64, 20 and a height of 84.
TEST_F(OutlineFont, MetricsAndWidthsComeFromTheProviderThroughTheMapping) {
    GdiSurface s(4, 4);
    // two logical units per pixel on both axes
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowExtEx(s.dc, 200, 200, nullptr);
    SetViewportExtEx(s.dc, 100, 100, nullptr);
    FontInDC f(s.dc, -80, "Fakeface", FW_BOLD);
    char face[LF_FACESIZE];
    // Starting italic at -1 shows that the call really writes the 0 expected below.
    int weight = 0, italic = -1, height = 0;
    ASSERT_TRUE(cwGetDCFont(s.dc, face, sizeof face, &weight, &italic, &height));
    EXPECT_STREQ(face, "Fakeface");
    EXPECT_EQ(weight, FW_BOLD);
    EXPECT_EQ(italic, 0);
    EXPECT_EQ(height, 40);
    TEXTMETRIC tm{};
    GetTextMetrics(s.dc, &tm);
    EXPECT_EQ(tm.tmAscent, 32 * 2);
    EXPECT_EQ(tm.tmDescent, 10 * 2);
    EXPECT_EQ(tm.tmHeight, 42 * 2);
    int w[3];
    ASSERT_TRUE(GetCharWidth(s.dc, 'A', 'C', w));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(w[i], 2 * (40 * (('A' + i) % 7 + 3) / 10)) << i;
    SIZE ext{};
    GetTextExtentPoint(s.dc, "ABC", 3, &ext);
    EXPECT_EQ(ext.cx, w[0] + w[1] + w[2]);
}

TEST_F(OutlineFont, OtherFacesStillMeasureThroughTheToolkit) {
    GdiSurface s(4, 4);
    FontInDC f(s.dc, -20, "Helv");
    TEXTMETRIC tm{};
    GetTextMetrics(s.dc, &tm);
    // The fake provider would answer 20 * 8 / 10 = 16, so another value shows that it was not
    // asked for this face.
    EXPECT_NE(tm.tmAscent, 16);
    int height = 0;
    cwGetDCFont(s.dc, nullptr, 0, nullptr, nullptr, &height);
    EXPECT_EQ(height, 20);
}

TEST(FontResources, AddAndRemove) {
    EXPECT_EQ(AddFontResource("/nonexistent/font.ttf"), 0);
    const char *dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The part that needs a real font runs just where this file is installed. One add is matched
    // by one remove, so the second remove must fail.
    if (FILE *f = fopen(dejavu, "rb")) {
        fclose(f);
        EXPECT_GT(AddFontResource(dejavu), 0);
        EXPECT_TRUE(RemoveFontResource(dejavu));
        EXPECT_FALSE(RemoveFontResource(dejavu));
    }
}

TEST(Fonts, GetObjectGivesTheLogicalFont) {
    HFONT f = CreateFont(-33, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times");
    LOGFONT lf{};
    // GetObject answers the number of bytes written, and the height comes back with its sign as it
    // was given.
    ASSERT_EQ(GetObject(f, sizeof lf, &lf), (int)sizeof lf);
    EXPECT_EQ(lf.lfHeight, -33);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_STREQ(lf.lfFaceName, "Times");
    DeleteObject(f);
}

}  // namespace
