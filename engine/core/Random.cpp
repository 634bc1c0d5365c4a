/*
 * Maps raw 64-bit generator output to bounded integers and floats.
 */
#include "engine/core/Random.h"

namespace sb {

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = uint64_t(int64_t(maxExclusive) - min);
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t v;
    do v = gen_();
    while (v >= limit);
    return int(int64_t(min) + int64_t(v % span));
}

float Random::range(float min, float maxInclusive) {
    // The shift keeps 53 bits, which a double holds exactly; dividing by 2^53 - 1 lets u reach 1.
    double u = double(gen_() >> 11) / double((1ull << 53) - 1);
    return float(min + (maxInclusive - min) * u);
}

} // namespace sb
