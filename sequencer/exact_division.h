#pragma once

#include <bit>
#include <cstdint>

// Integer divisions of the per-pixel loops done as a multiplication and a
// shift, with the quotients of the division itself (the tests check them).

// x / 255 for every x of 0 to 65535 (a product of two bytes, say):
// 0x8081 / 2^23 exceeds 1/255 by less than 1/(255 x 2^16), too little to
// carry any x of that range past the next multiple of 255.
constexpr uint32_t divideBy255(uint32_t x) { return (x * 0x8081u) >> 23; }

// r % d for a divisor fixed beforehand and any r of 0 to 2^31 - 1, as the
// C++ operator gives it (a negative d divides as its magnitude does, since
// r is not negative). With k = 31 + ceil(log2 |d|) and m = floor(2^k / |d|)
// + 1, m |d| exceeds 2^k by at most |d|, so r m / 2^k exceeds r / |d| by
// less than r / 2^k < 1 / |d|: the quotient (r m) >> k is never one too
// many. m stays below 2^32 + 1, so r m fits in 64 bits.
class Remainder {
public:
    // d must not be 0.
    explicit constexpr Remainder(int d)
        : divisor_(d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d)),
          shift_(31 + static_cast<int>(std::bit_width(divisor_ - 1))),
          multiplier_((uint64_t{1} << shift_) / divisor_ + 1)
    {
    }

    constexpr int of(int r) const
    {
        const uint64_t q = (static_cast<uint64_t>(r) * multiplier_) >> shift_;
        return static_cast<int>(static_cast<uint32_t>(r) - static_cast<uint32_t>(q) * divisor_);
    }

private:
    uint32_t divisor_;
    int shift_;
    uint64_t multiplier_;
};
