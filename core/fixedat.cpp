#include "core/fixedat.h"

namespace {

int16_t fastFixed = 0;

const uint64_t kMaxMagnitude = 0x7FFFFFFFu;

Fixed saturate(bool negative) {
    return negative ? (Fixed)INT32_MIN : (Fixed)INT32_MAX;
}

// |v| without the overflow of -INT32_MIN.
uint64_t magnitude(int32_t v) {
    return v < 0 ? (uint64_t)(-(int64_t)v) : (uint64_t)v;
}

// Applies the sign to a magnitude known to be at most 2^31.
int32_t withSign(uint64_t m, bool negative) {
    return negative ? (int32_t)(-(int64_t)m) : (int32_t)m;
}

}  // namespace

void InitFixed(int16_t fast) {
    fastFixed = fast;
}

int fixedFastSelected(void) {
    return fastFixed != 0;
}

Fixed fixmul(Fixed a, Fixed b) {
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

Fixed fixdiv(Fixed a, Fixed b) {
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

int32_t fracmul(int32_t a, int32_t b) {
    bool negative = (a < 0) != (b < 0);
    uint64_t p = magnitude(a) * magnitude(b);
    if (p & (1ull << 29))
        p += 1ull << 30;
    uint64_t m = p >> 30;
    if (m > kMaxMagnitude)
        return saturate(negative);
    return withSign(m, negative);
}
