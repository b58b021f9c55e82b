#pragma once

#include <cstdint>

// Channel access on packed 0xAARRGGBB pixels.
constexpr int redOf(uint32_t c) { return static_cast<int>((c >> 16) & 255); }
constexpr int greenOf(uint32_t c) { return static_cast<int>((c >> 8) & 255); }
constexpr int blueOf(uint32_t c) { return static_cast<int>(c & 255); }
constexpr int alphaOf(uint32_t c) { return static_cast<int>(c >> 24); }

// Byte-wise unsigned saturating add and subtract of two packed words: each of
// the four bytes on its own, clamped to 0..255. Branch-free, so loops over
// whole buffers vectorise to the packed-byte saturating instructions.
inline uint32_t addBytesSat(uint32_t a, uint32_t b)
{
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t s = ((a >> shift) & 255u) + ((b >> shift) & 255u);
        s = s > 255u ? 255u : s;
        r |= s << shift;
    }
    return r;
}

inline uint32_t subBytesSat(uint32_t a, uint32_t b)
{
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t x = (a >> shift) & 255u;
        uint32_t y = (b >> shift) & 255u;
        r |= (x > y ? x - y : 0u) << shift;
    }
    return r;
}

// p[i] = p[i] + colour (saturated per byte, alpha included).
inline void addPixelSat(uint32_t* p, int i, uint32_t colour) { p[i] = addBytesSat(p[i], colour); }
// p[i] = p[i] - colour (saturated per byte at 0, alpha included).
inline void subPixelSat(uint32_t* p, int i, uint32_t colour) { p[i] = subBytesSat(p[i], colour); }
inline void addSat(uint32_t* p, uint32_t colour) { *p = addBytesSat(*p, colour); }
inline void subSat(uint32_t* p, uint32_t colour) { *p = subBytesSat(*p, colour); }

// A colour as three separate ints.
struct Colour {
    int r = 0;
    int g = 0;
    int b = 0;

    Colour() = default;
    explicit Colour(uint32_t packed) : r(redOf(packed)), g(greenOf(packed)), b(blueOf(packed)) {}
    Colour(int red, int green, int blue) : r(red), g(green), b(blue) {}

    uint32_t pack() const
    {
        return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    }
    // Each channel times the factor, truncated toward zero.
    Colour scaled(float factor) const;
};

// Adds a colour at the fractional position (x, y) of a 512-wide buffer,
// split over the four surrounding pixels with bilinear weights. The caller
// keeps (x, y) at least one pixel inside the buffer.
void splatAdd(uint32_t* pixels, float x, float y, Colour c);
