// A small running program for the document tests: a main window holding a
// MainED with the start-up defaults, the toolbox and a 600 x 400 drawing
// window scrolled to the canvas corner (page point (0, 0) is pixel (0, 0),
// 4/3 pixel per point), message boxes recorded. Elements are made the way
// the path tools make them: a baseline node array with its caches built,
// handed to createElement.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/fixedat.h"
#include "core/mained.h"
#include "core/memory.h"
#include "model/document.h"
#include "model/element.h"
#include "model/node.h"
#include "model/outline.h"
#include "model/textcalls.h"
#include "paths/curve.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "view/draw.h"
#include "view/toolbox.h"
#include "tests/support/program_fixture.h"

namespace modeltest {

using programtest::dbl;
using programtest::fx;
using programtest::XY;

// One element's record and the bytes of its three paths.
struct ElementImage {
    cwElement record;
    std::vector<cwNode> paths[3];
};

class ModelTest : public programtest::ProgramTest {
protected:
    void SetUp() override {
        registerCurvewiseResources();
        LoadString(cwProgramInstance(), 181, memoryMessage, sizeof memoryMessage);
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        cwHookFailAllocation(0);
        registerClass("CWmodelTestMain", programtest::programMainProc, 0);
        registerClass("CWtoolboxClass", ToolWndProc, CS_DBLCLKS);
        registerClass("CWdrawClass", DrawWndProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC);
        programtest::ProgramSetup setup;
        setup.colour = true;
        ASSERT_NE(nullptr, createMain("CWmodelTestMain", "model test",
                                      WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL |
                                          WS_CLIPCHILDREN,
                                      700, 500, setup));
        createDraw(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 600, 400);
        createToolbox(200);
        ASSERT_NE(nullptr, draw_);
        ASSERT_NE(nullptr, toolbox_);
        linkWindows();
        showProgram();
    }
    void TearDown() override {
        cwHookFailAllocation(0);
        destroyProgram({"CWdrawClass", "CWtoolboxClass", "CWmodelTestMain"});
        cwHookRecordMessageBoxes(false);
    }

    // A baseline node array as a path tool hands it over: points placed,
    // control vectors and caches built by the smoothing rule.
    static HGLOBAL baseline(const std::vector<XY> &points, int kind) {
        return programtest::nodeArray(points, kind);
    }
    int create(const std::vector<XY> &points, int kind) {
        return createElement(draw_, baseline(points, kind), (int)points.size(), kind);
    }
    int line(double x1, double y1, double x2, double y2) {
        return create({{x1, y1}, {x2, y2}}, PATH_LINE);
    }
    // Four nodes on the axes of an ellipse, clockwise on the screen from the right.
    int oval(double cx, double cy, double rx, double ry) {
        return create({{cx + rx, cy}, {cx, cy + ry}, {cx - rx, cy}, {cx, cy - ry}}, PATH_OVAL);
    }
    // A freehand-like wave of n nodes from x0 spaced dx apart.
    int wave(double x0, double y0, double dx, int n) {
        std::vector<XY> pts;
        for (int i = 0; i < n; ++i)
            pts.push_back({x0 + i * dx, y0 + (i % 2 ? -15.0 : 15.0)});
        return create(pts, PATH_OPEN);
    }

    int count() {
        MainEDLock ed(draw_);
        return ed->elementCount;
    }
    ElementImage image(int index) {
        ElementImage out;
        ElementsLock lock(draw_);
        cwElement *e = lock.at(index);
        EXPECT_NE(nullptr, e);
        if (!e)
            return out;
        out.record = *e;
        const HGLOBAL h[3] = {e->hBaseNodes, e->hTopNodes, e->hDescNodes};
        for (int p = 0; p < 3; ++p) {
            out.paths[p].resize(e->nodeCount);
            BlockLock<cwNode> nodes(h[p]);
            memcpy(out.paths[p].data(), nodes.get(), e->nodeCount * sizeof(cwNode));
        }
        return out;
    }
    std::vector<ElementImage> document() {
        std::vector<ElementImage> all;
        for (int i = 0; i < count(); ++i)
            all.push_back(image(i));
        return all;
    }
    // Same nodes byte for byte, same records apart from the node handles.
    static void expectSameDocument(const std::vector<ElementImage> &a,
                                   const std::vector<ElementImage> &b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            cwElement ra = a[i].record, rb = b[i].record;
            ra.hBaseNodes = ra.hTopNodes = ra.hDescNodes = 0;
            rb.hBaseNodes = rb.hTopNodes = rb.hDescNodes = 0;
            ra.flags &= (WORD)~ELEMENT_OUTLINE_SHOWN;
            rb.flags &= (WORD)~ELEMENT_OUTLINE_SHOWN;
            EXPECT_EQ(0, memcmp(&ra, &rb, sizeof ra)) << "record " << i;
            for (int p = 0; p < 3; ++p) {
                ASSERT_EQ(a[i].paths[p].size(), b[i].paths[p].size());
                EXPECT_EQ(0, memcmp(a[i].paths[p].data(), b[i].paths[p].data(),
                                    a[i].paths[p].size() * sizeof(cwNode)))
                    << "element " << i << " path " << p;
            }
        }
    }

    // Runs f on element index inside the locked array.
    template <class F>
    void with(int index, F f) {
        ElementsLock lock(draw_);
        cwElement *e = lock.at(index);
        ASSERT_NE(nullptr, e);
        f(e);
    }
    void setSelected(int index, int state) {
        with(index, [&](cwElement *e) { e->selected = (int16_t)state; });
    }
    void setTool(int tool) { wChangeTool(toolbox_, tool); }
    // A new element's ascent and descent in whole points: the metrics of the
    // default face at the default size, as the font manager gives them.
    int defaultAscent() {
        cwChar c = {};
        getTextDefaults(draw_, &c);
        return getFontSize(draw_, &c);
    }
    int defaultDescent() {
        cwChar c = {};
        getTextDefaults(draw_, &c);
        return getFontDescent(draw_, &c);
    }
    int boxes() { return (int)cwHookMessageBoxes().size(); }

    std::vector<uint32_t> pixels() { return cwHookWindowPixels(draw_, &w_, &h_); }
    // Pixels of a settled window: every pending paint done.
    std::vector<uint32_t> settledPixels() {
        cwHookPump();
        return pixels();
    }
    uint32_t at(const std::vector<uint32_t> &px, int x, int y) const {
        return px[(size_t)y * w_ + x] & 0xFFFFFF;
    }
    // The window pixel of a page point (the view is scrolled to the corner).
    static POINT pixelOf(double x, double y) {
        return POINT{(int)std::lround(x * 4 / 3), (int)std::lround(y * 4 / 3)};
    }

    int w_ = 0, h_ = 0;
};

}  // namespace modeltest
