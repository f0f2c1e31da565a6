// The plain 32-bit multiply wraps; the divide truncates toward zero and
// answers 0 for a zero divisor.
#include <gtest/gtest.h>

#include "core/longasm.h"

namespace {

// Cases are named after their table entry.
const auto byName = [](const auto &info) { return std::string(info.param.name); };

// The divisor comes before the dividend, the reverse of fixdiv's order, and the rows are written
// that way round.
struct DivCase {
    const char *name;
    int32_t divisor;
    int32_t dividend;
    int32_t expected;
};

void PrintTo(const DivCase &c, std::ostream *os) { *os << c.name; }

class LongdivTest : public ::testing::TestWithParam<DivCase> {};

TEST_P(LongdivTest, TruncatesTowardZero) {
    const DivCase &c = GetParam();
    EXPECT_EQ(LONGDIV(c.divisor, c.dividend), c.expected) << c.name;
}

// Truncation drops the fraction on either side of zero: 7 by -3 is -2.33 and gives -2. The row 7,
// 3 guards the argument order, since 3 by 7 is 0 but the swapped division would give 2. INT32_MIN
// by -1 is 2 to the 31st, which wraps back to INT32_MIN; a plain signed division in C++ is
// undefined there.
INSTANTIATE_TEST_SUITE_P(
    Table, LongdivTest,
    ::testing::Values(DivCase{"zero_divisor_positive", 0, 7, 0},
                      DivCase{"zero_divisor_negative", 0, -7, 0},
                      DivCase{"zero_divisor_extreme", 0, INT32_MIN, 0},
                      DivCase{"negative_divisor", -3, 7, -2},
                      DivCase{"negative_dividend", 3, -7, -2},
                      DivCase{"both_negative", -3, -7, 2},
                      DivCase{"divisor_comes_first", 7, 3, 0},
                      DivCase{"plain", 3, 7, 2},
                      DivCase{"most_negative_by_one", 1, INT32_MIN, INT32_MIN},
                      DivCase{"most_negative_by_minus_one_wraps", -1, INT32_MIN, INT32_MIN},
                      DivCase{"most_negative_divisor", INT32_MIN, INT32_MIN, 1}), byName);

struct MulCase {
    const char *name;
    int32_t a;
    int32_t b;
    int32_t expected;
};

void PrintTo(const MulCase &c, std::ostream *os) { *os << c.name; }

class LongmulTest : public ::testing::TestWithParam<MulCase> {};

TEST_P(LongmulTest, KeepsTheLowThirtyTwoBits) {
    const MulCase &c = GetParam();
    EXPECT_EQ(LONGMUL(c.a, c.b), c.expected) << c.name;
}

// 0x7FFFFFFF doubled is 0xFFFFFFFE, read as -2, where fixmul would have saturated. 46340 is the
// largest number whose square still fits in 32 signed bits.
INSTANTIATE_TEST_SUITE_P(
    Table, LongmulTest,
    ::testing::Values(MulCase{"two_to_32_wraps_to_zero", 65536, 65536, 0},
                      MulCase{"signs", -3, 7, -21},
                      MulCase{"largest_doubled_wraps", 0x7FFFFFFF, 2, -2},
                      MulCase{"most_negative_by_minus_one", INT32_MIN, -1, INT32_MIN},
                      MulCase{"fits", 46340, 46340, 2147395600}), byName);

TEST(InitLongmath, RecordsTheFlagWithoutChangingResults) {
    for (int16_t fast : {0, 1}) {
        InitLongmath(fast);
        EXPECT_EQ(longmathFastSelected(), fast);
        // One truncating division and one wrapping product are repeated under each flag value, so
        // a flag that switched the arithmetic would show up here.
        EXPECT_EQ(LONGDIV(-3, 7), -2);
        EXPECT_EQ(LONGMUL(65536, 65536), 0);
    }
    InitLongmath(1);
}

}  // namespace
