// The running program: freehand strokes become open elements, and the
// status bar shows the magnification from start-up on and after a zoom.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "model/docview.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/freehand.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"
#include "view/draw.h"
#include "view/status.h"

#include "running_program.h"

namespace {

// Drives the running program from page coordinates and checks what it then holds. A stroke is
// turned into buffer pixels, handed to the freehand tool's start, draw and end calls, and read
// back as the last element in the locked document. The magnification is checked twice over, as the
// text in the status window's own data and as pixels on the screen.
Fixed fx(double v) { return (Fixed)std::lround(v * 65536.0); }
double dbl(Fixed v) { return v / 65536.0; }

class RunningProgram : public shelltest::RunningProgramTest {
protected:

    // Follows two handles, from the window word to the status data and from there to the text. A
    // missing one gives "(none)", so the comparison fails with a readable value rather than on a
    // null pointer.
    std::string statusText() {
        BlockLock<StatusData> d((HGLOBAL)GetWindowWord(status_, 0));
        if (!d || !d->hText)
            return "(none)";
        BlockLock<char> t(d->hText);
        return t ? std::string(t.get()) : "(none)";
    }
    // The result is in buffer pixels, which the freehand calls are given directly. The draw origin
    // is not subtracted, as it would be for client coordinates in a mouse message.
    POINT pixelOf(double x, double y) {
        FPOINT p{fx(x), fx(y)};
        POINT px;
        convertGlobalToBuffer(draw_, &p, &px, 1);
        return px;
    }
    // Draws a stroke through page points as the tool receives it.
    void stroke(const std::vector<std::pair<double, double>> &page) {
        // The stroke needs at least one point. A failed assertion here leaves only this helper, so
        // the tests check the element count themselves afterwards.
        ASSERT_EQ(1, startFreehand(draw_, MK_LBUTTON, pixelOf(page[0].first, page[0].second)));
        for (size_t i = 1; i < page.size(); ++i)
            drawFreehand(draw_, MK_LBUTTON, pixelOf(page[i].first, page[i].second));
        POINT last = pixelOf(page.back().first, page.back().second);
        endFreehand(draw_, 0, last.x, last.y);
        cwHookPump();
    }
    int elementCount() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
    // The last element's kind and baseline.
    int lastElement(std::vector<cwNode> *nodes) {
        // The document must hold an element, since the index is the count less one. The nodes are
        // copied out because the locks end with this method.
        MainEDLock ed(main_);
        BlockLock<cwElement> els(ed->hElements);
        const cwElement &e = els[ed->elementCount - 1];
        BlockLock<cwNode> base(e.hBaseNodes);
        nodes->assign(base.get(), base.get() + e.nodeCount);
        return e.pathKind;
    }

};

TEST_F(RunningProgram, StatusBarShowsTheMagnificationFromStartUpAndAfterZoom) {
    EXPECT_EQ("Magnification: 100%", statusText());
    int w, h;
    std::vector<uint32_t> px = cwHookWindowPixels(status_, &w, &h);
    ASSERT_GT(w, 100);
    int ink = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 150; ++x)
            ink += (px[(size_t)y * w + x] & 0xFF) < 0x60;
    EXPECT_GT(ink, 20) << "the field is painted";
    EXPECT_EQ(0xC4C4C4u, px[(size_t)(h / 2) * w + w - 2] & 0xFFFFFF);

    // The levels do not simply double: 1 gives 200 %, but -3 gives 25 %, where halving three times
    // would give 12.5 %.
    setDocumentSize(draw_, 1);
    cwHookPump();
    EXPECT_EQ("Magnification: 200%", statusText());
    setDocumentSize(draw_, -3);
    cwHookPump();
    EXPECT_EQ("Magnification: 25%", statusText());
    setDocumentSize(draw_, 0);
    cwHookPump();
    EXPECT_EQ("Magnification: 100%", statusText());
}

TEST_F(RunningProgram, StraightStrokeBecomesATwoNodeOpenElement) {
    // The 41 points run from (600, 700) to (800, 780) on one straight line, so only the two ends
    // should remain as nodes.
    std::vector<std::pair<double, double>> line;
    for (int i = 0; i <= 40; ++i)
        line.push_back({600 + i * 5.0, 700 + i * 2.0});
    stroke(line);
    ASSERT_EQ(1, elementCount());
    std::vector<cwNode> nodes;
    EXPECT_EQ(PATH_OPEN, lastElement(&nodes));
    ASSERT_EQ(2u, nodes.size());
    EXPECT_NEAR(600, dbl(nodes[0].pt.x), 1);
    EXPECT_NEAR(800, dbl(nodes[1].pt.x), 1);
    EXPECT_NEAR(780, dbl(nodes[1].pt.y), 1);
}

TEST_F(RunningProgram, CircleStaysOpenWithItsEndsClose) {
    std::vector<std::pair<double, double>> circle;
    for (int i = 0; i <= 72; ++i) {
        // The factor 0.97 stops the stroke at about 349 degrees. The ends are then some 19 points
        // apart, well inside the limit of 60 below.
        double a = i * 2 * M_PI / 72 * 0.97;
        circle.push_back({760 + 100 * std::cos(a), 760 + 100 * std::sin(a)});
    }
    stroke(circle);
    ASSERT_EQ(1, elementCount());
    std::vector<cwNode> nodes;
    EXPECT_EQ(PATH_OPEN, lastElement(&nodes));
    ASSERT_GE(nodes.size(), 3u);
    EXPECT_LT(nodes.size(), 40u) << "merging left few nodes";
    double gap = std::hypot(dbl(nodes.front().pt.x - nodes.back().pt.x),
                            dbl(nodes.front().pt.y - nodes.back().pt.y));
    EXPECT_LT(gap, 60) << "well under the circle's diameter of 200";
    for (const cwNode &n : nodes)
        EXPECT_NEAR(100, std::hypot(dbl(n.pt.x) - 760, dbl(n.pt.y) - 760), 2);
}

TEST_F(RunningProgram, ClickWithTheFreehandToolCreatesNothing) {
    POINT p = pixelOf(700, 700);
    ASSERT_EQ(1, startFreehand(draw_, MK_LBUTTON, p));
    endFreehand(draw_, 0, p.x, p.y);
    EXPECT_EQ(0, elementCount());
}

}  // namespace
