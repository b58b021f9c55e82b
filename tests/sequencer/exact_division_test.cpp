// The multiply-and-shift division against the division operator.
#include <gtest/gtest.h>

#include <cstdint>

#include "sequencer/exact_division.h"

TEST(ExactDivision, DivideBy255MatchesTheDivisionForEverySixteenBitValue)
{
    for (uint32_t x = 0; x <= 0xFFFF; ++x) {
        ASSERT_EQ(divideBy255(x), x / 255u) << x;
    }
}
