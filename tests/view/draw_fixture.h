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

namespace drawtest {

inline LRESULT testMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        HGLOBAL h = floatalloc(sizeof(MainED));
        if (!h)
            return -1;
        SetWindowWord(hwnd, 0, h);
        BlockLock<MainED> ed(h);
        ed->hwndMain = hwnd;
        ed->pageRect[0] = 486 << 16;
        ed->pageRect[1] = 396 << 16;
        ed->pageRect[2] = 1098 << 16;
        ed->pageRect[3] = 1188 << 16;
        ed->printOffset[0] = ed->printOffset[1] = 18 << 16;
        ed->gridSpacing = 0.25;
        return 0;
    }
    case WM_DESTROY:
        floatfree((HGLOBAL)GetWindowWord(hwnd, 0));
        SetWindowWord(hwnd, 0, 0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline Fixed fx(double v) { return (Fixed)(v * 65536.0 + (v >= 0 ? 0.5 : -0.5)); }

class DrawWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerCurvewiseResources();
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        WNDCLASS mc = {};
        mc.lpfnWndProc = testMainProc;
        mc.cbWndExtra = 2;
        mc.hInstance = cwProgramInstance();
        mc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        mc.lpszClassName = "CWviewTestMain";
        ASSERT_TRUE(RegisterClass(&mc));
        WNDCLASS dc = {};
        dc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC;
        dc.lpfnWndProc = DrawWndProc;
        dc.cbWndExtra = 2;
        dc.hInstance = cwProgramInstance();
        dc.hCursor = LoadCursor(0, IDC_ARROW);
        dc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        dc.lpszClassName = "CWdrawClass";
        ASSERT_TRUE(RegisterClass(&dc));
    }
    void TearDown() override {
        if (main_ && IsWindow(main_))
            DestroyWindow(main_);
        cwHookPump();
        UnregisterClass("CWdrawClass", cwProgramInstance());
        UnregisterClass("CWviewTestMain", cwProgramInstance());
        cwHookRecordMessageBoxes(false);
    }

    // A drawing window of w x h client pixels filling a main window with both bars.
    void makeWindows(int w, int h) {
        main_ = CreateWindow("CWviewTestMain", "view test",
                             WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN, 0, 0,
                             w + 80, h + 80, 0, 0, cwProgramInstance(), nullptr);
        ASSERT_NE(nullptr, main_);
        draw_ = CreateWindow("CWdrawClass", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, w,
                             h, main_, (HMENU)(uintptr_t)5, cwProgramInstance(), nullptr);
        ASSERT_NE(nullptr, draw_);
        {
            MainEDLock ed(main_);
            ed->hwndDraw = draw_;
        }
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

    HWND main_ = 0;
    HWND draw_ = 0;
    int imgW_ = 0, imgH_ = 0;
};

}  // namespace drawtest
