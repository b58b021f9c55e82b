#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the chunk framing of a 3DS file: each chunk is a 16-bit id, a
// 32-bit length that counts its 6 header bytes, its own fields and its
// sub-chunks, all little-endian. Chunks nest by begin/end pairs; end writes
// the length once the chunk's contents are known.
class ChunkWriter {
public:
    void begin(uint16_t id);
    void end();

    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v);
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v);
    void f32(float v);
    // The text and its terminating zero byte.
    void str(const std::string& s);

    // The finished file; every chunk must have been ended.
    const std::vector<uint8_t>& bytes() const;

private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> open_;
};
