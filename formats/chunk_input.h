#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The bytes of a scene file and a read position over them, with the
// little-endian field reads of the chunk reader.
//
// Reads stop at a limit: the end of the chunk being read, never beyond the
// bytes held. A field that does not fit reads as zero and moves the position
// to the limit, so a chunk whose fields run past its end is left there and
// the walk carries on after it. A read that runs out of bytes altogether
// sets the end-of-input indicator, as a file read that reaches the end does.
class ChunkInput {
public:
    // Appends the file's bytes until total bytes are held or the file ends.
    void fill(std::FILE* file, uint64_t total);
    // Replaces the bytes (for inputs held in memory).
    void assign(const uint8_t* data, std::size_t size);

    uint64_t position() const { return pos_; }
    uint64_t size() const { return bytes_.size(); }
    // Set once a read has wanted more bytes than the input holds.
    bool atEnd() const { return atEnd_; }

    // Reads may go up to end, cut to the bytes held, and never below the
    // position.
    void setLimit(uint64_t end);
    // Reads may go up to the end of the bytes held.
    void clearLimit() { limit_ = bytes_.size(); }
    // Bytes left before the limit.
    uint64_t remaining() const { return pos_ < limit_ ? limit_ - pos_ : 0; }

    // Whether n more bytes can be read before the limit. When they run past
    // the end of the input, the end-of-input indicator is set, as reading
    // them from a file would.
    bool fits(uint64_t n);
    // n bytes into out, or false (out zeroed) when they do not fit.
    bool read(void* out, std::size_t n);
    uint8_t u8();
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16();
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32();

    // Moves the position forward by n bytes, past the end of the bytes if
    // asked (a later read then finds the end); a negative n moves nothing,
    // so the walk can never go back over bytes it has read.
    void skip(int64_t n);

    // Whether the bytes from the position up to end are whole chunks one
    // after another: each at least a header long, none running past end, the
    // last ending at end exactly. Reads and moves nothing.
    bool holdsOnlyChunks(uint64_t end) const;

    // A zero-terminated string: the bytes up to the zero, which is consumed.
    // A string that meets the limit first ends there.
    void readString(std::string& out);

private:
    std::vector<uint8_t> bytes_;
    uint64_t pos_ = 0;
    uint64_t limit_ = 0;
    bool atEnd_ = false;
};
