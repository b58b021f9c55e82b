/*
 * Holds a scene file's bytes with a read position and a limit, and decodes little-endian fields
 * from them. Every typed read goes through read(), which copies only when the bytes fit before the
 * limit. Otherwise it yields zeros, moves the position to the limit, and flags end of input only
 * when the held bytes ran out. fill and assign reset the limit to all bytes held, and setLimit
 * narrows it to one chunk.
 */
#include "formats/chunk_input.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t littleEndian32(const uint8_t* b)
{
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

} // namespace

void ChunkInput::fill(std::FILE* file, uint64_t total)
{
    constexpr std::size_t kBlock = 64 * 1024;
    while (file != nullptr && bytes_.size() < total) {
        // Each pass asks for at most one 64 KiB block: for a total of 100000 with nothing held, it
        // reads 65536 and then 34464 bytes.
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kBlock, total - bytes_.size()));
        const std::size_t held = bytes_.size();
        bytes_.resize(held + want);
        const std::size_t got = std::fread(bytes_.data() + held, 1, want, file);
        // Drops the unread tail so bytes_ holds only what fread delivered; a short count means the
        // file ended or failed.
        bytes_.resize(held + got);
        if (got < want) {
            break;
        }
    }
    clearLimit();
}

void ChunkInput::assign(const uint8_t* data, std::size_t size)
{
    bytes_.assign(data, data + size);
    pos_ = 0;
    atEnd_ = false;
    clearLimit();
}

void ChunkInput::setLimit(uint64_t end)
{
    // With position 10 and 100 bytes held, end 200 gives a limit of 100, and end 5 gives a limit
    // of 10, so nothing can be read.
    limit_ = std::max(pos_, std::min<uint64_t>(end, bytes_.size()));
}

bool ChunkInput::fits(uint64_t n)
{
    if (n <= remaining()) {
        return true;
    }
    // Running past the limit but not past the held bytes is a chunk overrun, not the end of input.
    if (pos_ + n > bytes_.size()) {
        atEnd_ = true;
    }
    return false;
}

bool ChunkInput::read(void* out, std::size_t n)
{
    if (n <= remaining()) {
        std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    std::memset(out, 0, n);
    if (pos_ + n > bytes_.size()) {
        atEnd_ = true;
    }
    // max keeps a position that skip has already pushed beyond the limit.
    pos_ = std::max(pos_, limit_);
    return false;
}

uint8_t ChunkInput::u8()
{
    uint8_t b = 0;
    read(&b, 1);
    return b;
}

uint16_t ChunkInput::u16()
{
    uint8_t b[2];
    read(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ChunkInput::u32()
{
    uint8_t b[4];
    read(b, 4);
    return littleEndian32(b);
}

float ChunkInput::f32()
{
    const uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void ChunkInput::skip(int64_t n)
{
    if (n > 0) {
        pos_ += static_cast<uint64_t>(n);
    }
}

bool ChunkInput::holdsOnlyChunks(uint64_t end) const
{
    constexpr uint64_t kHeader = 6;
    if (end < pos_ || end > bytes_.size()) {
        return false;
    }
    uint64_t at = pos_;
    // Headers are 6 bytes with the size at offset 2; a tail shorter than 6 bytes leaves at short
    // of end, so the check fails.
    while (end - at >= kHeader) {
        const uint64_t size = littleEndian32(bytes_.data() + at + 2);
        if (size < kHeader || size > end - at) {
            return false;
        }
        at += size;
    }
    return at == end;
}

void ChunkInput::readString(std::string& out)
{
    out.clear();
    if (remaining() == 0) {
        atEnd_ = atEnd_ || pos_ >= bytes_.size();
        return;
    }
    const uint64_t end = pos_ + remaining();
    const uint8_t* start = bytes_.data() + pos_;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(start, 0, static_cast<std::size_t>(end - pos_)));
    if (zero != nullptr) {
        out.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(zero - start));
        pos_ += out.size() + 1;
        return;
    }
    out.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - pos_));
    pos_ = end;
    if (end >= bytes_.size()) {
        atEnd_ = true;
    }
}
