// The background snapshot: storing a screen picture with its page anchor,
// painting it under the document at every zoom step, clearing it, and the
// captures that give no picture.
#include <gtest/gtest.h>

#include "model/docview.h"
#include "platform/kernel.h"
#include "tests/view/draw_fixture.h"
#include "view/grabber.h"

namespace {

using drawtest::DrawWindowTest;
using drawtest::fx;

const uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGrey = 0x808080;

// A colour picture as the screen would give it: white, with filled
// rectangles of chosen colours.
struct Patch {
    RECT r;
    COLORREF colour;
};

HBITMAP makePicture(int w, int h, std::initializer_list<Patch> patches) {
    HBITMAP bm = CreateCompatibleBitmap(0, w, h);
    if (!bm)
        return 0;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bm);
    RECT all = {0, 0, w, h};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    for (const Patch &p : patches) {
        HBRUSH b = CreateSolidBrush(p.colour);
        FillRect(dc, &p.r, b);
        DeleteObject(b);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return bm;
}

class GrabberTest : public DrawWindowTest {
protected:
    void SetUp() override {
        DrawWindowTest::SetUp();
        makeWindows(400, 300);
        // Page point (400, 300) at buffer pixel (0, 0); at 4/3 pixels a
        // point the page's left edge (486) is at pixel 115.
        setScrollOffsets(draw_, fx(400), fx(300));
    }
    void TearDown() override {
        clearSnapshot(main_);
        DrawWindowTest::TearDown();
    }

    // Stores a picture taken now with its top-left pixel at the drawing
    // window's client corner; the colour source is ours to delete.
    int take(HBITMAP picture) {
        POINT corner = {0, 0};
        ClientToScreen(draw_, &corner);
        int ok = storeSnapshot(main_, picture, corner);
        if (picture)
            DeleteObject(picture);
        return ok;
    }
    void scrollTo(double x, double y) { setScrollOffsets(draw_, fx(x), fx(y)); }

    MainED snapshotState() {
        MainEDLock ed(main_);
        return *ed.get();
    }
};

TEST_F(GrabberTest, StoresTheAnchorScaleAndSizeOfThePicture) {
    setScale(1);
    scrollTo(400.4, 299.6);  // anchors round to whole points
    ASSERT_EQ(1, take(makePicture(48, 20, {})));
    MainED s = snapshotState();
    EXPECT_NE(nullptr, s.hbmSnapshot);
    EXPECT_EQ(400, s.snapX);
    EXPECT_EQ(300, s.snapY);
    EXPECT_EQ(1, s.snapScale);
    EXPECT_EQ(48, s.snapWidth);
    EXPECT_EQ(20, s.snapHeight);
}

TEST_F(GrabberTest, APictureFromAboveTheDrawingWindowIsAnchoredWhereItWasOnScreen) {
    // The main window's client corner lies 20 x 12 pixels (15 x 9 points)
    // above and left of the drawing window, as with the rulers shown.
    MoveWindow(draw_, 20, 12, 400, 300, TRUE);
    POINT corner = {0, 0};
    ClientToScreen(main_, &corner);
    HBITMAP picture = makePicture(40, 30, {{{20, 12, 30, 22}, RGB(0, 0, 0)}});
    ASSERT_EQ(1, storeSnapshot(main_, picture, corner));
    DeleteObject(picture);
    MainED s = snapshotState();
    EXPECT_EQ(385, s.snapX);
    EXPECT_EQ(291, s.snapY);
    // the black patch seen at the drawing window's corner is painted there
    auto px = paintedPixels();
    EXPECT_EQ(kGrey, at(px, 0, 0));
    EXPECT_EQ(kGrey, at(px, 9, 9));
    EXPECT_EQ(kWhite, at(px, 10, 10));
}

TEST_F(GrabberTest, OnlyPureWhiteStaysTransparentAndTheDocumentLiesOnTop) {
    // Black, a barely-off white and mid colours become grey; the picture also
    // covers the page's left edge at x 115, which the document draws on top.
    ASSERT_EQ(1, take(makePicture(160, 250,
                                  {{{10, 10, 20, 20}, RGB(0, 0, 0)},
                                   {{30, 10, 40, 20}, RGB(254, 255, 255)},
                                   {{50, 10, 60, 20}, RGB(255, 255, 128)},
                                   {{110, 0, 125, 250}, RGB(0, 0, 0)}})));
    auto px = paintedPixels();
    EXPECT_EQ(kGrey, at(px, 15, 15));
    EXPECT_EQ(kGrey, at(px, 35, 15));
    EXPECT_EQ(kGrey, at(px, 55, 15));
    EXPECT_EQ(kWhite, at(px, 25, 15));
    EXPECT_EQ(kWhite, at(px, 15, 25));
    EXPECT_EQ(kWhite, at(px, 200, 200));  // right of the picture
    // the page's left edge runs from y 128 down
    EXPECT_EQ(kBlack, at(px, 115, 200));  // page edge over the grey
    EXPECT_EQ(kGrey, at(px, 112, 200));
}

struct ZoomCase {
    const char *name;
    int scale;         // zoom step when shown (taken at 0)
    int anchorX, anchorY;  // buffer pixel of page point (400, 300)
    int num, den;      // painted size / taken size
};

TEST_F(GrabberTest, AnotherZoomStepScalesThePictureAboutItsPageAnchor) {
    // A black square at picture pixels 8..15 and a black last pixel (39, 29).
    ASSERT_EQ(1, take(makePicture(40, 30,
                                  {{{8, 8, 16, 16}, RGB(0, 0, 0)},
                                   {{39, 29, 40, 30}, RGB(0, 0, 0)}})));
    // Scrolled to (373, 282): the anchor lies 27 x 18 points into the view.
    const ZoomCase cases[] = {
        {"taken zoom", 0, 36, 24, 1, 1},
        {"200 %", 1, 72, 48, 2, 1},
        {"400 %", 2, 144, 96, 4, 1},
        {"50 %", -1, 18, 12, 1, 2},
    };
    for (const ZoomCase &c : cases) {
        SCOPED_TRACE(c.name);
        setScale(c.scale);
        scrollTo(373, 282);
        auto px = paintedPixels();
        auto scaled = [&](int v) { return v * c.num / c.den; };
        const int x0 = c.anchorX + scaled(8), x1 = c.anchorX + scaled(16);
        const int yMid = c.anchorY + scaled(12);
        EXPECT_EQ(kWhite, at(px, x0 - 1, yMid));
        EXPECT_EQ(kGrey, at(px, x0, yMid));
        EXPECT_EQ(kGrey, at(px, x1 - 1, yMid));
        EXPECT_EQ(kWhite, at(px, x1, yMid));
        // the far corner: the picture's whole extent is scaled
        const int xEnd = c.anchorX + scaled(40), yEnd = c.anchorY + scaled(30);
        EXPECT_EQ(kGrey, at(px, xEnd - 1, yEnd - 1));
        EXPECT_EQ(kWhite, at(px, xEnd, yEnd - 1));
        EXPECT_EQ(kWhite, at(px, xEnd - 1, yEnd));
    }
}

struct EdgeCase {
    const char *name;
    double scrollX, scrollY;
    int greyColumns;  // leftmost columns of row 0 expected grey
};

TEST_F(GrabberTest, APictureAboveOrLeftOfTheViewIsPaintedOnlyWhereItReachesIn) {
    // All black, 160 x 120 pixels = 120 x 90 points at the taken zoom.
    ASSERT_EQ(1, take(makePicture(160, 120, {{{0, 0, 160, 120}, RGB(0, 0, 0)}})));
    const EdgeCase cases[] = {
        {"overlapping the corner", 420, 310, 133},  // anchor at (-27, -13)
        {"one column still inside", 519.25, 300, 1},  // anchor x -159
        {"ending at the left edge", 520, 300, 0},      // anchor x -160
        {"ending at the top edge", 400, 390, 0},       // anchor y -120
    };
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        scrollTo(c.scrollX, c.scrollY);
        auto px = paintedPixels();
        int grey = 0;
        while (grey < imgW_ && at(px, grey, 0) == kGrey)
            ++grey;
        EXPECT_EQ(c.greyColumns, grey);
    }
}

TEST_F(GrabberTest, ANewPictureReplacesTheOldAndClearingRemovesIt) {
    ASSERT_EQ(1, take(makePicture(20, 20, {{{0, 0, 20, 20}, RGB(0, 0, 0)}})));
    scrollTo(380, 300);  // the second picture lies 20 points further left
    ASSERT_EQ(1, take(makePicture(20, 20, {{{0, 0, 20, 20}, RGB(0, 0, 0)}})));
    EXPECT_EQ(380, snapshotState().snapX);
    scrollTo(400, 300);
    auto px = paintedPixels();
    EXPECT_EQ(kWhite, at(px, 5, 5));  // the first one is gone

    EXPECT_EQ(1, clearSnapshot(draw_));
    EXPECT_EQ(nullptr, snapshotState().hbmSnapshot);
    scrollTo(380, 300);
    px = paintedPixels();
    EXPECT_EQ(kWhite, at(px, 5, 5));
    EXPECT_EQ(0, clearSnapshot(draw_));
}

TEST_F(GrabberTest, ACaptureWithoutAPictureLeavesTheOldOneAndTheView) {
    ASSERT_EQ(1, take(makePicture(20, 20, {{{0, 0, 20, 20}, RGB(0, 0, 0)}})));
    const MainED before = snapshotState();
    auto pxBefore = paintedPixels();

    scrollTo(300, 200);
    EXPECT_EQ(0, take(0));
    EXPECT_EQ(0, storeSnapshot(0, 0, POINT{0, 0}));
    // The main window's client area lies wholly right of a tiny screen.
    cwHookSetScreenSize(1, 1);
    MoveWindow(main_, 50, 50, 480, 380, TRUE);
    EXPECT_EQ(0, copyBkgdImage(main_));
    cwHookSetScreenSize(0, 0);

    const MainED after = snapshotState();
    EXPECT_EQ(before.hbmSnapshot, after.hbmSnapshot);
    EXPECT_EQ(before.snapX, after.snapX);
    EXPECT_EQ(before.snapY, after.snapY);
    scrollTo(400, 300);
    EXPECT_EQ(pxBefore, paintedPixels());
}

TEST_F(GrabberTest, ARealCaptureTakesTheClientAreaOrNothing) {
    // The offscreen platform may have no screen to read: then nothing
    // changes; when it answers, the picture is the client area's size.
    RECT client;
    GetClientRect(main_, &client);
    if (copyBkgdImage(main_)) {
        MainED s = snapshotState();
        EXPECT_NE(nullptr, s.hbmSnapshot);
        EXPECT_LE(s.snapWidth, client.right);
        EXPECT_LE(s.snapHeight, client.bottom);
        EXPECT_GT(s.snapWidth, 0);
        EXPECT_EQ(400, s.snapX);
        EXPECT_EQ(300, s.snapY);
    } else {
        EXPECT_EQ(nullptr, snapshotState().hbmSnapshot);
    }
}

}  // namespace
