// Fixed-point arithmetic for page geometry.
//
// Fixed: 16 integer and 16 fraction bits, 0x00010000 is 1.0. Every page
// coordinate and length is a Fixed number of points (1/72 inch).
// Fract: 2 integer and 30 fraction bits, 0x40000000 is 1.0; sines, secants
// and interpolation factors.
//
// The operations round halves away from zero and saturate at 0x7FFFFFFF /
// 0x80000000 instead of wrapping, so that a runaway coordinate stays at the
// edge of the number range rather than reappearing on the other side.
#pragma once

#include <cstdint>

typedef int32_t Fixed;
typedef int32_t Fract;

enum : int32_t { FIXED_ONE = 0x00010000, FRACT_ONE = 0x40000000 };

// Selects the multiply and divide for the processor: fast non-zero asks for
// the 32-bit routines. Both requests are served by the same routines here,
// which give the 32-bit results; the flag is recorded for fixedFastSelected.
// Call once at start-up before any geometry is computed.
void InitFixed(int16_t fast);
int fixedFastSelected(void);

// The operations below are defined here, in line: every point of every glyph
// goes through them several times.
namespace fixedat {

inline Fixed saturate(bool negative) { return negative ? (Fixed)INT32_MIN : (Fixed)INT32_MAX; }

// |v| without the overflow of -INT32_MIN.
inline uint64_t magnitude(int32_t v) { return v < 0 ? (uint64_t)(-(int64_t)v) : (uint64_t)v; }

// Applies the sign to a magnitude known to be at most 2^31.
inline int32_t withSign(uint64_t m, bool negative) {
    return negative ? (int32_t)(-(int64_t)m) : (int32_t)m;
}

const uint64_t kMaxMagnitude = 0x7FFFFFFFu;

}  // namespace fixedat

// a * b in Fixed, rounded to nearest with halves away from zero; a product
// beyond the range gives 0x7FFFFFFF (positive) or 0x80000000 (negative).
inline Fixed fixmul(Fixed a, Fixed b) {
    int64_t p = (int64_t)a * (int64_t)b;
    // Adding 0x7FFF before the flooring shift rounds a negative product's
    // magnitude half up, as 0x8000 does for a positive one.
    p += p >= 0 ? 0x8000 : 0x7FFF;
    int64_t r = p >> 16;
    if (r > INT32_MAX)
        return (Fixed)INT32_MAX;
    if (r < INT32_MIN)
        return (Fixed)INT32_MIN;
    return (Fixed)r;
}

// a / b as a Fixed ratio (a and b may be any common scale), rounded to
// nearest with halves away from zero. Overflow, or b == 0, saturates to
// 0x7FFFFFFF or 0x80000000 by the sign of a * b (b == 0: the sign of a;
// 0 / 0 gives 0x7FFFFFFF).
inline Fixed fixdiv(Fixed a, Fixed b) {
    using namespace fixedat;
    bool negative = (a < 0) != (b < 0);
    if (b == 0)
        return saturate(a < 0);
    uint64_t ua = magnitude(a), ub = magnitude(b);
    // One quotient bit beyond the 16 fraction bits decides the rounding.
    uint64_t n = ua << 17;
    if ((n >> 32) >= ub)
        return saturate(negative);
    uint64_t q = n / ub;
    uint64_t m = q / 2 + (q & 1);
    if (m > kMaxMagnitude)
        return saturate(negative);
    return withSign(m, negative);
}

// a * b / 2^30: the product of two Fract, or of a Fixed and a Fract giving a
// Fixed. Rounded half up on the magnitude, saturating like fixmul.
inline int32_t fracmul(int32_t a, int32_t b) {
    using namespace fixedat;
    bool negative = (a < 0) != (b < 0);
    uint64_t p = magnitude(a) * magnitude(b);
    if (p & (1ull << 29))
        p += 1ull << 30;
    uint64_t m = p >> 30;
    if (m > kMaxMagnitude)
        return saturate(negative);
    return withSign(m, negative);
}

// A whole number as Fixed (v x 65536), defined for negative v too.
inline Fixed wholeFixed(int v) { return (Fixed)((uint32_t)v << 16); }
