// A small running program for the path tools: a main window holding a MainED
// with a centred US Letter page, the toolbox and a 600 x 400 drawing window
// scrolled to the canvas corner, so that page point (x, y) is pixel
// (4x/3, 4y/3) and a pixel that is a multiple of 4 names a whole point.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "model/document.h"
#include "model/element.h"
#include "model/node.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace pathtool {

inline LRESULT mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        HGLOBAL h = floatalloc(sizeof(MainED));
        if (!h)
            return -1;
        SetWindowWord(hwnd, 0, h);
        BlockLock<MainED> ed(h);
        ed->hwndMain = hwnd;
        ed->hInstance = cwProgramInstance();
        ed->pageRect[0] = 486 << 16;
        ed->pageRect[1] = 396 << 16;
        ed->pageRect[2] = 1098 << 16;
        ed->pageRect[3] = 1188 << 16;
        ed->printOffset[0] = ed->printOffset[1] = 18 << 16;
        ed->defaultWeight = 400;
        strcpy(ed->defaultFaceName, "Times");
        ed->defaultSize = 48;
        return 0;
    }
    case WM_DESTROY:
        deleteDocument(hwnd);
        floatfree((HGLOBAL)GetWindowWord(hwnd, 0));
        SetWindowWord(hwnd, 0, 0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline Fixed pt(int points) { return (Fixed)((uint32_t)points << 16); }
inline FPOINT fp(int x, int y) { return FPOINT{pt(x), pt(y)}; }
inline bool samePoint(FPOINT a, FPOINT b) { return a.x == b.x && a.y == b.y; }

class PathToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        cwHookFailAllocation(0);
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        registerClass("CWpathToolMain", mainProc, 0);
        registerClass("CWtoolboxClass", ToolWndProc, CS_DBLCLKS);
        registerClass("CWdrawClass", DrawWndProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC);
        main_ = CreateWindow("CWpathToolMain", "path tools", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500,
                             0, 0, cwProgramInstance(), nullptr);
        ASSERT_NE(nullptr, main_);
        draw_ = CreateWindow("CWdrawClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, main_,
                             (HMENU)(uintptr_t)5, cwProgramInstance(), nullptr);
        toolbox_ = CreateWindow("CWtoolboxClass", "", WS_CHILD, 0, 0, 34, 203, main_,
                                (HMENU)(uintptr_t)0, cwProgramInstance(), nullptr);
        ASSERT_NE(nullptr, draw_);
        ASSERT_NE(nullptr, toolbox_);
        {
            MainEDLock ed(main_);
            ed->hwndDraw = draw_;
            ed->hwndToolbox = toolbox_;
        }
        ShowWindow(main_, SW_SHOW);
        setScrollOffsets(draw_, 0, 0);
        cwHookPump();
    }
    void TearDown() override {
        cwHookFailAllocation(0);
        if (main_ && IsWindow(main_))
            DestroyWindow(main_);
        cwHookPump();
        for (const char *c : {"CWdrawClass", "CWtoolboxClass", "CWpathToolMain"})
            UnregisterClass(c, cwProgramInstance());
        cwHookRecordMessageBoxes(false);
    }
    static void registerClass(const char *name, WNDPROC proc, UINT style) {
        WNDCLASS wc = {};
        wc.style = style;
        wc.lpfnWndProc = proc;
        wc.cbWndExtra = 2;
        wc.hInstance = cwProgramInstance();
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = name;
        ASSERT_TRUE(RegisterClass(&wc));
    }

    // The page point the tools take for a buffer pixel (grid snapping is off).
    FPOINT page(POINT p) {
        FPOINT f;
        convertBufferToGlobal(draw_, &p, &f, 1);
        return f;
    }
    int elementCount() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
    // Whether an undo snapshot was taken: it marks the document changed.
    bool snapshotTaken() {
        MainEDLock ed(main_);
        return (ed->docFlags & DOC_CHANGED) || ed->hUndoElements;
    }
    int pathKind(int index) {
        ElementsLock els(draw_);
        cwElement *e = els.at(index);
        return e ? e->pathKind : -1;
    }
    std::vector<FPOINT> baselinePoints(int index) {
        std::vector<FPOINT> out;
        ElementsLock els(draw_);
        cwElement *e = els.at(index);
        if (!e)
            return out;
        BlockLock<cwNode> nodes(e->hBaseNodes);
        for (int i = 0; i < e->nodeCount; ++i)
            out.push_back(nodes[i].pt);
        return out;
    }
    std::vector<uint32_t> pixels() {
        int w, h;
        return cwHookWindowPixels(draw_, &w, &h);
    }

    HWND main_ = 0, draw_ = 0, toolbox_ = 0;
};

}  // namespace pathtool
