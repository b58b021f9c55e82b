#pragma once

// Small files, written byte by byte, whose headers claim far more than they
// hold: pictures of huge declared sizes or chunks, MP3 files whose tags lie
// about their length. For tests of what loading such a file costs.

#include <zlib.h>

#include <cstdint>
#include <string>

namespace fixture {

inline void putU32(std::string& out, uint32_t v)
{
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// A whole PNG chunk: length, type, data and checksum.
inline std::string pngChunk(const char* type, const std::string& data)
{
    std::string body = std::string(type, 4) + data;
    std::string out;
    putU32(out, static_cast<uint32_t>(data.size()));
    out += body;
    putU32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                            static_cast<uInt>(body.size()))));
    return out;
}

// The signature and a header chunk: grey at `bitDepth` bits unless told.
inline std::string pngHead(uint32_t width, uint32_t height, int bitDepth, int colourType = 0)
{
    std::string ihdr;
    putU32(ihdr, width);
    putU32(ihdr, height);
    ihdr += static_cast<char>(bitDepth);
    ihdr += static_cast<char>(colourType);
    ihdr += std::string(3, '\0'); // deflate, adaptive filters, not interlaced
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
}

// A 1 x 1 picture followed by the start of an ancillary chunk that declares
// 2^31 - 1 bytes of data; the file ends after the chunk's type (41 bytes).
inline std::string pngWithHugeChunk(const char* type)
{
    std::string out = pngHead(1, 1, 8);
    putU32(out, 0x7FFFFFFFu);
    out += std::string(type, 4);
    return out;
}

// A 1-bit grey picture of width x height whose image data holds `rows` rows
// of zeros, each with its filter byte, compressed as one stream; a picture of
// all its rows is whole and valid.
inline std::string blackPng(uint32_t width, uint32_t height, uint32_t rows)
{
    const std::string raw(static_cast<size_t>(rows) * (1 + (width + 7) / 8), '\0');
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
    packed.resize(packedSize);
    return pngHead(width, height, 1) + pngChunk("IDAT", packed) + pngChunk("IEND", "");
}

// MPEG-1 Layer III frames at 128 kbps and 44.1 kHz, stereo: 417 bytes each,
// 1152 samples. All-zero side information and data decode to silence.
constexpr size_t kMp3FrameBytes = 417;
constexpr int kMp3FrameSamples = 1152;

inline std::string silentMp3Frames(int count)
{
    std::string frame("\xFF\xFB\x90\x00", 4);
    frame.resize(kMp3FrameBytes, '\0');
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += frame;
    }
    return out;
}

// An Info frame (the header that encoders put first) claiming `claimed`
// frames, then `real` silent frames.
inline std::string mp3WithInfoFrameClaiming(uint32_t claimed, int real)
{
    std::string info("\xFF\xFB\x90\x00", 4);
    info += std::string(32, '\0'); // side information of a stereo frame
    info += "Info";
    putU32(info, 1); // the frame count is present
    putU32(info, claimed);
    info.resize(kMp3FrameBytes, '\0');
    return info + silentMp3Frames(real);
}

// An ID3v2.4 tag header declaring the largest size there is (2^28 - 1
// bytes), then `real` silent frames in place of the tag's body.
inline std::string mp3WithId3TagClaiming256MiB(int real)
{
    return std::string("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10) + silentMp3Frames(real);
}

} // namespace fixture
