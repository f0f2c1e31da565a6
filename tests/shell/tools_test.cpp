// The running program's tools driven by the messages a user's mouse and keys
// send: a line and an oval dragged in the drawing window, Shift taking effect
// without a move, the zoom tool's click, camera mode and back, and a picture
// of the toolbox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/line.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"
#include "view/draw.h"
#include "view/toolbox.h"

#include "running_program.h"

namespace {

// Fixture for tests that send mouse and key messages straight to the drawing window, then read the
// resulting model, current tool and window state back. Expected positions go through the same
// client-to-page conversion, so a test can compare nodes exactly.
class RunningTools : public shelltest::RunningProgramTest {
protected:

    // The page point the tools take for a client position of the drawing window.
    FPOINT page(POINT client) {
        POINT origin;
        getDrawOrigin(draw_, &origin);
        POINT buffer{client.x + origin.x, client.y + origin.y};
        FPOINT p;
        convertBufferToGlobal(draw_, &buffer, &p, 1);
        return p;
    }
    void mouse(UINT msg, WPARAM keys, POINT client) {
        // SendMessage returns only after the window has handled the message, so a test can look at
        // a drag between two of its steps.
        SendMessage(draw_, msg, keys, MAKELPARAM(client.x, client.y));
    }
    void drag(POINT a, POINT b) {
        mouse(WM_LBUTTONDOWN, MK_LBUTTON, a);
        mouse(WM_MOUSEMOVE, MK_LBUTTON, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2});
        mouse(WM_MOUSEMOVE, MK_LBUTTON, b);
        mouse(WM_LBUTTONUP, 0, b);
        cwHookPump();
    }
    int count() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
    // Copies the node points out, so the result stays usable after both locks are released. With
    // no element at index the list is empty and kind is left untouched; callers preset it to -1.
    std::vector<FPOINT> baseline(int index, int *kind) {
        std::vector<FPOINT> out;
        ElementsLock els(draw_);
        cwElement *e = els.at(index);
        if (!e)
            return out;
        *kind = e->pathKind;
        BlockLock<cwNode> nodes(e->hBaseNodes);
        for (int i = 0; i < e->nodeCount; ++i)
            out.push_back(nodes[i].pt);
        return out;
    }
    std::string shots() {
        std::string dir = std::string(cwProgramDir()) + "../screenshots/";
        system(("mkdir -p '" + dir + "'").c_str());
        return dir;
    }

};

TEST_F(RunningTools, LineDragMakesALineAndSwitchesToText) {
    wChangeTool(toolbox_, lineTool);
    POINT a{200, 200}, b{420, 330};
    drag(a, b);
    ASSERT_EQ(1, count());
    int kind = -1;
    std::vector<FPOINT> nodes = baseline(0, &kind);
    EXPECT_EQ(PATH_LINE, kind);
    ASSERT_EQ(2u, nodes.size());
    EXPECT_EQ(page(a).x, nodes[0].x);
    EXPECT_EQ(page(a).y, nodes[0].y);
    EXPECT_EQ(page(b).x, nodes[1].x);
    EXPECT_EQ(page(b).y, nodes[1].y);
    EXPECT_EQ(textTool, nWhatTool(main_));
    cwHookSaveWindowImage(draw_, (shots() + "tools-line.png").c_str());
}

TEST_F(RunningTools, ShiftConstrainsAtOnceAndItsReleaseFreesAtOnce) {
    wChangeTool(toolbox_, lineTool);
    // 220 pixels across but only 40 down, shallow enough for Shift to hold the line horizontal.
    POINT a{200, 200}, b{420, 240};
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, a);
    mouse(WM_MOUSEMOVE, MK_LBUTTON, b);
    // ClientToScreen converts in place; b itself must stay in client coordinates for the checks
    // and the release below.
    POINT screen = b;
    ClientToScreen(draw_, &screen);
    SetCursorPos(screen.x, screen.y);
    POINT now;
    GetCursorPos(&now);
    if (now.x != screen.x || now.y != screen.y)
        GTEST_SKIP() << "the pointer cannot be placed on this display";
    FPOINT end;
    SendMessage(draw_, WM_KEYDOWN, VK_SHIFT, 1);
    getLineDrag(nullptr, &end);
    EXPECT_EQ(page(a).y, end.y) << "a shallow drag held to the horizontal";
    EXPECT_EQ(page(b).x, end.x);
    SendMessage(draw_, WM_KEYUP, VK_SHIFT, (LPARAM)3 << 30);
    getLineDrag(nullptr, &end);
    EXPECT_EQ(page(b).y, end.y) << "free again";
    // A repeat of the key is not a new press: nothing changes.
    SendMessage(draw_, WM_KEYDOWN, VK_SHIFT, 1 | ((LPARAM)1 << 30));
    getLineDrag(nullptr, &end);
    EXPECT_EQ(page(b).y, end.y);
    mouse(WM_LBUTTONUP, 0, b);
    EXPECT_EQ(1, count());
}

TEST_F(RunningTools, OvalToolTenRunsCounterClockwise) {
    wChangeTool(toolbox_, ovalInTool);
    drag(POINT{500, 420}, POINT{300, 250});  // up and to the left
    ASSERT_EQ(1, count());
    int kind = -1;
    std::vector<FPOINT> n = baseline(0, &kind);
    EXPECT_EQ(PATH_OVAL, kind);
    ASSERT_EQ(4u, n.size());
    // Shoelace sum over the four nodes, with the last joined to the first. Page y grows downward,
    // so a clockwise ring gives a positive sum: (450,250), (300,400), (150,250), (300,100) gives
    // 90000. Dividing by 65536 first keeps the products in points, clear of Fixed overflow.
    double turn = 0;
    for (int i = 0; i < 4; ++i) {
        const FPOINT &p = n[i], &q = n[(i + 1) % 4];
        turn += (p.x / 65536.0) * (q.y / 65536.0) - (q.x / 65536.0) * (p.y / 65536.0);
    }
    EXPECT_LT(turn, 0) << "counter-clockwise on the screen";
    EXPECT_EQ(page(POINT{500, 420}).y, n[0].y) << "node 0 on the edge where the drag began";
}

TEST_F(RunningTools, ZoomToolClickZoomsIn) {
    wChangeTool(toolbox_, zoomTool);
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, POINT{300, 300});
    mouse(WM_LBUTTONUP, 0, POINT{300, 300});
    cwHookPump();
    // Scale 0 is 100 % and each step doubles it, so one click gives 1 only when the window starts
    // at actual size.
    EXPECT_EQ(1, getDrawScale(draw_));
}

TEST_F(RunningTools, CameraModeAndBack) {
    wChangeTool(toolbox_, cameraTool);
    cwHookPump();
    EXPECT_EQ(cameraTool, nWhatTool(main_));
    // Camera mode hides the drawing window but leaves the main window up; taking the picture ends
    // the mode and selects the selection tool.
    EXPECT_FALSE(IsWindowVisible(draw_));
    EXPECT_TRUE(IsWindowVisible(main_));
    snapPicture(main_);
    cwHookPump();
    EXPECT_EQ(selectTool, nWhatTool(main_));
    EXPECT_TRUE(IsWindowVisible(draw_));
}

TEST_F(RunningTools, ToolboxPicture) {
    wChangeTool(toolbox_, freehandTool);
    cwHookPump();
    // Checks only that the image could be saved; its pixels are not compared with anything.
    ASSERT_TRUE(cwHookSaveWindowImage(toolbox_, (shots() + "toolbox.png").c_str()));
    EXPECT_EQ(freehandTool, nWhatTool(main_));
}

}  // namespace
