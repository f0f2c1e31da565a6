// CMYK and RGB conversions and the Standard palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "colour/palette.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "tests/colour/palette_strings.h"

namespace {

// Checks both colour conversions against tables of worked values, then the standard palette, which
// lives in two global memory blocks: a colour table of CMYK percentages and a logical palette of
// RGB bytes. The conversion cases run through parameterised fixtures, one test per row. The
// palette tests keep both handles in their fixture, which frees them and compares the block count
// with the one taken at the start. Changing the strings or the table before a call shows which
// source decides a colour: makeStandardPalette reads the strings, colorTableToLogPalette the
// table.
struct ToRGBCase {
    int c, m, y, k;
    int r, g, b;
};

class CMYKtoRGBTest : public PaletteStringsFixture, public ::testing::WithParamInterface<ToRGBCase> {};

TEST_P(CMYKtoRGBTest, GivesTheScreenColour) {
    const ToRGBCase &t = GetParam();
    COLORREF rgb = CMYKtoRGB(t.c, t.m, t.y, t.k);
    EXPECT_EQ(GetRValue(rgb), t.r);
    EXPECT_EQ(GetGValue(rgb), t.g);
    EXPECT_EQ(GetBValue(rgb), t.b);
}

// The values fit 255 * (100 - ink - black) / 100, rounded to nearest: 50 gives 127.5 and so 128,
// 25 gives 191.25 and so 191. With inks 0, 50, 100 and black 25 the remainders are 75, 25 and -25,
// hence 191, 64 and 0.
INSTANTIATE_TEST_SUITE_P(
    Colours, CMYKtoRGBTest,
    ::testing::Values(ToRGBCase{100, 100, 100, 0, 0, 0, 0}, ToRGBCase{0, 0, 0, 100, 0, 0, 0},
                      ToRGBCase{0, 0, 0, 0, 255, 255, 255}, ToRGBCase{50, 0, 0, 0, 128, 255, 255},
                      ToRGBCase{25, 25, 25, 0, 191, 191, 191},
                      // black and a colour together below zero stay at zero
                      ToRGBCase{0, 50, 100, 25, 191, 64, 0}, ToRGBCase{60, 60, 60, 60, 0, 0, 0},
                      // percentages outside 0..100 are held at the ends
                      ToRGBCase{150, -20, 0, 0, 0, 255, 255}));

struct ToCMYKCase {
    // k stands with the inputs because it is both passed in and expected back unchanged.
    int r, g, b, k;
    int c, m, y;
};

class RGBtoCMYKTest : public PaletteStringsFixture,
                      public ::testing::WithParamInterface<ToCMYKCase> {};

TEST_P(RGBtoCMYKTest, GivesPercentagesAndKeepsBlack) {
    const ToCMYKCase &t = GetParam();
    const CWCMYK *cmyk = RGBtoCMYK(RGB(t.r, t.g, t.b), t.k);
    EXPECT_EQ(cmyk->c, t.c);
    EXPECT_EQ(cmyk->m, t.m);
    EXPECT_EQ(cmyk->y, t.y);
    EXPECT_EQ(cmyk->k, t.k);
}

// Black is taken off each ink and the result stops at zero. Red with k 50 has inks 0, 100, 100,
// which become 0, 50, 50; black with k 100 ends with no ink at all.
INSTANTIATE_TEST_SUITE_P(Colours, RGBtoCMYKTest,
                         ::testing::Values(ToCMYKCase{192, 192, 192, 0, 25, 25, 25},
                                           ToCMYKCase{0, 0, 0, 0, 100, 100, 100},
                                           ToCMYKCase{255, 255, 255, 0, 0, 0, 0},
                                           ToCMYKCase{128, 0, 255, 0, 50, 100, 0},
                                           ToCMYKCase{255, 0, 0, 50, 0, 50, 50},
                                           ToCMYKCase{0, 0, 0, 100, 0, 0, 0}));

// Whole percentages lose precision: 192 needs 24.7 percent ink, stored as 25, and 25 percent
// converts to 191.25, so 191 comes back.
TEST_F(PaletteStringsFixture, SilverConvertsAndComesBackOneLower) {
    const CWCMYK *cmyk = RGBtoCMYK(RGB(192, 192, 192), 0);
    COLORREF back = CMYKtoRGB(cmyk->c, cmyk->m, cmyk->y, cmyk->k);
    EXPECT_EQ(back, RGB(191, 191, 191));
}

// The Standard palette: colour strings, the table's CMYK and the unchanged RGB.
const int kStandard[16][7] = {
    {0, 0, 0, 100, 100, 100, 0},     {255, 255, 255, 0, 0, 0, 0},  {255, 0, 0, 0, 100, 100, 0},
    {0, 255, 0, 100, 0, 100, 0},     {0, 0, 255, 100, 100, 0, 0},  {0, 255, 255, 100, 0, 0, 0},
    {255, 0, 255, 0, 100, 0, 0},     {255, 255, 0, 0, 0, 100, 0},  {128, 128, 128, 50, 50, 50, 0},
    {192, 192, 192, 25, 25, 25, 0},  {128, 0, 0, 50, 100, 100, 0}, {0, 128, 0, 100, 50, 100, 0},
    {0, 0, 128, 100, 100, 50, 0},    {0, 128, 128, 100, 50, 50, 0}, {128, 0, 128, 50, 100, 50, 0},
    {128, 128, 0, 50, 50, 100, 0}};

class StandardPaletteTest : public PaletteStringsFixture {
protected:
    void SetUp() override {
        PaletteStringsFixture::SetUp();
        // Counted after the base set-up and compared before the base tear-down, so that blocks the
        // base fixture may hold stay out of the balance.
        blocksBefore = cwGlobalBlockCount();
    }
    void TearDown() override {
        if (table)
            GlobalFree(table);
        if (logPal)
            GlobalFree(logPal);
        // The hook outlives a test that stops early, so it is switched off here for the tests that
        // follow.
        cwHookFailAllocation(0);
        EXPECT_EQ(cwGlobalBlockCount(), blocksBefore);
        PaletteStringsFixture::TearDown();
    }
    // Steps to the entries by byte offset, because LOGPALETTE declares an array of one entry while
    // the block holds sixteen.
    const PALETTEENTRY *entries(const LOGPALETTE *lp) {
        return (const PALETTEENTRY *)((const char *)lp + offsetof(LOGPALETTE, palPalEntry));
    }
    HGLOBAL table = 0, logPal = 0;
    DWORD blocksBefore = 0;
};

TEST_F(StandardPaletteTest, HoldsTheSixteenStandardColours) {
    // The handles go into the fixture's members, so TearDown frees them even when a later ASSERT
    // leaves the test.
    ASSERT_TRUE(makeStandardPalette(&table, &logPal));
    EXPECT_EQ(GlobalSize(table), (DWORD)CW_COLOR_TABLE_BYTES);
    EXPECT_EQ(GlobalSize(logPal), (DWORD)CW_LOG_PALETTE_BYTES);
    const CWColorTable *t = (const CWColorTable *)GlobalLock(table);
    const LOGPALETTE *lp = (const LOGPALETTE *)GlobalLock(logPal);
    ASSERT_TRUE(t && lp);
    EXPECT_EQ(t->header[0], 0);
    EXPECT_EQ(t->header[1], 16);
    EXPECT_EQ(lp->palVersion, 0x300);
    EXPECT_EQ(lp->palNumEntries, 16);
    for (int i = 0; i < 16; i++) {
        // Columns 0 to 2 are the RGB expected in the logical palette, 3 to 6 the CMYK expected in
        // the table. Silver has 192 beside 25 percent, so this RGB cannot have been computed from
        // the percentages, which would give 191.
        const int *s = kStandard[i];
        EXPECT_EQ(t->entry[i][0], s[3]) << "entry " << i;
        EXPECT_EQ(t->entry[i][1], s[4]) << "entry " << i;
        EXPECT_EQ(t->entry[i][2], s[5]) << "entry " << i;
        EXPECT_EQ(t->entry[i][3], s[6]) << "entry " << i;
        const PALETTEENTRY &e = entries(lp)[i];
        EXPECT_EQ(e.peRed, s[0]) << "entry " << i;
        EXPECT_EQ(e.peGreen, s[1]) << "entry " << i;
        EXPECT_EQ(e.peBlue, s[2]) << "entry " << i;
        EXPECT_EQ(e.peFlags, 0) << "entry " << i;
    }
    GlobalUnlock(table);
    GlobalUnlock(logPal);
}

TEST_F(StandardPaletteTest, ColoursComeFromTheStringTable) {
    std::vector<CWStringResource> strings = paletteTestStrings();
    for (CWStringResource &s : strings) {
        // Entry i has string 160 + i in the three cases used here: 162 is entry 2, 163 entry 3 and
        // 164 entry 4.
        if (s.id == 162)
            s.text = "010 020 030";
        if (s.id == 163)
            s.text = "0x0 zzz";  // damaged: that entry keeps its own colour
    }
    // With its string gone, entry 4 must still come out as its built-in blue, 0, 0, 255.
    strings.erase(std::remove_if(strings.begin(), strings.end(),
                                 [](const CWStringResource &s) { return s.id == 164; }),
                  strings.end());
    useStrings(strings);
    ASSERT_TRUE(makeStandardPalette(&table, &logPal));
    const LOGPALETTE *lp = (const LOGPALETTE *)GlobalLock(logPal);
    const PALETTEENTRY *e = entries(lp);
    EXPECT_EQ(e[2].peRed, 10);
    EXPECT_EQ(e[2].peGreen, 20);
    EXPECT_EQ(e[2].peBlue, 30);
    EXPECT_EQ(e[3].peGreen, 255);
    EXPECT_EQ(e[3].peRed, 0);
    EXPECT_EQ(e[4].peBlue, 255);
    EXPECT_EQ(e[4].peRed, 0);
    GlobalUnlock(logPal);
}

TEST_F(StandardPaletteTest, FailedAllocationLeavesNothingBehind) {
    // Failing the second allocation is the harder case: the first block already exists and has to
    // be released again.
    for (int nth : {1, 2}) {
        cwHookFailAllocation(nth);
        // Starting from nonzero values proves that a failed call clears both handles. They are
        // locals, so TearDown does not try to free these numbers.
        HGLOBAL t = 123, l = 456;
        EXPECT_FALSE(makeStandardPalette(&t, &l)) << "allocation " << nth;
        EXPECT_EQ(t, 0u);
        EXPECT_EQ(l, 0u);
        cwHookFailAllocation(0);
        EXPECT_EQ(cwGlobalBlockCount(), blocksBefore);
    }
}

TEST_F(StandardPaletteTest, TooSmallBlocksAreRefused) {
    // Sixteen entries of four 16-bit values need 128 bytes, and 8 bytes of logical palette have
    // room for one entry after its header.
    table = GlobalAlloc(GHND, 20);
    logPal = GlobalAlloc(GHND, 8);
    // A zero second handle is allowed, as the palette file tests fill a lone table this way, so
    // the refusal comes from the size.
    EXPECT_FALSE(fillStandardPalette(table, 0));
    EXPECT_FALSE(fillStandardPalette(0, logPal));
    EXPECT_FALSE(colorTableToLogPalette(table, logPal));
}

TEST_F(StandardPaletteTest, LogicalPaletteFollowsTheTable) {
    ASSERT_TRUE(makeStandardPalette(&table, &logPal));
    CWColorTable *t = (CWColorTable *)GlobalLock(table);
    // Entry 5 starts as cyan, 100 percent of the first ink. Halving that must raise red from 0 to
    // 128 in the converted palette.
    t->entry[5][0] = 50, t->entry[5][1] = 0, t->entry[5][2] = 0, t->entry[5][3] = 0;
    GlobalUnlock(table);
    ASSERT_TRUE(colorTableToLogPalette(table, logPal));
    const LOGPALETTE *lp = (const LOGPALETTE *)GlobalLock(logPal);
    const PALETTEENTRY &e = entries(lp)[5];
    EXPECT_EQ(e.peRed, 128);
    EXPECT_EQ(e.peGreen, 255);
    EXPECT_EQ(e.peBlue, 255);
    // Silver does not come back as 192: the table, not the strings, decides.
    EXPECT_EQ(entries(lp)[9].peRed, 191);
    GlobalUnlock(logPal);
}

}  // namespace
