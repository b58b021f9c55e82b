// The multiply-and-shift divisions against the division operators.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "sequencer/exact_division.h"

TEST(ExactDivision, DivideBy255MatchesTheDivisionForEverySixteenBitValue)
{
    for (uint32_t x = 0; x <= 0xFFFF; ++x) {
        ASSERT_EQ(divideBy255(x), x / 255u) << x;
    }
}

TEST(ExactDivision, RemainderMatchesTheOperatorWhereItIsClosestToFailing)
{
    // A quotient one too large would show first at the largest numerator of
    // a residue class, so for each divisor: the largest numerators of the
    // last residues below 2^31, the first ones, and the multiples around
    // the top.
    std::vector<int> divisors;
    for (int d = 1; d <= (1 << 18); ++d) {
        divisors.push_back(d);
        divisors.push_back(-d);
    }
    for (int b = 18; b <= 31; ++b) {
        const int64_t p = int64_t{1} << b;
        for (int64_t d : {p - 1, p, p + 1, p / 3 * 2 + 1}) {
            if (d <= INT_MAX) {
                divisors.push_back(static_cast<int>(d));
                divisors.push_back(static_cast<int>(-d));
            }
        }
    }
    divisors.push_back(INT_MIN);
    for (int d : divisors) {
        const Remainder remainder(d);
        const int64_t magnitude = d < 0 ? -int64_t{d} : d;
        const int64_t top = INT_MAX - INT_MAX % magnitude; // the last multiple
        for (int64_t r : {int64_t{0}, int64_t{1}, magnitude - 1, magnitude, top - 1, top, int64_t{INT_MAX},
                          top - magnitude - 1, top - magnitude + 1}) {
            if (r < 0 || r > INT_MAX) {
                continue;
            }
            const int v = static_cast<int>(r);
            ASSERT_EQ(remainder.of(v), v % d) << v << " % " << d;
        }
    }
}

TEST(ExactDivision, RemainderMatchesTheOperatorForTheNoisesModuli)
{
    // The noise's default modulus and the demo's, with numerators spread
    // over the whole range (one in 997).
    for (int d : {255, 192}) {
        const Remainder remainder(d);
        for (int64_t r = 0; r <= INT_MAX; r += 997) {
            ASSERT_EQ(remainder.of(static_cast<int>(r)), static_cast<int>(r) % d) << r << " % " << d;
        }
    }
}
