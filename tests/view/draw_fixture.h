// A main window holding a MainED with the page of a machine without a
// printer (US Letter centred on the canvas, 18-point printing offset) and a
// drawing window of a chosen client size as its child.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "view/draw.h"
#include "tests/support/program_fixture.h"

namespace drawtest {

inline Fixed fx(double v) { return (Fixed)(v * 65536.0 + (v >= 0 ? 0.5 : -0.5)); }

class DrawWindowTest : public programtest::ProgramTest {
protected:
    void SetUp() override {
        registerCurvewiseResources();
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        registerClass("CWviewTestMain", programtest::programMainProc, 0);
        registerClass("CWdrawClass", DrawWndProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC);
    }
    void TearDown() override {
        destroyProgram({"CWdrawClass", "CWviewTestMain"});
        cwHookRecordMessageBoxes(false);
    }

    // A drawing window of w x h client pixels filling a main window with both bars.
    void makeWindows(int w, int h) {
        programtest::ProgramSetup setup;
        setup.instance = false;
        setup.text = false;
        ASSERT_NE(nullptr, createMain("CWviewTestMain", "view test",
                                      WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL |
                                          WS_CLIPCHILDREN,
                                      w + 80, h + 80, setup));
        ASSERT_NE(nullptr, createDraw(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, w, h));
        linkWindows();
        RECT c;
        GetClientRect(draw_, &c);
        ASSERT_EQ(w, c.right - c.left);
        ASSERT_EQ(h, c.bottom - c.top);
        ShowWindow(main_, SW_SHOW);
    }

    void setViewFlags(BYTE flags) {
        MainEDLock ed(main_);
        ed->viewFlags = flags;
    }

    void setScale(int s) {
        changeDrawScale(draw_, 0);
        changeDrawScale(draw_, s);
    }

    // The drawing window's pixels after every pending paint.
    std::vector<uint32_t> paintedPixels() {
        InvalidateRect(draw_, nullptr, FALSE);
        cwHookPump();
        return cwHookWindowPixels(draw_, &imgW_, &imgH_);
    }
    uint32_t at(const std::vector<uint32_t> &px, int x, int y) const {
        return px[(size_t)y * imgW_ + x] & 0xFFFFFF;
    }

    int imgW_ = 0, imgH_ = 0;
};

}  // namespace drawtest
