#pragma once

#include <cstdint>

// The one pseudo-random sequence of the demo, shared by the noise effect and
// the jittered wireframe: the sequence of the C library's rand() (glibc's
// additive feedback generator, x[n] = x[n - 3] + x[n - 31] modulo 2^32, each
// value shifted right by one) without the lock rand() takes on every call,
// which the noise effect pays once per pixel. Never seeded, it starts where
// srand(1) starts rand(), as an unseeded rand() does.
namespace shared_random {

constexpr int kLag = 31;    // the ring of the last 31 values
constexpr int kShort = 3;   // the nearer of the two values added

struct State {
    uint32_t ring[kLag];
    int next; // the ring entry the next value replaces: x[n - 31]
};

// Replaces the oldest value by its sum with the third newest and returns
// the sum.
constexpr uint32_t advance(State& s)
{
    const int i = s.next;
    const int near = i >= kShort ? i - kShort : i + (kLag - kShort);
    const uint32_t v = s.ring[i] + s.ring[near];
    s.ring[i] = v;
    s.next = i + 1 < kLag ? i + 1 : 0;
    return v;
}

extern State state;

} // namespace shared_random

// The next value of the shared sequence, 0 to 2^31 - 1.
inline int sharedRand() { return static_cast<int>(shared_random::advance(shared_random::state) >> 1); }

// n values of the sequence that `s` holds, handed in turn to use: the same
// as n calls of advance, worked out a block at a time in a straight run of
// the last 31 values and the new ones, without the ring's wrapping index.
template <class Use>
void forRandOf(shared_random::State& s, int n, Use&& use)
{
    using namespace shared_random;
    constexpr int kBlock = 256;
    uint32_t run[kLag + kBlock];
    for (int k = 0; k < kLag; ++k) {
        const int i = s.next + k;
        run[k] = s.ring[i < kLag ? i : i - kLag];
    }
    while (n > 0) {
        const int m = n < kBlock ? n : kBlock;
        for (int j = kLag; j < kLag + m; ++j) {
            run[j] = run[j - kLag] + run[j - kShort];
            use(static_cast<int>(run[j] >> 1));
        }
        for (int k = 0; k < kLag; ++k) {
            run[k] = run[m + k];
        }
        n -= m;
    }
    for (int k = 0; k < kLag; ++k) {
        s.ring[k] = run[k];
    }
    s.next = 0;
}

// n values of the shared sequence: the same as n calls of sharedRand.
template <class Use>
void forSharedRand(int n, Use&& use)
{
    forRandOf(shared_random::state, n, static_cast<Use&&>(use));
}

// Restarts the sequence as srand(seed) restarts rand(); a seed of 0 counts
// as 1.
void seedSharedRand(unsigned seed);
