// Number conversions and text, units, geometry helpers, typed-number checks,
// the numbered message boxes and the PostScript resource terminator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/misc.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

// Supplies the row's name as the test name suffix for the parameterized tables below. gtest
// accepts only letters, digits and underscores there, and a name may occur only once within a
// table.
const auto byName = [](const auto &info) { return std::string(info.param.name); };

// Rounds to the nearest Fixed unit, whereas doubleToFixed truncates. Building inputs here keeps
// the length test independent of the conversion tested above.
Fixed fx(double v) { return (Fixed)std::lround(v * 65536.0); }

// ---- rounding and conversions ----

struct RoundCase {
    const char *name;
    Fixed value;
    int expected;
};
// gtest finds this overload by argument-dependent lookup and prints the row's name. Without it a
// failure would show the struct as raw bytes. The other PrintTo overloads below serve the same
// purpose.
void PrintTo(const RoundCase &c, std::ostream *os) { *os << c.name; }

class RoundFixedTest : public ::testing::TestWithParam<RoundCase> {};

// A Fixed holds 16 fraction bits, so 0x00028000 is 2.5 and must give 3, while its negative must
// give -3. Adding a half and shifting would turn -2.5 into -2.
TEST_P(RoundFixedTest, HalvesGoAwayFromZero) {
    EXPECT_EQ(roundFixed(GetParam().value), GetParam().expected);
}

TEST_P(RoundFixedTest, ConvertFixedToPointsRoundsEachCoordinate) {
    // The tested value sits in x of the first point and in y of the second, next to known whole
    // numbers. Swapped coordinates or a wrong stride would therefore show up.
    FPOINT src[2] = {{GetParam().value, 0}, {0x00030000, GetParam().value}};
    POINT dst[2] = {};
    convertFixedToPoints(src, dst, 2);
    EXPECT_EQ(dst[0].x, GetParam().expected);
    EXPECT_EQ(dst[0].y, 0);
    EXPECT_EQ(dst[1].x, 3);
    EXPECT_EQ(dst[1].y, GetParam().expected);
}

// The extremes matter most here. 0x7FFFFFFF is just under 32768 and must round up to 32768, so
// adding the half must not overflow 32 bits. 0x7FFF is 32767/65536, just under a half, and must
// give 0, while exactly -0x8000 must give -1.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundFixedTest,
    ::testing::Values(RoundCase{"plus_two_and_a_half", 0x00028000, 3},
                      RoundCase{"minus_two_and_a_half", -0x00028000, -3},
                      RoundCase{"minus_one_point_three", -0x00014CCD, -1},
                      RoundCase{"minus_one", -0x00010000, -1},
                      RoundCase{"one_and_a_half", 0x00018000, 2},
                      RoundCase{"one_and_a_quarter", 0x00014000, 1},
                      RoundCase{"minus_one_and_a_half", -0x00018000, -2},
                      RoundCase{"minus_one_and_a_quarter", -0x00014000, -1},
                      RoundCase{"minus_one_and_three_quarters", -0x0001C000, -2},
                      RoundCase{"just_below_half", 0x7FFF, 0},
                      RoundCase{"minus_just_below_half", -0x7FFF, 0},
                      RoundCase{"minus_half", -0x8000, -1},
                      RoundCase{"largest", 0x7FFFFFFF, 32768},
                      RoundCase{"most_negative", INT32_MIN, -32768}),
    byName);

TEST(ConvertPointsToFixed, MakesWholeFixedPoints) {
    POINT src[3] = {{0, 0}, {-5, 7}, {1584, -1584}};
    FPOINT dst[3] = {};
    convertPointsToFixed(src, dst, 3);
    EXPECT_EQ(dst[0].x, 0);
    EXPECT_EQ(dst[1].x, -5 * 65536);
    EXPECT_EQ(dst[1].y, 7 * 65536);
    EXPECT_EQ(dst[2].x, 1584 * 65536);
    EXPECT_EQ(dst[2].y, -1584 * 65536);
}

struct ToFixedCase {
    const char *name;
    double value;
    Fixed expected;
};
void PrintTo(const ToFixedCase &c, std::ostream *os) { *os << c.name; }

class DoubleToFixedTest : public ::testing::TestWithParam<ToFixedCase> {};

// The value is scaled by 65536 and its fraction dropped, so 1.9 units become 1 and -1.9 units
// become -1, not -2.
TEST_P(DoubleToFixedTest, TruncatesTowardZero) {
    EXPECT_EQ(doubleToFixed(GetParam().value), GetParam().expected);
}

// Values out of range keep the low 32 bits of the scaled integer. 65537.5 loses 65536 and leaves
// 1.5, and 32768.0 scales to 2^31, which reads as INT32_MIN. 1e300 is a multiple of 2^32, so its
// low bits are 0. NaN and infinity have no integer value and are defined as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleToFixedTest,
    ::testing::Values(ToFixedCase{"one_and_a_half", 1.5, 0x00018000},
                      ToFixedCase{"minus_one_and_a_half", -1.5, -0x00018000},
                      ToFixedCase{"almost_two_units_truncates", 1.9 / 65536.0, 1},
                      ToFixedCase{"negative_truncates_toward_zero", -1.9 / 65536.0, -1},
                      ToFixedCase{"integer_part_modulo_65536", 65537.5, 0x00018000},
                      ToFixedCase{"two_to_15_wraps_to_most_negative", 32768.0, INT32_MIN},
                      ToFixedCase{"minus_two_to_15", -32768.0, INT32_MIN},
                      ToFixedCase{"huge_keeps_low_bits", 1e300, 0},
                      ToFixedCase{"not_a_number", NAN, 0},
                      ToFixedCase{"infinity", INFINITY, 0}),
    byName);

TEST(FixedToDouble, IsExact) {
    EXPECT_EQ(fixedToDouble(0x00018000), 1.5);
    EXPECT_EQ(fixedToDouble(-1), -1.0 / 65536.0);
    EXPECT_EQ(fixedToDouble(INT32_MIN), -32768.0);
    // A double has 53 bits of mantissa, so a 32-bit Fixed fits without loss and the round trip
    // must give back the same bits. Truncation in doubleToFixed is harmless here because no
    // fraction is left to drop.
    for (Fixed v : {0x12345678, -0x7654321, 1, 0x7FFFFFFF})
        EXPECT_EQ(doubleToFixed(fixedToDouble(v)), v);
}

// ---- number text ----

class NumberText : public ::testing::Test {
protected:
    // The separator is process-wide state that outlives a test. Putting the point back keeps a
    // comma from changing the number text expected by later tests.
    void TearDown() override { setDecimalDivider('.'); }
};

struct DoubleTextCase {
    const char *name;
    double value;
    char separator;
    const char *expected;
};
void PrintTo(const DoubleTextCase &c, std::ostream *os) { *os << c.name; }

class DoubleToStringTest : public ::testing::TestWithParam<DoubleTextCase> {
protected:
    void TearDown() override { setDecimalDivider('.'); }
};

TEST_P(DoubleToStringTest, ThreeDecimalsWithTheSeparator) {
    const DoubleTextCase &c = GetParam();
    // The separator must be set before the conversion, because doubleToString takes it from the
    // shared setting and not from an argument.
    setDecimalDivider(c.separator);
    char out[CW_NUMBER_TEXT];
    doubleToString(c.value, out);
    EXPECT_STREQ(out, c.expected);
    // PostScript numbers keep "." whatever the user's separator.
    std::string decimal = c.expected;
    // Derives the expected PostScript text from the same row: "1,500" becomes "1.500", and rows
    // that already use a point stay as they are. The comma is still the active separator during
    // the next call, which proves that decimalDoubleToString ignores it.
    for (char &ch : decimal)
        if (ch == c.separator)
            ch = '.';
    decimalDoubleToString(c.value, out, sizeof out);
    EXPECT_EQ(std::string(out), decimal);
}

// 2.9996 is 2999.6 thousandths and rounds to 3000, so the carry must reach the integer part.
// -0.0004 rounds to zero but keeps its minus sign. 7.05 needs its thousandths padded to three
// places. 1e20 is held at the largest int, and NaN prints as zero.
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleToStringTest,
    ::testing::Values(DoubleTextCase{"one_and_a_half", 1.5, '.', "1.500"},
                      DoubleTextCase{"thousandths_carry_into_integer", 2.9996, '.', "3.000"},
                      DoubleTextCase{"tiny_negative_keeps_its_sign", -0.0004, '.', "-0.000"},
                      DoubleTextCase{"zero", 0.0, '.', "0.000"},
                      DoubleTextCase{"negative_rounds_half_up", -12.3456, '.', "-12.346"},
                      DoubleTextCase{"leading_zeros_of_thousandths", 7.05, '.', "7.050"},
                      DoubleTextCase{"comma_separator", 1.5, ',', "1,500"},
                      DoubleTextCase{"beyond_int_range_is_bounded", 1e20, '.', "2147483647.000"},
                      DoubleTextCase{"not_a_number", NAN, '.', "0.000"}),
    byName);

TEST_F(NumberText, DoubleToStringStaysWithinTheGivenRoom) {
    char out[8];
    // The fill makes any write past the stated room visible, since the array is larger than the
    // size passed to doubleToString.
    memset(out, 'x', sizeof out);
    // A room of 5 leaves four characters and the terminator, so the text is cut to "-123" and
    // index 5 must still hold the fill.
    doubleToString(-1234567.25, out, 5);
    EXPECT_STREQ(out, "-123");
    EXPECT_EQ(out[5], 'x');
}

TEST_F(NumberText, MissingSeparatorMeansPoint) {
    // A zero separator would end a number's text early if it were stored as given, so it is
    // replaced by the point.
    setDecimalDivider(0);
    EXPECT_EQ(getDecimalDivider(), '.');
}

struct FixedTextCase {
    const char *name;
    Fixed value;
    int digits;
    char separator;
    const char *expected;
};
void PrintTo(const FixedTextCase &c, std::ostream *os) { *os << c.name; }

class FixedToStringTest : public ::testing::TestWithParam<FixedTextCase> {
protected:
    void TearDown() override { setDecimalDivider('.'); }
};

TEST_P(FixedToStringTest, Formats) {
    const FixedTextCase &c = GetParam();
    setDecimalDivider(c.separator);
    char out[CW_NUMBER_TEXT];
    // The digit count selects two or three decimals, and rounding happens at that place, not
    // always at thousandths.
    fixedToString(c.value, out, c.digits);
    EXPECT_STREQ(out, c.expected);
}

// 0x0000FFFF is 0.99998, so both digit counts must carry into the integer part. 0x0005028F is
// about 5.009995 and rounds to 5.01. 0x00020042 has a fraction of 66/65536, about 0.001, which
// needs two leading zeros. INT32_MIN has no positive counterpart in 32 bits, so printing its
// magnitude must not rely on plain negation.
INSTANTIATE_TEST_SUITE_P(
    Table, FixedToStringTest,
    ::testing::Values(FixedTextCase{"one_and_a_half", 0x00018000, 3, '.', "1.500"},
                      FixedTextCase{"just_below_one_carries", 0x0000FFFF, 3, '.', "1.000"},
                      FixedTextCase{"just_below_one_carries_two_digits", 0x0000FFFF, 2, '.', "1.00"},
                      FixedTextCase{"minus_half_two_digits", -0x00008000, 2, '.', "-0.50"},
                      FixedTextCase{"half", 0x00008000, 3, '.', "0.500"},
                      FixedTextCase{"hundredth_rounds_up", 0x0005028F, 2, '.', "5.01"},
                      FixedTextCase{"small_thousandths_padded", 0x00020042, 3, '.', "2.001"},
                      FixedTextCase{"magnification_800", 800 * 65536, 2, '.', "800.00"},
                      FixedTextCase{"comma", 0x00018000, 3, ',', "1,500"},
                      FixedTextCase{"most_negative", INT32_MIN, 3, '.', "-32768.000"}),
    byName);

// ---- units ----

TEST(Units, PointsPerUnit) {
    EXPECT_EQ(unitPointsPerUnit(UNITS_INCHES), 72 * 65536);
    EXPECT_EQ(unitPointsPerUnit(UNITS_POINTS), 65536);
    EXPECT_EQ(unitPointsPerUnit(UNITS_PICAS), 12 * 65536);
    // 72 points per inch divided by 2.54 is about 28.3465, and times 65536 that rounds to 1857713,
    // which is 0x001C58B1.
    EXPECT_EQ(unitPointsPerUnit(UNITS_CENTIMETERS), 0x001C58B1);
    // The valid unit codes run from 1 to 4. The codes just outside give 0, which convertRulerUnits
    // then meets as a zero divisor.
    EXPECT_EQ(unitPointsPerUnit(0), 0);
    EXPECT_EQ(unitPointsPerUnit(5), 0);
}

struct UnitCase {
    const char *name;
    int units;
    Fixed points;
    double expected;
};
void PrintTo(const UnitCase &c, std::ostream *os) { *os << c.name; }

class ConvertRulerUnitsTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(ConvertRulerUnitsTest, DividesByPointsPerUnit) {
    const UnitCase &c = GetParam();
    // Converts in place a value, zero and the negated value. This checks that the count is
    // honoured, that zero stays zero and that rounding is symmetric about zero.
    Fixed values[3] = {c.points, 0, -c.points};
    convertRulerUnits(values, c.units, 3);
    // One Fixed unit of tolerance is needed because results such as 2.54 have no exact Fixed form,
    // and the centimetre factor is itself rounded.
    EXPECT_NEAR(fixedToDouble(values[0]), c.expected, 1.0 / 65536);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], -values[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertRulerUnitsTest,
    ::testing::Values(UnitCase{"one_inch", UNITS_INCHES, 72 * 65536, 1.0},
                      UnitCase{"inch_in_centimetres", UNITS_CENTIMETERS, 72 * 65536, 2.54},
                      UnitCase{"ten_inches_in_centimetres", UNITS_CENTIMETERS, 720 * 65536, 25.4},
                      UnitCase{"points_unchanged", UNITS_POINTS, 0x00123456, 0x00123456 / 65536.0},
                      UnitCase{"picas", UNITS_PICAS, 18 * 65536, 1.5}),
    byName);

TEST(ConvertRulerUnits, ExactInchAndUnknownUnitSaturates) {
    Fixed inch = 72 * 65536;
    convertRulerUnits(&inch, UNITS_INCHES, 1);
    EXPECT_EQ(inch, 0x00010000);
    // Unit 9 has zero points per unit. The division must saturate by the sign of the value instead
    // of trapping, so 5 goes to the largest Fixed and -5 to the most negative.
    Fixed v[2] = {5, -5};
    convertRulerUnits(v, 9, 2);
    EXPECT_EQ(v[0], 0x7FFFFFFF);
    EXPECT_EQ(v[1], INT32_MIN);
}

// ---- length by secants ----

TEST(Secants, TableHoldsRoundedSecantsOfSixtyFourSteps) {
    // Entries are Fract values with 30 fraction bits, so 0x40000000 is 1.0. Entry i holds sqrt(1 +
    // (i/64)^2): entry 48 has the ratio 0.75 and so the secant 1.25, and entry 64 holds the square
    // root of 2.
    EXPECT_EQ(secants[0], 0x40000000);
    EXPECT_EQ(secants[48], 0x50000000);
    EXPECT_EQ(secants[64], 0x5A82799A);
    // One entry past the ratio 1 repeats the last secant, so that index 65 can be read as the
    // upper neighbour of entry 64.
    EXPECT_EQ(secants[65], secants[64]);
    for (int i = 0; i <= 64; ++i) {
        long double r = i / 64.0L;
        // The factor is 2^30, the scale of a Fract. Long double keeps enough precision to tell
        // which way the last bit of an entry rounds.
        long double exact = std::sqrt(1.0L + r * r) * 1073741824.0L;
        EXPECT_EQ(secants[i], (Fract)std::llround(exact)) << i;
    }
}

struct LengthCase {
    const char *name;
    Fixed dx, dy;
    Fixed expected;
};
void PrintTo(const LengthCase &c, std::ostream *os) { *os << c.name; }

class GetLengthExactTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(GetLengthExactTest, Exact) {
    const LengthCase &c = GetParam();
    EXPECT_EQ(getLength(c.dx, c.dy), c.expected);
    // The table covers ratios from 0 to 1 only, so the smaller component must be divided by the
    // larger. Swapping the arguments checks that the choice is made on size and not on position.
    EXPECT_EQ(getLength(c.dy, c.dx), c.expected);
}

// 3 over 4 falls exactly on table step 48, so 4 times 1.25 gives 5 with no interpolation error.
// The diagonal of 32767 by 32767 is about 46340, beyond the Fixed range, and saturates. The
// magnitude of INT32_MIN is 32768, one unit too large for a Fixed, and saturates too.
INSTANTIATE_TEST_SUITE_P(
    Table, GetLengthExactTest,
    ::testing::Values(LengthCase{"three_four_five", 3 * 65536, 4 * 65536, 5 * 65536},
                      LengthCase{"negative_three_four", -3 * 65536, -4 * 65536, 5 * 65536},
                      LengthCase{"zero", 0, 0, 0},
                      LengthCase{"axis", 5 * 65536, 0, 5 * 65536},
                      LengthCase{"negative_axis", 0, -5 * 65536, 5 * 65536},
                      LengthCase{"too_long_saturates", 0x7FFF0000, 0x7FFF0000, 0x7FFFFFFF},
                      LengthCase{"most_negative_component", INT32_MIN, 0, 0x7FFFFFFF}),
    byName);

TEST(GetLength, StaysCloseToTheTrueLengthAtEveryRatio) {
    // Linear interpolation between 65 secants keeps the relative error near 3e-5.
    for (int step = 0; step <= 200; ++step) {
        // Sweeps a quarter circle at a constant length of 500, so only the ratio of the components
        // changes. It includes both axes and, at step 100, the diagonal where the larger component
        // changes sides.
        double angle = step * (M_PI / 2) / 200;
        double dx = 500.0 * std::cos(angle), dy = 500.0 * std::sin(angle);
        double got = fixedToDouble(getLength(fx(dx), fx(dy)));
        // The bound follows from the step width: the worst interpolation error is about (1/64)^2 /
        // 8, or 3.05e-5, and the rest of 4e-5 leaves room for Fixed rounding. At length 500 that
        // allows 0.02.
        EXPECT_NEAR(got, 500.0, 500.0 * 4e-5) << "angle " << angle;
    }
}

// ---- points along a direction ----

struct SlopeCase {
    const char *name;
    FPOINT p1, p2, base;
    Fixed distance;
    double angle;
    FPOINT expected;
};
void PrintTo(const SlopeCase &c, std::ostream *os) { *os << c.name; }

const Fixed U = 65536;

class GetPointOnSlopeExactTest : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(GetPointOnSlopeExactTest, ExactAngles) {
    const SlopeCase &c = GetParam();
    // The starting values match no expected result, so a call that leaves the output unwritten
    // fails.
    FPOINT out = {12345, 54321};
    // The direction runs from p2 to p1. The result is the base point moved by the distance along
    // that direction after turning it by the angle, and p1 and p2 do not otherwise affect the
    // position.
    getPointOnSlope(c.p1, c.p2, c.base, c.distance, c.angle, &out);
    EXPECT_EQ(out.x, c.expected.x);
    EXPECT_EQ(out.y, c.expected.y);
}

// The direction (3, 4) has length 5, so a distance of 10 doubles it to (6, 8). Quarter turns must
// be exact for both CW_HALF_PI and M_PI / 2. When p1 equals p2 there is no direction, and the base
// point comes back whatever the angle, without dividing by a zero length.
INSTANTIATE_TEST_SUITE_P(
    Table, GetPointOnSlopeExactTest,
    ::testing::Values(
        SlopeCase{"straight_on", {10 * U, 0}, {0, 0}, {U, U}, 5 * U, 0.0, {6 * U, U}},
        SlopeCase{"three_four_direction", {3 * U, 4 * U}, {0, 0}, {0, 0}, 10 * U, 0.0,
                  {6 * U, 8 * U}},
        SlopeCase{"backwards_when_points_swap", {0, 0}, {10 * U, 0}, {U, U}, 5 * U, 0.0,
                  {-4 * U, U}},
        // x turns toward y: in page space (y down) a quarter turn of +x points down.
        SlopeCase{"quarter_turn", {10 * U, 0}, {0, 0}, {U, U}, 5 * U, CW_HALF_PI, {U, 6 * U}},
        SlopeCase{"quarter_turn_back", {10 * U, 0}, {0, 0}, {U, U}, 5 * U, -CW_HALF_PI,
                  {U, -4 * U}},
        SlopeCase{"exact_half_pi_too", {10 * U, 0}, {0, 0}, {U, U}, 5 * U, M_PI / 2, {U, 6 * U}},
        SlopeCase{"zero_direction_gives_base", {7 * U, 7 * U}, {7 * U, 7 * U}, {U, 2 * U},
                  5 * U, 0.0, {U, 2 * U}},
        SlopeCase{"zero_direction_quarter", {7 * U, 7 * U}, {7 * U, 7 * U}, {U, 2 * U}, 5 * U,
                  -CW_HALF_PI, {U, 2 * U}},
        SlopeCase{"zero_direction_other_angle", {7 * U, 7 * U}, {7 * U, 7 * U}, {U, 2 * U},
                  5 * U, 0.3, {U, 2 * U}}),
    byName);

TEST(GetPointOnSlope, OtherAnglesTurnInFloatingPoint) {
    FPOINT p1 = {10 * U, 0}, p2 = {0, 0}, base = {U, U}, out;
    struct {
        // The expected values are the base (1, 1) plus 5 times the cosine and sine. For -30
        // degrees y is 1 - 2.5 = -1.5.
        double angle, x, y;
    } cases[] = {{M_PI, -4.0, 1.0}, {M_PI / 4, 1 + 5 * M_SQRT1_2, 1 + 5 * M_SQRT1_2},
                 {-M_PI / 6, 1 + 5 * std::cos(M_PI / 6), 1 - 2.5}};
    for (auto &c : cases) {
        getPointOnSlope(p1, p2, base, 5 * U, c.angle, &out);
        // Sine, cosine and the conversion to Fixed each add rounding, so two Fixed units are
        // allowed here, unlike the exact quarter turns above.
        EXPECT_NEAR(fixedToDouble(out.x), c.x, 2.0 / 65536) << c.angle;
        EXPECT_NEAR(fixedToDouble(out.y), c.y, 2.0 / 65536) << c.angle;
    }
}

// ---- segment intersection ----

struct CrossCase {
    const char *name;
    Fixed s1[4], s2[4];
    int expected;
    FPOINT at;
};
void PrintTo(const CrossCase &c, std::ostream *os) { *os << c.name; }

class GetIntersectionTest : public ::testing::TestWithParam<CrossCase> {};

TEST_P(GetIntersectionTest, Meets) {
    const CrossCase &c = GetParam();
    // The output starts at -1 so that the test can tell whether it was written. Without a crossing
    // its x must keep that value.
    FPOINT out = {-1, -1};
    ASSERT_EQ(getIntersection(c.s1, c.s2, &out), c.expected);
    if (c.expected) {
        EXPECT_EQ(out.x, c.at.x);
        EXPECT_EQ(out.y, c.at.y);
    } else {
        EXPECT_EQ(out.x, -1);
    }
}

// Segments are given as x1, y1, x2, y2 and include their end points, so a touch counts as a
// meeting. Collinear segments give 0 even where they overlap, because they have no single crossing
// point. In the row ending at (4, 4) the lines would meet at (5, 5), beyond the segment. The last
// row crosses y = 0 midway between x = 1 and x = 2, giving 0x00018000.
INSTANTIATE_TEST_SUITE_P(
    Table, GetIntersectionTest,
    ::testing::Values(
        CrossCase{"cross", {0, 0, 10 * U, 10 * U}, {0, 10 * U, 10 * U, 0}, 1, {5 * U, 5 * U}},
        CrossCase{"touch_at_end_points",
                  {0, 0, 10 * U, 10 * U},
                  {10 * U, 10 * U, 20 * U, 0},
                  1,
                  {10 * U, 10 * U}},
        CrossCase{"end_on_interior", {0, 0, 10 * U, 0}, {5 * U, 0, 5 * U, 5 * U}, 1, {5 * U, 0}},
        CrossCase{"parallel", {0, 0, 10 * U, 0}, {0, U, 10 * U, U}, 0, {}},
        CrossCase{"collinear_overlapping", {0, 0, 10 * U, 0}, {5 * U, 0, 15 * U, 0}, 0, {}},
        CrossCase{"lines_cross_beyond_first", {0, 0, 4 * U, 4 * U}, {0, 10 * U, 10 * U, 0}, 0, {}},
        CrossCase{"lines_cross_beyond_second", {0, 0, 10 * U, 10 * U}, {0, 10 * U, 4 * U, 6 * U},
                  0, {}},
        CrossCase{"fractional_point",
                  {0, 0, 3 * U, 0},
                  {U, -U, 2 * U, U},
                  1,
                  {0x00018000, 0}}),
    byName);

// ---- clipping ----

struct ClipCase {
    const char *name;
    POINT a, b;
    POINT expectA, expectB;
};
void PrintTo(const ClipCase &c, std::ostream *os) { *os << c.name; }

class ClipLineToRectTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipLineToRectTest, ClipsToTheRectangle) {
    const ClipCase &c = GetParam();
    // Right and bottom count as inside for clipping, so a point at 100 is kept as it is, unlike
    // the usual reading of a RECT.
    RECT rect = {0, 0, 100, 100};
    POINT a = {-1, -1}, b = {-1, -1};
    clipLineToRect(c.a.x, c.a.y, c.b.x, c.b.y, rect, &a, &b);
    EXPECT_EQ(a.x, c.expectA.x);
    EXPECT_EQ(a.y, c.expectA.y);
    EXPECT_EQ(b.x, c.expectB.x);
    EXPECT_EQ(b.y, c.expectB.y);
}

// From (50, 50) to (150, 100) the slope is one half, so at x = 100 y is 75. The line across the
// corner has x + y = 30 and is cut at both ends. In the rounded row y is 66.67 at x = 100 and
// becomes 67. A line wholly outside comes back unchanged, so the result alone does not tell a
// caller that nothing is visible.
INSTANTIATE_TEST_SUITE_P(
    Table, ClipLineToRectTest,
    ::testing::Values(
        ClipCase{"inside_unchanged", {10, 20}, {30, 40}, {10, 20}, {30, 40}},
        ClipCase{"on_edges_is_inside", {0, 0}, {100, 0}, {0, 0}, {100, 0}},
        ClipCase{"horizontal_through", {-50, 50}, {150, 50}, {0, 50}, {100, 50}},
        ClipCase{"vertical_through", {40, 150}, {40, -50}, {40, 100}, {40, 0}},
        ClipCase{"diagonal_through_corners", {-10, -10}, {110, 110}, {0, 0}, {100, 100}},
        ClipCase{"across_a_corner", {-20, 50}, {50, -20}, {0, 30}, {30, 0}},
        ClipCase{"second_end_outside", {50, 50}, {150, 100}, {50, 50}, {100, 75}},
        ClipCase{"wholly_above_left_as_is", {10, -20}, {50, -5}, {10, -20}, {50, -5}},
        ClipCase{"rounded_crossing", {0, 0}, {300, 200}, {0, 0}, {100, 67}},
        // Spans wider than the Fixed range (32767 pixels) still clip to the right point.
        ClipCase{"very_long_horizontal", {-30000, 50}, {30000, 50}, {0, 50}, {100, 50}},
        ClipCase{"very_long_diagonal", {-20000, -20000}, {20000, 20000}, {0, 0}, {100, 100}},
        ClipCase{"beyond_sixteen_bits_clamped", {-100000, 50}, {100000, 50}, {0, 50}, {100, 50}}),
    byName);

// ---- rotation ----

TEST(RotatePoint, TurnsAboutTheOrigin) {
    const Fixed s45 = 0xB505;  // 0.70711
    struct {
        FPOINT in;
        Fixed sine, cosine;
        FPOINT out;
    } cases[] = {
        {{U, 0}, U, 0, {0, U}},
        {{3 * U, -2 * U}, 0, -U, {-3 * U, 2 * U}},
        {{U, 0}, s45, s45, {s45, s45}},
        {{2 * U, 5 * U}, 0, U, {2 * U, 5 * U}},
        {{0, U}, U, 0, {-U, 0}},
    };
    for (auto &c : cases) {
        // rotatePoint overwrites its point, so it works on a copy. Both new coordinates need the
        // old x and y, and a version that stored x too early would fail the quarter turns.
        FPOINT p = c.in;
        rotatePoint(&p, c.sine, c.cosine);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
    }
}

// ---- PostScript resource terminator ----

TEST(LockAndTerminateResource, CutsAtTheMarkerNearTheEnd) {
    // Only the last 32 bytes within the size are searched for "@", and the first one found there
    // ends the text. With size 61 the search starts at 29 and finds the marker at 40. With size 41
    // it starts at 9, so the marker at 0 stays as text. A size of 100 in a 6-byte buffer is cut to
    // 5 characters plus the terminator.
    struct {
        const char *name;
        std::string text;
        long size;
        long bufferSize;
        std::string expected;
    } cases[] = {
        {"marker_line", "%!PS\nshow\n@\n", 12, 13, "%!PS\nshow\n"},
        {"first_marker_in_the_tail_wins", "ab@cd@", 6, 7, "ab"},
        {"no_marker_terminates_at_size", "abcdef", 6, 7, "abcdef"},
        {"marker_before_the_last_32_bytes_is_text", "@" + std::string(40, 'x'), 41, 42,
         "@" + std::string(40, 'x')},
        {"marker_within_the_last_32", std::string(40, 'x') + "@" + std::string(20, 'y'), 61, 62,
         std::string(40, 'x')},
        {"size_beyond_buffer_stays_inside", "abcdef", 100, 6, "abcde"},
        {"size_smaller_than_text", "abcdef", 3, 7, "abc"},
    };
    for (auto &c : cases) {
        // Four guard bytes follow the stated buffer size. The loop at the end checks that the
        // terminator never lands in them.
        std::vector<char> buffer(c.bufferSize + 4, 'Z');
        memcpy(buffer.data(), c.text.data(), std::min<size_t>(c.text.size(), c.bufferSize));
        char *out = lockAndTerminateResource(buffer.data(), c.size, c.bufferSize);
        // The text is terminated in place, so the returned pointer must be the one passed in.
        ASSERT_EQ(out, buffer.data()) << c.name;
        EXPECT_EQ(std::string(out), c.expected) << c.name;
        for (size_t i = c.bufferSize; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], 'Z') << c.name << " wrote past the buffer";
    }
    EXPECT_EQ(lockAndTerminateResource(nullptr, 10, 10), nullptr);
    char one[1] = {'x'};
    // A buffer of size 0 has no room even for the terminator, so the result is null and the byte
    // must not be touched.
    EXPECT_EQ(lockAndTerminateResource(one, 0, 0), nullptr);
    // With a single byte the terminator takes all the room: the size 5 is cut to 0 and the text
    // becomes empty.
    EXPECT_EQ(lockAndTerminateResource(one, 5, 1), one);
    EXPECT_EQ(one[0], 0);
}

// ---- strings: units, numbered messages, typed numbers ----

std::string repeat(char c, size_t n) { return std::string(n, c); }

// These strings must be defined before kStrings, which stores their c_str() pointers.
// Initialization within one source file runs in order of definition. Both are longer than the 78
// characters popMessage keeps.
const std::string kLongCaption = repeat('C', 100);
const std::string kLongLine = repeat('L', 100);

// A message group starts with a string holding its count, followed by the caption and then the
// text lines. The count includes the caption, so "2" means a caption and one line. Unit names
// start at 112 and short names at 120, in the order of unit codes 1 to 4.
const CWStringResource kStrings[] = {
    {112, "Inches"},
    {113, "Points"},
    {114, "Picas"},
    {115, "Centimeters"},
    {120, "in"},
    {121, "pt"},
    {122, "pi"},
    {123, "c"},
    {496, "2"},
    {497, "Korvo Curvewise"},
    {498, "The value entered is invalid."},
    {608, "3"},
    {609, "Korvo Curvewise"},
    {610, "Only three digits after the decimal are significant. "},
    {611, "Value will be rounded."},
    {700, "1"},
    {701, "Caption"},
    {702, "never shown"},
    {710, "11"},
    {711, "Caption"},
    {712, "a"}, {713, "b"}, {714, "c"}, {715, "d"}, {716, "e"}, {717, "f"},
    {718, "g"}, {719, "h"}, {720, "i"}, {721, "j"},
    {730, "0"},
    {731, "Caption"},
    {750, "2"},
    {751, "Caption"},
    {752, "Line only"},
    {760, "10"},
    {761, "Caption"},
    {762, "a"}, {763, "b"}, {764, "c"}, {765, "d"}, {766, "e"}, {767, "f"},
    {768, "g"}, {769, "h"}, {770, "i"},
    {780, "3"},
    {781, "Korvo Curvewise"},
    {782, "\"%s\" already "},
    {783, "exists. Overwrite %s?"},
    {790, "2"},
    {791, kLongCaption.c_str()},
    {792, kLongLine.c_str()},
    {800, "two"},
    {801, "Caption"},
    {802, "text"},
};

class WithStrings : public ::testing::Test {
protected:
    void SetUp() override {
        CWResourceTables tables = {};
        tables.strings = kStrings;
        tables.stringCount = (int)(sizeof kStrings / sizeof kStrings[0]);
        // Keeps a copy of the tables registered before the test, and the flag beside it tells an
        // absent registration from an empty one. TearDown needs both to put back exactly what was
        // there.
        previous_ = cwResources() ? *cwResources() : CWResourceTables{};
        hadPrevious_ = cwResources() != nullptr;
        cwRegisterResources(&tables);
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        // Clears answers left over from an earlier test, which would otherwise be given to this
        // test's first box.
        cwHookScriptAnswers({});
    }
    void TearDown() override {
        cwHookClearMessageBoxes();
        cwHookRecordMessageBoxes(false);
        // gtest still runs TearDown after an ASSERT leaves a test body early, so a simulated
        // allocation failure cannot carry over into later tests.
        cwHookFailAllocation(0);
        setDecimalDivider('.');
        cwRegisterResources(hadPrevious_ ? &previous_ : nullptr);
    }
    const std::vector<CWRecordedBox> &boxes() { return cwHookMessageBoxes(); }

private:
    CWResourceTables previous_ = {};
    bool hadPrevious_ = false;
};

TEST_F(WithStrings, UnitNamesComeFromTheStringTable) {
    const char *names[] = {"Inches", "Points", "Picas", "Centimeters"};
    const char *shortNames[] = {"in", "pt", "pi", "c"};
    char out[32];
    for (int units = 1; units <= 4; ++units) {
        EXPECT_EQ(getUnitName(0, units, out, sizeof out), (int)strlen(names[units - 1]));
        EXPECT_STREQ(out, names[units - 1]);
        getUnitShortName(0, units, out, sizeof out);
        EXPECT_STREQ(out, shortNames[units - 1]);
    }
    // The old text shows that an unknown unit clears the buffer as well as returning 0.
    strcpy(out, "stale");
    EXPECT_EQ(getUnitName(0, 5, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(getUnitShortName(0, 0, out, sizeof out), 0);
    // Four bytes hold three characters and the terminator. The result is the length actually
    // stored, 3, and not the full length of the name.
    EXPECT_EQ(getUnitName(0, UNITS_CENTIMETERS, out, 4), 3);
    EXPECT_STREQ(out, "Cen");
}

struct CountCase {
    const char *name;
    int id;
    bool shown;
    const char *text;
};
void PrintTo(const CountCase &c, std::ostream *os) { *os << c.name; }

// WithStrings is already a gtest fixture used by plain TEST_F tests, so the parameter comes in
// through WithParamInterface. Deriving from TestWithParam as well would bring in a second Test
// base.
class PopMessageCountTest : public WithStrings, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PopMessageCountTest, OnlyTwoToTenStringsAreShown) {
    const CountCase &c = GetParam();
    cwHookScriptAnswers({IDOK});
    int answer = popMessage(0, c.id, nullptr, 0, MB_OK);
    if (!c.shown) {
        // A malformed group is refused before any box appears, so the caller gets POP_MALFORMED
        // and not a button code.
        EXPECT_EQ(answer, POP_MALFORMED);
        EXPECT_TRUE(boxes().empty());
        return;
    }
    EXPECT_EQ(answer, IDOK);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, c.text);
    EXPECT_EQ(boxes()[0].caption, "Caption");
}

// The count must be from 2 to 10: at least a caption and one line, at most a caption and nine
// lines. Id 740 is absent from the table, and "two" is not a number. Lines are joined with nothing
// between them, so nine one-letter lines give "abcdefghi".
INSTANTIATE_TEST_SUITE_P(
    Table, PopMessageCountTest,
    ::testing::Values(CountCase{"count_one", 700, false, nullptr},
                      CountCase{"count_eleven", 710, false, nullptr},
                      CountCase{"count_zero", 730, false, nullptr},
                      CountCase{"missing_group", 740, false, nullptr},
                      CountCase{"count_not_digits", 800, false, nullptr},
                      CountCase{"count_two", 750, true, "Line only"},
                      CountCase{"count_ten_joins_nine_lines", 760, true, "abcdefghi"}),
    byName);

// Only the first %s is replaced, and the second stays in the text. The argument is copied as
// characters and never read as a format, so "%n" in a file name has no effect. A null argument
// leaves the placeholder, while an empty one removes it.
TEST_F(WithStrings, PopMessageFillsTheFirstPlaceholderLiterally) {
    struct {
        const char *name;
        const char *argument;
        int upcase;
        std::string expected;
    } cases[] = {
        {"upper_cased_file_name", "report.cwl", 1, "\"REPORT.CWL\" already exists. Overwrite %s?"},
        {"kept_case", "report.cwl", 0, "\"report.cwl\" already exists. Overwrite %s?"},
        {"percent_signs_shown_as_typed", "50% %s %d %n", 0,
         "\"50% %s %d %n\" already exists. Overwrite %s?"},
        {"no_argument_text_unchanged", nullptr, 1, "\"%s\" already exists. Overwrite %s?"},
        {"empty_argument", "", 0, "\"\" already exists. Overwrite %s?"},
    };
    for (auto &c : cases) {
        // Each case starts from an empty record, so that box 0 belongs to this call.
        cwHookClearMessageBoxes();
        popMessage(0, 780, c.argument, c.upcase, MB_OK);
        ASSERT_EQ(boxes().size(), 1u) << c.name;
        EXPECT_EQ(boxes()[0].text, c.expected) << c.name;
        EXPECT_EQ(boxes()[0].caption, "Korvo Curvewise") << c.name;
    }
}

TEST_F(WithStrings, PopMessageIsSystemModalAndAnswersTheBox) {
    cwHookScriptAnswers({IDNO});
    EXPECT_EQ(popMessage(0, 780, "a", 0, MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(boxes().size(), 1u);
    // popMessage adds MB_SYSTEMMODAL to the caller's style and keeps the button and icon bits.
    EXPECT_EQ(boxes()[0].style, (UINT)(MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL));
}

TEST_F(WithStrings, PopMessageBoundsCaptionLinesAndArgument) {
    popMessage(0, 790, nullptr, 0, MB_OK);
    ASSERT_EQ(boxes().size(), 1u);
    // Caption and lines are cut at 78 characters each, so the 100-character strings lose 22.
    EXPECT_EQ(boxes()[0].caption, repeat('C', 78));
    EXPECT_EQ(boxes()[0].text, repeat('L', 78));

    cwHookClearMessageBoxes();
    std::string huge = repeat('p', 10000);
    popMessage(0, 780, huge.c_str(), 0, MB_OK);
    ASSERT_EQ(boxes().size(), 1u);
    // An overlong argument is cut at POP_ARGUMENT_MAX, and the text after the placeholder must
    // still follow it complete.
    EXPECT_EQ(boxes()[0].text,
              "\"" + repeat('p', POP_ARGUMENT_MAX) + "\" already exists. Overwrite %s?");
}

TEST_F(WithStrings, PopMessageWithoutWorkMemoryShowsNothing) {
    cwHookFailAllocation(1);
    // When its work memory cannot be had, popMessage answers IDCANCEL, so a caller sees the same
    // result as for a cancelled box.
    EXPECT_EQ(popMessage(0, 750, nullptr, 0, MB_OK), IDCANCEL);
    cwHookFailAllocation(0);
    EXPECT_TRUE(boxes().empty());
}

struct NumberCase {
    const char *name;
    char separator;
    const char *text;
    int allowDecimal, allowMinus;
    int expected;
    const char *rewritten;
    int message;  // 0: no box
};
void PrintTo(const NumberCase &c, std::ostream *os) { *os << c.name; }

class CheckValidNumberTest : public WithStrings, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(CheckValidNumberTest, AcceptsOnlyWhatTheDialogAllows) {
    const NumberCase &c = GetParam();
    setDecimalDivider(c.separator);
    // checkValidNumber rewrites separators in place, so it needs a writable copy of the row's
    // literal.
    char text[32];
    strcpy(text, c.text);
    EXPECT_EQ(checkValidNumber(0, text, c.allowDecimal, c.allowMinus), c.expected);
    EXPECT_STREQ(text, c.rewritten);
    if (!c.message) {
        EXPECT_TRUE(boxes().empty());
        return;
    }
    ASSERT_EQ(boxes().size(), 1u);
    // The message number of the row is the group id in kStrings: 496 is the refusal and 608 the
    // notice about rounding. The mask 0xF0 picks the icon bits out of the style.
    if (c.message == 496) {
        EXPECT_EQ(boxes()[0].text, "The value entered is invalid.");
        EXPECT_EQ(boxes()[0].style & 0xF0, (UINT)MB_ICONEXCLAMATION);
    } else {
        EXPECT_EQ(boxes()[0].text,
                  "Only three digits after the decimal are significant. Value will be rounded.");
        EXPECT_EQ(boxes()[0].style & 0xF0, (UINT)MB_ICONINFORMATION);
    }
}

// More than three decimals bring the notice, but the number is still accepted. Decimals are
// counted from the last separator, so "1,2,3456" has four. Checking stops at the first bad
// character: in "1,5x,7" the comma before the x has already become a point and the one after it
// has not.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckValidNumberTest,
    ::testing::Values(
        NumberCase{"comma_four_decimals", ',', "1,2345", 1, 0, 1, "1.2345", 608},
        NumberCase{"comma_three_decimals", ',', "1,234", 1, 0, 1, "1.234", 0},
        NumberCase{"letter", ',', "1a", 1, 1, 0, "1a", 496},
        NumberCase{"minus_not_allowed", ',', "-5", 1, 0, 0, "-5", 496},
        NumberCase{"minus_allowed", '.', "-5", 0, 1, 1, "-5", 0},
        NumberCase{"minus_inside", '.', "5-", 0, 1, 0, "5-", 496},
        NumberCase{"separator_not_allowed", '.', "1.5", 0, 1, 0, "1.5", 496},
        NumberCase{"point_is_not_the_comma_separator", ',', "1.5", 1, 1, 0, "1.5", 496},
        NumberCase{"empty_is_valid", '.', "", 0, 0, 1, "", 0},
        NumberCase{"last_separator_counts", ',', "1,2,3456", 1, 0, 1, "1.2.3456", 608},
        NumberCase{"stops_at_first_invalid", ',', "1,5x,7", 1, 0, 0, "1.5x,7", 496}),
    byName);

TEST_F(WithStrings, FixFloatingNumberRewritesEverySeparator) {
    setDecimalDivider(',');
    char text[] = "1,5,25";
    // This function only replaces separators and does not judge the number, so text with two of
    // them is converted throughout.
    fixFloatingNumber(0, text);
    EXPECT_STREQ(text, "1.5.25");
}

// ---- hourglass ----

LRESULT plainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A main window holding a MainED in window word 0 and a drawing window with
// its own class cursor, as start-up leaves them.
class WaitCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        HINSTANCE inst = cwProgramInstance();
        // Window classes stay registered between tests in the same process, and registering the
        // same name again would fail, so it is done once.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc = {};
            wc.lpfnWndProc = plainWndProc;
            // Window word 0 holds the editor record's handle, so the class must reserve extra
            // bytes of pointer size.
            wc.cbWndExtra = 2 * sizeof(uintptr_t);
            wc.hInstance = inst;
            wc.hCursor = LoadCursor(0, IDC_ARROW);
            wc.lpszClassName = "CoreTestMain";
            ASSERT_TRUE(RegisterClass(&wc));
            wc.hCursor = LoadCursor(0, IDC_CROSS);
            wc.lpszClassName = "CoreTestDraw";
            ASSERT_TRUE(RegisterClass(&wc));
            registered = true;
        }
        main_ = CreateWindow("CoreTestMain", "Curvewise", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                             400, 300, 0, 0, inst, nullptr);
        ASSERT_TRUE(main_);
        draw_ = CreateWindow("CoreTestDraw", "", WS_CHILD | WS_VISIBLE, 20, 20, 200, 150, main_,
                             (HMENU)(uintptr_t)1, inst, nullptr);
        ASSERT_TRUE(draw_);
        // GHND gives a zero-filled block, so waitNesting starts at 0. The block is unlocked again
        // before its handle is stored in the window, and later users lock it for themselves.
        hEd_ = GlobalAlloc(GHND, sizeof(MainED));
        ASSERT_NE(hEd_, 0u);
        MainED *ed = static_cast<MainED *>(GlobalLock(hEd_));
        ed->hwndMain = main_;
        ed->hwndDraw = draw_;
        GlobalUnlock(hEd_);
        SetWindowWord(main_, 0, hEd_);
        cross_ = LoadCursor(0, IDC_CROSS);
        wait_ = LoadCursor(0, IDC_WAIT);
        arrow_ = LoadCursor(0, IDC_ARROW);
    }
    void TearDown() override {
        // The cursor belongs to the class, which outlives this window. An hourglass left by a
        // failed test would be the starting cursor of the next one. This must precede
        // DestroyWindow, which destroys the child draw_ too.
        if (draw_)
            SetClassWord(draw_, GCW_HCURSOR, (uintptr_t)cross_);
        if (main_) {
            // The handle is taken out of the window before the window is destroyed and the record
            // freed, so messages sent during destruction find no record.
            SetWindowWord(main_, 0, 0);
            DestroyWindow(main_);
        }
        if (hEd_)
            GlobalFree(hEd_);
    }
    int nesting() {
        // The record is locked only for the length of this call. -1 means that the window has no
        // record, which differs from a count of 0.
        MainEDLock ed(main_);
        return ed ? ed->waitNesting : -1;
    }
    HCURSOR drawClassCursor() { return (HCURSOR)GetClassWord(draw_, GCW_HCURSOR); }
    // Makes the last message read come from the given screen point.
    void lastMessageAt(POINT screen) {
        SetCursorPos(screen.x, screen.y);
        PostMessage(main_, WM_NULL, 0, 0);
        MSG msg;
        // Draining the queue makes a message retrieved at the new pointer position the last one.
        // GetMessagePos reports that position and not where the pointer is now.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        DWORD pos = GetMessagePos();
        // The position is packed as two 16-bit halves, which must be read as signed because screen
        // coordinates can be negative.
        ASSERT_EQ((int16_t)LOWORD(pos), screen.x);
        ASSERT_EQ((int16_t)HIWORD(pos), screen.y);
    }

    HWND main_ = 0, draw_ = 0;
    HGLOBAL hEd_ = 0;
    HCURSOR cross_ = 0, wait_ = 0, arrow_ = 0;
};

TEST_F(WaitCursorTest, NestedWaitsNeedAsManyGoAheads) {
    EXPECT_EQ(pleaseWait(draw_), 1);
    EXPECT_EQ(drawClassCursor(), wait_);
    EXPECT_EQ(GetCursor(), wait_);
    // The drawing window and the main window lead to the same record, so waits started from either
    // one share a single count.
    EXPECT_EQ(pleaseWait(main_), 1);
    EXPECT_EQ(nesting(), 2);

    // The first goAhead only lowers the count from 2 to 1, and the hourglass stays until the outer
    // wait ends as well.
    EXPECT_EQ(goAhead(draw_), 1);
    EXPECT_EQ(nesting(), 1);
    EXPECT_EQ(drawClassCursor(), wait_);
    EXPECT_EQ(GetCursor(), wait_);

    EXPECT_EQ(goAhead(draw_), 1);
    EXPECT_EQ(nesting(), 0);
    // The inner wait must not have saved the hourglass as the cursor to restore.
    EXPECT_EQ(drawClassCursor(), cross_);

    // A goAhead without a matching wait returns 0 and must not take the count below zero, or the
    // next wait would start out of step.
    EXPECT_EQ(goAhead(draw_), 0);
    EXPECT_EQ(nesting(), 0);
    EXPECT_EQ(drawClassCursor(), cross_);
}

TEST_F(WaitCursorTest, RestoredCursorFollowsThePointer) {
    RECT client;
    GetClientRect(draw_, &client);
    POINT inside = {client.right / 2, client.bottom / 2};
    ClientToScreen(draw_, &inside);
    // The drawing window begins at (20, 20) in the main window's client area, so (5, 5) lies in
    // the main window but outside the drawing window.
    POINT outside = {5, 5};
    ClientToScreen(main_, &outside);
    struct {
        const char *name;
        POINT at;
        HCURSOR expected;
    } cases[] = {{"over_drawing_window", inside, cross_}, {"elsewhere", outside, arrow_}};
    for (auto &c : cases) {
        pleaseWait(main_);
        // The message must be read between the wait and the go-ahead, because goAhead picks the
        // cursor from the last message position: the drawing window's own cross over that window,
        // the arrow elsewhere.
        lastMessageAt(c.at);
        ASSERT_EQ(goAhead(main_), 1) << c.name;
        EXPECT_EQ(GetCursor(), c.expected) << c.name;
    }
}

TEST_F(WaitCursorTest, WindowWithoutEditorRecordDoesNothing) {
    // With window word 0 empty there is no place to keep the count, so both calls return 0 and
    // leave the class cursor alone.
    SetWindowWord(main_, 0, 0);
    EXPECT_EQ(pleaseWait(draw_), 0);
    EXPECT_EQ(drawClassCursor(), cross_);
    EXPECT_EQ(goAhead(draw_), 0);
    // Puts the handle back so that nesting() can read the record and show that neither call
    // changed it.
    SetWindowWord(main_, 0, hEd_);
    EXPECT_EQ(nesting(), 0);
}

}  // namespace
