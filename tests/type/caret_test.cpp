// Arc lengths of caret positions: between characters for the caret and the
// highlight, at character middles for hit testing.
#include <gtest/gtest.h>

#include <vector>

#include "type/caret.h"

namespace {

Fixed pt(double v) { return (Fixed)(v * 65536.0); }

// Three characters with gaps between them (kerning) and a negative start
// (right-justified text that begins before the path).
std::vector<cwChar> text() {
    std::vector<cwChar> c(3);
    const double spans[3][2] = {{-10, 10}, {14, 30}, {31, 45.5}};
    for (int i = 0; i < 3; ++i) {
        c[i].startLen = pt(spans[i][0]);
        c[i].endLen = pt(spans[i][1]);
    }
    return c;
}

struct LengthCase {
    int position;
    int middles;
    double expected;
};

class CaretLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(CaretLengthTest, PositionGivesLength) {
    std::vector<cwChar> c = text();
    const LengthCase &k = GetParam();
    EXPECT_EQ(pt(k.expected), caretLength(c.data(), 3, k.position, k.middles));
}

INSTANTIATE_TEST_SUITE_P(
    Positions, CaretLengthTest,
    ::testing::Values(
        // between characters: the ends, and the middle of each gap
        LengthCase{0, 0, -10}, LengthCase{1, 0, 12}, LengthCase{2, 0, 30.5},
        LengthCase{3, 0, 45.5},
        // middles: before the text, each character's middle, after the text
        LengthCase{-1, 1, -10}, LengthCase{0, 1, 0}, LengthCase{1, 1, 22},
        LengthCase{2, 1, 38.25}, LengthCase{3, 1, 45.5}, LengthCase{7, 1, 45.5}));

TEST(CaretLength, HalvingFloorsNegativeOddSums) {
    // -3 and 0 units: an arithmetic halving gives -2, not the -1 of a division.
    std::vector<cwChar> c(2);
    c[0].startLen = -5;
    c[0].endLen = -3;
    c[1].startLen = 0;
    c[1].endLen = 1;
    EXPECT_EQ(-2, caretLength(c.data(), 2, 1, 0));
    EXPECT_EQ(-4, caretLength(c.data(), 2, 0, 1));
}

TEST(CaretLength, LongTextDoesNotOverflowTheSum) {
    std::vector<cwChar> c(2);
    c[0].startLen = pt(-30000);
    c[0].endLen = pt(30000);
    c[1].startLen = pt(30001);
    c[1].endLen = pt(32000);
    EXPECT_EQ(pt(30000.5), caretLength(c.data(), 2, 1, 0));
    EXPECT_EQ(pt(31000.5), caretLength(c.data(), 2, 1, 1));
}

TEST(CaretLength, NoTextIsZero) {
    EXPECT_EQ(0, caretLength(nullptr, 0, 0, 0));
    std::vector<cwChar> c = text();
    EXPECT_EQ(0, caretLength(c.data(), 0, 1, 1));
}

}  // namespace
