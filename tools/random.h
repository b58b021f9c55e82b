#pragma once

#include <cstdint>

// A small seeded generator (SplitMix64). The standard distributions are not
// used anywhere in the generator: their output differs between library
// versions, and the assets must come out byte for byte the same.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t next64()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t next() { return static_cast<uint32_t>(next64() >> 32); }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next64() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Uniform in [-1, 1).
    float bipolar() { return static_cast<float>(uniform() * 2.0 - 1.0); }
    // Uniform integer in [0, n).
    int below(int n) { return static_cast<int>(uniform() * n); }

private:
    uint64_t state_;
};
