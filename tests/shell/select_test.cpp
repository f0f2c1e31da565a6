// The running program's select and rotate tools, driven with real mouse and
// key messages to the drawing window: moving an element, the threshold,
// double click, arrow keys, rotation with Shift and the status bar during a
// rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "model/document.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"
#include "view/draw.h"
#include "view/select.h"
#include "view/status.h"
#include "view/toolbox.h"

#include "running_program.h"

namespace {

// Page coordinates are 16.16 fixed point, so 1.5 becomes 98304. Rounding to nearest instead of
// truncating keeps the error within half of 1/65536 for negative values too.
Fixed fx(double v) { return (Fixed)std::lround(v * 65536.0); }
double dbl(Fixed v) { return v / 65536.0; }

// Adds to the started program a fixed drag threshold, a page-to-pixel conversion and direct reads
// of the node data. A test can thus aim at a page position and compare the stored result, whatever
// the zoom or scroll.
class SelectProgramTest : public shelltest::RunningProgramTest {
protected:
    // The base SetUp has to run first, as it fills main_ and draw_. Snapping is switched off
    // because the tests compare distances to a thousandth of a point, and a threshold of 2 is what
    // the short drag of (2, -2) relies on.
    void SetUp() override {
        RunningProgramTest::SetUp();
        MainEDLock ed(main_);
        ed->moveThreshold = 2;
        ed->viewFlags &= (BYTE)~VIEW_SNAP;
    }

    // A line near the middle of the canvas, which the window shows at start.
    void makeLine(double x1, double y1, double x2, double y2) {
        HGLOBAL h = floatalloc(2 * sizeof(cwNode));
        {
            // The inner block ends the lock on the nodes before createElement receives the handle.
            BlockLock<cwNode> nodes(h);
            nodes[0].pt = FPOINT{fx(x1), fx(y1)};
            nodes[1].pt = FPOINT{fx(x2), fx(y2)};
            createCurve(0, nodes.get(), 2, PATH_LINE);
        }
        // A failed ASSERT here leaves makeLine but not the calling test, which then goes on
        // without the element.
        ASSERT_TRUE(createElement(draw_, h, 2, PATH_LINE));
        cwHookPump();
    }
    // The client position of a page point.
    POINT client(double x, double y) {
        // Goes from page to buffer coordinates, then subtracts the window's origin within that
        // buffer, since mouse messages carry client coordinates.
        FPOINT p = {fx(x), fx(y)};
        POINT b, origin;
        convertGlobalToBuffer(draw_, &p, &b, 1);
        getDrawOrigin(draw_, &origin);
        return POINT{b.x - origin.x, b.y - origin.y};
    }
    // Page points per pixel at the current zoom.
    double pointsPerPixel() {
        // Converting 1000 pixels and dividing afterwards spreads the fixed-point rounding over
        // 1000, so that multiples such as 80 pixels still compare within 1e-3.
        POINT one = {1000, 1000};
        FPOINT pts;
        convertPixelsToPoints(draw_, &one, &pts, 1);
        return dbl(pts.x) / 1000;
    }
    // SendMessage returns after the window has handled the message; the pump then works off what
    // that handling posted, before the test looks at the result.
    void mouse(UINT msg, UINT keys, POINT p) {
        SendMessage(draw_, msg, keys, MAKELPARAM(p.x, p.y));
        cwHookPump();
    }
    // Moves in four steps, with integer division cutting toward zero: dx = 2 gives 0, 1, 1, 2. The
    // last step lands exactly on the target, where the button is released. The release carries the
    // keys without MK_LBUTTON, as Windows reports the state after the change.
    void dragBy(POINT from, int dx, int dy, UINT keys = MK_LBUTTON) {
        mouse(WM_LBUTTONDOWN, keys, from);
        for (int k = 1; k <= 4; ++k)
            mouse(WM_MOUSEMOVE, keys, POINT{from.x + dx * k / 4, from.y + dy * k / 4});
        mouse(WM_LBUTTONUP, keys & ~MK_LBUTTON, POINT{from.x + dx, from.y + dy});
    }
    // Reads the stored base nodes, not what is on screen. A missing element yields (0, 0), which
    // shows up in a test as a wrong position.
    FPOINT node(int element, int index) {
        ElementsLock lock(draw_);
        cwElement *e = lock.at(element);
        if (!e)
            return FPOINT{0, 0};
        BlockLock<cwNode> nodes(e->hBaseNodes);
        return nodes[index].pt;
    }
    int nodeState(int element, int index) {
        ElementsLock lock(draw_);
        return getNodeSelect(lock.at(element), index);
    }
    // The status window keeps the handle of its data in window word 0. The text is copied into a
    // string while its block is locked; a missing record or text gives an empty string.
    std::string statusText() {
        BlockLock<StatusData> d((HGLOBAL)GetWindowWord(status_, 0));
        if (!d || !d->hText)
            return "";
        BlockLock<char> text(d->hText);
        return text ? std::string(text.get()) : "";
    }
    // Dark pixels of the drawing window inside a page rectangle.
    int darkPixelsIn(double l, double t, double r, double b) {
        // The rectangle is clipped to the image, and its right and bottom edges are excluded. A
        // pixel counts as dark by its lowest byte alone, so a colour strong in that channel counts
        // as light.
        POINT a = client(l, t), z = client(r, b);
        int w, h;
        std::vector<uint32_t> img = cwHookWindowPixels(draw_, &w, &h);
        int dark = 0;
        for (int y = std::max(0, (int)a.y); y < std::min(h, (int)z.y); ++y)
            for (int x = std::max(0, (int)a.x); x < std::min(w, (int)z.x); ++x)
                if ((img[(size_t)y * w + x] & 0xFF) < 0x80)
                    ++dark;
        return dark;
    }

};

TEST_F(SelectProgramTest, DraggingAnElementMovesItByThePixelsAndRepaintsIt) {
    makeLine(640, 700, 880, 700);
    wChangeTool(toolbox_, selectTool);
    cwHookPump();
    ASSERT_EQ(selectTool, nWhatTool(main_));
    const double ppp = pointsPerPixel();

    // Within the threshold: nothing moves, the element stays selected.
    dragBy(client(760, 700), 2, -2);
    EXPECT_NEAR(640.0, dbl(node(0, 0).x), 1e-3);
    EXPECT_NEAR(700.0, dbl(node(0, 0).y), 1e-3);
    EXPECT_EQ(1, getElementSelect(draw_, 0));

    // The line has not moved yet, so the same page point hits it again. The expected shift is the
    // pixel distance times the points per pixel.
    dragBy(client(760, 700), 40, 80);
    EXPECT_NEAR(640.0 + 40 * ppp, dbl(node(0, 0).x), 1e-3);
    EXPECT_NEAR(700.0 + 80 * ppp, dbl(node(0, 0).y), 1e-3);
    EXPECT_EQ("Magnification: 100%", statusText());
    // The repaint shows the outline at its new place only.
    InvalidateRect(draw_, nullptr, FALSE);
    cwHookPump();
    double y = 700 + 80 * ppp;
    // The strip is 6 points high and stops 10 points short of both line ends. Over 100 dark pixels
    // mean the line is there; the limit of 5 at the old place tolerates a few stray ones.
    EXPECT_GT(darkPixelsIn(650 + 40 * ppp, y - 3, 870 + 40 * ppp, y + 3), 100);
    EXPECT_LT(darkPixelsIn(700, 697, 860, 703), 5);

    undoDocument(draw_);
    EXPECT_NEAR(640.0, dbl(node(0, 0).x), 1e-3);
}

TEST_F(SelectProgramTest, APressOnEmptyCanvasDeselectsAndAMarqueeSelectsAgain) {
    makeLine(640, 700, 880, 700);
    wChangeTool(toolbox_, selectTool);
    cwHookPump();
    // The line must be selected beforehand, or the zero after the press would prove nothing.
    ASSERT_EQ(1, getElementSelect(draw_, 0));
    POINT empty = client(700, 500);
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, empty);
    mouse(WM_LBUTTONUP, 0, empty);
    EXPECT_EQ(0, getElementSelect(draw_, 0));
    // The marquee runs from (600, 650) to (900, 750) and so encloses the whole line. Subtracting
    // two client positions turns its size into pixels at the current zoom.
    dragBy(client(600, 650), (int)(client(900, 750).x - client(600, 650).x),
           (int)(client(900, 750).y - client(600, 650).y));
    EXPECT_EQ(1, getElementSelect(draw_, 0));
}

TEST_F(SelectProgramTest, DoubleClickAdjustsANodeAndArrowKeysNudge) {
    makeLine(640, 700, 880, 700);
    wChangeTool(toolbox_, selectTool);
    cwHookPump();
    // The system sends down, up, double click, up for a double click.
    POINT end = client(880, 700);
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, end);
    mouse(WM_LBUTTONUP, 0, end);
    mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, end);
    mouse(WM_LBUTTONUP, 0, end);
    EXPECT_EQ(14, nodeState(0, 1));
    EXPECT_EQ(SELECT_IDLE, getSelectMode());

    const double ppp = pointsPerPixel();
    SetFocus(draw_);
    SendMessage(draw_, WM_KEYDOWN, VK_RIGHT, 1);
    // The two top bits of lParam mark a key that was down and is now released, as Windows sets
    // them for WM_KEYUP.
    SendMessage(draw_, WM_KEYUP, VK_RIGHT, 0xC0000001);
    cwHookPump();
    // The double click was on node 1, yet node 0 is checked: the arrow key moves the element by
    // one pixel, not just the clicked node.
    EXPECT_NEAR(640.0 + ppp, dbl(node(0, 0).x), 1e-3);
    SendMessage(draw_, WM_KEYDOWN, VK_UP, 1);
    cwHookPump();
    EXPECT_NEAR(700.0 - ppp, dbl(node(0, 0).y), 1e-3);
}

TEST_F(SelectProgramTest, TheRotateToolTurnsInStepsOf45WithShiftAndShowsTheAngle) {
    makeLine(640, 700, 880, 700);
    wChangeTool(toolbox_, rotateTool);
    cwHookPump();
    ASSERT_EQ(rotateTool, nWhatTool(main_));
    EXPECT_EQ(1, getRotateCenterShown());
    // The centre is read back and used as it is, because it may lie up to a point away from the
    // line's middle at 760.
    FPOINT c = getRotateCenter();
    const double cx = dbl(c.x), cy = dbl(c.y);
    EXPECT_NEAR(760.0, cx, 1.0);

    // From 100 points right of the centre to 30 degrees clockwise (page y
    // downward), Shift held: 45 degrees.
    POINT from = client(cx + 100, cy);
    double a = 30 * M_PI / 180;
    POINT to = client(cx + 100 * std::cos(a), cy + 100 * std::sin(a));
    mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, from);
    mouse(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, to);
    // The text has to be read while the button is down, since the release brings the magnification
    // back. A clockwise turn shows as a negative angle; 30 degrees is nearer to 45 than to 0.
    std::string during = statusText();
    EXPECT_NE(std::string::npos, during.find("Angle: -45.00")) << during;
    EXPECT_NE(std::string::npos, during.find("Center: ")) << during;
    mouse(WM_LBUTTONUP, MK_SHIFT, to);
    EXPECT_EQ("Magnification: 100%", statusText());

    double t = M_PI / 4;
    FPOINT p0 = node(0, 0), p1 = node(0, 1);
    // With page y downward, this rotation by a positive t is clockwise. For a centre of exactly
    // (760, 700), node 0 goes from (640, 700) to about (675.15, 615.15).
    EXPECT_NEAR(cx + (640 - cx) * std::cos(t) - (700 - cy) * std::sin(t), dbl(p0.x), 0.1);
    EXPECT_NEAR(cy + (640 - cx) * std::sin(t) + (700 - cy) * std::cos(t), dbl(p0.y), 0.1);
    EXPECT_NEAR(cx + (880 - cx) * std::cos(t) - (700 - cy) * std::sin(t), dbl(p1.x), 0.1);
    EXPECT_NEAR(cy + (880 - cx) * std::sin(t) + (700 - cy) * std::cos(t), dbl(p1.y), 0.1);

    // A turn of 20 degrees with Shift is none: nothing changes.
    a = 20 * M_PI / 180;
    to = client(cx + 100 * std::cos(a), cy + 100 * std::sin(a));
    mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, from);
    mouse(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, to);
    mouse(WM_LBUTTONUP, MK_SHIFT, to);
    // Compared exactly, without a tolerance: 20 degrees is nearer to 0 than to 45, so the nodes
    // must keep their very bits.
    EXPECT_EQ(p0.x, node(0, 0).x);
    EXPECT_EQ(p0.y, node(0, 0).y);

    // Back to the select tool: the centre mark goes.
    wChangeTool(toolbox_, selectTool);
    cwHookPump();
    EXPECT_EQ(0, getRotateCenterShown());
}

}  // namespace
