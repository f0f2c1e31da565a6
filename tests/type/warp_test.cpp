// Recording outlines, placing them between baseline and top path, and
// flattening them into polygon points.
#include <gtest/gtest.h>

#include <cmath>

#include "char_fixture.h"

namespace {

using namespace chartest;

GLVPoint gp(double x, double y) { return GLVPoint{fx(x), fx(y)}; }

TEST(OutlineRecording, LinesCarryTheirQuarterPointsAndCloseDrawsTheClosingLine) {
    setupCharRoutines(0, 1);
    clearOutlineSegments();
    CWMoveTo(gp(0, 0), nullptr);
    CWLineTo(gp(8, 0), nullptr);
    CWCurveTo(gp(9, 1), gp(9, 3), gp(8, 4), nullptr);
    CWClosePath(nullptr);
    ASSERT_EQ(5, outlineSegmentCount());
    const cwSegment *s = outlineSegments();
    EXPECT_EQ(SEG_MOVE, s[0].type);
    EXPECT_EQ(SEG_LINE, s[1].type);
    EXPECT_EQ(fx(2), s[1].p1.x);
    EXPECT_EQ(fx(6), s[1].p2.x);
    EXPECT_EQ(fx(8), s[1].p3.x);
    EXPECT_EQ(SEG_CURVE, s[2].type);
    EXPECT_EQ(fx(9), s[2].p2.x);
    // The closing line from (8, 4) back to the start, then the close at its middle.
    EXPECT_EQ(SEG_LINE, s[3].type);
    EXPECT_EQ(fx(6), s[3].p1.x);
    EXPECT_EQ(fx(3), s[3].p1.y);
    EXPECT_EQ(fx(2), s[3].p2.x);
    EXPECT_EQ(fx(1), s[3].p2.y);
    EXPECT_EQ(0, s[3].p3.x);
    EXPECT_EQ(SEG_CLOSE, s[4].type);
    EXPECT_EQ(fx(4), s[4].p1.x);
    EXPECT_EQ(fx(2), s[4].p1.y);
    removeCharRoutines();
}

TEST(OutlineRecording, TheBufferGrowsPastTheScreenLimitAndKeepsEverySegment) {
    clearOutlineSegments();
    for (int i = 0; i < MAX_OUTLINE_SEGMENTS + 20; ++i)
        recordSegment(SEG_LINE, FPOINT{i, 0}, FPOINT{i, 0}, FPOINT{i, 0});
    EXPECT_EQ(MAX_OUTLINE_SEGMENTS + 20, outlineSegmentCount());
    EXPECT_EQ(MAX_OUTLINE_SEGMENTS + 20, outlineStoredCount());
    EXPECT_EQ(MAX_OUTLINE_SEGMENTS - 1, outlineSegments()[MAX_OUTLINE_SEGMENTS - 1].p1.x);
    EXPECT_EQ(MAX_OUTLINE_SEGMENTS + 19, outlineSegments()[MAX_OUTLINE_SEGMENTS + 19].p1.x);
    clearOutlineSegments();
    EXPECT_EQ(0, outlineSegmentCount());
}

// Straight strokes bend only where the tailoring bends the glyph point by
// point on a curved path.
TEST(OutlineFlattening, LinesBendInTopAndSidesTailoringOnCurvedPaths) {
    struct Case {
        WORD flags;
        int pathKind;
        int bends;
    } cases[] = {
        {WARP_TOP, PATH_OVAL, 1},    {WARP_SIDES, PATH_OPEN, 1},   {0, PATH_CLOSED, 1},
        {WARP_TOP, PATH_LINE, 0},    {WARP_SIDES, PATH_LINE, 0},   {WARP_NORMAL, PATH_OVAL, 0},
        {WARP_SKEW, PATH_OPEN, 0},   {WARP_TOP | STRETCH_TO_FIT, PATH_OVAL, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " kind " << c.pathKind);
        EXPECT_EQ(c.bends, outlineLinesBend(c.flags, c.pathKind));
        clearOutlineSegments();
        CWMoveTo(gp(0, 0), nullptr);
        CWLineTo(gp(16, 0), nullptr);
        CWLineTo(gp(16, 16), nullptr);
        CWClosePath(nullptr);
        std::vector<FPOINT> pts;
        std::vector<int> counts;
        flattenOutline(outlineLinesBend(c.flags, c.pathKind), &pts, &counts);
        ASSERT_EQ(1u, counts.size());
        // move + three lines (16 chord ends each when bent) + the closing copy
        int expected = 1 + 3 * (c.bends ? FLATTEN_STEPS : 1) + 1;
        EXPECT_EQ(expected, counts[0]);
        EXPECT_EQ((size_t)expected, pts.size());
        if (c.bends) {
            // A straight stroke flattened as a cubic through its quarter points stays on it.
            EXPECT_EQ(0, pts[8].y);
            EXPECT_EQ(fx(8), pts[8].x);
        }
    }
}

// For the screen a curve gets only the chords it needs: their ends are among
// the 16 chords' ends, and the curve stays within the tolerance of them.
TEST(OutlineFlattening, ATolerancePicksFewerOfTheSameChordEnds) {
    clearOutlineSegments();
    CWMoveTo(gp(0, 0), nullptr);
    CWCurveTo(gp(0, 40), gp(40, 40), gp(40, 0), nullptr);  // a deep arc
    CWLineTo(gp(20, -1), nullptr);                          // nearly straight when bent
    CWClosePath(nullptr);
    std::vector<FPOINT> all, some;
    std::vector<int> allCounts, someCounts;
    flattenOutline(1, &all, &allCounts);
    struct Case {
        Fixed tolerance;
        size_t arcChords;
    } cases[] = {{fx(0.001), 16}, {fx(0.5), 16}, {fx(2), 8}, {fx(5), 4}, {fx(100), 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tolerance);
        flattenOutline(1, &some, &someCounts, c.tolerance);
        ASSERT_EQ(1u, someCounts.size());
        ASSERT_GE(some.size(), c.arcChords + 2);
        // The arc's chord ends: every (16 / n)th of the full set.
        for (size_t k = 1; k <= c.arcChords; ++k) {
            const FPOINT &p = some[k], &q = all[k * (16 / c.arcChords)];
            EXPECT_EQ(q.x, p.x);
            EXPECT_EQ(q.y, p.y);
        }
        // No point of the full set lies farther than the tolerance from the chords.
        for (size_t k = 1; k <= 16 && c.tolerance < fx(10); ++k) {
            size_t step = 16 / c.arcChords, seg = (k - 1) / step;
            const FPOINT &a = all[seg * step], &b = all[(seg + 1) * step], &q = all[k];
            double abx = b.x - (double)a.x, aby = b.y - (double)a.y;
            double cross = std::fabs(abx * (q.y - (double)a.y) - aby * (q.x - (double)a.x));
            EXPECT_LE(cross / std::hypot(abx, aby), (double)c.tolerance + 1) << k;
        }
    }
}

TEST(OutlineFlattening, RoundingDropsRepeatsAndFindsContoursThatTouch) {
    struct Case {
        const char *name;
        std::vector<std::vector<XY>> contours;
        int draft;
        int touching;
        std::vector<int> counts;
    } cases[] = {
        {"one square, closing copy dropped", {{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {0, 0}}}, 0, 0,
         {4}},
        {"nested squares", {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 2}}},
         0, 0, {4, 4}},
        {"second contour meets the first at a vertex",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{10, 10}, {20, 10}, {20, 20}, {10, 10}}}, 0, 1,
         {4, 4}},
        {"draft boxes never touch",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{10, 10}, {20, 10}, {20, 20}, {10, 10}}}, 1, 0,
         {4, 4}},
        {"points a fraction apart round together", {{{0, 0}, {5.2, 0}, {4.9, 0}, {5, 5}, {0, 0}}},
         0, 0, {4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FPOINT> pts;
        std::vector<int> counts;
        for (const auto &contour : c.contours) {
            for (const XY &p : contour)
                pts.push_back(FPOINT{fx(p.x), fx(p.y)});
            counts.push_back((int)contour.size());
        }
        cwPolySet set;
        roundOutline(pts, counts, c.draft, &set);
        EXPECT_EQ(c.counts, set.counts);
        EXPECT_EQ(c.touching, set.touching);
        int total = 0;
        for (int n : set.counts)
            total += n;
        EXPECT_EQ((size_t)total, set.points.size());
    }
}

// ---- placement on real paths ----

class Placement : public CharTest {
protected:
    // The outline of 'H' (Times, 48 points) placed at s0 on e; the segments'
    // points back on the page (ref added).
    std::vector<FPOINT> placedH(cwElement *e, Fixed s0) {
        cwChar c = makeChar('H');
        HDC dc = GetDC(draw_);
        EXPECT_EQ(OUTLINE_USABLE, getCharOutline(dc, &c, 0));
        ReleaseDC(draw_, dc);
        BlockLock<cwNode> base(e->hBaseNodes), top(e->hTopNodes);
        cwWarpPaths paths;
        setupWarpPaths(e, base.get(), top.get(), &paths);
        FPOINT ref;
        placeOutline(&paths, s0, &ref);
        std::vector<FPOINT> out;
        for (int i = 0; i < outlineSegmentCount(); ++i) {
            const cwSegment &s = outlineSegments()[i];
            if (s.type != SEG_CLOSE)
                out.push_back(FPOINT{ref.x + s.p3.x, ref.y + s.p3.y});
        }
        return out;
    }
    std::vector<FPOINT> rawH() {
        cwChar c = makeChar('H');
        HDC dc = GetDC(draw_);
        EXPECT_EQ(OUTLINE_USABLE, getCharOutline(dc, &c, 0));
        ReleaseDC(draw_, dc);
        std::vector<FPOINT> out;
        for (int i = 0; i < outlineSegmentCount(); ++i) {
            const cwSegment &s = outlineSegments()[i];
            if (s.type != SEG_CLOSE)
                out.push_back(s.p3);
        }
        return out;
    }
};

// On a straight line every tailoring only moves the glyph to its place: the
// line's start plus the arc length, the baseline at y 100.
TEST_F(Placement, OnAStraightLineEveryTailoringPlacesTheGlyphUnbent) {
    std::vector<FPOINT> raw = rawH();
    ASSERT_GT(raw.size(), 8u);
    for (WORD flags : {(WORD)WARP_NORMAL, (WORD)WARP_SKEW, (WORD)WARP_TOP, (WORD)WARP_SIDES}) {
        SCOPED_TRACE(testing::Message() << "tailoring " << flags);
        cwElement *e = line(100, 100, 400, 100, flags);
        std::vector<FPOINT> placed = placedH(e, fx(20));
        ASSERT_EQ(raw.size(), placed.size());
        // Normal and sides find the top path by a reference line between
        // whole points, which may lean by up to half a point over the ascent.
        const double slack = flags == WARP_NORMAL || flags == WARP_SIDES ? 0.5 : 0.05;
        for (size_t i = 0; i < raw.size(); ++i) {
            EXPECT_NEAR(dbl(raw[i].x) + 120, dbl(placed[i].x), slack) << i;
            EXPECT_NEAR(dbl(raw[i].y) + 100, dbl(placed[i].y), 0.05) << i;
        }
    }
}

// Stretch to fit takes the glyph's own top to the top path.
TEST_F(Placement, StretchToFitTakesTheGlyphTopToTheTopPath) {
    cwElement *plain = line(100, 100, 400, 100, WARP_TOP);
    cwElement *fit = line(100, 100, 400, 100, WARP_TOP | STRETCH_TO_FIT);
    double plainTop = 1e9, fitTop = 1e9;
    for (const FPOINT &p : placedH(plain, 0))
        plainTop = std::min(plainTop, dbl(p.y));
    for (const FPOINT &p : placedH(fit, 0))
        fitTop = std::min(fitTop, dbl(p.y));
    EXPECT_GT(plainTop, 52.5);  // a capital does not reach the ascent
    EXPECT_NEAR(52.0, fitTop, 0.05);
}

// On an oval (text outside, clockwise) top and sides tailoring keep every
// point of the glyph between the baseline circle and the top circle.
TEST_F(Placement, OnAnOvalThePointsStayInTheBand) {
    for (WORD flags : {(WORD)WARP_NORMAL, (WORD)WARP_SKEW, (WORD)WARP_TOP, (WORD)WARP_SIDES,
                       (WORD)(WARP_TOP | STRETCH_TO_FIT)}) {
        SCOPED_TRACE(testing::Message() << "tailoring " << flags);
        cwElement *e = oval(300, 300, 150, 150, flags);
        for (Fixed s0 : {fx(0), fx(100), fx(400)}) {
            for (const FPOINT &p : placedH(e, s0)) {
                double r = std::hypot(dbl(p.x) - 300, dbl(p.y) - 300);
                EXPECT_GT(r, 148.0);
                EXPECT_LT(r, 150.0 + 48.0 + 2.0);
            }
        }
    }
}

}  // namespace
