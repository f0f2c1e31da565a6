/*
 * Holds one start-up flag, which the inline arithmetic never consults.
 */
#include "core/fixedat.h"

namespace {

int16_t fastFixed = 0;

}  // namespace

void InitFixed(int16_t fast) {
    fastFixed = fast;
}

int fixedFastSelected(void) {
    return fastFixed != 0;
}

