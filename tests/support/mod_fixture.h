#pragma once

// Writes a small 4-channel ProTracker module for tests: one pattern of 64
// rows at speed 6 and 125 BPM (7.68 seconds), a square wave on every
// channel from the first row.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace fixture {

constexpr double kModSeconds = 64 * 6 * 2.5 / 125; // rows x ticks per row x seconds per tick

inline bool writeSquareMod(const std::string& path)
{
    constexpr int kSampleBytes = 32;
    std::vector<uint8_t> mod(1084, 0);
    const std::string title = "square";
    std::copy(title.begin(), title.end(), mod.begin());
    // Sample 1: its length, volume and loop over the whole wave, in words.
    uint8_t* sample = mod.data() + 20;
    sample[23] = kSampleBytes / 2;
    sample[25] = 64;
    sample[29] = kSampleBytes / 2;
    mod[950] = 1;   // one entry in the order list: pattern 0
    mod[951] = 127; // restart byte, as ProTracker writes it
    mod[1080] = 'M';
    mod[1081] = '.';
    mod[1082] = 'K';
    mod[1083] = '.';
    // Row 0: sample 1 at period 428 on each channel; the first sets speed 6,
    // the second tempo 125.
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    const uint8_t effects[4][2] = {{0xF, 6}, {0xF, 125}, {0, 0}, {0, 0}};
    for (int c = 0; c < 4; ++c) {
        uint8_t* cell = pattern.data() + c * 4;
        cell[0] = 428 >> 8;
        cell[1] = 428 & 0xFF;
        cell[2] = static_cast<uint8_t>(0x10 | effects[c][0]);
        cell[3] = effects[c][1];
    }
    mod.insert(mod.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < kSampleBytes; ++i) {
        mod.push_back(i < kSampleBytes / 2 ? 0x40 : 0xC0);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(mod.data()), static_cast<std::streamsize>(mod.size()));
    return static_cast<bool>(out);
}

} // namespace fixture
