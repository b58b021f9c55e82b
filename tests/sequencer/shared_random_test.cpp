// The shared random sequence against the C library's own rand().
#include <gtest/gtest.h>

#include <cstdlib>

#include "sequencer/shared_random.h"

TEST(SharedRandom, GivesTheCLibrarysRandSequenceForEverySeed)
{
    // 0 counts as 1; seeds past 2^31 go negative inside the seeding.
    for (unsigned seed : {1u, 0u, 7u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        std::srand(seed);
        seedSharedRand(seed);
        // Several times round the ring, and far enough for the sums to wrap.
        for (int n = 0; n < 200000; ++n) {
            ASSERT_EQ(sharedRand(), std::rand()) << "seed " << seed << ", value " << n;
        }
    }
}

TEST(SharedRandom, RunsOfValuesContinueTheSameSequence)
{
    std::srand(3);
    seedSharedRand(3);
    // Runs shorter and longer than a block, and single calls in between.
    for (int n : {0, 1, 30, 31, 255, 256, 257, 1000, 5}) {
        forSharedRand(n, [](int value) { ASSERT_EQ(value, std::rand()); });
        ASSERT_EQ(sharedRand(), std::rand()) << "after a run of " << n;
    }
}
