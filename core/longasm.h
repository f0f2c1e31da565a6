// Plain 32-bit integer multiply and divide with the program's fixed rules:
// the multiply wraps, the divide by zero answers 0.
#pragma once

#include <cstdint>

// Records the processor flag (non-zero: 32-bit routines); the routines below
// give the 32-bit results either way. Call once at start-up.
void InitLongmath(int16_t fast);
int longmathFastSelected(void);

// The low 32 bits of a * b (wraps on overflow).
int32_t LONGMUL(int32_t a, int32_t b);

// dividend / divisor truncated toward zero; note the divisor comes first.
// 0 when divisor is 0; a quotient that does not fit (INT32_MIN / -1) is taken
// modulo 2^32.
int32_t LONGDIV(int32_t divisor, int32_t dividend);
