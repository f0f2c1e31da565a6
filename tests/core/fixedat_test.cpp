// Rounding and saturation of the Fixed and Fract arithmetic.
#include <gtest/gtest.h>

#include "core/fixedat.h"

namespace {

// Cases are named after their table entry.
const auto byName = [](const auto &info) { return std::string(info.param.name); };

// One row for the three operations below; a and b are passed in this order, which matters to
// fixdiv, where a is divided by b.
struct Case {
    // Also becomes part of the test's name through byName, so it must be unique within its table
    // and use just letters, digits and underscores.
    const char *name;
    int32_t a;
    int32_t b;
    int32_t expected;
};

// GoogleTest finds this overload by argument type and prints the name; without it a failing case
// would show as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class FixmulTest : public ::testing::TestWithParam<Case> {};

TEST_P(FixmulTest, RoundsHalfAwayFromZeroAndSaturates) {
    const Case &c = GetParam();
    EXPECT_EQ(fixmul(c.a, c.b), c.expected) << c.name;
    // The product does not depend on the order of its factors.
    EXPECT_EQ(fixmul(c.b, c.a), c.expected) << c.name;
}

// Values carry 16 fraction bits, so 0x00018000 is 1.5 and its square 0x00024000 is 2.25. The raw
// product is divided by 65536: 1 times 0x8000 is exactly one half and goes to 1, with 0x7FFF it
// falls to 0. For 3 times -0x8000 the result is -1.5, which goes away from zero to -2.
INSTANTIATE_TEST_SUITE_P(
    Table, FixmulTest,
    ::testing::Values(
        Case{"one_and_a_half_squared", 0x00018000, 0x00018000, 0x00024000},
        Case{"smallest_times_half_rounds_up", 1, 0x8000, 1},
        Case{"negative_smallest_times_half_rounds_away", -1, 0x8000, -1},
        Case{"just_below_half_rounds_down", 1, 0x7FFF, 0},
        Case{"negative_just_below_half_is_zero", -1, 0x7FFF, 0},
        Case{"negative_just_above_half", -1, 0x8001, -1},
        Case{"minus_one_and_a_half_times_one", -0x00018000, 0x00010000, -0x00018000},
        Case{"three_halves_of_smallest_negative", 3, -0x8000, -2},
        Case{"positive_overflow_saturates", 0x7FFF0000, 0x00020000, 0x7FFFFFFF},
        Case{"negative_overflow_saturates", (int32_t)0x80010000, 0x00020000, INT32_MIN},
        Case{"most_negative_times_one_fits", INT32_MIN, 0x00010000, INT32_MIN},
        Case{"most_negative_times_minus_one_saturates", INT32_MIN, -0x00010000, 0x7FFFFFFF},
        Case{"two_negatives_give_positive", -0x00020000, -0x00030000, 0x00060000},
        Case{"zero", 0, 0x7FFFFFFF, 0}), byName);

class FixdivTest : public ::testing::TestWithParam<Case> {};

TEST_P(FixdivTest, RoundsHalfAwayFromZeroAndSaturates) {
    const Case &c = GetParam();
    EXPECT_EQ(fixdiv(c.a, c.b), c.expected) << c.name;
}

// The quotient is a * 65536 / b, so 36 by 72 gives 0x8000 even though neither is scaled. A zero
// divisor gives the limit on the side of a's sign, and zero by zero counts as positive. 0x40000000
// by one half would be 2 to the 31st, one more than fits, so it stops at 0x7FFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Table, FixdivTest,
    ::testing::Values(
        Case{"one_third", 0x00010000, 0x00030000, 0x00005555},
        Case{"two_thirds_rounds_up", 0x00020000, 0x00030000, 0x0000AAAB},
        Case{"minus_two_thirds_rounds_away", -0x00020000, 0x00030000, -0x0000AAAB},
        Case{"two_thirds_of_negative_divisor", 0x00020000, -0x00030000, -0x0000AAAB},
        Case{"both_negative", -0x00020000, -0x00030000, 0x0000AAAB},
        Case{"seventy_two_by_seventy_two", 72 * 65536, 72 * 65536, 0x00010000},
        Case{"integer_ratio", 36, 72, 0x00008000},
        Case{"half_of_smallest_rounds_up", 1, 0x00020000, 1},
        Case{"negative_half_of_smallest", -1, 0x00020000, -1},
        Case{"positive_by_zero", 5, 0, 0x7FFFFFFF},
        Case{"negative_by_zero", -5, 0, INT32_MIN},
        Case{"zero_by_zero", 0, 0, 0x7FFFFFFF},
        Case{"largest_by_one_fits", 0x7FFFFFFF, 0x00010000, 0x7FFFFFFF},
        Case{"quotient_reaching_two_to_31_saturates", 0x40000000, 0x00008000, 0x7FFFFFFF},
        Case{"negative_quotient_beyond_range", -0x40000001, 0x00008000, INT32_MIN},
        Case{"huge_by_tiny_saturates", 0x7FFFFFFF, 1, 0x7FFFFFFF},
        Case{"negative_huge_by_tiny", INT32_MIN, 1, INT32_MIN},
        Case{"most_negative_by_minus_largest", INT32_MIN, 0x7FFFFFFF, -0x00010000}), byName);

class FracmulTest : public ::testing::TestWithParam<Case> {};

// Bit 29 is worth one half once the product is divided by 2 to the 30th, which is why it decides
// the rounding.
TEST_P(FracmulTest, RoundsByBit29AndSaturates) {
    const Case &c = GetParam();
    EXPECT_EQ(fracmul(c.a, c.b), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FracmulTest,
    ::testing::Values(
        Case{"half_of_three_rounds_up", 0x20000000, 3, 2},
        Case{"half_of_minus_three_rounds_away", 0x20000000, -3, -2},
        Case{"half_of_one", 0x20000000, 1, 1},
        Case{"just_below_half_of_one", 0x1FFFFFFF, 1, 0},
        Case{"fixed_times_fract", 0x00050000, 0x50000000, 0x00064000},
        Case{"fract_times_fract", 0x20000000, 0x20000000, 0x10000000},
        Case{"positive_overflow", 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
        Case{"negative_overflow", 0x7FFFFFFF, INT32_MIN, INT32_MIN},
        Case{"two_negatives", -0x40000000, -0x00030000, 0x00030000}), byName);

TEST(Fracmul, OneIsIdentity) {
    // Both ends of the range are included because multiplying by one must not trigger saturation
    // or a rounding step.
    for (int32_t x : {0, 1, -1, 3, -3, 12345, -98765, 0x7FFFFFFF, INT32_MIN, 0x40000000})
        EXPECT_EQ(fracmul(FRACT_ONE, x), x) << x;
}

// The processor flag selects nothing different: every request gets the
// 32-bit results, including the negative saturation of fixdiv.
TEST(InitFixed, BothSelectionsGiveTheThirtyTwoBitResults) {
    for (int16_t fast : {0, 1}) {
        InitFixed(fast);
        EXPECT_EQ(fixedFastSelected(), fast);
        EXPECT_EQ(fixdiv(-5, 0), INT32_MIN);
        EXPECT_EQ(fixdiv(-0x40000001, 0x8000), INT32_MIN);
        EXPECT_EQ(fixmul(-1, 0x8000), -1);
    }
    // The selection outlives this test, so it is left at 1 whatever values the loop used.
    InitFixed(1);
}

}  // namespace
