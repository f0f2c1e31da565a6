// The toolbox: choosing tools (readyToolAction's table and its fall-backs),
// the path and zoom cells' double clicks and press-and-hold pop-up strip,
// the kerning cells, the camera cell as a clear button, and the pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "model/document.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "view/dispatch.h"
#include "view/draw.h"
#include "view/toolbox.h"
#include "view/toolpops.h"
#include "tests/support/program_fixture.h"

namespace {

// A window whose mouse moves advance the fake clock: posted among the
// toolbox's messages, it lets a held button's time run out inside the loop.
long fakeNow = 0;
LRESULT clockProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The step in time travels in wParam, where a real mouse move carries its button flags. hold()
    // posts TOOL_HOLD_MS here, so the clock goes from 10000 to 10000 + TOOL_HOLD_MS when the
    // message is dispatched.
    if (msg == WM_MOUSEMOVE) {
        fakeNow += (long)wParam;
        cwHookSetClock(fakeNow);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Asks getToolCellRect for the place, so the clicks follow the layout. The point is in client
// coordinates of the toolbox, as the mouse messages need.
POINT cellCentre(int cell) {
    RECT r;
    getToolCellRect(cell, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
LPARAM at(POINT p) { return MAKELPARAM(p.x, p.y); }

class Toolbox : public programtest::ProgramTest {
protected:
    void SetUp() override {
        registerCurvewiseResources();
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        registerClass("CWtoolTestMain", programtest::programMainProc, 0, 2);
        registerClass("CWtoolboxClass", ToolWndProc, CS_DBLCLKS, 2);
        registerClass("CWpoptoolsClass", ToolPopsWndProc, 0, 4);
        registerClass("CWdrawClass", DrawWndProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC,
                      2);
        registerClass("CWtoolTestClock", clockProc, 0, 0);
        programtest::ProgramSetup setup;
        setup.printOffset = false;
        setup.grid = false;
        ASSERT_NE(nullptr,
                  createMain("CWtoolTestMain", "toolbox", WS_OVERLAPPEDWINDOW, 700, 500, setup));
        createDraw(WS_CHILD | WS_VISIBLE, 600, 400);
        toolbox_ = CreateWindow("CWtoolboxClass", "", WS_CHILD | WS_VISIBLE, 40, 40,
                                TOOLBOX_IMAGE_WIDTH, TOOLBOX_WINDOW_HEIGHT, main_,
                                (HMENU)(uintptr_t)0, cwProgramInstance(), nullptr);
        // Created without WS_VISIBLE, so that a visible strip can only mean that a press opened
        // it.
        strip_ = CreateWindow("CWpoptoolsClass", "", WS_CHILD | WS_BORDER, 0, 0, 32, 24, main_,
                              (HMENU)(uintptr_t)7, cwProgramInstance(), nullptr);
        clock_ = CreateWindow("CWtoolTestClock", "", WS_CHILD, 0, 0, 1, 1, main_,
                              (HMENU)(uintptr_t)9, cwProgramInstance(), nullptr);
        ASSERT_TRUE(draw_ && toolbox_ && strip_ && clock_);
        {
            // The block ends the lock before setupPoptools and showProgram run, which come after
            // the handles are in place.
            MainEDLock ed(main_);
            ed->hwndDraw = draw_;
            ed->hwndToolbox = toolbox_;
            ed->hwndPoptools = strip_;
        }
        setupPoptools(strip_, toolbox_);
        showProgram();
    }
    // Undoes what SetUp and the tests switched on. The class list must name each class SetUp
    // registers, so one added there has to be added here too.
    void TearDown() override {
        cwHookSetClock(-1);
        destroyProgram({"CWdrawClass", "CWtoolboxClass", "CWpoptoolsClass", "CWtoolTestMain",
                        "CWtoolTestClock"});
        cwHookRecordMessageBoxes(false);
    }

    // One horizontal line from (200, 200) to (400, 200), in 16.16 fixed point. The text and rotate
    // tools only stay chosen when the document holds an element. A failing ASSERT here leaves this
    // helper only; the test that called it runs on, marked as failed.
    void addLine() {
        HGLOBAL h = floatalloc(2 * sizeof(cwNode));
        {
            BlockLock<cwNode> nodes(h);
            nodes[0].pt = FPOINT{200 << 16, 200 << 16};
            nodes[1].pt = FPOINT{400 << 16, 200 << 16};
            createCurve(draw_, nodes.get(), 2, PATH_LINE);
        }
        ASSERT_EQ(1, createElement(draw_, h, 2, PATH_LINE));
    }
    // A tool change shows in the class cursor of the drawing window, so no mouse has to be over
    // it. LoadCursor answers the same handle for the same resource, which lets the tests compare
    // handles.
    HCURSOR drawCursor() { return (HCURSOR)GetClassWord(draw_, GCW_HCURSOR); }
    HCURSOR named(const char *name) { return LoadCursor(cwProgramInstance(), name); }
    int previousTool() {
        BlockLock<ToolboxData> d((HGLOBAL)GetWindowWord(toolbox_, 0));
        return d->previousTool;
    }
    int zoomDirection() {
        BlockLock<ToolboxData> d((HGLOBAL)GetWindowWord(toolbox_, 0));
        return d->zoomDirection;
    }
    // A click on a cell, released before the hold time runs out.
    void click(int cell) {
        // The release is queued before the press is sent. The press is handled inside SendMessage,
        // in a loop that waits for the button, and that loop must already find the release
        // waiting.
        PostMessage(toolbox_, WM_LBUTTONUP, 0, at(cellCentre(cell)));
        SendMessage(toolbox_, WM_LBUTTONDOWN, MK_LBUTTON, at(cellCentre(cell)));
        cwHookPump();
    }
    // A press on a cell held past the hold time; the strip then receives a
    // move to stripX (client x of the strip, no move when < -100) and the release.
    void hold(int cell, int stripX) {
        // Each call starts again from 10000, so two holds in one test do not depend on each other.
        fakeNow = 10000;
        cwHookSetClock(fakeNow);
        // Queued first: the hold time must have run out before the strip gets its move and
        // release. All of these are posted before the press, because SendMessage returns only when
        // the press is over.
        PostMessage(clock_, WM_MOUSEMOVE, TOOL_HOLD_MS, 0);
        if (stripX > -100)
            PostMessage(strip_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(stripX, 10));
        // With stripX 43 both the move and the release are at (43, 10). With stripX -1000 there is
        // no move and the release is at (10, 10).
        PostMessage(strip_, WM_LBUTTONUP, 0, MAKELPARAM(stripX > -100 ? stripX : 10, 10));
        SendMessage(toolbox_, WM_LBUTTONDOWN, MK_LBUTTON, at(cellCentre(cell)));
        cwHookPump();
    }
    // Pumps first, so that pending paints reach the picture. It also sets w_ and h_, which pixel()
    // uses, so it has to run before any pixel is read.
    std::vector<uint32_t> toolboxPixels() {
        cwHookPump();
        return cwHookWindowPixels(toolbox_, &w_, &h_);
    }
    // Rows follow each other from the top: in a picture 40 wide, (10, 24) is entry 24 * 40 + 10 =
    // 970. The mask drops the top byte and leaves red, green and blue.
    uint32_t pixel(const std::vector<uint32_t> &px, int x, int y) const {
        return px[(size_t)y * w_ + x] & 0xFFFFFF;
    }

    HWND strip_ = 0, clock_ = 0;
    int w_ = 0, h_ = 0;
};

struct ReadyCase {
    const char *name;
    int before;        // tool made current first
    int tool;          // then chosen
    bool withElement;  // the document holds one line
    int expected;      // nWhatTool afterwards
    // Resource name of the cursor the drawing window's class must have afterwards.
    const char *cursor;
};

class ToolChoice : public Toolbox, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(ToolChoice, EndsWithTheExpectedToolAndCursor) {
    const ReadyCase &c = GetParam();
    // Must come before the first tool change: a case that starts from the text tool could not
    // reach it in an empty document.
    if (c.withElement)
        addLine();
    wChangeTool(toolbox_, c.before);
    ASSERT_EQ(c.before, nWhatTool(toolbox_));
    // The answer is the tool that was current before the call, whether or not the new one was
    // accepted.
    int answered = wChangeTool(toolbox_, c.tool);
    EXPECT_EQ(c.before, answered);
    EXPECT_EQ(c.expected, nWhatTool(toolbox_));
    EXPECT_EQ(c.expected, nWhatTool(main_));  // any window of the program answers
    EXPECT_EQ(named(c.cursor), drawCursor());
    // Without this, a misspelt name could give null on both sides of the comparison above and
    // pass.
    EXPECT_NE(nullptr, named(c.cursor));
}

// In the two GoesBack rows the document is empty, so the expected tool is the one in the before
// column: line, then text, ends at line. The last row starts from text and holds a line, so rotate
// is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolChoice,
    ::testing::Values(
        ReadyCase{"Select", lineTool, selectTool, false, selectTool, "selectcur"},
        ReadyCase{"Line", selectTool, lineTool, false, lineTool, "crosscur"},
        ReadyCase{"Freehand", selectTool, freehandTool, false, freehandTool, "crosscur"},
        ReadyCase{"ClockwiseOval", selectTool, ovalOutTool, false, ovalOutTool, "crosscur"},
        ReadyCase{"CounterClockwiseOval", selectTool, ovalInTool, false, ovalInTool, "crosscur"},
        ReadyCase{"ZoomIn", selectTool, zoomTool, false, zoomTool, "zoomincur"},
        ReadyCase{"Text", selectTool, textTool, true, textTool, "textcur"},
        ReadyCase{"Rotate", selectTool, rotateTool, true, rotateTool, "rotatecur"},
        ReadyCase{"TextInAnEmptyDocumentGoesBack", lineTool, textTool, false, lineTool,
                  "crosscur"},
        ReadyCase{"RotateInAnEmptyDocumentGoesBack", zoomTool, rotateTool, false, zoomTool,
                  "zoomincur"},
        ReadyCase{"RotateAfterTextWithAnElement", textTool, rotateTool, true,
                  rotateTool, "rotatecur"}),
    [](const ::testing::TestParamInfo<ReadyCase> &info) { return std::string(info.param.name); });

TEST_F(Toolbox, FallBackFromTextOrRotateIsTheSelectTool) {
    addLine();
    wChangeTool(toolbox_, textTool);
    deleteAllElements(draw_);
    // previousTool is text: rotate in the now empty document goes to select.
    wChangeTool(toolbox_, rotateTool);
    EXPECT_EQ(selectTool, nWhatTool(toolbox_));
    // Asked again with select as the tool before, which ends at select too.
    wChangeTool(toolbox_, rotateTool);
    EXPECT_EQ(selectTool, nWhatTool(toolbox_));
}

TEST_F(Toolbox, ChangeToolKeepsThePreviousTool) {
    wChangeTool(toolbox_, zoomTool);
    wChangeTool(toolbox_, freehandTool);
    EXPECT_EQ(zoomTool, previousTool());
    // A number that is no tool answers -1 and leaves both the current tool and the drawing alone.
    EXPECT_EQ(-1, wChangeTool(toolbox_, 11));
    EXPECT_EQ(freehandTool, nWhatTool(toolbox_));
}

// A null window is a valid question for these calls: the two tool calls answer -1, the other two
// 0.
TEST_F(Toolbox, MissingToolboxAnswersNothing) {
    EXPECT_EQ(-1, nWhatTool(0));
    EXPECT_EQ(-1, wChangeTool(0, lineTool));
    EXPECT_EQ(0, isZoomIn(0));
    EXPECT_EQ(0u, getMouseDownTime(0));
}

TEST_F(Toolbox, QuickClickChoosesTheCellsToolWithoutThePopup) {
    // The path cell stands for the path tool used last. After this pair it stands for ovalInTool
    // while select is current, so a click on it must give ovalInTool and not lineTool.
    wChangeTool(toolbox_, ovalInTool);
    wChangeTool(toolbox_, selectTool);
    // The clock stands still from here, so the hold time cannot run out during the click.
    cwHookSetClock(5000);
    // Moves meant for an open strip would change the path tool.
    PostMessage(toolbox_, WM_LBUTTONUP, 0, at(cellCentre(lineTool)));
    // x = 109 is the fourth item. Had the strip opened with ovalInTool first, this would choose
    // ovalOutTool, three steps on in the cycle.
    PostMessage(strip_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3 * 33 + 10, 10));
    PostMessage(strip_, WM_LBUTTONUP, 0, MAKELPARAM(3 * 33 + 10, 10));
    SendMessage(toolbox_, WM_LBUTTONDOWN, MK_LBUTTON, at(cellCentre(lineTool)));
    cwHookPump();
    EXPECT_EQ(ovalInTool, nWhatTool(toolbox_));
    EXPECT_EQ(selectTool, previousTool());
    EXPECT_FALSE(IsWindowVisible(strip_));
    // The press must give the mouse back, or later clicks would still go to the toolbox.
    EXPECT_EQ(nullptr, GetCapture());
}

struct HoldCase {
    const char *name;
    int cell;
    int stripX;  // where the mouse goes in the strip; < -100: it does not move
    int expectedTool;
    int expectedDirection;
};

class HoldForPopup : public Toolbox, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldForPopup, TheStripChoosesTheVariant) {
    const HoldCase &c = GetParam();
    // Current path tool: freehand; the strip shows 9, 8, 10, 2.
    wChangeTool(toolbox_, freehandTool);
    // Makes select current again, so that a case which changes nothing ends at select and can be
    // told from one that picks freehand.
    wChangeTool(toolbox_, selectTool);
    hold(c.cell, c.stripX);
    EXPECT_EQ(c.expectedTool, nWhatTool(toolbox_));
    EXPECT_EQ(c.expectedDirection, zoomDirection());
    EXPECT_FALSE(IsWindowVisible(strip_));
    EXPECT_EQ(0, getPoptoolsTracking(strip_));
    EXPECT_EQ(nullptr, GetCapture());
}

// An item takes 32 pixels and a separator of one, a step of 33. So x = 43 is in the second item,
// 109 in the fourth, 32 on the first separator, and 200 past the end of four items at 132.
INSTANTIATE_TEST_SUITE_P(
    Cases, HoldForPopup,
    ::testing::Values(
        HoldCase{"ReleaseWithoutMovingKeepsThePathTool", lineTool, -1000, freehandTool, ZOOM_IN},
        HoldCase{"SecondItemIsTheNextInTheCycle", lineTool, 33 + 10, ovalOutTool, ZOOM_IN},
        HoldCase{"FourthItemIsThreeOn", lineTool, 3 * 33 + 10, lineTool, ZOOM_IN},
        HoldCase{"OutsideTheStripChangesNothing", lineTool, 200, selectTool, ZOOM_IN},
        HoldCase{"OnTheSeparatorIsOutside", lineTool, 32, selectTool, ZOOM_IN},
        HoldCase{"ZoomFirstItemKeepsTheDirection", zoomTool, 10, zoomTool, ZOOM_IN},
        HoldCase{"ZoomSecondItemTurnsIt", zoomTool, 33 + 10, zoomTool, ZOOM_OUT}),
    [](const ::testing::TestParamInfo<HoldCase> &info) { return std::string(info.param.name); });

TEST_F(Toolbox, ZoomOutChosenInTheStripShowsTheZoomOutCursor) {
    hold(zoomTool, 33 + 10);
    EXPECT_EQ(named("zoomoutcur"), drawCursor());
    // Asked through the main window: the direction, like the tool, can be read from any window of
    // the program.
    EXPECT_EQ(0, isZoomIn(main_));
}

TEST_F(Toolbox, DoubleClicksCycleThePathToolAndTurnTheZoom) {
    wChangeTool(toolbox_, lineTool);
    // Four steps from line lead back to line, so the loop also proves that the cycle closes.
    const int cycle[] = {freehandTool, ovalOutTool, ovalInTool, lineTool};
    for (int expected : cycle) {
        SendMessage(toolbox_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(cellCentre(lineTool)));
        EXPECT_EQ(expected, nWhatTool(toolbox_));
    }
    wChangeTool(toolbox_, zoomTool);
    SendMessage(toolbox_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(cellCentre(zoomTool)));
    EXPECT_EQ(ZOOM_OUT, zoomDirection());
    EXPECT_EQ(named("zoomoutcur"), drawCursor());
    SendMessage(toolbox_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(cellCentre(zoomTool)));
    EXPECT_EQ(ZOOM_IN, zoomDirection());
    // Elsewhere a double click does nothing.
    SendMessage(toolbox_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(cellCentre(selectTool)));
    EXPECT_EQ(zoomTool, nWhatTool(toolbox_));
}

// A kerning cell does not stay current: the tool goes back to the one before it, here once text
// and once zoom. The line is added so that the text tool can be chosen at all.
TEST_F(Toolbox, KerningCellsActOncePerClickAndReturn) {
    addLine();
    wChangeTool(toolbox_, textTool);
    click(kernOutTool);
    EXPECT_EQ(textTool, nWhatTool(toolbox_));
    wChangeTool(toolbox_, zoomTool);
    click(kernInTool);
    EXPECT_EQ(zoomTool, nWhatTool(toolbox_));
}

TEST_F(Toolbox, ReleaseOutsideEveryCellKeepsTheCurrentTool) {
    wChangeTool(toolbox_, lineTool);
    // The press starts on the rotate cell, but the queued move and release are at y = 400, below
    // the cells. Where the button comes up decides, not where it went down.
    PostMessage(toolbox_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(16, 400));
    PostMessage(toolbox_, WM_LBUTTONUP, 0, MAKELPARAM(16, 400));
    SendMessage(toolbox_, WM_LBUTTONDOWN, MK_LBUTTON, at(cellCentre(rotateTool)));
    cwHookPump();
    EXPECT_EQ(lineTool, nWhatTool(toolbox_));
    EXPECT_EQ(named("crosscur"), drawCursor());
}

TEST_F(Toolbox, CameraCellClearsAnExistingSnapshot) {
    wChangeTool(toolbox_, lineTool);
    {
        MainEDLock ed(main_);
        // Any bitmap will do as a snapshot; it only has to be there. The lock ends with the block,
        // before the tool change needs the same data.
        ed->hbmSnapshot = CreateBitmap(8, 8, 1, 1, nullptr);
    }
    wChangeTool(toolbox_, cameraTool);
    EXPECT_EQ(lineTool, nWhatTool(toolbox_));
    MainEDLock ed(main_);
    EXPECT_EQ(nullptr, ed->hbmSnapshot);
}

TEST_F(Toolbox, CameraModeHidesTheViewUntilTheClick) {
    // With no snapshot held, the same cell starts camera mode instead of clearing.
    wChangeTool(toolbox_, cameraTool);
    EXPECT_EQ(cameraTool, nWhatTool(toolbox_));
    EXPECT_FALSE(IsWindowVisible(draw_));
    EXPECT_FALSE(IsWindowVisible(toolbox_));
    EXPECT_TRUE(IsWindowVisible(main_));
    EXPECT_EQ(named("camera"), (HCURSOR)GetClassWord(main_, GCW_HCURSOR));
    {
        MainEDLock ed(main_);
        // Set so that snapPicture brings the toolbox back as well as the drawing window.
        ed->viewFlags = VIEW_TOOLBOX;
    }
    // Called directly, in place of the click on the main window that would take the picture.
    snapPicture(main_);
    EXPECT_EQ(selectTool, nWhatTool(toolbox_));
    EXPECT_TRUE(IsWindowVisible(draw_));
    EXPECT_TRUE(IsWindowVisible(toolbox_));
    EXPECT_EQ(LoadCursor(0, IDC_ARROW), (HCURSOR)GetClassWord(main_, GCW_HCURSOR));
}

TEST_F(Toolbox, ZoomCursorsFollowTheScaleAndAlt) {
    wChangeTool(toolbox_, zoomTool);
    changeDrawScale(draw_, 3);
    // Chosen again so that the cursor is set for the new scale, at which zooming in goes no
    // further.
    wChangeTool(toolbox_, zoomTool);
    EXPECT_EQ(named("nozoomcur"), drawCursor());
    LRESULT r;
    // Bit 29 of lParam says that Alt is down. The answer 1 means that the message was handled
    // here.
    ASSERT_EQ(1, dispatchDrawInput(draw_, WM_SYSKEYDOWN, VK_MENU, (LPARAM)1 << 29, &r));
    EXPECT_EQ(named("zoomoutcur"), drawCursor());
    // Bits 30 and 31 are both set when a key that was down is let go.
    ASSERT_EQ(1, dispatchDrawInput(draw_, WM_SYSKEYUP, VK_MENU, (LPARAM)3 << 30, &r));
    EXPECT_EQ(named("nozoomcur"), drawCursor());
    // Other system keys are left to the default procedure.
    EXPECT_EQ(0, dispatchDrawInput(draw_, WM_SYSKEYDOWN, VK_F4, (LPARAM)1 << 29, &r));
}

TEST_F(Toolbox, CellsAreDrawnAsLaidOut) {
    std::vector<uint32_t> px = toolboxPixels();
    ASSERT_GE(w_, TOOLBOX_IMAGE_WIDTH);
    ASSERT_GE(h_, TOOLBOX_IMAGE_HEIGHT);
    // Separators, the four lines above the kerning cells among them.
    for (int y : {24, 49, 74, 99, 124, 149, 150, 151, 152, 177})
        EXPECT_EQ(0x000000u, pixel(px, 10, y)) << "line at " << y;
    EXPECT_EQ(0xFFFFFFu, pixel(px, 10, 153));
    // The select cell is pressed: inverted, dark in its top-left corner,
    // black along its bottom and right edges; the text cell is not.
    EXPECT_EQ(0x000000u, pixel(px, 1, 1));
    EXPECT_EQ(0x000000u, pixel(px, 31, 10));
    EXPECT_EQ(0xFFFFFFu, pixel(px, 1, 26));
    // The path and zoom cells carry the blue mark in their bottom-right corner.
    EXPECT_EQ(0x0000FFu, pixel(px, 28, 50 + 21));
    // The cells start at multiples of 25, so the mark is 21 rows down in the cell at 50 and in the
    // one at 75. The text cell at 25 must not have it.
    EXPECT_EQ(0x0000FFu, pixel(px, 28, 75 + 21));
    EXPECT_NE(0x0000FFu, pixel(px, 28, 25 + 21));
    // Every cell shows a picture: some black inside each.
    for (int cell = 1; cell < TOOLBOX_CELLS; ++cell) {
        RECT r;
        getToolCellRect(cell, &r);
        // Counts inside a margin of two pixels, so that the dark edges of the pressed cell do not
        // pass for a picture.
        int black = 0;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x)
                black += pixel(px, x, y) == 0;
        EXPECT_GT(black, 20) << "cell " << cell;
    }
}

TEST_F(Toolbox, PressedLookFollowsTheCurrentTool) {
    std::vector<uint32_t> before = toolboxPixels();
    wChangeTool(toolbox_, zoomTool);
    std::vector<uint32_t> px = toolboxPixels();
    EXPECT_EQ(0xFFFFFFu, pixel(px, 1, 1));       // select released
    EXPECT_EQ(0x000000u, pixel(px, 1, 75 + 1));  // zoom pressed
    wChangeTool(toolbox_, selectTool);
    // Compares every pixel: going to zoom and back must leave no trace of the pressed look.
    EXPECT_EQ(before, toolboxPixels());
}

TEST_F(Toolbox, PressTimeIsTakenWhenACellIsDrawn) {
    // The value is only a mark to find again: choosing the tool draws its cell, and the press time
    // must then be this clock reading.
    cwHookSetClock(777);
    wChangeTool(toolbox_, lineTool);
    EXPECT_EQ(777u, getMouseDownTime(toolbox_));
}

}  // namespace
