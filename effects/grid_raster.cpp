#include "effects/grid_raster.h"

#include <utility>

#include "sequencer/truncate.h"

namespace {

// Two's complement wrapping, as the 32-bit registers the fixed point was
// designed for.
inline int32_t wrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t toFixed(int32_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) << 16); }

inline uint32_t texelAt(const uint32_t* texels, int32_t u, int32_t v)
{
    return texels[((v >> 16) & 255) * 256 + ((u >> 16) & 255)];
}

// A triangle edge walked one row at a time: x, u, v and darkening in 16.16.
struct Edge {
    int32_t x = 0;
    int32_t u = 0;
    int32_t v = 0;
    int32_t dark = 0;
    int32_t dx = 0;
    int32_t du = 0;
    int32_t dv = 0;
    int32_t dd = 0;

    Edge(const GridVertex& from, const GridVertex& to)
        : x(toFixed(from.x)), u(toFixed(from.u)), v(toFixed(from.v)), dark(toFixed(from.dark))
    {
        const int h = to.y - from.y;
        if (h > 0) {
            dx = toFixed(wrapSub(to.x, from.x)) / h;
            du = toFixed(wrapSub(to.u, from.u)) / h;
            dv = toFixed(wrapSub(to.v, from.v)) / h;
            dd = toFixed(wrapSub(to.dark, from.dark)) / h;
        }
    }

    void step()
    {
        x = wrapAdd(x, dx);
        u = wrapAdd(u, du);
        v = wrapAdd(v, dv);
        dark = wrapAdd(dark, dd);
    }
};

// The edge with the smaller x is the left end; on equal x the long edge.
void spanBetween(uint32_t* pixels, int pitch, int y, const Edge& longEdge, const Edge& shortEdge,
                 const uint32_t* texels)
{
    const bool longIsLeft = longEdge.x <= shortEdge.x;
    const Edge& l = longIsLeft ? longEdge : shortEdge;
    const Edge& r = longIsLeft ? shortEdge : longEdge;
    drawGridSpan(pixels, pitch, l.x >> 16, r.x >> 16, y, l.u >> 16, r.u >> 16, l.v >> 16, r.v >> 16, l.dark, r.dark,
                 texels);
}

inline uint32_t darken(uint32_t texel, int dark)
{
    const int red = static_cast<int>((texel >> 16) & 255) - dark;
    const int green = static_cast<int>((texel >> 8) & 255) - dark;
    const int blue = static_cast<int>(texel & 255) - dark;
    return static_cast<uint32_t>((red > 0 ? red : 0) << 16 | (green > 0 ? green : 0) << 8 | (blue > 0 ? blue : 0));
}

} // namespace

void drawGridBlock8x8(uint32_t* pixels, int pitch, int x, int y, float uTL, float vTL, float uTR, float vTR,
                      float uBL, float vBL, float uBR, float vBR, const uint32_t* texels)
{
    int32_t uL = truncToInt(uTL * 65536.0f);
    int32_t vL = truncToInt(vTL * 65536.0f);
    const int32_t duL = truncToInt((uBL - uTL) * 65536.0f) >> 3;
    const int32_t dvL = truncToInt((vBL - vTL) * 65536.0f) >> 3;
    int32_t uR = truncToInt(uTR * 65536.0f);
    int32_t vR = truncToInt(vTR * 65536.0f);
    const int32_t duR = truncToInt((uBR - uTR) * 65536.0f) >> 3;
    const int32_t dvR = truncToInt((vBR - vTR) * 65536.0f) >> 3;
    for (int row = 0; row < 8; ++row) {
        const int32_t du = wrapSub(uR, uL) >> 3;
        const int32_t dv = wrapSub(vR, vL) >> 3;
        int32_t u = uL;
        int32_t v = vL;
        uint32_t* out = pixels + (y + row) * pitch + x;
        for (int col = 0; col < 8; ++col) {
            out[col] = texelAt(texels, u, v);
            u = wrapAdd(u, du);
            v = wrapAdd(v, dv);
        }
        uL = wrapAdd(uL, duL);
        vL = wrapAdd(vL, dvL);
        uR = wrapAdd(uR, duR);
        vR = wrapAdd(vR, dvR);
    }
}

void drawGridTriangle(uint32_t* pixels, int pitch, GridVertex a, GridVertex b, GridVertex c, const uint32_t* texels)
{
    // Sort by y; vertices with equal y keep their given order.
    if (b.y < a.y) {
        std::swap(a, b);
    }
    if (c.y < b.y) {
        std::swap(b, c);
        if (b.y < a.y) {
            std::swap(a, b);
        }
    }
    Edge longEdge(a, c);
    Edge shortEdge(a, b);
    for (int y = a.y; y < b.y; ++y) {
        spanBetween(pixels, pitch, y, longEdge, shortEdge, texels);
        longEdge.step();
        shortEdge.step();
    }
    shortEdge = Edge(b, c);
    for (int y = b.y; y < c.y; ++y) {
        spanBetween(pixels, pitch, y, longEdge, shortEdge, texels);
        longEdge.step();
        shortEdge.step();
    }
}

void drawGridSpan(uint32_t* pixels, int pitch, int xLeft, int xRight, int y, int uLeft, int uRight, int vLeft,
                  int vRight, int darkLeft, int darkRight, const uint32_t* texels)
{
    if (xLeft > xRight) {
        std::swap(xLeft, xRight);
        std::swap(uLeft, uRight);
        std::swap(vLeft, vRight);
        std::swap(darkLeft, darkRight);
    }
    const int n = xRight - xLeft;
    if (n <= 0) {
        return;
    }
    const int32_t du = toFixed(wrapSub(uRight, uLeft)) / n;
    const int32_t dv = toFixed(wrapSub(vRight, vLeft)) / n;
    const int32_t dd = toFixed(wrapSub(darkRight >> 16, darkLeft >> 16)) / n;
    int32_t u = toFixed(uLeft);
    int32_t v = toFixed(vLeft);
    int32_t d = toFixed(darkLeft >> 16);
    uint32_t* out = pixels + y * pitch;
    for (int x = xLeft; x < xRight; ++x) {
        // Interpolating between darkenings of 0..255 stays in that range;
        // the clamp only guards callers that pass more.
        int dark = d >> 16;
        dark = dark < 0 ? 0 : (dark > 255 ? 255 : dark);
        out[x] = darken(texelAt(texels, u, v), dark);
        u = wrapAdd(u, du);
        v = wrapAdd(v, dv);
        d = wrapAdd(d, dd);
    }
}
