// Copy of elements by the way it was chosen: the Edit menu's item, the same
// item clicked with Ctrl held (the picture alone, which does not paste back),
// and Ctrl+Ins. Keys and clicks come through the toolkit as the keyboard and
// the mouse give them, and the program's own loop with its accelerators runs.
#include <gtest/gtest.h>

#include "model/document.h"
#include "platform/metafile.h"
#include "shell/cw.h"
#include "tests/shell/running_program.h"
#include "tests/support/program_fixture.h"
#include "type/text.h"
#include "view/toolbox.h"

namespace {

enum class Way { menu, menuWithCtrl, ctrlInsert };

struct CopyCase {
    const char *name;
    Way way;
    bool records;  // the picture carries the elements: Paste rebuilds them
};

class CopyByKeys : public shelltest::RunningProgramTest,
                   public ::testing::WithParamInterface<CopyCase> {
protected:
    // The program's loop: accelerators first, then translation and dispatch.
    void runLoop() {
        MSG m;
        for (int i = 0; i < 100000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i)
            handleMainLoopMessage(main_, accel_, &m);
        cwHookPump();
    }
    int count() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
    // One element with text, selected, and the select tool current.
    void oneSelectedElement() {
        HGLOBAL nodes = programtest::nodeArray({{600, 560}, {900, 560}}, PATH_LINE);
        ASSERT_EQ(1, createElement(draw_, nodes, 2, PATH_LINE));
        ElementsLock lock(draw_);
        cwElement *e = lock.at(0);
        ASSERT_NE(nullptr, e);
        for (char c : std::string("Copy me"))
            ASSERT_EQ(1, addText(draw_, e, (BYTE)c));
        e->selected = 1;
    }
    void key(int vk, bool down) {
        ASSERT_TRUE(cwHookKeyEvent(vk, down));
        runLoop();
    }
    void click(UINT id) {
        ASSERT_TRUE(cwHookClickMenuItem(main_, id)) << "menu item " << id;
        runLoop();
    }
    bool clipboardHolds(UINT format) {
        return IsClipboardFormatAvailable(format) != 0;
    }
};

TEST_P(CopyByKeys, TheWayCopyWasChosenDecidesWhetherTheRecordsGoWithThePicture) {
    const CopyCase &c = GetParam();
    oneSelectedElement();
    wChangeTool(toolbox_, 0);
    SetFocus(draw_);
    runLoop();
    cwHookClearMessageBoxes();
    // What an earlier case left there must not count.
    ASSERT_TRUE(OpenClipboard(main_));
    EmptyClipboard();
    CloseClipboard();
    ASSERT_FALSE(clipboardHolds(CF_METAFILEPICT));

    switch (c.way) {
    case Way::menu:
        click(8195);
        break;
    case Way::menuWithCtrl:
        key(VK_CONTROL, true);
        EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
        click(8195);
        key(VK_CONTROL, false);
        break;
    case Way::ctrlInsert:
        key(VK_CONTROL, true);
        key(VK_INSERT, true);
        key(VK_INSERT, false);
        key(VK_CONTROL, false);
        break;
    }
    EXPECT_TRUE(cwHookMessageBoxes().empty());
    EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0) << "Ctrl is up again";
    EXPECT_GE(GetAsyncKeyState(VK_INSERT), 0) << "Insert is up again";
    EXPECT_TRUE(clipboardHolds(RegisterClipboardFormat("KORVO VX3")));
    ASSERT_TRUE(clipboardHolds(CF_METAFILEPICT));
    {
        // The picture draws the element whichever way it was copied.
        ASSERT_TRUE(OpenClipboard(main_));
        HGLOBAL h = GetClipboardData(CF_METAFILEPICT);
        auto *pict = h ? static_cast<METAFILEPICT *>(GlobalLock(h)) : nullptr;
        ASSERT_NE(nullptr, pict);
        DWORD size = 0;
        EXPECT_NE(nullptr, cwMetaFileData(pict->hMF, &size));
        EXPECT_GT(size, 200u);
        GlobalUnlock(h);
        CloseClipboard();
    }

    // Paste from the menu, no key held.
    click(8197);
    if (c.records) {
        EXPECT_TRUE(cwHookMessageBoxes().empty());
        EXPECT_EQ(2, count()) << "the copy pasted back";
    } else {
        ASSERT_EQ(1u, cwHookMessageBoxes().size());
        EXPECT_EQ("Only Curvewise objects can be pasted.", cwHookMessageBoxes()[0].text);
        EXPECT_EQ(1, count()) << "nothing was added";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, CopyByKeys,
                         ::testing::Values(CopyCase{"MenuItem", Way::menu, true},
                                           CopyCase{"MenuItemWithCtrl", Way::menuWithCtrl, false},
                                           CopyCase{"CtrlInsert", Way::ctrlInsert, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
