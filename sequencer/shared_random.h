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

// n values of the shared sequence, handed in turn to use: the same as n
// calls of sharedRand, with the state held locally meanwhile so that the
// loop does not reload it past every store of the caller's.
template <class Use>
void forSharedRand(int n, Use&& use)
{
    shared_random::State local = shared_random::state;
    for (int k = 0; k < n; ++k) {
        use(static_cast<int>(shared_random::advance(local) >> 1));
    }
    shared_random::state = local;
}

// Restarts the sequence as srand(seed) restarts rand(); a seed of 0 counts
// as 1.
void seedSharedRand(unsigned seed);
