// The rulers in the program as start-up builds it: painted ticks, the pointer
// marks the main loop's forwarded mouse moves draw, and the zero point dragged
// out of the corner box moving the status bar's coordinates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"
#include "view/draw.h"
#include "view/rulr.h"
#include "view/status.h"

#include "running_program.h"

namespace {

class ProgramRulers : public ::testing::Test {
protected:
    void SetUp() override {
        registerCurvewiseResources();
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        HACCEL accel = 0;
        ASSERT_EQ(1, startupCurvewise(0, cwProgramInstance(), &accel, &main_, "", SW_SHOW));
        ASSERT_EQ(RULER_FONT_LOADED, rulerFontState);
        MoveWindow(main_, 0, 0, 700, 500, TRUE);
        cwHookPump();
        MainEDLock ed(main_);
        ASSERT_TRUE(ed);
        draw_ = ed->hwndDraw;
        rulerH_ = ed->hwndRulerH;
        rulerV_ = ed->hwndRulerV;
        corner_ = ed->hwndRulerCorner;
        status_ = ed->hwndStatus;
        mouseEvent_ = ed->mouseEventMsg;
        ASSERT_NE(0u, mouseEvent_);
    }
    void TearDown() override {
        if (main_ && IsWindow(main_))
            DestroyWindow(main_);
        cwHookPump();
        shelltest::unregisterProgramClasses();
        cwHookRecordMessageBoxes(false);
    }

    struct Image {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        uint32_t at(int x, int y) const { return px[(size_t)y * w + x] & 0xFFFFFF; }
    };
    Image image(HWND hwnd) {
        cwHookPump();
        Image i;
        i.px = cwHookWindowPixels(hwnd, &i.w, &i.h);
        return i;
    }
    static int darkCount(const Image &i) {
        int n = 0;
        for (uint32_t c : i.px)
            n += ((c >> 16) & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
        return n;
    }
    // Image offset of the window's client origin (the backing image may hold the border).
    static POINT clientOffset(HWND hwnd, const Image &i) {
        RECT c;
        GetClientRect(hwnd, &c);
        return POINT{(i.w - c.right) / 2, (i.h - c.bottom) / 2};
    }
    // Pixels of the line across the ruler at client position pos along it that differ.
    int changedAcross(HWND ruler, const Image &a, const Image &b, int pos, int vertical) {
        POINT o = clientOffset(ruler, a);
        RECT c;
        GetClientRect(ruler, &c);
        int n = 0;
        int across = vertical ? c.right : c.bottom;
        for (int k = 0; k < across; k++) {
            int x = vertical ? o.x + k : o.x + pos, y = vertical ? o.y + pos : o.y + k;
            n += a.at(x, y) != b.at(x, y);
        }
        return n;
    }
    void mouseEvent(HWND ruler, int x, int y) { SendMessage(ruler, mouseEvent_, 3, MAKELPARAM(x, y)); }

    std::string statusText() {
        HGLOBAL h = 0;
        {
            BlockLock<StatusData> d((HGLOBAL)GetWindowWord(status_, 0));
            h = d ? d->hText : 0;
        }
        BlockLock<char> t(h);
        return t ? std::string(t.get()) : std::string();
    }
    // A drawing-window client position in the corner box's client coordinates.
    LPARAM inCorner(POINT drawClient) {
        ClientToScreen(draw_, &drawClient);
        ScreenToClient(corner_, &drawClient);
        return MAKELPARAM(drawClient.x, drawClient.y);
    }

    HWND main_ = 0, draw_ = 0, rulerH_ = 0, rulerV_ = 0, corner_ = 0, status_ = 0;
    UINT mouseEvent_ = 0;
};

TEST_F(ProgramRulers, RulersAndCornerPaintTicksLabelsAndUnit) {
    for (HWND r : {rulerH_, rulerV_, corner_}) {
        ASSERT_TRUE(IsWindowVisible(r));
        InvalidateRect(r, nullptr, TRUE);
    }
    Image h = image(rulerH_), v = image(rulerV_), c = image(corner_);
    // Labelled ticks every inch plus minor ticks and digits: hundreds of pixels.
    EXPECT_GT(darkCount(h), 200);
    EXPECT_GT(darkCount(v), 200);
    EXPECT_GT(darkCount(c), 3);  // "in"
    // The background is the ruler grey.
    POINT o = clientOffset(rulerH_, h);
    int grey = 0;
    for (int x = 0; x < 100; x++)
        grey += h.at(o.x + x, o.y + 1) == 0xC4C4C4;
    EXPECT_GT(grey, 50);
}

TEST_F(ProgramRulers, ForwardedMouseMovesDrawAndMoveThePositionMarks) {
    struct Case {
        HWND *ruler;
        int vertical;
    } cases[] = {{&rulerH_, 0}, {&rulerV_, 1}};
    for (const Case &c : cases) {
        HWND r = *c.ruler;
        InvalidateRect(r, nullptr, TRUE);
        Image before = image(r);
        RECT rc;
        GetClientRect(r, &rc);
        int across = c.vertical ? rc.right : rc.bottom;
        int p1 = 40, p2 = 130;
        mouseEvent(r, c.vertical ? 7 : p1, c.vertical ? p1 : 7);
        Image first = image(r);
        EXPECT_EQ(across, changedAcross(r, before, first, p1, c.vertical)) << c.vertical;
        EXPECT_EQ(0, changedAcross(r, before, first, p2, c.vertical));
        // The same position again changes nothing.
        mouseEvent(r, c.vertical ? 9 : p1, c.vertical ? p1 : 9);
        EXPECT_EQ(first.px, image(r).px);
        mouseEvent(r, c.vertical ? 7 : p2, c.vertical ? p2 : 7);
        Image second = image(r);
        EXPECT_EQ(0, changedAcross(r, before, second, p1, c.vertical)) << "old mark left behind";
        EXPECT_EQ(across, changedAcross(r, before, second, p2, c.vertical));
        // A repaint keeps the mark where it is.
        InvalidateRect(r, nullptr, TRUE);
        Image repainted = image(r);
        EXPECT_EQ(second.px, repainted.px);
    }
}

TEST_F(ProgramRulers, ZeroPointDraggedFromTheCornerMovesTheStatusCoordinates) {
    Fixed pageLeft, pageTop;
    {
        MainEDLock ed(main_);
        pageLeft = ed->pageRect[0];
        pageTop = ed->pageRect[1];
    }
    // The page corner plus one inch each way, where the pointer lets go.
    FPOINT target = {pageLeft + (72 << 16), pageTop + (72 << 16)};
    setScrollOffsets(draw_, target.x - (100 << 16), target.y - (100 << 16));
    cwHookPump();
    POINT buf;
    convertGlobalToBuffer(draw_, &target, &buf, 1);
    POINT origin;
    getDrawOrigin(draw_, &origin);
    POINT drop = {buf.x - origin.x, buf.y - origin.y};
    RECT dc;
    GetClientRect(draw_, &dc);
    ASSERT_TRUE(drop.x > 0 && drop.y > 0 && drop.x < dc.right && drop.y < dc.bottom);

    statusStartEnd(draw_, target, target);
    EXPECT_NE(std::string::npos, statusText().find("Start: 1.00, 1.00")) << statusText();

    Image beforeDrag = image(draw_);
    SendMessage(corner_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessage(corner_, WM_MOUSEMOVE, MK_LBUTTON, inCorner(POINT{drop.x - 20, drop.y - 10}));
    SendMessage(corner_, WM_MOUSEMOVE, MK_LBUTTON, inCorner(drop));
    // The guide is drawn on the drawing window while dragging.
    Image during = image(draw_);
    EXPECT_NE(beforeDrag.px, during.px);
    SendMessage(corner_, WM_LBUTTONUP, 0, inCorner(drop));
    cwHookPump();
    EXPECT_NEAR(72.0, getRulrOffset(rulerH_) / 65536.0, 1.0);
    EXPECT_NEAR(72.0, getRulrOffset(rulerV_) / 65536.0, 1.0);

    statusStartEnd(draw_, target, target);
    EXPECT_NE(std::string::npos, statusText().find("Start: 0.00, 0.00")) << statusText();
    FPOINT left = {target.x - (36 << 16), target.y};
    statusStartEnd(draw_, left, left);
    EXPECT_NE(std::string::npos, statusText().find("Start: -0.50, 0.00")) << statusText();

    // A double click on the horizontal ruler returns only its zero to the page edge.
    SendMessage(rulerH_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 5));
    statusStartEnd(draw_, target, target);
    EXPECT_NE(std::string::npos, statusText().find("Start: 1.00, 0.00")) << statusText();

    // Dropping back onto the corner box changes nothing.
    SendMessage(corner_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessage(corner_, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    statusStartEnd(draw_, target, target);
    EXPECT_NE(std::string::npos, statusText().find("Start: 1.00, 0.00")) << statusText();
}

TEST_F(ProgramRulers, DoubleClickOnTheCornerStepsTheUnit) {
    const int expect[] = {UNITS_POINTS, UNITS_PICAS, UNITS_CENTIMETERS, UNITS_INCHES};
    for (int u : expect) {
        InvalidateRect(corner_, nullptr, TRUE);
        Image before = image(corner_);
        SendMessage(corner_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(4, 4));
        Image after = image(corner_);
        MainEDLock ed(main_);
        EXPECT_EQ(u, ed->rulerUnits);
        EXPECT_NE(before.px, after.px) << "corner text unchanged for unit " << u;
    }
}

}  // namespace
