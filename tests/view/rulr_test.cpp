// The rulers' scale arithmetic, their tick pattern at several zooms, and the
// zero point they share with the status bar.
#include "view/rulr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/misc.h"
#include "tests/view/draw_fixture.h"
#include "platform/kernel.h"
#include "view/status.h"

namespace {

using drawtest::fx;

struct LevelCase {
    int units, g, m, level;
};

TEST(RulerScale, SubdivisionLevelPerUnitSpacingAndDoubling) {
    const LevelCase cases[] = {
        // Inches: halvings of g that stay above 3 pixels, at most six.
        {UNITS_INCHES, 96, 1, 4},   // 48, 24, 12, 6; the next half is 3
        {UNITS_INCHES, 97, 1, 4},
        {UNITS_INCHES, 128, 1, 5},  // 64 .. 4
        {UNITS_INCHES, 768, 1, 6},  // capped
        {UNITS_INCHES, 12, 1, 1},   // 6 only
        {UNITS_INCHES, 7, 1, 0},    // no half above 3
        {UNITS_INCHES, 24, 2, 8},   // doubled: one mark per inch between labels
        {UNITS_INCHES, 24, 4, 10},
        // The other units: thresholds in whole hundreds and tens of pixels.
        {UNITS_POINTS, 400, 1, 1},
        {UNITS_POINTS, 399, 1, 2},
        {UNITS_PICAS, 200, 1, 2},
        {UNITS_PICAS, 199, 1, 3},
        {UNITS_CENTIMETERS, 80, 1, 3},
        {UNITS_CENTIMETERS, 79, 1, 4},
        {UNITS_POINTS, 40, 1, 4},
        {UNITS_POINTS, 39, 1, 5},
        {UNITS_POINTS, 20, 1, 5},
        {UNITS_POINTS, 19, 1, 6},
        {UNITS_POINTS, 8, 1, 6},
        {UNITS_POINTS, 7, 1, 7},
        {UNITS_POINTS, 4000, 2, 7},  // doubled: never any minor ticks
    };
    for (const LevelCase &c : cases)
        EXPECT_EQ(c.level, rulerSubdivisionLevel(c.units, c.g, c.m))
            << "units " << c.units << " g " << c.g << " m " << c.m;
}

TEST(RulerScale, BaseStepsAndLabelRoom) {
    EXPECT_EQ(72 << 16, rulerBaseStep(UNITS_INCHES));
    EXPECT_EQ(100 << 16, rulerBaseStep(UNITS_POINTS));
    EXPECT_EQ(120 << 16, rulerBaseStep(UNITS_PICAS));
    EXPECT_EQ(1857713, rulerBaseStep(UNITS_CENTIMETERS));
    EXPECT_EQ(0, rulerBaseStep(0));
    EXPECT_EQ(0, rulerBaseStep(5));
    const int digits[] = {0, 2, 4, 3, 2, 0};
    for (int u = 0; u <= 5; u++)
        EXPECT_EQ(digits[u], rulerLabelDigits(u)) << u;
}

struct TickCase {
    int units, level, k, depth;  // depth for a 16-pixel ruler
};

// For T = 16: half 7, third 10, quarter 11, fifth 12.
TEST(RulerScale, TickLengthsFollowTheFractionOfTheInterval) {
    const TickCase cases[] = {
        {UNITS_INCHES, 1, 1, 7},
        {UNITS_INCHES, 2, 2, 7},  {UNITS_INCHES, 2, 1, 11}, {UNITS_INCHES, 2, 3, 11},
        {UNITS_INCHES, 3, 4, 7},  {UNITS_INCHES, 3, 2, 10}, {UNITS_INCHES, 3, 3, 12},
        {UNITS_INCHES, 4, 8, 7},  {UNITS_INCHES, 4, 4, 10}, {UNITS_INCHES, 4, 12, 10},
        {UNITS_INCHES, 4, 2, 11}, {UNITS_INCHES, 4, 6, 11}, {UNITS_INCHES, 4, 5, 12},
        {UNITS_INCHES, 5, 16, 7}, {UNITS_INCHES, 5, 8, 10}, {UNITS_INCHES, 5, 4, 11},
        {UNITS_INCHES, 5, 2, 12}, {UNITS_INCHES, 6, 32, 7}, {UNITS_INCHES, 6, 16, 10},
        {UNITS_INCHES, 6, 8, 11}, {UNITS_INCHES, 6, 4, 12}, {UNITS_INCHES, 8, 1, 7},
        {UNITS_POINTS, 1, 10, 10}, {UNITS_POINTS, 1, 50, 10}, {UNITS_POINTS, 1, 7, 12},
        {UNITS_PICAS, 2, 5, 10},  {UNITS_PICAS, 2, 6, 12},
        {UNITS_CENTIMETERS, 3, 10, 10}, {UNITS_CENTIMETERS, 3, 4, 11},
        {UNITS_CENTIMETERS, 3, 3, 12},  {UNITS_POINTS, 4, 5, 10}, {UNITS_POINTS, 4, 3, 12},
        {UNITS_POINTS, 5, 2, 10}, {UNITS_POINTS, 6, 1, 10},
    };
    for (const TickCase &c : cases)
        EXPECT_EQ(c.depth, rulerTickDepth(c.units, c.level, c.k, 16))
            << "units " << c.units << " level " << c.level << " k " << c.k;
    // Odd thicknesses truncate each fraction.
    EXPECT_EQ(6, rulerTickDepth(UNITS_INCHES, 1, 1, 15));
    EXPECT_EQ(15 - 5 - 1, rulerTickDepth(UNITS_POINTS, 6, 1, 15));
}

TEST(RulerScale, TickPartsPerLevel) {
    const int inchParts[] = {1, 2, 4, 8, 16, 32, 64, 1, 2, 3};
    for (int level = 0; level <= 9; level++)
        EXPECT_EQ(inchParts[level], rulerTickParts(UNITS_INCHES, level)) << level;
    const int decimalParts[] = {1, 100, 50, 20, 10, 5, 2, 1};
    for (int level = 0; level <= 7; level++)
        for (int u : {UNITS_POINTS, UNITS_PICAS, UNITS_CENTIMETERS})
            EXPECT_EQ(decimalParts[level], rulerTickParts(u, level)) << level;
}

struct LabelCase {
    double points;
    int units;
    const char *text;
    int negative;
};

TEST(RulerScale, LabelsAreWholeMagnitudesWithTheSignApart) {
    const LabelCase cases[] = {
        {0, UNITS_INCHES, "0", 0},
        {72, UNITS_INCHES, "1", 0},
        {-144, UNITS_INCHES, "2", 1},
        {-36, UNITS_INCHES, "1", 1},  // half an inch rounds up
        {35.9, UNITS_INCHES, "0", 0},
        {1200, UNITS_PICAS, "100", 0},
        {-100, UNITS_POINTS, "100", 1},
        {1500, UNITS_POINTS, "1500", 0},
        {28.3464 * 3, UNITS_CENTIMETERS, "3", 0},
        {-28.3464 * 12, UNITS_CENTIMETERS, "12", 1},
    };
    for (const LabelCase &c : cases) {
        char text[CW_NUMBER_TEXT];
        EXPECT_EQ(c.negative, formatRulerLabel(fx(c.points), c.units, text, sizeof text)) << c.points;
        EXPECT_STREQ(c.text, text) << c.points << " units " << c.units;
    }
    char tiny[2];
    formatRulerLabel(fx(1500), UNITS_POINTS, tiny, sizeof tiny);
    EXPECT_STREQ("1", tiny);
}

// A drawing window with a horizontal and a vertical ruler beside it. Ruler
// pixels along the ruler are the drawing window's client pixels.
class RulerWindows : public drawtest::DrawWindowTest {
protected:
    void SetUp() override {
        DrawWindowTest::SetUp();
        registerClass("CWrulerClass", RulrWndProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
        fontPath_ = std::string(cwProgramDir()) + "CURVWISE.FON";
        fontAdded_ = AddFontResource(fontPath_.c_str()) != 0;
    }
    void TearDown() override {
        destroyProgram({"CWrulerClass"});
        DrawWindowTest::TearDown();
        if (fontAdded_)
            RemoveFontResource(fontPath_.c_str());
    }
    void makeRulers(int w, int h) {
        makeWindows(w, h);
        rulerV_ = CreateWindow("CWrulerClass", "", WS_CHILD | WS_VISIBLE, 0, 0, kThick, h, main_,
                               (HMENU)(uintptr_t)RULER_VERTICAL, cwProgramInstance(), nullptr);
        rulerH_ = CreateWindow("CWrulerClass", "", WS_CHILD | WS_VISIBLE, 0, 0, w, kThick, main_,
                               (HMENU)(uintptr_t)RULER_HORIZONTAL, cwProgramInstance(), nullptr);
        ASSERT_NE(nullptr, rulerV_);
        ASSERT_NE(nullptr, rulerH_);
        MainEDLock ed(main_);
        ed->hwndRulerH = rulerH_;
        ed->hwndRulerV = rulerV_;
        ed->rulerUnits = UNITS_INCHES;
    }
    void setUnits(int u) {
        MainEDLock ed(main_);
        ed->rulerUnits = (int16_t)u;
    }
    std::vector<uint32_t> rulerPixels(HWND r) {
        InvalidateRect(r, nullptr, TRUE);
        cwHookPump();
        return cwHookWindowPixels(r, &rw_, &rh_);
    }
    bool dark(const std::vector<uint32_t> &px, int x, int y) const {
        uint32_t c = px[(size_t)y * rw_ + x];
        return ((c >> 16) & 0xFF) < 64 && ((c >> 8) & 0xFF) < 64 && (c & 0xFF) < 64;
    }
    // Columns of the horizontal ruler black across its whole thickness (the
    // inner edge's white line aside): the labelled ticks.
    std::vector<int> labelledTicks(const std::vector<uint32_t> &px) const {
        std::vector<int> xs;
        for (int x = 0; x < rw_; x++) {
            bool full = true;
            for (int y = 0; y < kThick - 1 && full; y++)
                full = dark(px, x, y);
            if (full)
                xs.push_back(x);
        }
        return xs;
    }
    int labelRoom(int units) {
        HDC dc = GetDC(rulerH_);
        HGDIOBJ old = SelectObject(dc, getRulrFont(rulerH_));
        SIZE s = {0, 0};
        GetTextExtentPoint(dc, "0000", rulerLabelDigits(units), &s);
        SelectObject(dc, old);
        ReleaseDC(rulerH_, dc);
        return s.cx;
    }
    // The drawing-window client position of a page point.
    POINT clientOf(double x, double y) {
        FPOINT p = {fx(x), fy(y)};
        POINT b;
        convertGlobalToBuffer(draw_, &p, &b, 1);
        POINT o;
        getDrawOrigin(draw_, &o);
        return POINT{b.x - o.x, b.y - o.y};
    }
    static Fixed fy(double y) { return fx(y); }
    Fixed pageLeft() {
        MainEDLock ed(main_);
        return ed->pageRect[0];
    }
    Fixed pageTop() {
        MainEDLock ed(main_);
        return ed->pageRect[1];
    }

    static constexpr int kThick = 16;
    HWND rulerH_ = 0, rulerV_ = 0;
    int rw_ = 0, rh_ = 0;
    std::string fontPath_;
    bool fontAdded_ = false;
};

TEST_F(RulerWindows, InchesAtFullSizeLabelEveryInchWithSixteenths) {
    makeRulers(600, 300);
    setScale(0);
    setScrollOffsets(draw_, 0, 0);
    auto px = rulerPixels(rulerH_);
    std::vector<int> ticks = labelledTicks(px);
    ASSERT_GE(ticks.size(), 3u);
    for (size_t i = 1; i < ticks.size(); i++)
        EXPECT_EQ(96, ticks[i] - ticks[i - 1]);
    // The shortest ticks reach the row above the inner edge: sixteenths, 6 apart.
    int a = ticks[0];
    std::vector<int> minor;
    for (int x = a + 1; x < a + 96; x++)
        if (dark(px, x, kThick - 2))
            minor.push_back(x);
    ASSERT_EQ(15u, minor.size());
    for (size_t k = 0; k < minor.size(); k++)
        EXPECT_EQ(a + 6 * (int)(k + 1), minor[k]);
    // The zero point sits on the page edge.
    int d = clientOf(pageLeft() / 65536.0, 0).x - ticks[0];
    EXPECT_EQ(0, ((d % 96) + 96) % 96);
}

// One centimetre at 12.5 % is under 5 pixels, narrower than two digits: the
// labels go to every 2 cm (about 9.4 pixels) and the minor ticks are dropped.
TEST_F(RulerWindows, LabelsDoubleUntilTheyFitAndThenNoMinorTicks) {
    makeRulers(600, 300);
    setUnits(UNITS_CENTIMETERS);
    setScale(DRAW_SCALE_MIN);
    setScrollOffsets(draw_, 0, 0);
    int w = labelRoom(UNITS_CENTIMETERS);
    ASSERT_LT(4.73, w) << "the font's digits are too narrow for this case";
    ASSERT_GT(9.44, w) << "the font's digits are too wide for this case";
    auto px = rulerPixels(rulerH_);
    std::vector<int> ticks = labelledTicks(px);
    ASSERT_GE(ticks.size(), 10u);
    for (size_t i = 1; i < ticks.size(); i++) {
        EXPECT_GE(ticks[i] - ticks[i - 1], 9) << i;
        EXPECT_LE(ticks[i] - ticks[i - 1], 10) << i;
    }
    for (int x = ticks[0] + 2; x < ticks[1]; x++)
        EXPECT_FALSE(dark(px, x, kThick - 2)) << x;
}

TEST_F(RulerWindows, EveryUnitAndZoomDrawsLabelledTicksThatFit) {
    makeRulers(600, 300);
    for (int u = UNITS_INCHES; u <= UNITS_CENTIMETERS; u++)
        for (int s = DRAW_SCALE_MIN; s <= DRAW_SCALE_MAX; s++) {
            setUnits(u);
            setScale(s);
            setScrollOffsets(draw_, 0, 0);
            auto px = rulerPixels(rulerH_);
            std::vector<int> ticks = labelledTicks(px);
            // At the largest steps fewer than two labels may fall on the window.
            if (s >= 2)
                continue;
            ASSERT_GE(ticks.size(), 2u) << "units " << u << " scale " << s;
            // Rounding makes neighbouring gaps differ by a pixel: the mean must clear the labels.
            double mean = double(ticks.back() - ticks.front()) / double(ticks.size() - 1);
            EXPECT_GT(mean, labelRoom(u)) << "units " << u << " scale " << s;
        }
}

TEST_F(RulerWindows, DroppedZeroPointMovesBothRulersAndTheStatusZero) {
    makeRulers(600, 400);
    setScale(0);
    setScrollOffsets(draw_, fx(300), fx(350));
    cwHookPump();
    Fixed left = pageLeft(), top = pageTop();
    POINT drop = clientOf(left / 65536.0 + 36, top / 65536.0 + 72);
    ASSERT_EQ(1, dropZeroPoint(main_, drop));
    EXPECT_NEAR(36.0, getRulrOffset(rulerH_) / 65536.0, 0.75);
    EXPECT_NEAR(72.0, getRulrOffset(rulerV_) / 65536.0, 0.75);
    FPOINT zero;
    ASSERT_EQ(1, getStatusZeroPoint(draw_, &zero));
    EXPECT_EQ(left + getRulrOffset(rulerH_), zero.x);
    EXPECT_EQ(top + getRulrOffset(rulerV_), zero.y);

    // The horizontal ruler's 0 is now under the drop point; left of it the labels carry a dash.
    auto px = rulerPixels(rulerH_);
    std::vector<int> ticks = labelledTicks(px);
    bool atDrop = false;
    for (int x : ticks)
        atDrop = atDrop || (x >= drop.x - 1 && x <= drop.x + 1);
    EXPECT_TRUE(atDrop) << "no labelled tick at " << drop.x;

    // Back onto the corner box: nothing changes.
    Fixed h = getRulrOffset(rulerH_), v = getRulrOffset(rulerV_);
    EXPECT_EQ(0, dropZeroPoint(main_, POINT{-3, -2}));
    EXPECT_EQ(h, getRulrOffset(rulerH_));
    EXPECT_EQ(v, getRulrOffset(rulerV_));
    // Only one coordinate outside still counts.
    EXPECT_EQ(1, dropZeroPoint(main_, POINT{-3, drop.y}));

    // A double click puts only that ruler's zero back on the page edge.
    ASSERT_EQ(1, dropZeroPoint(main_, drop));
    SendMessage(rulerH_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(0, getRulrOffset(rulerH_));
    EXPECT_EQ(v, getRulrOffset(rulerV_));
    ASSERT_EQ(1, getStatusZeroPoint(draw_, &zero));
    EXPECT_EQ(left, zero.x);
}

TEST_F(RulerWindows, NoRulersMeansThePageCorner) {
    makeWindows(300, 200);
    EXPECT_EQ(0, getRulrOffset(0));
    FPOINT zero;
    ASSERT_EQ(1, getStatusZeroPoint(draw_, &zero));
    EXPECT_EQ(pageLeft(), zero.x);
    EXPECT_EQ(pageTop(), zero.y);
}

}  // namespace
