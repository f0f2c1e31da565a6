/*
 * Runs the real startup in-process and follows the program from a refused second instance through
 * its initial record and window layout to closing and teardown. The tests call startupCurvewise
 * themselves, then read the record through a MainEDLock and compare window rectangles in the main
 * window's client coordinates. The last test feeds hand-made messages to the main loop's handler
 * and catches what it passes on with listener windows put in place of the rulers. Window classes
 * and message box recording are global to the process, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/fixedat.h"
#include "core/mained.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/cw.h"
#include "shell/startup.h"

#include "running_program.h"

namespace {

// Does not start the program itself, as the tests need different arguments. They store the window
// in main_, so that TearDown can destroy it even after a failed ASSERT.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerCurvewiseResources();
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
    }
    // The window goes before the classes, because Windows does not unregister a class that still
    // has windows.
    void TearDown() override {
        if (main_ && IsWindow(main_))
            DestroyWindow(main_);
        cwHookPump();
        shelltest::unregisterProgramClasses();
        cwHookRecordMessageBoxes(false);
    }
    HWND main_ = 0;
};

// Converts the screen rectangle corner by corner, so the result can be compared directly with the
// parent's client area.
RECT rectIn(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    POINT a = {r.left, r.top}, b = {r.right, r.bottom};
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

TEST_F(StartupTest, SecondInstanceIsRefused) {
    HACCEL accel;
    // A non-zero first argument stands for a previous instance, as in WinMain. The refusal returns
    // 0, shows one box and leaves main_ null.
    EXPECT_EQ(0, startupCurvewise(cwProgramInstance(), cwProgramInstance(), &accel, &main_, "",
                                  SW_HIDE));
    ASSERT_EQ(1u, cwHookMessageBoxes().size());
    const CWRecordedBox &box = cwHookMessageBoxes()[0];
    EXPECT_EQ("Curvewise is already running. You can only run one copy at a time.", box.text);
    EXPECT_EQ("Korvo Curvewise", box.caption);
    EXPECT_TRUE(box.style & MB_ICONSTOP);
    EXPECT_TRUE(box.style & MB_SYSTEMMODAL);
    EXPECT_EQ(nullptr, main_);
}

TEST_F(StartupTest, StartsRunsAndClosesWritingTheSettings) {
    HACCEL accel = 0;
    ASSERT_EQ(1, startupCurvewise(0, cwProgramInstance(), &accel, &main_, "", SW_SHOW));
    cwHookPump();
    EXPECT_NE(nullptr, accel);
    char title[128];
    GetWindowText(main_, title, sizeof title);
    EXPECT_STREQ("Curvewise - Untitled", title);

    HWND draw, rulerV, rulerH, status, toolbox;
    {
        MainEDLock ed(main_);
        ASSERT_TRUE(ed);
        EXPECT_EQ(main_, ed->hwndMain);
        // A US Letter page centred on the 1584-point canvas.
        EXPECT_EQ(486 << 16, ed->pageRect[0]);
        EXPECT_EQ(396 << 16, ed->pageRect[1]);
        EXPECT_EQ(1098 << 16, ed->pageRect[2]);
        EXPECT_EQ(1188 << 16, ed->pageRect[3]);
        EXPECT_EQ(18 << 16, ed->printOffset[0]);
        EXPECT_EQ(0, ed->viewFlags & VIEW_PRINTER_PAGE);
        EXPECT_STREQ("Times", ed->defaultFaceName);
        EXPECT_EQ(48, ed->defaultSize);
        EXPECT_EQ(400, ed->defaultWeight);
        EXPECT_EQ(100, ed->defaultColor[0]);
        EXPECT_EQ(0, ed->defaultColor[3]);
        EXPECT_STREQ("*.CWL", ed->openFilter);
        EXPECT_STREQ("", ed->docPath);
        EXPECT_EQ(0u, ed->hElements);
        EXPECT_EQ(0u, ed->hUndoElements);
        EXPECT_EQ(0, ed->dialogCommand);
        EXPECT_EQ(0, ed->helpMode);
        // Numbers from 0xC000 up are those RegisterWindowMessage hands out.
        EXPECT_GE(ed->mouseEventMsg, 0xC000);
        EXPECT_NE(nullptr, ed->hbmCheckOn);
        EXPECT_NE(nullptr, ed->hPopupMods);
        EXPECT_EQ(1, ed->fontMenuColumns);
        for (HWND w : {ed->hwndToolbox, ed->hwndPoptools, ed->hwndRulerV, ed->hwndRulerH,
                       ed->hwndRulerCorner, ed->hwndStatus, ed->hwndDraw, ed->hwndFontList})
            EXPECT_TRUE(IsWindow(w));
        // The handles are copied because the record is gone after closing, while draw is still
        // checked then.
        draw = ed->hwndDraw;
        rulerV = ed->hwndRulerV;
        rulerH = ed->hwndRulerH;
        status = ed->hwndStatus;
        toolbox = ed->hwndToolbox;
        EXPECT_TRUE(ed->viewFlags & VIEW_RULERS);
    }
    EXPECT_TRUE(IsWindowVisible(draw));
    EXPECT_TRUE(IsWindowVisible(status));
    EXPECT_TRUE(IsWindowVisible(toolbox));

    // The layout of the children for the client area.
    RECT client;
    GetClientRect(main_, &client);
    RECT v = rectIn(main_, rulerV), h = rectIn(main_, rulerH), d = rectIn(main_, draw),
         s = rectIn(main_, status);
    // Neighbours overlap by a pixel. The drawing window starts on the vertical ruler's last
    // column, vw - 1, and ends exactly at the client's right edge. The status bar starts at vw - 2
    // and is client.right + 3 - vw wide, so it ends one pixel past that edge; its bottom lies one
    // pixel below the client area as well.
    int vw = v.right - v.left, hh = h.bottom - h.top;
    EXPECT_EQ(vw - 1, d.left);
    EXPECT_EQ(hh - 1, d.top);
    EXPECT_EQ(client.right - (vw - 1), d.right - d.left);
    EXPECT_EQ(client.bottom - GetSystemMetrics(SM_CYMENU) + 4 - (hh - 1), d.bottom - d.top);
    EXPECT_EQ(vw - 2, s.left);
    EXPECT_EQ(client.bottom - (s.bottom - s.top) + 1, s.top);
    EXPECT_EQ(client.right + 3 - vw, s.right - s.left);
    // The toolbox sits 4 pixels inside the corner the drawing window was created at,
    // (A - 2, B - 2), before the first layout moved it.
    RECT t = rectIn(main_, toolbox);
    EXPECT_EQ(GetSystemMetrics(SM_CXHSCROLL) + 2, t.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYVSCROLL) + 2, t.top);

    // Resizing lays the children out again.
    MoveWindow(main_, 10, 10, 700, 500, TRUE);
    cwHookPump();
    GetClientRect(main_, &client);
    d = rectIn(main_, draw);
    // The ruler's thickness vw from before the resize still applies; the width of the drawing
    // window follows the client area.
    EXPECT_EQ(client.right - (vw - 1), d.right - d.left);

    // Closing writes the settings, frees the record and ends the loop.
    shelltest::discardChanges(main_);
    SendMessage(main_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main_));
    EXPECT_FALSE(IsWindow(draw));
    MSG msg;
    bool quit = false;
    // PeekMessage does not wait, so the loop ends when the queue is empty. It also takes WM_QUIT
    // out, which would otherwise stay for whatever reads the queue next.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT)
            quit = true;
    EXPECT_TRUE(quit);
    std::ifstream in(std::string(cwSettingsDir()) + "/CURVWISE.INI");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("Toolboxx="));
    // 16384 is a grid spacing fraction of 0.25 in 65536ths.
    EXPECT_NE(std::string::npos, text.str().find("fspacingfrac=16384"));
    EXPECT_TRUE(cwHookMessageBoxes().empty());
    // The window is already destroyed; clearing the handle keeps TearDown away from it.
    main_ = 0;
}

// After teardown a window of the program's classes finds no record and does nothing.
TEST_F(StartupTest, MessagesAfterTeardownAreIgnored) {
    HACCEL accel = 0;
    ASSERT_EQ(1, startupCurvewise(0, cwProgramInstance(), &accel, &main_, "", SW_HIDE));
    // An extra ruler window, created while the record exists, outlives it and has to cope with a
    // paint message afterwards.
    HWND stray = CreateWindow("CWrulerClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main_,
                              (HMENU)(uintptr_t)99, cwProgramInstance(), nullptr);
    ASSERT_TRUE(stray);
    freeMainED(main_);
    // Window word 0 of the main window leads to the record. Once it is zero, the window procedures
    // can tell that there is nothing to work on.
    EXPECT_EQ(0u, GetWindowWord(main_, 0));
    freeMainED(main_);  // a second call finds nothing to free
    InvalidateRect(stray, nullptr, TRUE);
    SendMessage(stray, WM_PAINT, 0, 0);
    SendMessage(main_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    SendMessage(main_, WM_COMMAND, 12294, 0);
    cwHookPump();
    // This destroys the stray window too, as it is a child of the main window.
    DestroyWindow(main_);
    main_ = 0;
}

}  // namespace

namespace {

// One message as a listener window received it; the order in the vector is the order of arrival.
struct Heard {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
// Shared by the listener windows and the test, since a window procedure gets no argument of the
// test's own.
std::vector<Heard> heard;
UINT listenFor = 0;

LRESULT listenerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Filtering by number keeps creation and sizing messages out of the record. The number is
    // known after startup, so the test sets it from the record before sending anything.
    if (msg == listenFor)
        heard.push_back({hwnd, msg, wParam, lParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The main loop hands every mouse movement over the drawing window to both
// rulers, the horizontal one first, in the drawing window's client coordinates.
TEST_F(StartupTest, MainLoopForwardsMouseMovesOverTheDrawingWindowToTheRulers) {
    HACCEL accel = 0;
    ASSERT_EQ(1, startupCurvewise(0, cwProgramInstance(), &accel, &main_, "", SW_SHOW));
    cwHookPump();
    WNDCLASS wc = {};
    wc.lpfnWndProc = listenerProc;
    wc.hInstance = cwProgramInstance();
    wc.lpszClassName = "CWTestListener";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND h = CreateWindow("CWTestListener", "", WS_CHILD, 0, 0, 5, 5, main_, (HMENU)(uintptr_t)90,
                          cwProgramInstance(), nullptr);
    HWND v = CreateWindow("CWTestListener", "", WS_CHILD, 0, 0, 5, 5, main_, (HMENU)(uintptr_t)91,
                          cwProgramInstance(), nullptr);
    HWND draw, realH, realV;
    {
        // With the listeners' handles in the record, the handler forwards to them and the real
        // rulers hear nothing.
        MainEDLock ed(main_);
        draw = ed->hwndDraw;
        realH = ed->hwndRulerH;
        realV = ed->hwndRulerV;
        ed->hwndRulerH = h;
        ed->hwndRulerV = v;
        listenFor = ed->mouseEventMsg;
    }
    RECT r;
    GetWindowRect(draw, &r);
    heard.clear();
    // The message carries the position twice: client coordinates in lParam and screen coordinates
    // in the point, here the window's corner plus (30, 40).
    MSG inside = {draw, WM_MOUSEMOVE, 0, MAKELPARAM(30, 40), 0, {r.left + 30, r.top + 40}};
    handleMainLoopMessage(main_, accel, &inside);
    // Checked without pumping in between, so both messages must have arrived by the time the
    // handler returns.
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ(h, heard[0].hwnd);
    EXPECT_EQ(v, heard[1].hwnd);
    EXPECT_EQ(3u, heard[0].wParam);
    EXPECT_EQ(30, GET_X_LPARAM(heard[0].lParam));
    EXPECT_EQ(40, GET_Y_LPARAM(heard[0].lParam));
    heard.clear();
    // This point lies 5 pixels right of the drawing window, and the message belongs to the main
    // window's frame; neither listener may hear of it.
    MSG outside = {main_, WM_NCMOUSEMOVE, 0, 0, 0, {r.right + 5, r.top + 40}};
    handleMainLoopMessage(main_, accel, &outside);
    EXPECT_TRUE(heard.empty());
    {
        // The real rulers return before the listeners are destroyed, so the record does not keep
        // handles of dead windows during teardown.
        MainEDLock ed(main_);
        ed->hwndRulerH = realH;
        ed->hwndRulerV = realV;
    }
    DestroyWindow(h);
    DestroyWindow(v);
    UnregisterClass("CWTestListener", cwProgramInstance());
}

}  // namespace
