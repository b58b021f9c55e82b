#pragma once

#include <cstdint>
#include <vector>

// Sound decoded in full into memory as interleaved 16-bit stereo frames, at
// its own rate, so that a byte position is an index into it.
struct DecodedAudio {
    int rate = 0;
    std::vector<int16_t> samples; // two per frame: left, right
    uint64_t frameCount() const { return samples.size() / 2; }
};

// FileOpen: the file cannot be read. Format: the file is not of the kind
// the decoder reads, or holds no sound. TooLong: the decoded sound would not
// fit the limit given.
enum class DecodeResult { Ok, FileOpen, Format, TooLong };
