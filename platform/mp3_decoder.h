#pragma once

#include <cstdint>
#include <vector>

// A whole MP3 file decoded into memory as interleaved 16-bit stereo frames
// (mono files are doubled to two channels), at the file's own rate.
struct DecodedAudio {
    int rate = 0;
    std::vector<int16_t> samples; // two per frame: left, right
    uint64_t frameCount() const { return samples.size() / 2; }
};

enum class Mp3Result { Ok, FileOpen, Format, TooLong };

// Decodes every frame of the file. FileOpen: the file cannot be opened;
// errno keeps the system's reason. Format: not an MPEG audio file, or no
// frame could be decoded, or the sample rate changes inside it. TooLong: the
// decoded sound would pass `maxBytes` bytes.
Mp3Result decodeMp3File(const char* path, DecodedAudio& out, uint64_t maxBytes);
