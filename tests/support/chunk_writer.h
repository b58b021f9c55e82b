#pragma once

// Builds 3DS files in tests: a chunk is an id, a little-endian body of
// fields and nested chunks in the order they are added, and a length that
// covers header and body unless a test forces another one.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

class Chunk {
public:
    explicit Chunk(uint16_t id) : id_(id) {}

    Chunk& u8(uint8_t v)
    {
        body_.push_back(v);
        return *this;
    }
    Chunk& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    Chunk& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    Chunk& f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u32(bits);
    }
    Chunk& vec(float x, float y, float z) { return f32(x).f32(y).f32(z); }
    // The text and its terminating zero.
    Chunk& str(const std::string& s)
    {
        body_.insert(body_.end(), s.begin(), s.end());
        return u8(0);
    }
    Chunk& raw(const Bytes& b)
    {
        body_.insert(body_.end(), b.begin(), b.end());
        return *this;
    }
    Chunk& add(const Chunk& child) { return raw(child.bytes()); }
    // A length field that does not match the body.
    Chunk& length(uint32_t forced)
    {
        length_ = forced;
        return *this;
    }

    Bytes bytes() const
    {
        Bytes out;
        const uint32_t length = length_.value_or(static_cast<uint32_t>(body_.size() + 6));
        for (int i = 0; i < 2; ++i) {
            out.push_back(static_cast<uint8_t>(id_ >> (8 * i)));
        }
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(length >> (8 * i)));
        }
        out.insert(out.end(), body_.begin(), body_.end());
        return out;
    }

private:
    uint16_t id_;
    Bytes body_;
    std::optional<uint32_t> length_;
};

inline bool writeBytes(const std::string& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

inline std::string readText(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(file);
    }
    return text;
}

} // namespace fixture
