// Help in the running program: the context of every command, the help
// file's place, the pages the program asks for being in the file, help mode
// on a menu command, a toolbox cell, the rulers, the status bar, the drawing
// window and the frame, the Help menu, and HELP_QUIT at the end.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/fixedat.h"
#include "core/mained.h"
#include "core/memory.h"
#include "model/document.h"
#include "model/element.h"
#include "paths/curve.h"
#include "platform/help.h"
#include "platform/helpfile.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "shell/cw.h"
#include "shell/help.h"
#include "view/draw.h"
#include "view/toolbox.h"

#include "running_program.h"

namespace {

// Checks that each request for help leads to the right page number, first through the lookup
// functions alone and then in the running program. The lookup part covers the command table, the
// path of the help file and the pages that file holds. The program part turns on help mode, sends
// a click or command, and compares the context last shown with the expected one. Showing a page
// ends help mode, so the tests start it again before every further request. Beeps are counted as
// the sign of a request that has no page.
struct CommandContext {
    UINT command;
    DWORD context;
};

class CommandHelp : public ::testing::TestWithParam<CommandContext> {};

TEST_P(CommandHelp, GivesTheCommandsPage) {
    EXPECT_EQ(GetParam().context, getHelpCommandContext(GetParam().command));
}

// A context of 0 means that the command has no page. Neighbouring numbers pin the ends of ranges
// that share a page: 27151 still gives 602 and 27152 gives 0, just as 24574 gives 501 and 24575
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandHelp,
    ::testing::Values(
        // File: Print and Printer Setup are the other way round from their numbers.
        CommandContext{4097, 101}, CommandContext{4101, 105}, CommandContext{4102, 107},
        CommandContext{4103, 106}, CommandContext{4105, 108}, CommandContext{4104, 0},
        CommandContext{8193, 201}, CommandContext{8197, 204}, CommandContext{8200, 207},
        CommandContext{8196, 0}, CommandContext{8201, 0},
        CommandContext{12291, 301}, CommandContext{12298, 306}, CommandContext{12300, 307},
        CommandContext{12299, 308}, CommandContext{12296, 0},
        CommandContext{16387, 403}, CommandContext{16388, 405},
        CommandContext{20481, 501}, CommandContext{24574, 501}, CommandContext{24575, 0},
        CommandContext{25089, 502}, CommandContext{25092, 0}, CommandContext{25345, 505},
        CommandContext{25358, 505}, CommandContext{25860, 506}, CommandContext{25601, 507},
        CommandContext{25604, 510}, CommandContext{26116, 513}, CommandContext{26115, 514},
        CommandContext{26369, 515}, CommandContext{25857, 516}, CommandContext{25859, 518},
        CommandContext{27136, 602}, CommandContext{27151, 602}, CommandContext{27152, 0},
        CommandContext{27392, 602}, CommandContext{27648, 602}, CommandContext{27903, 602},
        CommandContext{27904, 0}, CommandContext{28673, 0}, CommandContext{28678, 0},
        CommandContext{28679, 0}, CommandContext{0, 0}));

// Only the string is worked on, so the folder need not exist. The refused call offers
// folder.size() + 5 bytes, while the name cwhelp.hlp needs ten after the folder and one more for
// the terminating zero.
TEST(HelpPath, AFolderOfAnyLengthGivesTheWholePath) {
    std::string folder = "/tmp/" + std::string(300, 'f') + "/bin/";
    char out[1024];
    ASSERT_EQ(1, cwHelpPathFor((folder + "curvewise").c_str(), out, sizeof out));
    EXPECT_EQ(folder + "cwhelp.hlp", out);
    // Too long for the buffer: refused, nothing half written.
    EXPECT_EQ(0, cwHelpPathFor((folder + "curvewise").c_str(), out, folder.size() + 5));
    EXPECT_STREQ("", out);
    EXPECT_EQ(0, cwHelpPathFor("curvewise", out, sizeof out)) << "no folder at all";
}

// The file built beside the program holds a page for everything that asks.
TEST(HelpFileBuilt, HasAPageForEveryContextTheProgramAsksFor) {
    char path[4096];
    ASSERT_EQ(1, MakeHelpPathName(cwProgramInstance(), path, sizeof path));
    CWHelpFile f;
    std::string error;
    int missing = 0;
    ASSERT_EQ(1, cwReadHelpFile(path, &f, &error, &missing)) << path << ": " << error;
    // These are the pages asked for by something other than a command number, such as the toolbox
    // caption (1300), the frame parts (802 to 809) and the rulers (1001 to 1003). They are listed
    // by hand, so a new page of this sort has to be added here to be checked.
    std::set<DWORD> wanted = {1300, 701, 702, 703, 704, 801, 802, 803, 804, 805, 806, 807, 808, 809,
                              1001, 1002, 1003, 1100};
    for (DWORD t = 901; t <= 912; ++t)
        wanted.insert(t);
    // The scan runs past both ends of the command numbers in the table above, 4097 to 28679.
    // Numbers without a page give 0 and are skipped, and the set keeps a page shared by many
    // commands, such as 602, from being looked up repeatedly.
    for (UINT c = 4096; c < 28700; ++c)
        if (DWORD ctx = getHelpCommandContext(c))
            wanted.insert(ctx);
    for (DWORD ctx : wanted)
        EXPECT_NE(nullptr, f.find(ctx)) << "no page " << ctx;
    EXPECT_NE(nullptr, f.find(f.contents));
}

class HelpInTheProgram : public shelltest::RunningProgramTest {
protected:
    // The base set-up comes first because it provides the main window that is locked here. Beeps
    // are cleared so that the tests can expect exact counts.
    void SetUp() override {
        RunningProgramTest::SetUp();
        cwHookClearBeeps();
        MainEDLock ed(main_);
        rulerV_ = ed->hwndRulerV;
        rulerH_ = ed->hwndRulerH;
        corner_ = ed->hwndRulerCorner;
    }
    void TearDown() override {
        // Help is quit while the fixture still has its window handle, before the base class tears
        // the program down. A page left showing would upset a later test that expects the shown
        // context to be 0.
        WinHelp(main_, nullptr, HELP_QUIT, 0);
        RunningProgramTest::TearDown();
    }
    int helpMode() {
        MainEDLock ed(main_);
        return ed->helpMode;
    }
    void press(HWND w, int x, int y) {
        SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        cwHookPump();
    }
    int elements() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
    // Gives Duplicate something to work on: a selected line from (600, 780) to (1000, 780). The
    // shifts by 16 make 16.16 fixed-point numbers, and the inner block unlocks the nodes before
    // their handle goes to createElement.
    void selectedLine() {
        HGLOBAL h = floatalloc(2 * sizeof(cwNode));
        {
            BlockLock<cwNode> nodes(h);
            nodes[0].pt = FPOINT{600 << 16, 780 << 16};
            nodes[1].pt = FPOINT{1000 << 16, 780 << 16};
            createCurve(0, nodes.get(), 2, PATH_LINE);
        }
        ASSERT_EQ(1, createElement(draw_, h, 2, PATH_LINE));
        wChangeTool(toolbox_, selectTool);
        selectDocument(draw_, 1);
    }
    HWND rulerV_ = 0, rulerH_ = 0, corner_ = 0;
};

TEST_F(HelpInTheProgram, AMenuCommandInHelpModeShowsItsPageAndIsNotCarriedOut) {
    selectedLine();
    ASSERT_EQ(1, elements());
    ASSERT_EQ(1, startHelpMode(draw_));
    SendMessage(main_, WM_COMMAND, 8200, 0);  // Edit > Duplicate
    cwHookPump();
    EXPECT_EQ(207u, cwHookHelpShownContext());
    EXPECT_EQ(1, elements()) << "nothing duplicated";
    EXPECT_EQ(0, helpMode());
    SendMessage(main_, WM_COMMAND, 8200, 0);
    cwHookPump();
    EXPECT_EQ(2, elements()) << "out of help mode the command runs again";

    // A command without a page beeps, shows nothing new and still ends help mode.
    startHelpMode(draw_);
    // The shown context stays at 207 from the earlier request, so the beep and the end of help
    // mode are what prove that this command was handled.
    SendMessage(main_, WM_COMMAND, 28679, 0);  // About
    cwHookPump();
    EXPECT_EQ(1u, cwHookBeeps().size());
    EXPECT_EQ(207u, cwHookHelpShownContext());
    EXPECT_EQ(0, helpMode());
}

TEST_F(HelpInTheProgram, AToolboxCellInHelpModeShowsItsToolsPageAndKeepsTheTool) {
    struct Cell {
        int cell;
        DWORD context;
    } cells[] = {{0, 901}, {1, 902}, {2, 903}, {3, 907}, {4, 909}, {5, 910}, {6, 911}, {7, 912}};
    for (const Cell &c : cells) {
        startHelpMode(draw_);
        // Cells are 25 pixels apart, with 3 more before cell 6, and 12 reaches the middle of a
        // cell. Cell 2 is pressed at y = 62 and cell 7 at 175 + 3 + 12 = 190.
        press(toolbox_, 16, 25 * c.cell + (c.cell >= 6 ? 3 : 0) + 12);
        EXPECT_EQ(c.context, cwHookHelpShownContext()) << "cell " << c.cell;
        EXPECT_EQ(0, helpMode());
        EXPECT_EQ(selectTool, nWhatTool(toolbox_)) << "no tool was chosen";
    }
    // The path cell by the path tool it holds, the zoom cell by its direction.
    SendMessage(toolbox_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(16, 25 * 2 + 12));  // freehand
    // Sent outside help mode, the double clicks switch what the two cells hold. The path cell then
    // answers with 904 instead of 903, and the zoom cell with 908 instead of 907.
    SendMessage(toolbox_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(16, 25 * 3 + 12));  // zoom out
    cwHookPump();
    startHelpMode(draw_);
    press(toolbox_, 16, 25 * 2 + 12);
    EXPECT_EQ(904u, cwHookHelpShownContext());
    startHelpMode(draw_);
    press(toolbox_, 16, 25 * 3 + 12);
    EXPECT_EQ(908u, cwHookHelpShownContext());
    // The caption strip: the toolbox's own page.
    startHelpMode(draw_);
    SendMessage(toolbox_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    EXPECT_EQ(1300u, cwHookHelpShownContext());
    EXPECT_EQ(0, helpMode());
}

TEST_F(HelpInTheProgram, RulersStatusBarAndDrawingWindowShowTheirPages) {
    struct Part {
        HWND window;
        DWORD context;
    } parts[] = {{rulerV_, 1001}, {rulerH_, 1002}, {corner_, 1003}, {status_, 801}, {draw_, 1100}};
    for (const Part &p : parts) {
        ASSERT_NE(nullptr, p.window);
        startHelpMode(draw_);
        press(p.window, 5, 5);
        EXPECT_EQ(p.context, cwHookHelpShownContext()) << p.context;
        EXPECT_EQ(0, helpMode());
    }
    // The press in the drawing window was used up by help and started no element.
    EXPECT_EQ(0, elements());
}

TEST_F(HelpInTheProgram, FramePartsInHelpModeShowTheirPagesAndTheMenuBarOpensAsUsual) {
    struct Part {
        int hit;
        DWORD context;
    } parts[] = {{HTCAPTION, 807}, {HTSYSMENU, 806}, {HTSIZE, 805},      {HTVSCROLL, 804},
                 {HTMINBUTTON, 803}, {HTMAXBUTTON, 802}, {HTHSCROLL, 809}, {HTBOTTOMRIGHT, 808},
                 {HTLEFT, 808}};
    for (const Part &p : parts) {
        startHelpMode(draw_);
        SendMessage(main_, WM_NCLBUTTONDOWN, (WPARAM)p.hit, 0);
        EXPECT_EQ(p.context, cwHookHelpShownContext()) << p.hit;
        EXPECT_EQ(0, helpMode());
    }
    // The menu bar is the exception among the frame parts: pressing it must leave help mode on, or
    // the command picked from the menu would run instead of showing its page.
    startHelpMode(draw_);
    SendMessage(main_, WM_NCLBUTTONDOWN, HTMENU, 0);
    EXPECT_EQ(1, helpMode()) << "the menu opens and its command gets the help";
    SendMessage(main_, WM_NCLBUTTONDOWN, HTNOWHERE, 0);
    EXPECT_EQ(0, helpMode());
    // The single beep belongs to HTNOWHERE, which has no page. The count also shows that none of
    // the parts above, nor the menu bar, beeped.
    EXPECT_EQ(1u, cwHookBeeps().size());
}

TEST_F(HelpInTheProgram, HelpMenuItemsAndF1OpenTheirPages) {
    // These commands go out with help mode off, so they open pages themselves. That is why 28673
    // and 28678 lead to pages here although the command table gives 0 for both.
    struct Item {
        UINT command;
        DWORD context;
    } items[] = {{28674, 701}, {28675, 702}, {28676, 703}, {28677, 704}, {28673, 1},
                 {28678, CW_HELP_USING_PAGE}};
    for (const Item &i : items) {
        dispatchCommand(main_, i.command);
        EXPECT_EQ(i.context, cwHookHelpShownContext()) << i.command;
    }
    // Help is closed first, so that F1 has to open the contents itself rather than find a page
    // already showing.
    WinHelp(main_, nullptr, HELP_QUIT, 0);
    SendMessage(draw_, WM_KEYDOWN, VK_F1, 0);
    EXPECT_EQ(1u, cwHookHelpShownContext()) << "F1 in the drawing window: the contents";
    EXPECT_TRUE(cwHookMessageBoxes().empty());
}

TEST_F(HelpInTheProgram, EscapeLeavesHelpMode) {
    startHelpMode(draw_);
    SendMessage(draw_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(0, helpMode());
    // Pressing the window afterwards shows that the mode is really over: in help mode this press
    // would have brought up page 1100.
    press(draw_, 5, 5);
    EXPECT_EQ(0u, cwHookHelpShownContext());
}

TEST_F(HelpInTheProgram, ClosingTheProgramClosesTheHelpWindow) {
    dispatchCommand(main_, 28674);
    // A page must be showing before the close, otherwise the 0 expected at the end would prove
    // nothing.
    ASSERT_EQ(701u, cwHookHelpShownContext());
    SendMessage(main_, WM_CLOSE, 0, 0);
    cwHookPump();
    EXPECT_FALSE(IsWindow(main_));
    EXPECT_EQ(0u, cwHookHelpShownContext());
}

TEST_F(HelpInTheProgram, TheSnapshotToolRefusesFrameButtonsWithABeep) {
    wChangeTool(toolbox_, cameraTool);
    cwHookPump();
    ASSERT_EQ(cameraTool, nWhatTool(toolbox_));
    // Cleared after the tool change, so that the count below holds only the seven refused frame
    // parts, one beep for each.
    cwHookClearBeeps();
    for (int hit : {HTSYSMENU, HTSIZE, HTMENU, HTHSCROLL, HTVSCROLL, HTMINBUTTON, HTMAXBUTTON})
        SendMessage(main_, WM_NCLBUTTONDOWN, (WPARAM)hit, 0);
    EXPECT_EQ(7u, cwHookBeeps().size());
    SendMessage(main_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    SendMessage(main_, WM_NCLBUTTONDOWN, HTBOTTOM, 0);
    EXPECT_EQ(7u, cwHookBeeps().size()) << "the caption and the borders still work";
    wChangeTool(toolbox_, selectTool);
    cwHookPump();
}

}  // namespace
