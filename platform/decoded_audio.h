#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Sound decoded in full into memory as interleaved 16-bit stereo frames, at
// its own rate, so that a byte position is an index into it.
struct DecodedAudio {
    int rate = 0;
    std::vector<int16_t> samples; // two per frame: left, right
    uint64_t frameCount() const { return samples.size() / 2; }

    // Reserves room for `frames` frames, or for what `maxBytes` holds if
    // that is less.
    void reserveFrames(uint64_t frames, uint64_t maxBytes)
    {
        samples.reserve(static_cast<size_t>(std::min(frames * 2, maxBytes / 2)));
    }
    // Appends `count` samples; the buffer doubles as it fills, but never
    // past what `maxBytes` holds. False, changing nothing, when the sound
    // would pass `maxBytes`.
    bool append(const int16_t* data, size_t count, uint64_t maxBytes)
    {
        const uint64_t cap = maxBytes / 2;
        const size_t old = samples.size();
        if (old + static_cast<uint64_t>(count) > cap) {
            return false;
        }
        if (old + count > samples.capacity()) {
            const uint64_t doubled = std::max<uint64_t>(old + count, samples.capacity() * uint64_t{2});
            samples.reserve(static_cast<size_t>(std::min(doubled, cap)));
        }
        samples.insert(samples.end(), data, data + count);
        return true;
    }
};

// FileOpen: the file cannot be read. Format: the file is not of the kind
// the decoder reads, or holds no sound. TooLong: the decoded sound would not
// fit the limit given. NoMemory: it would, but the memory at hand is short.
enum class DecodeResult { Ok, FileOpen, Format, TooLong, NoMemory };
