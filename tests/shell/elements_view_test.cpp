// The running program shows new line, oval and freehand elements with their
// selection outlines, nodes and handles, at 100 % and at 200 %.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "model/docview.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"
#include "view/draw.h"
#include "view/toolbox.h"

#include "running_program.h"

namespace {

struct XY {
    double x, y;
};

Fixed fx(double v) { return (Fixed)std::lround(v * 65536.0); }

HGLOBAL baseline(const std::vector<XY> &pts, int kind) {
    HGLOBAL h = floatalloc((DWORD)(pts.size() * sizeof(cwNode)));
    BlockLock<cwNode> nodes(h);
    for (size_t i = 0; i < pts.size(); ++i)
        nodes[i].pt = FPOINT{fx(pts[i].x), fx(pts[i].y)};
    createCurve(0, nodes.get(), (int)pts.size(), kind);
    return h;
}

// Dark pixels of the drawing window inside the buffer rectangle that the page
// rectangle (points) maps to.
int darkPixelsIn(HWND draw, double l, double t, double r, double b) {
    FPOINT corners[2] = {{fx(l), fx(t)}, {fx(r), fx(b)}};
    POINT px[2];
    convertGlobalToBuffer(draw, corners, px, 2);
    POINT origin;
    getDrawOrigin(draw, &origin);
    int w, h;
    std::vector<uint32_t> img = cwHookWindowPixels(draw, &w, &h);
    int dark = 0;
    for (int y = std::max(0, px[0].y - origin.y); y < std::min(h, px[1].y - origin.y); ++y)
        for (int x = std::max(0, px[0].x - origin.x); x < std::min(w, px[1].x - origin.x); ++x)
            if ((img[(size_t)y * w + x] & 0xFF) < 0x80)
                ++dark;
    return dark;
}

TEST(ElementsInTheWindow, OutlinesNodesAndHandlesShowAtOneAndTwoHundredPercent) {
    registerCurvewiseResources();
    cwHookRecordMessageBoxes(true);
    HACCEL accel;
    HWND main = 0;
    ASSERT_EQ(1, startupCurvewise(0, cwProgramInstance(), &accel, &main, "", SW_SHOW));
    MoveWindow(main, 0, 0, 1000, 760, TRUE);
    cwHookPump();
    HWND draw;
    {
        MainEDLock ed(main);
        draw = ed->hwndDraw;
    }
    // Around the middle of the canvas, which the window shows at start.
    ASSERT_TRUE(createElement(draw, baseline({{640, 700}, {900, 700}}, PATH_LINE), 2, PATH_LINE));
    ASSERT_TRUE(createElement(
        draw, baseline({{860, 820}, {760, 880}, {660, 820}, {760, 760}}, PATH_OVAL), 4, PATH_OVAL));
    ASSERT_TRUE(createElement(
        draw, baseline({{600, 940}, {660, 900}, {720, 960}, {780, 900}, {840, 950}}, PATH_OPEN), 5,
        PATH_OPEN));
    HWND toolbox;
    {
        // All three selected, so that every outline shows, and one node of the
        // freehand path adjusted, so that its handles show.
        MainEDLock ed(main);
        toolbox = ed->hwndToolbox;
        BlockLock<cwElement> els(ed->hElements);
        for (int i = 0; i < ed->elementCount; ++i)
            els[i].selected = 1;
        selectNode(draw, &els[2], 2, NODE_ADJUSTING | NODE_IN_SELECTED | NODE_OUT_SELECTED);
    }
    // The selection tool shows baseline, top path and nodes; the type tool only the baseline.
    wChangeTool(toolbox, selectTool);
    InvalidateRect(draw, nullptr, FALSE);
    cwHookPump();
    std::string shots = std::string(cwProgramDir()) + "../screenshots/";
    system(("mkdir -p '" + shots + "'").c_str());
    cwHookSaveWindowImage(draw, (shots + "elements-100.png").c_str());
    // Each element's area holds its outline: far more dark pixels than an empty page.
    EXPECT_GT(darkPixelsIn(draw, 630, 640, 910, 710), 200);
    EXPECT_GT(darkPixelsIn(draw, 650, 750, 870, 890), 200);
    EXPECT_GT(darkPixelsIn(draw, 590, 890, 850, 970), 200);
    EXPECT_LT(darkPixelsIn(draw, 950, 600, 1050, 650), 20);

    setDocumentSize(draw, 1);
    cwHookPump();
    EXPECT_EQ(1, getDrawScale(draw));
    cwHookSaveWindowImage(draw, (shots + "elements-200.png").c_str());
    EXPECT_GT(darkPixelsIn(draw, 630, 640, 910, 710), 400);

    shelltest::discardChanges(main);
    SendMessage(main, WM_CLOSE, 0, 0);
    cwHookPump();
    shelltest::unregisterProgramClasses();
    cwHookRecordMessageBoxes(false);
}

}  // namespace
