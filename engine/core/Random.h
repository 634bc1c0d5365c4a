// Seeded uniform random numbers: integer ranges exclude the top, float ranges include it.
#pragma once

#include <cstdint>
#include <random>

namespace sb {

class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Uniform in [min, max); returns min when the range is empty.
    int range(int min, int maxExclusive);
    // Uniform in [min, max].
    float range(float min, float maxInclusive);
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 gen_;
};

} // namespace sb
