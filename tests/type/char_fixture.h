// A main window holding a MainED with the start-up text defaults and a
// 600 x 400 drawing window scrolled to the canvas corner (page point (0, 0)
// at pixel (0, 0), 4/3 pixel per point), the font manager bound and the
// glyph callbacks set up. Elements are built beside the document: their
// three paths and characters are made here and freed by the fixture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/fixedat.h"
#include "core/mained.h"
#include "core/memory.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "type/char.h"
#include "type/charcache.h"
#include "type/charrec.h"
#include "type/glvbind.h"
#include "type/warp.h"
#include "view/draw.h"
#include "tests/support/program_fixture.h"

namespace chartest {

using programtest::dbl;
using programtest::fx;
using programtest::XY;

class CharTest : public programtest::ProgramTest {
protected:
    void SetUp() override {
        cwHookRecordMessageBoxes(true);
        cwHookFailAllocation(0);
        ASSERT_EQ(1, GLVProperlyLoaded());
        setupCharRoutines(cwProgramInstance(), 1);
        registerClass("CWcharTestMain", programtest::programMainProc, 0);
        registerClass("CWdrawClass", DrawWndProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC);
        programtest::ProgramSetup setup;
        setup.printOffset = false;
        ASSERT_NE(nullptr, createMain("CWcharTestMain", "char test",
                                      WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL |
                                          WS_CLIPCHILDREN,
                                      700, 500, setup));
        ASSERT_NE(nullptr, createDraw(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 600, 400));
        linkWindows();
        showProgram();
    }
    void TearDown() override {
        for (cwElement &e : elements_)
            freeElement(&e);
        elements_.clear();
        cwSetDiscardBudget(0);
        cwHookFailAllocation(0);
        destroyProgram({"CWdrawClass", "CWcharTestMain"});
        removeCharRoutines();
        cwHookRecordMessageBoxes(false);
    }

    static HGLOBAL nodeArray(const std::vector<XY> &points, int kind) {
        return programtest::nodeArray(points, kind);
    }

    // An element on the baseline with its top path ascent points above and
    // its descender path; kept by the fixture (pointers stay valid: the
    // vector is reserved).
    cwElement *element(const std::vector<XY> &points, int kind, int ascent = 48,
                       int descent = 12, WORD flags = WARP_TOP) {
        if (elements_.capacity() == 0)
            elements_.reserve(16);
        elements_.push_back(cwElement{});
        cwElement *e = &elements_.back();
        e->pathKind = (int16_t)kind;
        e->nodeCount = (int16_t)points.size();
        e->ascent = (int16_t)ascent;
        e->descent = (int16_t)descent;
        e->elementFlags = flags;
        e->hBaseNodes = nodeArray(points, kind);
        e->hTopNodes = floatalloc((DWORD)(points.size() * sizeof(cwNode)));
        e->hDescNodes = floatalloc((DWORD)(points.size() * sizeof(cwNode)));
        createTopCurve(draw_, e);
        createDescendCurve(draw_, e);
        return e;
    }
    cwElement *line(double x1, double y1, double x2, double y2, WORD flags = WARP_TOP) {
        return element({{x1, y1}, {x2, y2}}, PATH_LINE, 48, 12, flags);
    }
    // Four nodes on the axes of an ellipse, clockwise on the screen from the right.
    cwElement *oval(double cx, double cy, double rx, double ry, WORD flags = WARP_TOP) {
        return element({{cx + rx, cy}, {cx, cy + ry}, {cx - rx, cy}, {cx, cy - ry}}, PATH_OVAL,
                       48, 12, flags);
    }

    static cwChar makeChar(BYTE code, int size = 48, const char *face = "Times") {
        cwChar c = {};
        c.code = code;
        c.weight = 400;
        c.faceAvailable = 1;
        strncpy(c.faceName, face, sizeof c.faceName - 1);
        c.size = (int16_t)size;
        c.color[3] = 100;
        return c;
    }
    // Puts the text on e as a text record array would hold it.
    static void setText(cwElement *e, const std::string &text, int size = 48,
                        const std::vector<Fixed> &kerns = {}) {
        if (e->hChars) {
            for (int i = 0; i < e->charCount; ++i)
                deleteChar(0, e, i, 0);
            forgetTextBounds(e->hChars);
            floatfree(e->hChars);
        }
        e->hChars = floatalloc((DWORD)(text.size() * sizeof(cwChar)));
        e->charCount = (int16_t)text.size();
        BlockLock<cwChar> chars(e->hChars);
        for (size_t i = 0; i < text.size(); ++i) {
            chars[i] = makeChar((BYTE)text[i], size);
            if (i < kerns.size())
                chars[i].kern = kerns[i];
        }
    }
    static std::vector<cwChar> chars(const cwElement *e) {
        std::vector<cwChar> out((size_t)e->charCount);
        BlockLock<cwChar> c(e->hChars);
        for (int i = 0; i < e->charCount; ++i)
            out[(size_t)i] = c[i];
        return out;
    }
    static void freeElement(cwElement *e) {
        if (e->hChars) {
            for (int i = 0; i < e->charCount; ++i)
                deleteChar(0, e, i, 0);
            forgetTextBounds(e->hChars);
            floatfree(e->hChars);
        }
        floatfree(e->hBaseNodes);
        floatfree(e->hTopNodes);
        floatfree(e->hDescNodes);
        *e = cwElement{};
    }

    // Draws e on the drawing window's own context, as a repaint would.
    void paint(cwElement *e) {
        HDC dc = GetDC(draw_);
        applyDrawOrigin(draw_, dc);
        drawText(draw_, e, dc);
        ReleaseDC(draw_, dc);
    }
    void clearWindow() {
        HDC dc = GetDC(draw_);
        RECT r = {0, 0, 600, 400};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        ReleaseDC(draw_, dc);
    }
    std::vector<uint32_t> pixels() { return cwHookWindowPixels(draw_, &imgW_, &imgH_); }
    // Dark pixels of the window image (page point p at pixel p x 4/3).
    static bool dark(uint32_t px) { return (px & 0xFF) < 0x80; }

    int imgW_ = 0, imgH_ = 0;
    std::vector<cwElement> elements_;
};

}  // namespace chartest
