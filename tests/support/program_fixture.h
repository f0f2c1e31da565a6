// The smallest running program the window tests need: a main window holding
// a MainED with the start-up defaults, the real window classes beside it and
// a drawing window as its child. Each fixture names which defaults its tests
// rely on, registers the classes it wants and adds its own helpers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/fixedat.h"
#include "core/mained.h"
#include "core/memory.h"
#include "model/document.h"
#include "model/node.h"
#include "paths/curve.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "view/draw.h"

namespace programtest {

// Points as Fixed, rounded to the nearest 1/65536, and back.
inline Fixed fx(double v) { return (Fixed)std::lround(v * 65536.0); }
inline double dbl(Fixed v) { return v / 65536.0; }

struct XY {
    double x, y;
};

// A node array through points (page points) as a path tool hands it over:
// control vectors and caches built by the smoothing rule of kind. The
// caller owns the block.
inline HGLOBAL nodeArray(const std::vector<XY> &points, int kind) {
    HGLOBAL h = floatalloc((DWORD)(points.size() * sizeof(cwNode)));
    BlockLock<cwNode> nodes(h);
    for (size_t i = 0; i < points.size(); ++i)
        nodes[i].pt = FPOINT{fx(points[i].x), fx(points[i].y)};
    createCurve(0, nodes.get(), (int)points.size(), kind);
    return h;
}

// Which start-up defaults programMainProc puts in the new MainED; the page
// (US Letter centred on the canvas) is always set. Handed over as the main
// window's creation parameter; none means all but the colour.
struct ProgramSetup {
    bool instance = true;     // hInstance: the program instance
    bool printOffset = true;  // 18-point printing offset of a machine without a printer
    bool grid = true;         // quarter-unit grid spacing
    bool text = true;         // Times, 48 points, weight 400
    bool colour = false;      // 100 % of each default colour component
};

// The main window's procedure: owns the MainED in window word 0 and, on
// WM_DESTROY, the document in it.
inline LRESULT programMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        HGLOBAL h = floatalloc(sizeof(MainED));
        if (!h)
            return -1;
        SetWindowWord(hwnd, 0, h);
        const CREATESTRUCT *cs = (const CREATESTRUCT *)lParam;
        const ProgramSetup setup = cs && cs->lpCreateParams
                                       ? *(const ProgramSetup *)cs->lpCreateParams
                                       : ProgramSetup{};
        BlockLock<MainED> ed(h);
        ed->hwndMain = hwnd;
        if (setup.instance)
            ed->hInstance = cwProgramInstance();
        ed->pageRect[0] = 486 << 16;
        ed->pageRect[1] = 396 << 16;
        ed->pageRect[2] = 1098 << 16;
        ed->pageRect[3] = 1188 << 16;
        if (setup.printOffset)
            ed->printOffset[0] = ed->printOffset[1] = 18 << 16;
        if (setup.grid)
            ed->gridSpacing = 0.25;
        if (setup.text) {
            ed->defaultWeight = 400;
            strcpy(ed->defaultFaceName, "Times");
            ed->defaultSize = 48;
        }
        if (setup.colour)
            ed->defaultColor[0] = ed->defaultColor[1] = ed->defaultColor[2] = 100;
        return 0;
    }
    case WM_DESTROY:
        // Elements a tool left in the document go with the window.
        deleteDocument(hwnd);
        floatfree((HGLOBAL)GetWindowWord(hwnd, 0));
        SetWindowWord(hwnd, 0, 0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ProgramTest : public ::testing::Test {
protected:
    // A class of the program instance with an arrow cursor and a white
    // background; words is the window extra bytes.
    static void registerClass(const char *name, WNDPROC proc, UINT style, int words = 2) {
        WNDCLASS wc = {};
        wc.style = style;
        wc.lpfnWndProc = proc;
        wc.cbWndExtra = words;
        wc.hInstance = cwProgramInstance();
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = name;
        ASSERT_TRUE(RegisterClass(&wc));
    }

    // The main window (a class registered with programMainProc), w x h
    // pixels at the screen corner; 0 when it could not be made.
    HWND createMain(const char *cls, const char *title, DWORD style, int w, int h,
                    const ProgramSetup &setup) {
        main_ = CreateWindow(cls, title, style, 0, 0, w, h, 0, 0, cwProgramInstance(),
                             (void *)&setup);
        return main_;
    }
    // The drawing window: child 5 of the main window, w x h pixels.
    HWND createDraw(DWORD style, int w, int h) {
        draw_ = CreateWindow("CWdrawClass", "", style, 0, 0, w, h, main_, (HMENU)(uintptr_t)5,
                             cwProgramInstance(), nullptr);
        return draw_;
    }
    // The toolbox: child 0 of the main window, hidden, 34 x h pixels.
    HWND createToolbox(int h) {
        toolbox_ = CreateWindow("CWtoolboxClass", "", WS_CHILD, 0, 0, 34, h, main_,
                                (HMENU)(uintptr_t)0, cwProgramInstance(), nullptr);
        return toolbox_;
    }
    // Tells the MainED its drawing window and, when there is one, its toolbox.
    void linkWindows() {
        MainEDLock ed(main_);
        ed->hwndDraw = draw_;
        if (toolbox_)
            ed->hwndToolbox = toolbox_;
    }
    // Shows the program with the view scrolled to the canvas corner (page
    // point (0, 0) at pixel (0, 0)), every pending message handled.
    void showProgram() {
        ShowWindow(main_, SW_SHOW);
        setScrollOffsets(draw_, 0, 0);
        cwHookPump();
    }
    // Destroys the main window and its children, then unregisters classes.
    void destroyProgram(std::initializer_list<const char *> classes) {
        if (main_ && IsWindow(main_))
            DestroyWindow(main_);
        cwHookPump();
        for (const char *c : classes)
            UnregisterClass(c, cwProgramInstance());
    }

    HWND main_ = 0, draw_ = 0, toolbox_ = 0;
};

}  // namespace programtest
