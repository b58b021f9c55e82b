// The grid cells' pixel arithmetic in scalar form, for the translation units
// built for the baseline instruction set (internal linkage, so no wider
// build of it can stand in for them).
#pragma once

#include <cstdint>

#include "effects/effect_kernels.h"

namespace {

// Two's complement wrapping. Texture coordinates in 16.16 grow without
// bound (a scroll adds to them every frame, a far ray hit lands thousands of
// texels out), so their sums can pass 32 bits; only the low 8 bits of the
// whole part pick a texel, and wrapping keeps those bits exact where a signed
// overflow would be undefined.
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

inline uint32_t darken(uint32_t texel, int dark)
{
    const int red = static_cast<int>((texel >> 16) & 255) - dark;
    const int green = static_cast<int>((texel >> 8) & 255) - dark;
    const int blue = static_cast<int>(texel & 255) - dark;
    return static_cast<uint32_t>((red > 0 ? red : 0) << 16 | (green > 0 ? green : 0) << 8 | (blue > 0 ? blue : 0));
}

// Pixels out[0] to out[n - 1] of a shaded span.
inline void drawShadedPixels(uint32_t* out, int n, ShadedSpan s, const uint32_t* texels)
{
    for (int x = 0; x < n; ++x) {
        // Interpolating between darkenings of 0..255 stays in that range;
        // the clamp only guards callers that pass more.
        int dark = s.dark >> 16;
        dark = dark < 0 ? 0 : (dark > 255 ? 255 : dark);
        out[x] = darken(texelAt(texels, s.u, s.v), dark);
        s.u = wrapAdd(s.u, s.du);
        s.v = wrapAdd(s.v, s.dv);
        s.dark = wrapAdd(s.dark, s.dd);
    }
}

} // namespace
