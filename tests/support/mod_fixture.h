#pragma once

// Writes small 4-channel ProTracker modules for tests: one pattern of 64
// rows, a square wave on every channel from the first row. The default is
// speed 6 at 125 BPM, played once (7.68 seconds).

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace fixture {

constexpr double kModSeconds = 64 * 6 * 2.5 / 125; // rows x ticks per row x seconds per tick

// `orders` entries in the order list (1 to 128), each playing the one
// pattern; speed up to 31, tempo 32 to 255 BPM.
inline std::vector<uint8_t> squareModBytes(int speed = 6, int tempo = 125, int orders = 1)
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
    mod[950] = static_cast<uint8_t>(orders); // entries of the order list, all pattern 0
    mod[951] = 127; // restart byte, as ProTracker writes it
    mod[1080] = 'M';
    mod[1081] = '.';
    mod[1082] = 'K';
    mod[1083] = '.';
    // Row 0: sample 1 at period 428 on each channel; the first sets the
    // speed, the second the tempo.
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    const uint8_t effects[4][2] = {
        {0xF, static_cast<uint8_t>(speed)}, {0xF, static_cast<uint8_t>(tempo)}, {0, 0}, {0, 0}};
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
    return mod;
}

inline bool writeSquareMod(const std::string& path)
{
    const std::vector<uint8_t> mod = squareModBytes();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(mod.data()), static_cast<std::streamsize>(mod.size()));
    return static_cast<bool>(out);
}

} // namespace fixture
