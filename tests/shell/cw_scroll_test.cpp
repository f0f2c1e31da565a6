// The main window's scroll bars and size changes driving the drawing window,
// in the program as start-up builds it.
#include <gtest/gtest.h>

#include <vector>

#include "core/mained.h"
#include "core/misc.h"
#include "model/docview.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"
#include "view/draw.h"

#include "running_program.h"

namespace {

// The cast cuts towards zero, so half a unit is added away from zero first to round to nearest.
// 500.25 gives exactly 32784384, with no rounding at all.
Fixed fx(double v) { return (Fixed)(v * 65536.0 + (v >= 0 ? 0.5 : -0.5)); }

class MainScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resources and the recording of message boxes are in place before start-up, so that
        // start-up can use the first and a box it raises is recorded.
        registerCurvewiseResources();
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        HACCEL accel = 0;
        ASSERT_EQ(1, startupCurvewise(0, cwProgramInstance(), &accel, &main_, "", SW_SHOW));
        cwHookPump();
        MainEDLock ed(main_);
        ASSERT_TRUE(ed);
        draw_ = ed->hwndDraw;
        rulerH_ = ed->hwndRulerH;
        rulerV_ = ed->hwndRulerV;
    }
    void TearDown() override {
        // Start-up may have failed and left no window. The order matters after that: a window
        // class cannot be unregistered while a window of it exists, so the window is destroyed and
        // the queue emptied first.
        if (main_ && IsWindow(main_))
            DestroyWindow(main_);
        cwHookPump();
        shelltest::unregisterProgramClasses();
        cwHookRecordMessageBoxes(false);
    }
    HWND main_ = 0, draw_ = 0, rulerH_ = 0, rulerV_ = 0;
};

TEST_F(MainScrollTest, ScrollCodesStepByLinesPagesAndThumb) {
    MoveWindow(main_, 0, 0, 700, 500, TRUE);
    cwHookPump();
    RECT v;
    getVisibleRect(draw_, &v);
    // The visible extent is one page, and a sixteenth of it, cut to whole points, is one line: an
    // extent of 500 gives steps of 500 and 31.
    int ext[2] = {v.right - v.left, v.bottom - v.top};
    ASSERT_GT(ext[0], 32);
    // A page down from 500.25 stays inside the scroll range.
    ASSERT_LT(ext[0], 540);
    // At the limit, 500.25 + 540 is 1040.25, still below the end of the range at 1584 - 540 =
    // 1044.
    ASSERT_LT(ext[1], 540);
    struct {
        const char *name;
        int code, thumb;
        double expected[2];  // from 500.25 points, per axis
    } cases[] = {
        {"line down", SB_LINEDOWN, 0, {500.25 + (ext[0] >> 4), 500.25 + (ext[1] >> 4)}},
        {"line up", SB_LINEUP, 0, {500.25 - (ext[0] >> 4), 500.25 - (ext[1] >> 4)}},
        {"page down", SB_PAGEDOWN, 0, {500.25 + ext[0], 500.25 + ext[1]}},
        {"page up", SB_PAGEUP, 0, {500.25 - ext[0], 500.25 - ext[1]}},
        {"thumb release jumps", SB_THUMBPOSITION, 321, {321, 321}},
        {"thumb tracking is ignored", SB_THUMBTRACK, 100, {500.25, 500.25}},
        {"end of scroll is ignored", SB_ENDSCROLL, 0, {500.25, 500.25}},
    };
    const UINT msgs[2] = {WM_HSCROLL, WM_VSCROLL};
    // Two pages up from 500.25 end at 0, not before it.
    setScrollOffsets(draw_, fx(500.25), fx(500.25));
    SendMessage(main_, WM_HSCROLL, SB_PAGEUP, 0);
    SendMessage(main_, WM_HSCROLL, SB_PAGEUP, 0);
    Fixed x, y;
    getScrollOffsets(draw_, &x, &y);
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, GetScrollPos(main_, SB_HORZ));
    for (int axis = 0; axis < 2; ++axis)
        for (auto &c : cases) {
            SCOPED_TRACE(c.name);
            // Both axes go back to the same start for each row, so no row depends on the one
            // before.
            setScrollOffsets(draw_, fx(500.25), fx(500.25));
            cwHookPump();
            // The code travels alone in wParam and the thumb position in the low word of lParam,
            // the 16-bit Windows layout; Win32 packs both into wParam.
            SendMessage(main_, msgs[axis], (WPARAM)c.code, MAKELPARAM(c.thumb, 0));
            Fixed off[2];
            getScrollOffsets(draw_, &off[0], &off[1]);
            EXPECT_EQ(fx(c.expected[axis]), off[axis]) << "axis " << axis;
            EXPECT_EQ(fx(500.25), off[1 - axis]) << "the other axis stays";
            if (c.code != SB_THUMBTRACK && c.code != SB_ENDSCROLL) {
                // The bar holds whole points while the offset keeps its fraction: an offset of
                // 531.25 shows as 531.
                EXPECT_EQ(roundFixed(off[axis]),
                          GetScrollPos(main_, axis == 0 ? SB_HORZ : SB_VERT));
            }
        }
}

TEST_F(MainScrollTest, ScrollingRepaintsTheRulerAlongItsDirectionOnly) {
    cwHookPump();
    RECT r;
    // No repaint may be pending before the scroll, or the checks after it would prove nothing.
    ASSERT_FALSE(GetUpdateRect(rulerH_, &r, FALSE));
    SendMessage(main_, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_TRUE(GetUpdateRect(rulerH_, &r, FALSE));
    EXPECT_FALSE(GetUpdateRect(rulerV_, &r, FALSE));
    EXPECT_FALSE(GetUpdateRect(draw_, &r, FALSE));  // updated at once
    // Paints the horizontal ruler, so that the last check sees only what the vertical scroll did.
    cwHookPump();
    SendMessage(main_, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_TRUE(GetUpdateRect(rulerV_, &r, FALSE));
    EXPECT_FALSE(GetUpdateRect(rulerH_, &r, FALSE));
}

TEST_F(MainScrollTest, ResizingUpdatesTheRangesAndTheOrigin) {
    setDocumentSize(draw_, -3);
    MoveWindow(main_, 0, 0, 900, 700, TRUE);
    cwHookPump();
    POINT expected;
    getDrawOrigin(draw_, &expected);
    // The canvas is now smaller than the window and lies inside it, so the window's corner falls
    // to the left of the canvas origin.
    EXPECT_LT(expected.x, 0);
    HDC dc = GetDC(draw_);
    POINT o = {0, 0};
    // Converting device point 0,0 gives the logical origin in force in the window's own DC, which
    // must agree with the calculated one.
    DPtoLP(dc, &o, 1);
    ReleaseDC(draw_, dc);
    EXPECT_EQ(expected.x, o.x);
    EXPECT_EQ(expected.y, o.y);
    int lo, hi;
    GetScrollRange(main_, SB_HORZ, &lo, &hi);
    // The whole canvas is visible, so there is nothing to scroll.
    EXPECT_EQ(0, hi);

    // Back at 100 % a smaller window scrolls over more of the canvas.
    setDocumentSize(draw_, 0);
    MoveWindow(main_, 0, 0, 500, 400, TRUE);
    cwHookPump();
    RECT v;
    getVisibleRect(draw_, &v);
    GetScrollRange(main_, SB_HORZ, &lo, &hi);
    // The canvas is 1584 points on a side, so with 400 visible the range would end at 1184.
    EXPECT_EQ(1584 - (v.right - v.left), hi);
    GetScrollRange(main_, SB_VERT, &lo, &hi);
    EXPECT_EQ(1584 - (v.bottom - v.top), hi);

    // The repaint at 12.5 % in the real window: grey around, white canvas.
    setDocumentSize(draw_, -3);
    InvalidateRect(draw_, nullptr, FALSE);
    cwHookPump();
    int w = 0, h = 0;
    std::vector<uint32_t> px = cwHookWindowPixels(draw_, &w, &h);
    ASSERT_GT(w, 300);
    POINT centre = {w / 2, h / 2};
    // Pixels are stored row by row, so 2 * w + 2 is the third pixel of the third row, in the
    // corner outside the canvas.
    EXPECT_EQ(0x808080u, px[2 * w + 2] & 0xFFFFFF);
    // At an eighth the canvas is 198 points wide, more than 260 pixels at 4/3 pixel per point, so
    // a point 100 pixels left of and above the centre is still on it.
    EXPECT_EQ(0xFFFFFFu, px[(size_t)(centre.y - 100) * w + centre.x - 100] & 0xFFFFFF);
}

}  // namespace
