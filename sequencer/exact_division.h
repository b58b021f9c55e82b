#pragma once

#include <cstdint>

// x / 255 as a multiplication and a shift, for every x of 0 to 65535 (a
// product of two bytes, say): 0x8081 / 2^23 exceeds 1/255 by less than
// 1/(255 x 2^16), too little to carry any x of that range past the next
// multiple of 255.
constexpr uint32_t divideBy255(uint32_t x) { return (x * 0x8081u) >> 23; }
