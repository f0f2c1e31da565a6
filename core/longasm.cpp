/*
 * Does signed arithmetic on unsigned values, where wrapping is defined; the recorded flag changes
 * no result.
 */
#include "core/longasm.h"

namespace {
int16_t fastLongmath = 0;
}

void InitLongmath(int16_t fast) {
    fastLongmath = fast;
}

int longmathFastSelected(void) {
    return fastLongmath != 0;
}

int32_t LONGMUL(int32_t a, int32_t b) {
    return (int32_t)((uint32_t)a * (uint32_t)b);
}

int32_t LONGDIV(int32_t divisor, int32_t dividend) {
    if (divisor == 0)
        return 0;
    // Widening first lets INT32_MIN be negated: INT32_MIN / -1 gives 2^31, which returns as
    // INT32_MIN.
    uint64_t ud = divisor < 0 ? (uint64_t)(-(int64_t)divisor) : (uint64_t)divisor;
    uint64_t un = dividend < 0 ? (uint64_t)(-(int64_t)dividend) : (uint64_t)dividend;
    uint32_t q = (uint32_t)(un / ud);
    if ((divisor < 0) != (dividend < 0))
        q = 0u - q;
    return (int32_t)q;
}
