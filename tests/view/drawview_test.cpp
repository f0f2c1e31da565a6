// The view transform: conversions, visible rectangle, scroll offsets and bars.
#include <gtest/gtest.h>

#include "core/misc.h"
#include "tests/view/draw_fixture.h"

namespace {

using drawtest::DrawWindowTest;
using drawtest::fx;

// Tests write a view straight into the drawing window's record, then read it back through the
// conversion and scroll functions. Window word 0 holds the handle of that record.
class DrawViewTest : public DrawWindowTest {
protected:
    // Stores the offsets as given, bypassing the limits that setScrollOffsets applies, so a test
    // can start from an offset beyond the canvas. One resolution serves both axes.
    void setView(Fixed ppp, int scale, Fixed sx, Fixed sy) {
        BlockLock<DrawData> d((HGLOBAL)GetWindowWord(draw_, 0));
        // A failure here returns only from this helper; the calling test is marked failed but runs
        // on with the old view.
        ASSERT_TRUE(d);
        d->pixelsPerPointX = d->pixelsPerPointY = ppp;
        d->drawScale = (int16_t)scale;
        d->scrollX = sx;
        d->scrollY = sy;
    }
};

const Fixed kOne = 0x10000;
// 0x15555 / 65536 is slightly below 4/3, so some results come out a hair off and are compared
// rounded or within a tolerance.
const Fixed kScreen = 0x15555;  // 96 / 72 as the window measures it

struct ToBufferCase {
    const char *name;
    Fixed ppp;
    int scale;
    double scroll, x;
    int pixel;
};

// The scale is a power of two: pixel = (x - scroll) * ppp * 2^scale, rounded once at the end. For
// 100 points at scale 3, 133.33 * 8 gives 1067; rounding before the scaling would give 1064. At
// scale -1, -3 halves to -1.5 and rounds to -2.
TEST_F(DrawViewTest, PageToBufferRoundsHalvesAwayFromZero) {
    makeWindows(400, 300);
    const ToBufferCase cases[] = {
        {"1.3 left of the scroll", kOne, 0, 100, 98.7, -1},
        {"1.5 left of the scroll", kOne, 0, 100, 98.5, -2},
        {"1.5 right of the scroll", kOne, 0, 100, 101.5, 2},
        {"canvas edge at 100 %", kScreen, 0, 0, 1584, 2112},
        {"canvas edge at 12.5 %", kScreen, -3, 0, 1584, 264},
        {"800 % scales after the multiply", kScreen, 3, 0, 100, 1067},
        {"negative halves shift arithmetically", kOne, -1, 0, -3, -2},
        {"far beyond the buffer stays at its edge", kScreen, 3, 0, 30000, 32767},
        {"far before the buffer stays at its edge", kScreen, 3, 1584, -30000, -32768},
    };
    for (const ToBufferCase &c : cases) {
        SCOPED_TRACE(c.name);
        setView(c.ppp, c.scale, fx(c.scroll), fx(c.scroll));
        FPOINT p = {fx(c.x), fx(c.x)};
        POINT q;
        convertGlobalToBuffer(draw_, &p, &q, 1);
        EXPECT_EQ(c.pixel, q.x);
        EXPECT_EQ(c.pixel, q.y);
    }
}

TEST_F(DrawViewTest, LengthsIgnoreTheScrollOffset) {
    makeWindows(400, 300);
    // The large, unequal offsets would show up at once if either length conversion subtracted or
    // added them.
    setView(kScreen, 1, fx(500), fx(700));
    FPOINT len = {fx(-3), fx(9)};
    POINT px;
    convertPointsToPixels(draw_, &len, &px, 1);
    EXPECT_EQ(-8, px.x);  // -3 x 4/3 x 2
    EXPECT_EQ(24, px.y);
    FPOINT back;
    convertPixelsToPoints(draw_, &px, &back, 1);
    EXPECT_EQ(-3, roundFixed(back.x));
    EXPECT_EQ(9, roundFixed(back.y));
}

// Page coordinates must keep enough fraction for each pixel to come back unchanged, including
// negative ones and those seen from fractional offsets.
TEST_F(DrawViewTest, EveryBufferPixelSurvivesTheRoundTrip) {
    makeWindows(400, 300);
    const Fixed ppps[] = {kOne, kScreen, fx(300.0 / 72.0)};
    const double scrolls[] = {0, 100.5, 333.25, 1583.999};
    for (Fixed ppp : ppps)
        for (int scale = DRAW_SCALE_MIN; scale <= DRAW_SCALE_MAX; ++scale)
            for (double scroll : scrolls) {
                setView(ppp, scale, fx(scroll), fx(scroll / 2));
                // The odd step reaches every remainder modulo 8, so the power-of-two scales are
                // not tested on multiples alone.
                for (int px = -600; px <= 3000; px += 7) {
                    POINT in = {px, -px / 3}, out;
                    FPOINT page;
                    convertBufferToGlobal(draw_, &in, &page, 1);
                    convertGlobalToBuffer(draw_, &page, &out, 1);
                    ASSERT_EQ(in.x, out.x) << "ppp " << ppp << " scale " << scale << " scroll "
                                           << scroll;
                    ASSERT_EQ(in.y, out.y);
                }
            }
}

TEST_F(DrawViewTest, BufferToPageIsNotRounded) {
    makeWindows(400, 300);
    setView(kScreen, 0, fx(10), 0);
    POINT px = {1, 0};
    FPOINT page;
    convertBufferToGlobal(draw_, &px, &page, 1);
    // 1 pixel is 0.75 point; the fraction stays.
    EXPECT_NEAR(10.75, page.x / 65536.0, 1.0 / 65536);
}

// The size is the window's pixels divided by the resolution and scale: 800 / (4/3 * 8) = 75
// points, so a left edge of 5 gives a right edge of 80. At scale -3 the result is 4800 wide, not
// cut to the 1584-point canvas.
TEST_F(DrawViewTest, VisibleRectFollowsScaleAndOffsets) {
    makeWindows(800, 600);
    struct {
        int scale;
        double sx, sy;
        RECT expected;
    } cases[] = {
        {0, 0, 0, {0, 0, 600, 450}},
        {0, 100.5, 10.4, {101, 10, 701, 460}},
        {1, 0, 0, {0, 0, 300, 225}},
        {-3, 0, 0, {0, 0, 4800, 3600}},
        {3, 5, 5, {5, 5, 80, 61}},
    };
    for (auto &c : cases) {
        setView(kScreen, c.scale, fx(c.sx), fx(c.sy));
        RECT v;
        getVisibleRect(draw_, &v);
        EXPECT_EQ(c.expected.left, v.left) << c.scale;
        EXPECT_EQ(c.expected.top, v.top) << c.scale;
        EXPECT_EQ(c.expected.right, v.right) << c.scale;
        EXPECT_EQ(c.expected.bottom, v.bottom) << c.scale;
    }
}

// Each axis has its own limit, canvas minus visible size: 1584 - 600 = 984 and 1584 - 450 = 1134.
// A request of 984.5 is therefore cut in x but kept in y.
TEST_F(DrawViewTest, ScrollOffsetsAreClampedToTheCanvas) {
    makeWindows(800, 600);  // 600 x 450 points visible: limits 984 and 1134
    setView(kScreen, 0, 0, 0);
    struct {
        const char *name;
        double request, storedX, storedY;
    } cases[] = {
        {"past the end stores the limit", 2000, 984, 1134},
        {"a fraction past the limit is cut to it", 984.5, 984, 984.5},
        {"a fraction below the limit stays", 983.75, 983.75, 983.75},
        {"the vertical limit", 1134.5, 984, 1134},
        {"fraction kept in the middle", 500.25, 500.25, 500.25},
        {"negative stores 0", -5, 0, 0},
        {"a small negative fraction stores 0", -0.25, 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        setScrollOffsets(draw_, fx(c.request), fx(c.request));
        Fixed x, y;
        getScrollOffsets(draw_, &x, &y);
        // Exact comparison works because quarters and halves have exact 16.16 values.
        EXPECT_EQ(fx(c.storedX), x);
        EXPECT_EQ(fx(c.storedY), y);
    }
}

// The visible size is rounded before halving: (1584 - 601) / 2 = 491.5, where the unrounded width
// would give 491.625.
TEST_F(DrawViewTest, InitialOffsetsCentreTheCanvasKeepingHalfPoints) {
    makeWindows(801, 600);  // 600.75 points rounds to 601 wide
    initializeWindowScrollers(draw_);
    Fixed x, y;
    getScrollOffsets(draw_, &x, &y);
    EXPECT_EQ(fx(491.5), x);
    EXPECT_EQ(fx(567), y);
}

TEST_F(DrawViewTest, ScrollBarsTakeTheRangesOfTheView) {
    makeWindows(800, 600);
    setView(kScreen, 0, fx(2000), fx(300.4));
    // Besides setting the bars, which belong to the main window, this writes the clamped offset
    // back: 2000 becomes 984. The bar position is whole, while the stored 300.4 keeps its
    // fraction.
    setWindowScrollers(draw_);
    int lo, hi;
    GetScrollRange(main_, SB_HORZ, &lo, &hi);
    EXPECT_EQ(0, lo);
    EXPECT_EQ(984, hi);
    EXPECT_EQ(984, GetScrollPos(main_, SB_HORZ));
    GetScrollRange(main_, SB_VERT, &lo, &hi);
    EXPECT_EQ(1134, hi);
    EXPECT_EQ(300, GetScrollPos(main_, SB_VERT));
    Fixed x, y;
    getScrollOffsets(draw_, &x, &y);
    EXPECT_EQ(fx(984), x);
    EXPECT_EQ(fx(300.4), y);
}

// At 12.5 % the view spans 4800 x 3600 points, so canvas minus view is negative on both axes.
// After both calls the ranges and offsets must be 0.
TEST_F(DrawViewTest, ACanvasSmallerThanTheWindowHasNoScrollRange) {
    makeWindows(800, 600);
    setView(kScreen, -3, 0, 0);
    initializeWindowScrollers(draw_);  // negative: the canvas is narrower than the view
    setWindowScrollers(draw_);
    int lo, hi;
    GetScrollRange(main_, SB_HORZ, &lo, &hi);
    EXPECT_EQ(0, hi);
    GetScrollRange(main_, SB_VERT, &lo, &hi);
    EXPECT_EQ(0, hi);
    Fixed x, y;
    getScrollOffsets(draw_, &x, &y);
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
}

// With a null window, getVisibleRect still clears the right edge from 3 to 0, whereas
// convertGlobalToBuffer leaves its output at 7.
TEST_F(DrawViewTest, WithoutARecordNothingIsWritten) {
    RECT v = {1, 2, 3, 4};
    getVisibleRect(0, &v);
    EXPECT_EQ(0, v.right);
    POINT px = {7, 7};
    FPOINT p = {fx(5), fx(5)};
    convertGlobalToBuffer(0, &p, &px, 1);
    EXPECT_EQ(7, px.x);
    EXPECT_EQ(0, getDrawScale(0));
}

}  // namespace
