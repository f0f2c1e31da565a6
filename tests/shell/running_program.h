// The real program started in-process for a test: startupCurvewise with
// message boxes recorded, the window at a known size, and everything closed
// and the classes unregistered afterwards.
#pragma once

#include <gtest/gtest.h>

#include "core/mained.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"

namespace shelltest {

inline void unregisterProgramClasses() {
    static const char *const kClasses[] = {"CurvewiseClass", "CWtoolboxClass", "CWpoptoolsClass",
                                           "CWrulerClass",   "CWstatusClass",  "CWdrawClass",
                                           "colorsplat",     "pagesplaticon"};
    for (const char *c : kClasses)
        UnregisterClass(c, cwProgramInstance());
}

// A test's document is not kept: closing the program then asks nothing (the
// close question would wait for an answer in the file dialog).
inline void discardChanges(HWND mainWindow) {
    MainEDLock ed(mainWindow);
    if (ed)
        ed->docFlags &= (BYTE)~DOC_CHANGED;
}

class RunningProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerCurvewiseResources();
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        ASSERT_EQ(1, startupCurvewise(0, cwProgramInstance(), &accel_, &main_, "", SW_SHOW));
        MoveWindow(main_, 0, 0, 1000, 760, TRUE);
        cwHookPump();
        MainEDLock ed(main_);
        draw_ = ed->hwndDraw;
        toolbox_ = ed->hwndToolbox;
        status_ = ed->hwndStatus;
    }
    void TearDown() override {
        if (main_ && IsWindow(main_)) {
            discardChanges(main_);
            SendMessage(main_, WM_CLOSE, 0, 0);
        }
        cwHookPump();
        unregisterProgramClasses();
        cwHookRecordMessageBoxes(false);
    }

    HWND main_ = 0, draw_ = 0, toolbox_ = 0, status_ = 0;
    HACCEL accel_ = 0;  // the program's accelerators, for a loop of the test's own
};

}  // namespace shelltest
