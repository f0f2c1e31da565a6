#include "paths/measure.h"

#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "tests/paths/path_fixture.h"

namespace {

const int kAtNode = -1;

// ---- the floating division ----

// Two routines of two Fixed arguments answer alike, to the bit: on every pair
// of the edge values, then on two million random pairs of either sign and
// every magnitude (a random value shifted right by a random amount).
template <size_t N, typename A, typename B>
void expectSameOnPairs(const Fixed (&edges)[N], uint64_t seed, A a, B b) {
    for (Fixed x : edges)
        for (Fixed y : edges)
            ASSERT_EQ(a(x, y), b(x, y)) << x << ", " << y;
    auto next = [&seed]() {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 2000000; ++i) {
        const uint64_t r = next(), q = next();
        const Fixed x = (Fixed)(uint32_t)r >> (int)((r >> 32) & 31);
        const Fixed y = (Fixed)(uint32_t)q >> (int)((q >> 32) & 31);
        ASSERT_EQ(a(x, y), b(x, y)) << x << ", " << y;
    }
}

// fixdivFloat must answer fixdiv to the bit: at the ends of the range, where
// fixdiv saturates, where its quotient rounds, and over a spread of values.
TEST(FixdivFloat, AnswersWhatFixdivAnswers) {
    const Fixed edges[] = {0, 1, -1, 2, 3, 0x7FFF, 0x8000, 0x10000, -0x10000, 0x12345, 0x7FFFFFFF,
                           (Fixed)0x80000000, 0x7FFFFFFE, (Fixed)0x80000001, 0x40000000, -0x40000000,
                           0xFFFF, 0x10001, 1000 << 16, -(1000 << 16)};
    expectSameOnPairs(edges, 0x9E3779B97F4A7C15ull, [](Fixed a, Fixed b) { return fixdiv(a, b); },
                      [](Fixed a, Fixed b) { return fixdivFloat(a, b); });
}

// chordLength must answer getLength to the bit: the axes, the diagonal, the
// components that saturate (-0x80000000), products that leave the range, and
// a spread of magnitudes and ratios.
TEST(ChordLength, AnswersWhatGetLengthAnswers) {
    const Fixed edges[] = {0, 1, -1, 3, 4, 0x7FFF, 0x8000, 0x10000, -0x10000, 0x12345, 0x7FFFFFFF,
                           (Fixed)0x80000000, 0x7FFFFFFE, (Fixed)0x80000001, 0x40000000, -0x40000000,
                           0x5A827999, 3 << 16, 4 << 16, 1000 << 16, -(1000 << 16)};
    expectSameOnPairs(edges, 0x2545F4914F6CDD1Dull, [](Fixed dx, Fixed dy) { return getLength(dx, dy); },
                      [](Fixed dx, Fixed dy) { return chordLength(dx, dy); });
}

// The division by a whole number of points answers fixdiv for every divisor,
// at the lengths where the quotient changes, where it rounds, and where the
// largest lengths saturate.
TEST(WholeDivisor, AnswersWhatFixdivAnswers) {
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed]() {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        return seed;
    };
    for (int a = 1; a <= 32767; ++a) {
        const WholeDivisor d(a);
        const Fixed divisor = a * FIXED_ONE;
        std::vector<Fixed> lengths = {0, 1, 2, 0x7FFF, 0x10000, 0x7FFFFFFF, 0x7FFFFFFE, 0x40000000};
        // 2v / a crosses a whole number (and the rounding bit) near v = k a / 2.
        for (int64_t k : {(int64_t)1, (int64_t)2, (int64_t)3, (int64_t)0x1FFFF, (int64_t)(next() % 0xFFFFFFFF),
                          (int64_t)0xFFFFFFFF / a * a / 2 + a})
            for (int64_t e = -1; e <= 1; ++e) {
                const int64_t v = k * a / 2 + e;
                if (v >= 0 && v <= INT32_MAX)
                    lengths.push_back((Fixed)v);
            }
        for (int i = 0; i < 24; ++i)
            lengths.push_back((Fixed)((uint32_t)next() >> (1 + (int)(next() % 31))));
        for (Fixed v : lengths)
            ASSERT_EQ(fixdiv(v, divisor), d.divide(v)) << v << " / " << a;
    }
}

// ---- length ----

TEST(BezierLength, StraightPathsMeasureExactly) {
    std::vector<cwNode> line = makePath({{0, 0}, {300, 0}}, PATH_LINE);
    EXPECT_EQ(fx(300), getBezierLength(line.data(), 2));
    // Three collinear nodes of a free path: still straight, 100 + 200.
    std::vector<cwNode> open = makePath({{0, 50}, {100, 50}, {300, 50}}, PATH_OPEN);
    EXPECT_EQ(fx(100), open[1].segLen);
    EXPECT_EQ(fx(300), getBezierLength(open.data(), 3));
}

// ---- point at a length ----

struct LengthCase {
    const char *name;
    double len;
    double x, y;
    int node, piece;
};

class PointOnOpenLine : public ::testing::TestWithParam<LengthCase> {
protected:
    std::vector<cwNode> nodes = makePath({{0, 0}, {300, 0}}, PATH_LINE);
};

TEST_P(PointOnOpenLine, AnswersThePointAndItsPosition) {
    const LengthCase &c = GetParam();
    FPOINT p;
    PathPos pos = findPointAtLength(fx(c.len), nodes.data(), 2, PATH_LINE, &p);
    EXPECT_NEAR(c.x, dbl(p.x), 1e-3);
    EXPECT_NEAR(c.y, dbl(p.y), 1e-3);
    EXPECT_EQ(c.node, pathPosNode(pos));
    EXPECT_EQ(c.piece, pathPosPiece(pos));
}

// Pieces of the 300-point line are 18.75 points long.
INSTANTIATE_TEST_SUITE_P(
    Lengths, PointOnOpenLine,
    ::testing::Values(LengthCase{"zero", 0, 0, 0, 0, kAtNode},
                      LengthCase{"beforeStart", -10, -10, 0, -1, 0},
                      LengthCase{"beyondEnd", 310, 310, 0, -2, 0},
                      LengthCase{"atEnd", 300, 300, 0, 1, kAtNode},
                      LengthCase{"midFirstPiece", 10, 10, 0, 1, 0},
                      LengthCase{"pieceEnd", 37.5, 37.5, 0, 1, 1},
                      LengthCase{"midPiece", 150.5, 150.5, 0, 1, 8}),
    [](const ::testing::TestParamInfo<LengthCase> &i) { return std::string(i.param.name); });

// The extensions follow the end tangents, not the x axis.
TEST(PointAtLength, OpenPathExtendsAlongItsEndHandles) {
    std::vector<cwNode> n = makePath({{0, 0}, {100, 100}, {200, 0}}, PATH_OPEN);
    FPOINT p;
    Fixed total = getBezierLength(n.data(), 3);
    findPointAtLength(-fx(10), n.data(), 3, PATH_OPEN, &p);
    // Node 0's outVec points at (100, 100): back 10 points along it.
    EXPECT_NEAR(-10 / std::sqrt(2.0), dbl(p.x), 0.01);
    EXPECT_NEAR(-10 / std::sqrt(2.0), dbl(p.y), 0.01);
    findPointAtLength(total + fx(10), n.data(), 3, PATH_OPEN, &p);
    // The last node's inVec points back up to (100, 100): on past it.
    EXPECT_NEAR(200 + 10 / std::sqrt(2.0), dbl(p.x), 0.01);
    EXPECT_NEAR(-10 / std::sqrt(2.0), dbl(p.y), 0.01);
}

TEST(PointAtLength, EveryNodeIsFoundExactlyAtItsLength) {
    for (int kind : {PATH_OPEN, PATH_CLOSED}) {
        std::vector<cwNode> n = makePath({{10, 10}, {120, 300}, {260, 40}, {500, 500}}, kind);
        Fixed acc = 0;
        for (int k = 1; k < 4; ++k) {
            acc += n[k].segLen;
            FPOINT p;
            PathPos pos = findPointAtLength(acc, n.data(), 4, kind, &p);
            EXPECT_EQ(k, pathPosNode(pos)) << kind;
            EXPECT_EQ(kAtNode, pathPosPiece(pos)) << kind;
            EXPECT_EQ(n[k].pt.x, p.x);
            EXPECT_EQ(n[k].pt.y, p.y);
        }
    }
}

// The binary search in cumulative lengths finds what the walk finds, on
// nodes, between them, before, past and around the path, and along a
// segment of no length.
TEST(PointAtLength, CumulativeLengthsFindTheSamePointsAsTheWalk) {
    for (int kind : {PATH_LINE, PATH_OPEN, PATH_OVAL, PATH_CLOSED}) {
        std::vector<cwNode> n = kind == PATH_LINE
                                    ? makePath({{10, 10}, {400, 300}}, kind)
                                    : makePath({{10, 10}, {120, 300}, {120, 300}, {260, 40}, {500, 500}}, kind);
        std::vector<Fixed> cum;
        getCumulativeLengths(n.data(), (int)n.size(), &cum);
        const Fixed total = getBezierLength(n.data(), (int)n.size());
        std::vector<Fixed> lengths = {0, 1, -fx(20), total, total + fx(33), 3 * total + 7, -3 * total - 5};
        for (size_t i = 1; i < n.size(); ++i)
            lengths.push_back(cum[i]);
        for (int k = 1; k < 97; ++k)
            lengths.push_back((Fixed)((int64_t)total * k / 96) + (k % 3) - 1);
        for (Fixed len : lengths) {
            FPOINT a, b;
            PathPos pa = findPointAtLength(len, n.data(), (int)n.size(), kind, &a);
            PathPos pb = findPointAtLengthIn(len, n.data(), (int)n.size(), kind, cum.data(), &b);
            ASSERT_EQ(pa, pb) << kind << " " << len;
            ASSERT_EQ(a.x, b.x) << kind << " " << len;
            ASSERT_EQ(a.y, b.y) << kind << " " << len;
        }
    }
}

// A cursor stepping from its last answer finds what the search finds, for
// lengths asked in order, backwards, back and forth within a piece and in
// jumps across the path, its nodes, its ends and beyond them.
TEST(PointAtLength, CursorFindsTheSamePointsAsTheSearch) {
    for (int kind : {PATH_LINE, PATH_OPEN, PATH_OVAL, PATH_CLOSED}) {
        std::vector<cwNode> n = kind == PATH_LINE
                                    ? makePath({{10, 10}, {400, 300}}, kind)
                                    : makePath({{10, 10}, {120, 300}, {120, 300}, {260, 40}, {500, 500}}, kind);
        std::vector<Fixed> cum;
        getCumulativeLengths(n.data(), (int)n.size(), &cum);
        const Fixed total = getBezierLength(n.data(), (int)n.size());
        std::vector<Fixed> lengths;
        for (int k = 0; k <= 200; ++k)  // forward, a little past both ends
            lengths.push_back((Fixed)((int64_t)total * (k - 3) / 190) + (k % 5) - 2);
        for (int k = 200; k >= 0; --k)  // and back
            lengths.push_back((Fixed)((int64_t)total * (k - 3) / 190));
        for (int k = 0; k < 60; ++k)  // back and forth in small steps
            lengths.push_back(total / 3 + (k % 2 ? 1 : -1) * fx(k % 7) / 4);
        for (size_t i = 1; i < n.size(); ++i)  // on every node, and just either side
            for (Fixed d : {0, -1, 1})
                lengths.push_back(cum[i] + d);
        for (int k = 0; k < 50; ++k)  // jumps
            lengths.push_back((Fixed)((int64_t)total * ((k * 37) % 101) / 100));
        lengths.insert(lengths.end(), {total, total + 1, 0, 2 * total + fx(3), -fx(7), 1});
        PathCursor cursor(n.data(), (int)n.size(), kind, cum.data());
        for (Fixed len : lengths) {
            FPOINT a, b;
            PathPos pa = findPointAtLengthIn(len, n.data(), (int)n.size(), kind, cum.data(), &a);
            PathPos pb = cursor.at(len, &b);
            ASSERT_EQ(pa, pb) << kind << " " << len;
            ASSERT_EQ(a.x, b.x) << kind << " " << len;
            ASSERT_EQ(a.y, b.y) << kind << " " << len;
        }
    }
}

TEST(PointAtLength, ClosedPathWraps) {
    std::vector<cwNode> n = makePath({{300, 200}, {200, 300}, {100, 200}, {200, 100}}, PATH_OVAL);
    Fixed total = getBezierLength(n.data(), 4);
    FPOINT p0;
    PathPos pos = findPointAtLength(0, n.data(), 4, PATH_OVAL, &p0);
    EXPECT_EQ(0, pathPosNode(pos));
    EXPECT_EQ(kAtNode, pathPosPiece(pos));
    EXPECT_EQ(n[0].pt.x, p0.x);

    FPOINT at5;
    PathPos pos5 = findPointAtLength(fx(5), n.data(), 4, PATH_OVAL, &at5);
    for (Fixed len : {total + fx(5), -total + fx(5), 3 * total + fx(5), -2 * total + fx(5)}) {
        FPOINT p;
        PathPos q = findPointAtLength(len, n.data(), 4, PATH_OVAL, &p);
        EXPECT_EQ(at5.x, p.x);
        EXPECT_EQ(at5.y, p.y);
        EXPECT_EQ(pos5, q);
    }
    // The closing segment belongs to node 0.
    FPOINT late;
    PathPos q = findPointAtLength(total - fx(5), n.data(), 4, PATH_OVAL, &late);
    EXPECT_EQ(0, pathPosNode(q));
    EXPECT_GE(pathPosPiece(q), 14);
    // The full length comes back to the start.
    FPOINT whole;
    findPointAtLength(total, n.data(), 4, PATH_OVAL, &whole);
    EXPECT_EQ(n[0].pt.x, whole.x);
    EXPECT_EQ(n[0].pt.y, whole.y);
}

// ---- tangents ----

TEST(CurveTangent, AtTheEndsAndOutsideAnOpenPath) {
    std::vector<cwNode> n = makePath({{0, 0}, {100, 100}, {200, 0}}, PATH_OPEN);
    Fixed total = getBezierLength(n.data(), 3);
    struct {
        Fixed len;
        FPOINT a, b;
    } cases[] = {
        {total, n[2].flat[14], n[2].pt},
        {0, n[0].pt, n[1].flat[0]},
        {n[1].segLen, n[1].pt, n[2].flat[0]},
    };
    for (const auto &c : cases) {
        FPOINT a, b;
        getCurveTangent(c.len, n.data(), 3, PATH_OPEN, &a, &b);
        EXPECT_EQ(c.a.x, a.x);
        EXPECT_EQ(c.a.y, a.y);
        EXPECT_EQ(c.b.x, b.x);
        EXPECT_EQ(c.b.y, b.y);
    }
    FPOINT a, b, x;
    findPointAtLength(total + fx(20), n.data(), 3, PATH_OPEN, &x);
    getCurveTangent(total + fx(20), n.data(), 3, PATH_OPEN, &a, &b);
    EXPECT_EQ(n[2].pt.x, a.x);
    EXPECT_EQ(x.x, b.x);
    findPointAtLength(-fx(20), n.data(), 3, PATH_OPEN, &x);
    getCurveTangent(-fx(20), n.data(), 3, PATH_OPEN, &a, &b);
    EXPECT_EQ(x.x, a.x);
    EXPECT_EQ(n[0].pt.x, b.x);
    // Mid-piece: the chord of that piece; piece 0 starts at node 0.
    for (double len : {1.0, 10.0, 150.0}) {
        PathPos pos = getCurveTangent(fx(len), n.data(), 3, PATH_OPEN, &a, &b);
        int k = pathPosNode(pos), j = pathPosPiece(pos);
        ASSERT_GE(j, 0);
        FPOINT start = j > 0 ? n[k].flat[j - 1] : n[k - 1].pt;
        EXPECT_EQ(start.x, a.x) << len;
        EXPECT_EQ(start.y, a.y) << len;
        EXPECT_EQ(n[k].flat[j].x, b.x) << len;
    }
}

// ---- reference crossing ----

// A U of straight segments: AB along the top, BC down the right, CD along
// the bottom, 96 points each so that every flattened point is exact (pieces
// of 6 points). The vertical reference line x = 50 through (50, 50) meets AB
// and CD but not BC.
class ReferencePoint : public ::testing::Test {
protected:
    void SetUp() override {
        nodes = makePath({{0, 0}, {96, 0}, {96, 96}, {0, 96}}, PATH_OPEN);
        // Straight segments: handles at the thirds of each chord.
        for (int k = 0; k < 4; ++k) {
            if (k > 0) {
                nodes[k].inVec.x = (nodes[k - 1].pt.x - nodes[k].pt.x) / 3;
                nodes[k].inVec.y = (nodes[k - 1].pt.y - nodes[k].pt.y) / 3;
            }
            if (k < 3) {
                nodes[k].outVec.x = (nodes[k + 1].pt.x - nodes[k].pt.x) / 3;
                nodes[k].outVec.y = (nodes[k + 1].pt.y - nodes[k].pt.y) / 3;
            }
        }
        for (int k = 1; k < 4; ++k)
            nodes[k].segLen = getBezierPoints(&nodes[k - 1], &nodes[k]);
    }
    std::vector<cwNode> nodes;
    const FPOINT r1 = {fx(50), fx(50)}, r2 = {fx(50), fx(150)};
};

TEST_F(ReferencePoint, NeighboursAreTriedInTheOrderOfTheHintsHalf) {
    struct {
        int piece;
        double y;  // which neighbour answered
    } cases[] = {{0, 0}, {7, 0}, {8, 96}, {15, 96}, {-1, 96}};
    for (const auto &c : cases) {
        FPOINT p;
        ASSERT_EQ(1, getReferencePoint(r1, r2, nodes.data(), makePathPos(2, c.piece), 4, PATH_OPEN, &p))
            << c.piece;
        // Between whole-point piece ends 48 and 54 the crossing parameter
        // is cut to 1/256.
        EXPECT_NEAR(50, dbl(p.x), 0.03) << c.piece;
        EXPECT_NEAR(c.y, dbl(p.y), 0.01) << c.piece;
    }
}

TEST_F(ReferencePoint, TheHintSegmentComesFirst) {
    FPOINT p;
    ASSERT_EQ(1, getReferencePoint(r1, r2, nodes.data(), makePathPos(3, 0), 4, PATH_OPEN, &p));
    EXPECT_NEAR(96, dbl(p.y), 0.01);
    ASSERT_EQ(1, getReferencePoint(r1, r2, nodes.data(), makePathPos(1, 15), 4, PATH_OPEN, &p));
    EXPECT_NEAR(0, dbl(p.y), 0.01);
}

TEST_F(ReferencePoint, NoCrossingAnswersR2) {
    // Off the ends of the path, and a line that meets no candidate segment.
    for (int node : {-1, -2}) {
        FPOINT p;
        EXPECT_EQ(0, getReferencePoint(r1, r2, nodes.data(), makePathPos(node, 0), 4, PATH_OPEN, &p));
        EXPECT_EQ(r2.x, p.x);
        EXPECT_EQ(r2.y, p.y);
    }
    FPOINT far1 = {fx(400.5), fx(40.5)}, far2 = {fx(400.5), fx(60.5)}, p;
    EXPECT_EQ(0, getReferencePoint(far1, far2, nodes.data(), makePathPos(2, 3), 4, PATH_OPEN, &p));
    EXPECT_EQ(far2.x, p.x);
}

// A crossing inside a piece interpolates with an 8-bit fraction.
TEST_F(ReferencePoint, CrossingInsideAPieceInterpolates) {
    FPOINT a = {fx(47.5), fx(50)}, b = {fx(47.5), fx(150)}, p;
    ASSERT_EQ(1, getReferencePoint(a, b, nodes.data(), makePathPos(2, 9), 4, PATH_OPEN, &p));
    // The whole-point line x = 47 meets the piece from 48 to 42 at t = 1/6,
    // taken as 42/256: 48 - 6 * 42 / 256, not 47.
    EXPECT_NEAR(96, dbl(p.y), 1e-6);
    EXPECT_NEAR(48 - 6 * 42 / 256.0, dbl(p.x), 1e-4);
}

// ---- hit tests ----

struct HitCase {
    const char *name;
    int x, y;
    int node;
    double offset;
};

// Three collinear nodes of a free path: two straight segments of 150 points.
class PointOnCurve : public ::testing::TestWithParam<HitCase> {
protected:
    std::vector<cwNode> nodes = makePath({{0, 0}, {150, 0}, {300, 0}}, PATH_OPEN);
};

TEST_P(PointOnCurve, SnapsNearTheNodesAndMissesBeyondTwoPoints) {
    const HitCase &c = GetParam();
    Fixed offset = fx(-99);
    int node = isPointOnCurve(nodes.data(), 3, POINT{c.x, c.y}, PATH_OPEN, &offset);
    EXPECT_EQ(c.node, node);
    if (c.node >= 0)
        // The distance into the hit piece is taken from its start to the
        // click itself, sideways part included.
        EXPECT_NEAR(c.offset, dbl(offset), 0.3);
    else
        EXPECT_EQ(fx(-99), offset);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, PointOnCurve,
    ::testing::Values(HitCase{"nearStart", 2, 0, 0, 0}, HitCase{"nearStartOffTheLine", 1, 1, 0, 0},
                      HitCase{"middleOfFirst", 40, 1, 0, 40},
                      HitCase{"nearEndOfFirstSegment", 148, 0, 1, 0},
                      HitCase{"nearStartOfSecond", 152, 1, 1, 0},
                      HitCase{"middleOfSecond", 200, -1, 1, 50},
                      HitCase{"nearEnd", 299, 0, 2, 0},
                      HitCase{"twoPointsOff", 150, 2, -1, 0},
                      HitCase{"farAway", 600, 600, -1, 0}),
    [](const ::testing::TestParamInfo<HitCase> &i) { return std::string(i.param.name); });

// The free path's first segment bends; the offset is the distance along it.
TEST(PointOnCurveLine, OffsetIsTheArcLengthToTheClick) {
    std::vector<cwNode> line = makePath({{0, 0}, {300, 0}}, PATH_LINE);
    Fixed offset = 0;
    EXPECT_EQ(0, isPointOnCurve(line.data(), 2, POINT{150, 1}, PATH_LINE, &offset));
    EXPECT_NEAR(150, dbl(offset), 0.05);
    EXPECT_EQ(-1, isPointOnCurve(line.data(), 2, POINT{150, 2}, PATH_LINE, &offset));
    EXPECT_EQ(1, isPointOnCurve(line.data(), 2, POINT{298, 1}, PATH_LINE, &offset));
    EXPECT_EQ(0, offset);
}

TEST(PointOnCurveClosed, TheClosingSegmentStartsAtTheLastNode) {
    std::vector<cwNode> n = makePath({{300, 200}, {200, 300}, {100, 200}, {200, 100}}, PATH_OVAL);
    // Half-way along the closing segment, from (200, 100) to (300, 200).
    FPOINT mid = n[0].flat[7];
    Fixed offset = 0;
    int node = isPointOnCurve(n.data(), 4, POINT{mid.x >> 16, mid.y >> 16}, PATH_OVAL, &offset);
    EXPECT_EQ(3, node);
    EXPECT_NEAR(dbl(n[0].segLen) / 2, dbl(offset), 2.0);
}

TEST(PointOnLine, DistanceFromTheStartWithinTwoPoints) {
    struct {
        XY p, a, b;
        double want;  // -1: not on the segment
    } cases[] = {
        {{1.5, 0}, {0, 0}, {0, 0}, 1.5},      // a == b
        {{0, 1.99}, {0, 0}, {0, 0}, 1.99},
        {{2, 0}, {0, 0}, {0, 0}, -1},
        {{30, 1}, {0, 0}, {100, 0}, std::hypot(30, 1)},
        {{30, 2}, {0, 0}, {100, 0}, -1},
        {{101, 0}, {0, 0}, {100, 0}, 101},    // past the end, within 2 of it
        {{103, 0}, {0, 0}, {100, 0}, -1},
        {{-1, 0}, {0, 0}, {100, 0}, 1},
        {{50, 51}, {0, 0}, {100, 100}, std::hypot(50, 51)},
    };
    for (const auto &c : cases) {
        Fixed d = isPointOnLine(FPOINT{fx(c.p.x), fx(c.p.y)}, FPOINT{fx(c.a.x), fx(c.a.y)},
                                FPOINT{fx(c.b.x), fx(c.b.y)});
        if (c.want < 0)
            EXPECT_EQ(-FIXED_ONE, d) << c.p.x << "," << c.p.y;
        else
            EXPECT_NEAR(c.want, dbl(d), 0.01) << c.p.x << "," << c.p.y;
    }
}

// ---- band region ----

TEST(CurveBand, SamplesEvery24PointsAndKeepsBothEnds) {
    TestElement t({{0, 100}, {300, 100}}, PATH_LINE, 30, 10);
    struct {
        double a0, a1, b0, b1;
        int onA;                 // points taken from the descender path (y 110)
        std::vector<double> xs;  // x of every point in order, then the top path (y 70)
    } cases[] = {
        {0, 100, 0, 100, 6, {0, 24, 48, 72, 96, 100, 100, 76, 52, 28, 4, 0}},
        {0, 96, 0, 48, 5, {0, 24, 48, 72, 96, 48, 24, 0}},
        {50, 50, 20, 20, 1, {50, 20}},  // empty ranges keep their end points
        // Before the start the descender runs on along its first chord.
        {-10, 20, -6, -6, 3, {-10, 14, 20, -6}},
    };
    for (const auto &c : cases) {
        int room = getCurveBandRoom(fx(c.a0), fx(c.a1), fx(c.b0), fx(c.b1));
        std::vector<FPOINT> pts(room);
        int count = getCurveBandPoints(&t.e, 2, fx(c.a0), fx(c.a1), 1, fx(c.b0), fx(c.b1), pts.data(),
                                       room);
        ASSERT_EQ((int)c.xs.size(), count) << c.a0 << ".." << c.a1;
        ASSERT_LE(count, room);
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(c.xs[i], dbl(pts[i].x), 0.02) << c.a0 << " " << i;
            EXPECT_NEAR(i < c.onA ? 110 : 70, dbl(pts[i].y), 0.05) << c.a0 << " " << i;
        }
    }
}

TEST(CurveBand, RegionInPointsCoversTheBand) {
    TestElement t({{0, 100}, {300, 100}}, PATH_LINE, 30, 10);
    HRGN rgn = getCurveRegion(0, &t.e, 2, 0, fx(300), 1, 0, fx(300), 1);
    ASSERT_NE(nullptr, rgn);
    EXPECT_TRUE(PtInRegion(rgn, 150, 100));
    EXPECT_TRUE(PtInRegion(rgn, 150, 75));
    EXPECT_TRUE(PtInRegion(rgn, 150, 108));
    EXPECT_FALSE(PtInRegion(rgn, 150, 60));
    EXPECT_FALSE(PtInRegion(rgn, 310, 100));
    RECT box;
    GetRgnBox(rgn, &box);
    EXPECT_NEAR(0, box.left, 1);
    EXPECT_NEAR(70, box.top, 1);
    EXPECT_NEAR(300, box.right, 1);
    EXPECT_NEAR(110, box.bottom, 1);
    DeleteObject(rgn);
}

}  // namespace
