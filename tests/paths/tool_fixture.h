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
#include "tests/support/program_fixture.h"

namespace pathtool {

inline Fixed pt(int points) { return (Fixed)((uint32_t)points << 16); }
inline FPOINT fp(int x, int y) { return FPOINT{pt(x), pt(y)}; }
inline bool samePoint(FPOINT a, FPOINT b) { return a.x == b.x && a.y == b.y; }

class PathToolTest : public programtest::ProgramTest {
protected:
    void SetUp() override {
        cwHookFailAllocation(0);
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        registerClass("CWpathToolMain", programtest::programMainProc, 0);
        registerClass("CWtoolboxClass", ToolWndProc, CS_DBLCLKS);
        registerClass("CWdrawClass", DrawWndProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC);
        programtest::ProgramSetup setup;
        setup.grid = false;
        ASSERT_NE(nullptr,
                  createMain("CWpathToolMain", "path tools", WS_OVERLAPPEDWINDOW, 700, 500, setup));
        createDraw(WS_CHILD | WS_VISIBLE, 600, 400);
        createToolbox(203);
        ASSERT_NE(nullptr, draw_);
        ASSERT_NE(nullptr, toolbox_);
        linkWindows();
        showProgram();
    }
    void TearDown() override {
        cwHookFailAllocation(0);
        destroyProgram({"CWdrawClass", "CWtoolboxClass", "CWpathToolMain"});
        cwHookRecordMessageBoxes(false);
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
};

}  // namespace pathtool
