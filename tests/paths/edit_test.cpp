/*
 * Exercises the operations that edit the paths of an element: moving, resizing, extending,
 * rotating, selecting and splitting. A test builds a TestElement from points and a path kind, runs
 * one operation on t.e and reads the nodes back with nodes() to check points, handles and cached
 * segment data. The split tests go through insertAndSplit, which sets up the node block before
 * calling splitCurve. The parameterised ones then compare shapes through distanceToPath rather
 * than node values, because a split changes handles while the curve has to stay put.
 */
#include "paths/edit.h"

#include <gtest/gtest.h>

#include <cstring>

#include "paths/measure.h"
#include "tests/paths/path_fixture.h"

namespace {

// The distance from p to the nearest point of a polyline through the
// cubic segments of nodes, sampled densely.
double distanceToPath(const std::vector<cwNode> &nodes, int kind, XY p) {
    int n = (int)nodes.size();
    double best = 1e9;
    // A closed path has one segment more, from the last node back to node 0. With n = 4, s = 4
    // pairs nodes[3] with nodes[4 % 4], which is nodes[0]; on an open path s stays below n and the
    // modulo changes nothing.
    int segments = isClosedPath(kind) ? n : n - 1;
    for (int s = 1; s <= segments; ++s) {
        const cwNode &a = nodes[s - 1], &b = nodes[s % n];
        XY prev = cubicAt(a, b, 0);
        for (int i = 1; i <= 400; ++i) {
            XY q = cubicAt(a, b, i / 400.0);
            // Distance to the chord prev-q.
            double dx = q.x - prev.x, dy = q.y - prev.y, len2 = dx * dx + dy * dy;
            // t is where p projects onto the chord, clamped below so that the nearest point stays
            // between prev and q. Two equal samples give len2 = 0; t = 0 then measures to prev
            // instead of dividing by zero.
            double t = len2 > 0 ? ((p.x - prev.x) * dx + (p.y - prev.y) * dy) / len2 : 0;
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            best = std::min(best, std::hypot(prev.x + t * dx - p.x, prev.y + t * dy - p.y));
            prev = q;
        }
    }
    return best;
}

// Inserts a node into path 0 of t at arc length len of segment k + 1 the way
// addNode does, and splits there. Answers the path before the split.
std::vector<cwNode> insertAndSplit(TestElement &t, int k, Fixed len) {
    std::vector<cwNode> before = t.nodes(0);
    int n = t.e.nodeCount;
    Fixed start = 0;
    // A segment's length is stored in the node that ends it, so the lengths before segment k + 1
    // are in nodes 1 to k. For k = 0 the sum is empty and len counts from the path's start.
    for (int i = 1; i <= k; ++i)
        start += before[i].segLen;
    FPOINT at;
    findPointAtLength(start + len, before.data(), n, t.e.pathKind, &at);
    std::vector<cwNode> grown(before);
    // Only the point is filled in; the handles start at zero and splitCurve has to supply them.
    cwNode fresh{};
    fresh.pt = at;
    grown.insert(grown.begin() + k + 1, fresh);
    t.e.hBaseNodes = floatrealloc(t.e.hBaseNodes, (n + 1) * sizeof(cwNode));
    {
        // The lock lives only in this inner block, so it is released before splitCurve works on
        // the same handle.
        BlockLock<cwNode> b(t.e.hBaseNodes);
        std::memcpy(b.get(), grown.data(), grown.size() * sizeof(cwNode));
    }
    // splitCurve runs while nodeCount still holds the old count, although the block already
    // contains the extra node. The count is raised only afterwards, so keep this order.
    splitCurve(0, &t.e, 0, k + 1);
    t.e.nodeCount = (int16_t)(n + 1);
    return before;
}

TEST(MoveCurve, TranslatesPointsAndCachesAlike) {
    for (int kind : {PATH_OPEN, PATH_OVAL}) {
        TestElement t({{300, 200}, {200, 300}, {100, 200}, {200, 100}}, kind);
        std::vector<cwNode> before = t.nodes(0);
        moveCurve(0, &t.e, 0, fx(12.5), -fx(7));
        std::vector<cwNode> after = t.nodes(0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(before[i].segLen, after[i].segLen);
            EXPECT_EQ(before[i].pt.x + fx(12.5), after[i].pt.x);
            EXPECT_EQ(before[i].pt.y - fx(7), after[i].pt.y);
            EXPECT_EQ(before[i].outVec.x, after[i].outVec.x);
            // Node 0 of an open path ends no segment, so its cached points mean nothing. On the
            // oval it ends the closing segment and is checked as well.
            if (i > 0 || kind == PATH_OVAL) {
                EXPECT_EQ(after[i].pt.x, after[i].flat[15].x);
                EXPECT_EQ(after[i].pt.y, after[i].flat[15].y);
                EXPECT_EQ(before[i].flat[3].x + fx(12.5), after[i].flat[3].x);
            }
        }
    }
}

TEST(ResizeCurve, TopOfALineMovesInProportionToTheAscent) {
    // topY is the base line's y of 100 less the ascent, as y grows downwards: an ascent of 60
    // gives 40.
    struct {
        int ascent;
        double topY;
    } cases[] = {{60, 40}, {15, 85}, {30, 70}};
    for (const auto &c : cases) {
        TestElement t({{100, 100}, {400, 100}}, PATH_LINE, 30, 10);
        resizeCurve(0, &t.e, 1, c.ascent);
        std::vector<cwNode> top = t.nodes(1);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(c.topY, dbl(top[i].pt.y), 1e-3) << c.ascent;
            EXPECT_NEAR(i ? 400 : 100, dbl(top[i].pt.x), 1e-3);
        }
        // A point inside the segment shows that the cached points moved too, not just the nodes.
        EXPECT_NEAR(c.topY, dbl(top[1].flat[7].y), 1e-3);
        EXPECT_TRUE(t.e.flags & ELEMENT_BOUNDS_STALE);
    }
}

// A free top path lying on one horizontal line has no height to scale by:
// the y components stay, the x components follow the width.
TEST(ResizeCurve, FlatFreePathKeepsTheComponentsOfItsFlatAxis) {
    TestElement t({{100, 100}, {250, 100}, {400, 100}}, PATH_OPEN, 30, 10);
    std::vector<cwNode> top = t.nodes(1);
    // A nonzero y component is planted because a zero would look the same whether it was kept or
    // scaled.
    top[1].outVec.y = fx(4);
    t.setNodes(1, top);
    resizeCurve(0, &t.e, 1, 60);
    std::vector<cwNode> after = t.nodes(1);
    EXPECT_EQ(fx(4), after[1].outVec.y);
    // The width stays 300, so following the width leaves x as it was.
    EXPECT_NEAR(dbl(top[1].outVec.x), dbl(after[1].outVec.x), 1e-3);
    EXPECT_NEAR(40, dbl(after[2].pt.y), 1e-3);
}

TEST(ResizeCurve, OvalKeepsItsNodeStates) {
    TestElement t({{300, 200}, {200, 300}, {100, 200}, {200, 100}}, PATH_OVAL, 30, 10);
    std::vector<cwNode> top = t.nodes(1);
    top[2].nodeState = 14;
    t.setNodes(1, top);
    resizeCurve(0, &t.e, 1, 40);
    EXPECT_EQ(14, t.nodes(1)[2].nodeState);
}

TEST(ExtendCurve, ClosedPathsAndPathsWithoutTextAreLeftAlone) {
    for (int kind : {PATH_OVAL, PATH_CLOSED, PATH_LINE, PATH_OPEN}) {
        TestElement t({{300, 200}, {200, 300}, {100, 200}, {200, 100}}, kind);
        std::vector<cwNode> before = t.nodes(0);
        EXPECT_EQ(0, extendCurve(0, &t.e, 0, 0)) << kind;
        EXPECT_EQ(0, extendCurve(0, &t.e, 1, 0)) << kind;
        EXPECT_EQ(4, t.e.nodeCount);
        // Comparing whole nodes also covers handles, states and cached points.
        EXPECT_EQ(0, std::memcmp(before.data(), t.nodes(0).data(), 4 * sizeof(cwNode)));
    }
}

TEST(RotateCurve, QuarterTurnAboutANodeLeavesItInPlace) {
    TestElement t({{100, 100}, {200, 100}, {300, 150}}, PATH_OPEN);
    std::vector<cwNode> before = t.nodes(0);
    // sine 1, cosine 0: x' = -y, y' = x about the centre.
    rotateCurve(0, &t.e, 0, before[1].pt.x, before[1].pt.y, FIXED_ONE, 0);
    std::vector<cwNode> after = t.nodes(0);
    EXPECT_EQ(before[1].pt.x, after[1].pt.x);
    EXPECT_EQ(before[1].pt.y, after[1].pt.y);
    // Node 0 lies at (-100, 0) from the centre (200, 100). The turn makes that (0, -100), hence
    // (200, 0).
    EXPECT_NEAR(200, dbl(after[0].pt.x), 1e-3);
    EXPECT_NEAR(0, dbl(after[0].pt.y), 1e-3);
    for (int i = 0; i < 3; ++i) {
        // The first incoming and last outgoing handles shape no segment of an open path, so they
        // are left out.
        if (i > 0) {
            EXPECT_NEAR(-dbl(before[i].inVec.y), dbl(after[i].inVec.x), 1e-3);
            EXPECT_NEAR(dbl(before[i].inVec.x), dbl(after[i].inVec.y), 1e-3);
        }
        if (i < 2) {
            EXPECT_NEAR(-dbl(before[i].outVec.y), dbl(after[i].outVec.x), 1e-3);
            EXPECT_NEAR(dbl(before[i].outVec.x), dbl(after[i].outVec.y), 1e-3);
        }
    }
    EXPECT_TRUE(t.e.flags & ELEMENT_BOUNDS_STALE);
}

TEST(SelectCurve, SetsEveryNodeOfThatPathOnly) {
    TestElement t({{100, 100}, {200, 100}, {300, 150}}, PATH_OPEN);
    selectCurve(0, &t.e, 1, 14);
    for (const cwNode &n : t.nodes(1))
        EXPECT_EQ(14, n.nodeState);
    for (const cwNode &n : t.nodes(0))
        EXPECT_EQ(0, n.nodeState);
}

// ---- split ----

struct SplitCase {
    // Becomes part of the generated test name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    std::vector<XY> points;
    int kind;
    int segment;   // the node starting the segment split
    double along;  // fraction of that segment's length
};

class SplitCurve : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCurve, KeepsTheShape) {
    const SplitCase &c = GetParam();
    TestElement t(c.points, c.kind);
    int n = t.e.nodeCount;
    // The segment's length is in its end node, which for the closing segment is node 0:
    // ovalClosing has segment 3 of 4 nodes, so next is 0.
    int next = c.segment == n - 1 ? 0 : c.segment + 1;
    Fixed segLen = t.nodes(0)[next].segLen;
    std::vector<cwNode> before = insertAndSplit(t, c.segment, (Fixed)(segLen * c.along));
    std::vector<cwNode> after = t.nodes(0);
    // Every point of the old path lies on the new one and the other way round.
    for (const auto &pair : {std::make_pair(&before, &after), std::make_pair(&after, &before)}) {
        const std::vector<cwNode> &from = *pair.first;
        int m = (int)from.size();
        // Counted for each direction separately, since the path after the split has one segment
        // more.
        int segments = isClosedPath(c.kind) ? m : m - 1;
        for (int s = 1; s <= segments; ++s)
            for (int i = 0; i <= 32; ++i) {
                XY p = cubicAt(from[s - 1], from[s % m], i / 32.0);
                // Checking one direction alone would miss a stray bulge on the new path, as the
                // old points could still all lie near it.
                EXPECT_LT(distanceToPath(*pair.second, c.kind, p), 1.5)
                    << c.name << " segment " << s << " t " << i / 32.0;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Segments, SplitCurve,
    ::testing::Values(
        SplitCase{"lineMiddle", {{0, 0}, {300, 0}}, PATH_LINE, 0, 0.5},
        SplitCase{"lineNearEnd", {{0, 0}, {300, 120}}, PATH_LINE, 0, 0.93},
        SplitCase{"freeCurve", {{10, 10}, {120, 300}, {260, 40}, {500, 500}}, PATH_OPEN, 1, 0.37},
        SplitCase{"freeFirst", {{10, 10}, {120, 300}, {260, 40}}, PATH_OPEN, 0, 0.8},
        SplitCase{"ovalClosing", {{300, 200}, {200, 300}, {100, 200}, {200, 100}}, PATH_OVAL, 3,
                  0.5},
        SplitCase{"ovalFirst", {{300, 200}, {200, 300}, {100, 200}, {200, 100}}, PATH_OVAL, 0,
                  0.21},
        // The new node falls in the same whole point as the segment's start:
        // the coarse search cannot move, the parameter comes from the exact
        // search instead.
        SplitCase{"atTheStart", {{10.2, 10.2}, {120, 300}, {260, 40}}, PATH_OPEN, 0, 0.0005},
        SplitCase{"onTheStart", {{10, 10}, {120, 300}, {260, 40}}, PATH_OPEN, 0, 0}),
    [](const ::testing::TestParamInfo<SplitCase> &i) { return std::string(i.param.name); });

TEST(SplitCurveLine, AStraightSegmentStaysStraight) {
    TestElement t({{0, 50}, {300, 50}}, PATH_LINE);
    insertAndSplit(t, 0, fx(111));
    std::vector<cwNode> after = t.nodes(0);
    ASSERT_EQ(3u, after.size());
    for (const cwNode &n : after) {
        // Exact equality is stricter than the distance limit of the cases above: the slightest
        // bend off y = 50 fails.
        EXPECT_EQ(fx(50), n.pt.y);
        EXPECT_EQ(0, n.inVec.y);
        EXPECT_EQ(0, n.outVec.y);
    }
    EXPECT_NEAR(111, dbl(after[1].pt.x), 0.01);
    // The handles point along the chord, each way.
    EXPECT_LT(after[1].inVec.x, 0);
    EXPECT_GT(after[1].outVec.x, 0);
}

}  // namespace
