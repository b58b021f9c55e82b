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
