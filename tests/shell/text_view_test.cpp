// The running program shows text set along its paths: "Hi" in Times at 48
// points sitting on a straight line, and on an oval in every tailoring and
// with stretch to fit, its glyph pixels always between the top path and the
// descender path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "model/element.h"
#include "model/node.h"
#include "model/outline.h"
#include "paths/curve.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"
#include "type/char.h"
#include "type/charcache.h"
#include "type/charrec.h"
#include "type/warp.h"
#include "view/draw.h"
#include "view/toolbox.h"

#include "running_program.h"

namespace {

struct XY {
    double x, y;
};

Fixed fx(double v) { return (Fixed)std::lround(v * 65536.0); }

class TextInTheWindow : public ::testing::Test {
protected:
    void SetUp() override {
        registerCurvewiseResources();
        cwHookRecordMessageBoxes(true);
        HACCEL accel;
        ASSERT_EQ(1, startupCurvewise(0, cwProgramInstance(), &accel, &main_, "", SW_SHOW));
        setupCharRoutines(cwProgramInstance(), 1);
        MoveWindow(main_, 0, 0, 1000, 760, TRUE);
        cwHookPump();
        MainEDLock ed(main_);
        draw_ = ed->hwndDraw;
        toolbox_ = ed->hwndToolbox;
        shots_ = std::string(cwProgramDir()) + "../screenshots/";
        system(("mkdir -p '" + shots_ + "'").c_str());
    }
    void TearDown() override {
        shelltest::discardChanges(main_);
        SendMessage(main_, WM_CLOSE, 0, 0);
        cwHookPump();
        shelltest::unregisterProgramClasses();
        cwHookRecordMessageBoxes(false);
    }

    // A new element on the baseline, deselected under the selection tool so
    // that only its text shows, with "Hi" in Times at 48 points put straight
    // into its characters.
    void makeElement(const std::vector<XY> &pts, int kind) {
        HGLOBAL h = floatalloc((DWORD)(pts.size() * sizeof(cwNode)));
        {
            BlockLock<cwNode> nodes(h);
            for (size_t i = 0; i < pts.size(); ++i)
                nodes[i].pt = FPOINT{fx(pts[i].x), fx(pts[i].y)};
            createCurve(0, nodes.get(), (int)pts.size(), kind);
        }
        ASSERT_TRUE(createElement(draw_, h, (int)pts.size(), kind));
        wChangeTool(toolbox_, selectTool);
        ElementsLock els(draw_);
        cwElement *e = els.at(els.count() - 1);
        ASSERT_NE(nullptr, e);
        e->selected = 0;
        e->hChars = floatalloc(2 * sizeof(cwChar));
        e->charCount = 2;
        BlockLock<cwChar> chars(e->hChars);
        ASSERT_TRUE(chars);
        for (int i = 0; i < 2; ++i) {
            cwChar &c = chars[i];
            c.code = (BYTE)"Hi"[i];
            c.weight = 400;
            c.faceAvailable = 1;
            strcpy(c.faceName, "Times");
            c.size = 48;
            c.color[3] = 100;
        }
    }
    void setFlags(WORD flags) {
        ElementsLock els(draw_);
        cwElement *e = els.at(els.count() - 1);
        e->elementFlags = flags;
        reshapeElement(draw_, e);  // the descender path follows stretch to fit
        reshapeText(draw_, e);
        setupTextLocation(draw_, e);
    }
    void show(const char *name) {
        {
            ElementsLock els(draw_);
            setupTextLocation(draw_, els.at(els.count() - 1));
        }
        InvalidateRect(draw_, nullptr, FALSE);
        cwHookPump();
        cwHookSaveWindowImage(draw_, (shots_ + name).c_str());
        pixels_ = cwHookWindowPixels(draw_, &w_, &h_);
        getDrawOrigin(draw_, &origin_);
    }
    bool darkAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < w_ && y < h_ && (pixels_[(size_t)y * w_ + x] & 0xFF) < 0x80;
    }
    // Dark pixels inside the window rectangle of page points (l, t, r, b),
    // and those of them that lie more than 2 pixels outside the element's band.
    void countDark(double l, double t, double r, double b, int *dark, int *outside) {
        HRGN band;
        {
            ElementsLock els(draw_);
            cwElement *e = els.at(els.count() - 1);
            BlockLock<cwNode> base(e->hBaseNodes);
            Fixed len = getBezierLength(base.get(), e->nodeCount);
            base.unlock();
            band = getOutlineRegion(draw_, e, 0, len, 0);
        }
        ASSERT_NE(nullptr, band);
        FPOINT corners[2] = {{fx(l), fx(t)}, {fx(r), fx(b)}};
        POINT px[2];
        convertGlobalToBuffer(draw_, corners, px, 2);
        *dark = *outside = 0;
        for (int y = px[0].y - origin_.y; y < px[1].y - origin_.y; ++y)
            for (int x = px[0].x - origin_.x; x < px[1].x - origin_.x; ++x) {
                if (!darkAt(x, y))
                    continue;
                ++*dark;
                bool near = false;
                for (int dy = -2; dy <= 2 && !near; dy += 2)
                    for (int dx = -2; dx <= 2 && !near; dx += 2)
                        near = PtInRegion(band, x + dx + origin_.x, y + dy + origin_.y);
                *outside += !near;

            }
        DeleteObject(band);
    }

    HWND main_ = 0, draw_ = 0, toolbox_ = 0;
    std::string shots_;
    std::vector<uint32_t> pixels_;
    int w_ = 0, h_ = 0;
    POINT origin_ = {0, 0};
};

TEST_F(TextInTheWindow, HiSitsOnAStraightLine) {
    setScrollOffsets(draw_, 0, 0);
    makeElement({{100, 100}, {400, 100}}, PATH_LINE);
    show("text-line-hi.png");
    int dark, outside;
    countDark(40, 20, 460, 180, &dark, &outside);
    EXPECT_GT(dark, 400);
    EXPECT_EQ(0, outside);
    // Two glyphs: two runs of columns holding dark pixels, the first at the
    // line's start; both stand on the baseline (page y 100, pixel 133).
    std::vector<int> runs;
    bool in = false;
    int lowest = -1;
    for (int x = 0; x < 620; ++x) {
        bool any = false;
        for (int y = 20; y < 240; ++y)
            if (darkAt(x, y)) {
                any = true;
                lowest = std::max(lowest, y);
            }
        if (any && !in)
            runs.push_back(x);
        in = any;
    }
    ASSERT_EQ(2u, runs.size());
    EXPECT_NEAR(100 * 4 / 3.0, runs[0], 3);
    EXPECT_NEAR(100 * 4 / 3.0, lowest, 1.5);
}

TEST_F(TextInTheWindow, HiOnAnOvalInEveryTailoringStaysInItsBand) {
    setScrollOffsets(draw_, 0, 0);
    makeElement({{450, 250}, {300, 400}, {150, 250}, {300, 100}}, PATH_OVAL);
    struct Case {
        WORD flags;
        const char *shot;
    } cases[] = {
        {WARP_NORMAL, "text-oval-normal.png"},
        {WARP_TOP, "text-oval-top.png"},
        {WARP_SIDES, "text-oval-sides.png"},
        {WARP_SKEW, "text-oval-skew.png"},
        {WARP_TOP | STRETCH_TO_FIT, "text-oval-top-stretch.png"},
        {WARP_SIDES | STRETCH_TO_FIT, "text-oval-sides-stretch.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shot);
        setFlags(c.flags);
        show(c.shot);
        int dark, outside;
        // Above the page's corner at (486, 396), whose frame is drawn too.
        countDark(60, 20, 540, 390, &dark, &outside);
        EXPECT_GT(dark, 400);
        EXPECT_LE(outside, 3);
    }
}

}  // namespace
