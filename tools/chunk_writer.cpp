/*
 * Builds a 3DS file in one growing byte buffer, with a stack of offsets where still-open chunks
 * start. begin pushes an offset and writes the id with a zero length. end pops the innermost
 * offset and patches that length, so chunks close innermost first.
 */
#include "chunk_writer.h"

#include <cstring>
#include <stdexcept>

void ChunkWriter::begin(uint16_t id)
{
    open_.push_back(bytes_.size());
    u16(id);
    u32(0); // patched by end()
}

void ChunkWriter::end()
{
    if (open_.empty()) throw std::logic_error("chunk end without a begin");
    size_t start = open_.back();
    open_.pop_back();
    uint64_t length = bytes_.size() - start;
    if (length > UINT32_MAX) throw std::runtime_error("chunk too long for its 32-bit length");
    // Length counts from the id, so the 6 header bytes are included: an empty chunk gets 6, one
    // holding a u16 gets 8.
    for (int i = 0; i < 4; ++i) bytes_[start + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
}

void ChunkWriter::u16(uint16_t v)
{
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void ChunkWriter::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ChunkWriter::f32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void ChunkWriter::str(const std::string& s)
{
    if (s.find('\0') != std::string::npos) throw std::logic_error("a 3DS name cannot hold a zero byte");
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    bytes_.push_back(0);
}

const std::vector<uint8_t>& ChunkWriter::bytes() const
{
    if (!open_.empty()) throw std::logic_error("a chunk was left open");
    return bytes_;
}
