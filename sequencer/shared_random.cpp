#include "sequencer/shared_random.h"

namespace shared_random {

namespace {

constexpr int32_t kModulus = 0x7FFFFFFF;

// The C library's seeding: the ring filled by the minimal standard
// generator (16807 x modulo 2^31 - 1, worked without overflow as the
// library does), then 310 values drawn and dropped.
constexpr State seeded(unsigned seed)
{
    State s{};
    if (seed == 0) {
        seed = 1;
    }
    int32_t word = static_cast<int32_t>(seed);
    s.ring[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < kLag; ++i) {
        const int64_t hi = word / 127773;
        const int64_t lo = word % 127773;
        word = static_cast<int32_t>(16807 * lo - 2836 * hi);
        if (word < 0) {
            word += kModulus;
        }
        s.ring[i] = static_cast<uint32_t>(word);
    }
    s.next = kShort;
    for (int k = 0; k < 10 * kLag; ++k) {
        advance(s);
    }
    return s;
}

} // namespace

// Worked out by the compiler, so it holds before any code runs.
constinit State state = seeded(1);

} // namespace shared_random

void seedSharedRand(unsigned seed) { shared_random::state = shared_random::seeded(seed); }
