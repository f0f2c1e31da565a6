// The document's view operations: fit in window, set magnification, zoom click.
#include <gtest/gtest.h>

#include "model/docview.h"
#include "tests/view/draw_fixture.h"
#include "view/toolbox.h"

namespace {

using drawtest::DrawWindowTest;
using drawtest::fx;

// The page is pw by ph and the view w by h, in one unit. Each step of delta halves (positive) or
// doubles (negative) the stretch of page in view.
struct FitCase {
    const char *name;
    int pw, ph, w, h, delta;
};

TEST(FitDocumentDelta, ChoosesTheLargestZoomAtWhichThePageFits) {
    // The fit is strict: a view that equals the page in either direction counts as too small. A
    // 150 x 100 view doubles to 300 x 200, 600 x 400 and 1200 x 800, the first to exceed 612 x 792
    // both ways, hence -3. Inwards, 1300 x 1700 halved twice is 325 x 425, which still holds 300 x
    // 400; a third halving would not.
    const FitCase cases[] = {
        {"small page in a large view zooms in one step", 300, 300, 1000, 1000, 1},
        {"exactly as wide as the view zooms out one step", 612, 700, 612, 900, -1},
        {"exactly as high as the view zooms out one step", 500, 792, 612, 792, -1},
        {"a little too wide: one step out", 612, 792, 600, 900, -1},
        {"too high by far: three steps out", 612, 792, 150, 100, -3},
        {"out stops where both fit", 612, 792, 80, 100, -3},
        {"past the last step the delta still says how far", 612, 792, 70, 90, -4},
        {"half the view still holds the page: no change", 612, 792, 1224, 1584, 0},
        {"a page under a quarter of the view: two steps in", 300, 400, 1300, 1700, 2},
        {"the width decides", 600, 100, 1300, 1700, 1},
        {"the height decides", 100, 800, 1700, 1700, 1},
    };
    for (const FitCase &c : cases)
        EXPECT_EQ(c.delta, fitDocumentDelta(c.pw, c.ph, c.w, c.h)) << c.name;
}

TEST(FitDocumentDelta, AnEmptyPageEnds) {
    // A view of zero size stays zero however often it is doubled, so only a limit on the steps,
    // here 30, ends the search.
    EXPECT_EQ(30, -fitDocumentDelta(10, 10, 0, 0));
    // A page of negative size fits however small the view gets, so the test pins only the
    // direction, not the number of steps.
    EXPECT_GE(fitDocumentDelta(-5, -5, 100, 100), 0);
}

TEST_F(DrawWindowTest, SetDocumentSizeStepsAndRecentres) {
    makeWindows(800, 600);
    setDocumentSize(draw_, 1);
    EXPECT_EQ(1, getDrawScale(draw_));
    Fixed x, y;
    getScrollOffsets(draw_, &x, &y);
    // 300 x 225 points visible: (1584 - 300) / 2 and (1584 - 225) / 2, half kept.
    EXPECT_EQ(fx(642), x);
    EXPECT_EQ(fx(679.5), y);
    int lo, hi;
    GetScrollRange(main_, SB_HORZ, &lo, &hi);
    // The range ends at the last offset that still fills the view: 1584 - 300 = 1284.
    EXPECT_EQ(1284, hi);
    EXPECT_EQ(642, GetScrollPos(main_, SB_HORZ));

    setDocumentSize(draw_, 0);  // Actual Size
    EXPECT_EQ(0, getDrawScale(draw_));
    getScrollOffsets(draw_, &x, &y);
    // At 100 % the view is 600 points wide, so the centred offset is (1584 - 600) / 2.
    EXPECT_EQ(fx(492), x);

    setDocumentSize(draw_, 5);  // refused, but still recentred
    EXPECT_EQ(0, getDrawScale(draw_));
    // The offset was already 492, so the refused call above could have left it untouched; starting
    // from 0 shows that it really recentres.
    setScrollOffsets(draw_, 0, 0);
    setDocumentSize(draw_, 5);
    getScrollOffsets(draw_, &x, &y);
    EXPECT_EQ(fx(492), x);
}

TEST_F(DrawWindowTest, FitInWindowZoomsOutUntilTheLetterPageFits) {
    makeWindows(800, 600);  // 600 x 450 points at 100 %: the 612 x 792 page is too big
    fitDocumentInWindow(draw_);
    EXPECT_EQ(-1, getDrawScale(draw_));
    fitDocumentInWindow(draw_);  // 1200 x 900 now holds it with room: no half-size view holds it
    EXPECT_EQ(-1, getDrawScale(draw_));
}

// The zoom tool takes its direction from the toolbox, as in the program.
class ZoomClickTest : public DrawWindowTest {
protected:
    void SetUp() override {
        DrawWindowTest::SetUp();
        WNDCLASS tc = {};
        tc.style = CS_DBLCLKS;
        tc.lpfnWndProc = ToolWndProc;
        tc.cbWndExtra = 2;
        tc.hInstance = cwProgramInstance();
        tc.hCursor = LoadCursor(0, IDC_ARROW);
        tc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        tc.lpszClassName = "CWtoolboxClass";
        ASSERT_TRUE(RegisterClass(&tc));
        // The toolbox is a child of main_, so the main window has to exist before CreateWindow
        // below, as does the window class.
        makeWindows(800, 600);
        toolbox_ = CreateWindow("CWtoolboxClass", "", WS_CHILD, 0, 0, 34, 200, main_,
                                (HMENU)(uintptr_t)0, cwProgramInstance(), nullptr);
        ASSERT_NE(nullptr, toolbox_);
        MainEDLock ed(main_);
        ed->hwndToolbox = toolbox_;
    }
    void TearDown() override {
        // UnregisterClass fails while a window of the class exists, so the windows must go first.
        // A class left registered would make the RegisterClass assertion fail in the next test.
        DrawWindowTest::TearDown();
        UnregisterClass("CWtoolboxClass", cwProgramInstance());
    }
    HWND toolbox_ = 0;
};

TEST_F(ZoomClickTest, ZoomClickCentresOnThePointClicked) {
    ASSERT_TRUE(isZoomIn(draw_)) << "a new toolbox zooms in";
    setScrollOffsets(draw_, fx(300), fx(300));
    // Buffer (400, 300) is page (600, 525) at 100 %.
    scaleDocument(draw_, 0, POINT{400, 300});
    EXPECT_EQ(1, getDrawScale(draw_));
    Fixed x, y;
    getScrollOffsets(draw_, &x, &y);
    // 300 x 225 points visible now; the pixel's page point carries the
    // rounding of 4/3 pixels per point.
    EXPECT_NEAR(600 - 150, x / 65536.0, 0.01);
    EXPECT_NEAR(525 - 112.5, y / 65536.0, 0.01);

    // Near the corner the offsets clamp.
    scaleDocument(draw_, 0, POINT{0, 0});
    getScrollOffsets(draw_, &x, &y);
    // Pixel (0, 0) shows the page point at the scroll offset, so x 450 becomes the centre of a
    // view now 150 points wide.
    EXPECT_NEAR(450 - 75, x / 65536.0, 0.01);
    scaleDocument(draw_, 0, POINT{0, 0});
    EXPECT_EQ(3, getDrawScale(draw_));
    scaleDocument(draw_, 0, POINT{0, 0});  // past 800 %: nothing happens
    EXPECT_EQ(3, getDrawScale(draw_));
}

TEST_F(ZoomClickTest, TheToolboxDirectionOutStepsBackAndCentres) {
    changeZoomDirection(draw_);
    ASSERT_FALSE(isZoomIn(draw_));
    // Starting at 200 % leaves a step out that lands on 100 %. The offsets are set after the
    // scale, so the click starts from exactly these values.
    changeDrawScale(draw_, 1);
    setScrollOffsets(draw_, fx(300), fx(300));
    // Buffer (400, 300) is page (300 + 150, 300 + 112.5) at 200 %.
    scaleDocument(draw_, 0, POINT{400, 300});
    EXPECT_EQ(0, getDrawScale(draw_));
    Fixed x, y;
    getScrollOffsets(draw_, &x, &y);
    // 600 x 450 points visible at 100 %.
    EXPECT_NEAR(450 - 300, x / 65536.0, 0.01);
    EXPECT_NEAR(412.5 - 225, y / 65536.0, 0.01);
}

}  // namespace
