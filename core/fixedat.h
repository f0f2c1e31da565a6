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

// a * b in Fixed, rounded to nearest with halves away from zero; a product
// beyond the range gives 0x7FFFFFFF (positive) or 0x80000000 (negative).
Fixed fixmul(Fixed a, Fixed b);

// a / b as a Fixed ratio (a and b may be any common scale), rounded to
// nearest with halves away from zero. Overflow, or b == 0, saturates to
// 0x7FFFFFFF or 0x80000000 by the sign of a * b (b == 0: the sign of a;
// 0 / 0 gives 0x7FFFFFFF).
Fixed fixdiv(Fixed a, Fixed b);

// a * b / 2^30: the product of two Fract, or of a Fixed and a Fract giving a
// Fixed. Rounded half up on the magnitude, saturating like fixmul.
int32_t fracmul(int32_t a, int32_t b);

// A whole number as Fixed (v x 65536), defined for negative v too.
inline Fixed wholeFixed(int v) { return (Fixed)((uint32_t)v << 16); }
