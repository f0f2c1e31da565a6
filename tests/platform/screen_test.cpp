// Screen capture: the rectangles that can give no picture, and the size of
// one that does.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/user.h"

namespace {

TEST(ScreenGrab, RectanglesWithNothingToReadGiveNoBitmap) {
    const RECT cases[] = {
        {10, 10, 10, 50},                // no width
        {10, 50, 40, 10},                // upside down
        {-500, -500, -100, -100},        // wholly above and left of the screen
        {100000, 0, 100010, 10},         // wholly right of it
        {0, 0, 40000, 10},               // wider than a bitmap may be
    };
    for (const RECT &r : cases) {
        SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        EXPECT_EQ(nullptr, cwGrabScreenRect(&r, 0));
    }
    EXPECT_EQ(nullptr, cwGrabScreenRect(nullptr, 0));
}

TEST(ScreenGrab, APictureHasTheSizeAskedForEvenPastTheScreenEdge) {
    // Half of it lies left of the screen; that half comes back white.
    RECT r = {-8, 0, 8, 4};
    HBITMAP bm = cwGrabScreenRect(&r, 0);
    if (!bm)
        GTEST_SKIP() << "this platform gives no screen picture";
    BITMAP info = {};
    ASSERT_TRUE(GetObject(bm, sizeof info, &info));
    EXPECT_EQ(16, info.bmWidth);
    EXPECT_EQ(4, info.bmHeight);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 0, 0));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 7, 3));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

}  // namespace
