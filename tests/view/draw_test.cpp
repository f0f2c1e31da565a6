// The drawing window: zoom steps, magnification line, window origin, grid,
// snap, page frames, clip, and the repaint seen in the window's pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/misc.h"
#include "model/docview.h"
#include "tests/view/draw_fixture.h"

namespace {

using drawtest::DrawWindowTest;
using drawtest::fx;

// Colours without their top byte, which at() and gridPixels() mask off. The grid has a grey of its
// own, so its pixels can be told from margins, frames and shadow.
const uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGrey = 0x808080, kGridGrey = 0xC0C0C0;

TEST_F(DrawWindowTest, ChangeDrawScaleAnswersForEveryStep) {
    makeWindows(400, 300);
    struct {
        // A delta of 0 goes back to step 0. A sum outside -3 to 3 leaves the step alone, so 1 - 5
        // stays at 1. The answer is 0 when the step afterwards is at either end, and 1 otherwise,
        // even if nothing changed: 0 + 4 stays at 0 and answers 1.
        int start, delta, answer, after;
    } cases[] = {
        {0, 0, 1, 0},    {2, 0, 1, 0},    {-3, 0, 1, 0},   {0, 1, 1, 1},   {1, 1, 1, 2},
        {2, 1, 0, 3},    {3, 1, 0, 3},    {0, 4, 1, 0},    {0, -1, 1, -1}, {-2, -1, 0, -3},
        {-3, -1, 0, -3}, {0, -3, 0, -3},  {-3, 6, 0, 3},   {3, -6, 0, -3}, {3, -1, 1, 2},
        {-3, 1, 1, -2},  {1, -4, 0, -3},  {1, -5, 1, 1},
    };
    for (auto &c : cases) {
        // setScale first returns to step 0 and then adds the start, so a case does not depend on
        // where the one before it ended.
        setScale(c.start);
        ASSERT_EQ(c.start, getDrawScale(draw_));
        EXPECT_EQ(c.answer, changeDrawScale(draw_, c.delta)) << c.start << " + " << c.delta;
        EXPECT_EQ(c.after, getDrawScale(draw_)) << c.start << " + " << c.delta;
    }
}

TEST_F(DrawWindowTest, MagnificationLineForTheSevenSteps) {
    makeWindows(400, 300);
    // Indexed by step + 3, so -3 gives "12" and 0 gives "100". Each step doubles the scale, and
    // the half of 12.5 is cut off in the text.
    const char *percent[] = {"12", "25", "50", "100", "200", "400", "800"};
    for (int s = DRAW_SCALE_MIN; s <= DRAW_SCALE_MAX; ++s) {
        setScale(s);
        char text[64];
        int n = getMagnificationStatus(draw_, 0, text, sizeof text);
        std::string expected = std::string("Magnification: ") + percent[s + 3] + "%";
        EXPECT_EQ(expected, text);
        EXPECT_EQ((int)expected.size(), n);
    }
    char tiny[8];
    // Eight bytes hold seven characters and the closing zero. The answer is the length actually
    // stored, not that of the full line.
    EXPECT_EQ(7, getMagnificationStatus(draw_, 0, tiny, sizeof tiny));
    EXPECT_STREQ("Magnifi", tiny);
}

TEST_F(DrawWindowTest, WindowOriginCentresOnlyACanvasSmallerThanTheWindow) {
    makeWindows(800, 600);
    struct {
        int scale;
        // Half the space left over, negated: at -3 the canvas is 264 pixels, so (800 - 264) / 2 =
        // 268 across and (600 - 264) / 2 = 168 down. A canvas that fills the window gives 0, not a
        // positive origin.
        POINT origin;
    } cases[] = {
        {0, {0, 0}},
        {-1, {0, 0}},        // 1200 x 900 points: the canvas still fills the window
        {-2, {-136, -36}},   // 2400 x 1800 points: 528 pixels of canvas centred
        {-3, {-268, -168}},  // 4800 x 3600 points: 264 pixels
    };
    for (auto &c : cases) {
        setScale(c.scale);
        // The origin depends on the scale, so it is worked out again after each change of step.
        changeDrawOrigin(draw_);
        POINT o;
        getDrawOrigin(draw_, &o);
        EXPECT_EQ(c.origin.x, o.x) << c.scale;
        EXPECT_EQ(c.origin.y, o.y) << c.scale;
    }
}

TEST_F(DrawWindowTest, ClipRectangleIsTheCanvasPartOfTheClient) {
    makeWindows(800, 600);
    HDC dc = GetDC(draw_);
    RECT r;

    setScale(0);
    changeDrawOrigin(draw_);
    ASSERT_EQ(1, getDrawClipRegion(draw_, dc, &r));
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(800, r.right);
    EXPECT_EQ(600, r.bottom);

    setScale(-3);
    setScrollOffsets(draw_, 0, 0);
    changeDrawOrigin(draw_);
    // Unlike the get call above, this one also sets the clip in the DC, which the PtVisible checks
    // rely on. The rectangle is in client pixels: 268 + 264 = 532 and 168 + 264 = 432.
    ASSERT_EQ(1, setDrawClipRegion(draw_, dc, &r));
    EXPECT_EQ(268, r.left);
    EXPECT_EQ(168, r.top);
    EXPECT_EQ(532, r.right);
    EXPECT_EQ(432, r.bottom);
    // Drawing outside the canvas is clipped away, inside it lands.
    EXPECT_FALSE(PtVisible(dc, -5, 10));
    // PtVisible takes logical coordinates, counted here from the canvas corner. The canvas is 264
    // pixels wide, so 10 is inside, while -5 and 270 fall on either side of it.
    EXPECT_TRUE(PtVisible(dc, 10, 10));
    EXPECT_FALSE(PtVisible(dc, 270, 10));
    // The window class has CS_OWNDC, so its DC keeps a clip region even after ReleaseDC. Removing
    // it keeps later drawing in this window from being cut off.
    SelectClipRgn(dc, 0);
    ReleaseDC(draw_, dc);
}

struct SnapCase {
    const char *name;
    double x, snapped;
};

TEST_F(DrawWindowTest, SnapMovesToTheNearestCrossingFromTheRulerZero) {
    makeWindows(400, 300);
    {
        MainEDLock ed(main_);
        // Puts the ruler's zero at 90 points, which is not 0, so that snapping to multiples of the
        // spacing counted from the canvas corner would fail at some of the cases.
        ed->pageRect[0] = ed->pageRect[1] = fx(90);
    }
    // Given in inches and read back in points: 0.25 x 72 = 18.
    setGridSpacing(draw_, 0.25);
    EXPECT_EQ(fx(18), getGridSpacing(draw_));
    // With lines at 90 + 18k, half a spacing is 9. 98.9 is 8.9 past the line and goes back to 90,
    // while 99 goes up to 108. Left of zero a half also goes up, so 81 gives 90. For -20, -110 /
    // 18 is about -6.1, hence 90 - 108 = -18.
    const SnapCase cases[] = {
        {"just below half a spacing", 98.9, 90},
        {"half a spacing goes up", 99.0, 108},
        {"on a line", 108, 108},
        {"left of the zero point, below half", 80.9, 72},
        {"left of the zero point, at half", 81.0, 90},
        {"far left", -20, -18},
    };
    setViewFlags(VIEW_SNAP);
    for (const SnapCase &c : cases) {
        SCOPED_TRACE(c.name);
        FPOINT p = {fx(c.x), fx(c.x)};
        snapToGrid(draw_, &p);
        EXPECT_EQ(fx(c.snapped), p.x);
        EXPECT_EQ(fx(c.snapped), p.y);
    }
    setViewFlags(0);
    FPOINT p = {fx(98.9), fx(99)};
    snapToGrid(draw_, &p);
    EXPECT_EQ(fx(98.9), p.x);  // snapping off: untouched
    EXPECT_EQ(fx(99), p.y);
}

TEST_F(DrawWindowTest, ZeroSpacingNeitherSnapsNorHangsTheGrid) {
    makeWindows(400, 300);
    // A spacing of zero would mean a division by zero when snapping and a step that never advances
    // when drawing lines, so both flags are switched on to reach both paths.
    setGridSpacing(draw_, 0);
    setViewFlags(VIEW_SNAP | VIEW_GRID);
    FPOINT p = {fx(98.9), fx(3)};
    snapToGrid(draw_, &p);
    EXPECT_EQ(fx(98.9), p.x);
    paintedPixels();  // returns: the grid loop did not spin
}

TEST_F(DrawWindowTest, PageRectangleIsThePrintableAreaInWholePoints) {
    makeWindows(400, 300);
    {
        MainEDLock ed(main_);
        // The page corner and the printing offset are added before rounding: 486.5 + 17.2 = 503.7,
        // which gives 504.
        ed->pageRect[0] = fx(486.5);
        ed->printOffset[0] = fx(17.2);
        ed->printOffset[1] = fx(-1.5);  // a rounding toward minus: -1.5 gives -2 in the sum
        ed->pageRect[1] = 0;
    }
    RECT r;
    getPageRectangle(draw_, 0, &r);
    EXPECT_EQ(504, r.left);    // 503.7
    EXPECT_EQ(-2, r.top);      // -1.5
    EXPECT_EQ(1081, r.right);  // 1080.8
    EXPECT_EQ(1190, r.bottom); // 1189.5
}

// ---- the repaint, read from the window's pixels ----

TEST_F(DrawWindowTest, AtTwelveAndAHalfPercentGreyMarginsAndShadowSurroundTheCanvas) {
    makeWindows(800, 600);
    setDocumentSize(draw_, -3);
    ASSERT_EQ(-3, getDrawScale(draw_));
    auto px = paintedPixels();
    ASSERT_EQ(800, imgW_);
    // The canvas covers pixels 268 to 531 across and 168 to 431 down. At an eighth of full size
    // the 24-point shadow is 24 x 4/3 / 8 = 4 pixels, so it reaches 535 and 435 and starts 4
    // pixels in from the canvas corner. The page's left edge at 486 points lands on 268 + 81 =
    // 349.
    struct {
        const char *name;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"left margin", 10, 300, kGrey},
        {"top margin", 400, 10, kGrey},
        {"right margin past the shadow", 600, 300, kGrey},
        {"bottom margin past the shadow", 400, 500, kGrey},
        {"canvas top-left corner", 268, 168, kWhite},
        {"canvas last pixel", 531, 431, kWhite},
        {"right shadow", 533, 300, kBlack},
        {"right shadow starts 24 points down", 533, 171, kGrey},
        {"right shadow ends 24 points below the canvas", 535, 435, kBlack},
        {"past the shadow's corner", 536, 436, kGrey},
        {"bottom shadow", 300, 433, kBlack},
        {"bottom shadow starts 24 points in", 271, 433, kGrey},
        {"page frame left edge", 349, 300, kBlack},
        {"inside the printable area", 400, 300, kWhite},
    };
    for (auto &p : probes)
        EXPECT_EQ(p.colour, at(px, p.x, p.y)) << p.name;
    // The scroll bars have nothing to scroll.
    int lo, hi;
    GetScrollRange(main_, SB_HORZ, &lo, &hi);
    EXPECT_EQ(0, hi);
}

TEST_F(DrawWindowTest, PageFrameIsSolidAndThePrintableAreaDotted) {
    makeWindows(800, 600);
    setScrollOffsets(draw_, fx(400), fx(300));
    auto px = paintedPixels();
    // Page left edge at (486 - 400) x 4/3 = 114.67 -> 115; top (396 - 300) x 4/3 = 128.
    // Printable area 18 points inside: 504 -> 138.67 -> 139, 414 -> 152.
    int frameBlack = 0, printableBlack = 0, between = 0;
    // Each of the 200 rows adds at most one to each count, so a solid line gives exactly 200 and a
    // dotted one clearly fewer. Column 127 lies midway between the two frames.
    for (int y = 200; y < 400; ++y) {
        frameBlack += at(px, 115, y) == kBlack;
        printableBlack += at(px, 139, y) == kBlack;
        between += at(px, 127, y) == kBlack;
    }
    EXPECT_EQ(200, frameBlack);
    EXPECT_GT(printableBlack, 40);   // dotted: some pixels set ...
    EXPECT_LT(printableBlack, 160);  // ... and some left white
    EXPECT_EQ(0, between);
    EXPECT_EQ(kBlack, at(px, 300, 128));
    // One pixel outside the frame on the left and at the top must still be white, which pins the
    // edges to 115 and 128 exactly.
    EXPECT_EQ(kWhite, at(px, 114, 300));
    EXPECT_EQ(kWhite, at(px, 300, 127));
}

// Counts grid-coloured pixels in a rectangle whose right and bottom edges are exclusive; w is the
// length of a whole pixel row, not the width of the rectangle.
int gridPixels(const std::vector<uint32_t> &px, int w, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += (px[(size_t)y * w + x] & 0xFFFFFF) == kGridGrey;
    return n;
}

TEST_F(DrawWindowTest, GridIsSkippedWhenItsLinesWouldBeCloserThanThreePixels) {
    makeWindows(800, 600);
    setScrollOffsets(draw_, fx(400), fx(300));
    setViewFlags(VIEW_GRID);
    struct {
        const char *name;
        // Written as points / 72. At step 0 a point is 4/3 pixel, so 2.25 points make exactly 3
        // pixels, still drawn, and 1.5 points make 2, which is skipped.
        double inches;
        bool drawn;
    } cases[] = {
        {"a quarter inch: 24 pixels", 0.25, true},
        {"3 pixels apart", 2.25 / 72, true},
        {"2 pixels apart", 1.5 / 72, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        setGridSpacing(draw_, c.inches);
        auto px = paintedPixels();
        int n = gridPixels(px, imgW_, 200, 200, 400, 400);
        if (c.drawn)
            EXPECT_GT(n, 0);
        else
            EXPECT_EQ(0, n);
    }
    setViewFlags(0);
    // The last case left a spacing too fine to be drawn. Going back to a quarter inch makes the
    // cleared flag the one reason for finding no grid.
    setGridSpacing(draw_, 0.25);
    auto px = paintedPixels();
    EXPECT_EQ(0, gridPixels(px, imgW_, 200, 200, 400, 400));
}

TEST_F(DrawWindowTest, GridLinesLieOnTheSpacingFromThePageCorner) {
    makeWindows(800, 600);
    setScrollOffsets(draw_, fx(400), fx(300));
    setViewFlags(VIEW_GRID);
    setGridSpacing(draw_, 0.25);
    auto px = paintedPixels();
    // Vertical lines at page x = 486 + 18k: buffer (86 + 18k) x 4/3.
    for (int k = 2; k < 10; ++k) {  // k = 1 lies under the printable-area frame
        // 0x15555 is 4/3 in 16.16 fixed point. For k = 2, 122 x 4/3 = 162.67, which rounds to 163.
        int x = roundFixed(fixmul(fx(86 + 18 * k), 0x15555));
        // Row 250 lies between the horizontal lines at 248 and 272. On one of those rows the pixel
        // two to the right would be grey as well, and the next check would fail.
        EXPECT_EQ(kGridGrey, at(px, x, 250)) << k;
        EXPECT_NE(kGridGrey, at(px, x + 2, 250)) << k;
    }
}

}  // namespace
