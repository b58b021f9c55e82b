#pragma once

#include <cstdint>

// The per-pixel rows of the 2D effects that cost the most: grid cells and
// the tunnel. One table per instruction set; the widest one the processor
// runs is chosen at first use, and every table gives the same pixels.
//
// Textures of the grid are 256 x 256 texels with a pitch of 256, addressed by
// the whole parts of 16.16 coordinates, wrapping: texel (v >> 16 & 255) *
// 256 + (u >> 16 & 255). Running values wrap as 32-bit registers do.

// A span of a shaded cell: start values and per-pixel steps, 16.16.
struct ShadedSpan {
    int32_t u = 0;
    int32_t v = 0;
    int32_t dark = 0;
    int32_t du = 0;
    int32_t dv = 0;
    int32_t dd = 0;
};

struct EffectKernels {
    const char* name;
    // The eight pixels of a shaded cell's row: out[0] to out[split - 1]
    // along span a, out[split] to out[7] along span b, split 0 to 8. Each
    // texel's red, green and blue lose the darkening (its whole part, held
    // to 0..255), down to 0; alpha becomes 0.
    void (*shadedRow)(uint32_t* out, int split, const ShadedSpan& a, const ShadedSpan& b,
                      const uint32_t* texels);
    // The eight pixels of a plain cell's row from (u, v) in steps of
    // (du, dv), texels copied unchanged.
    void (*plainRow)(uint32_t* out, int32_t u, int32_t v, int32_t du, int32_t dv, const uint32_t* texels);
    // n tunnel pixels: out[k] = texels[(depths[k] + 42 & 255) * texWidth +
    // (angles[k] + turn & 255)], the texture at least 256 x 256 and at most
    // 2^23 texels wide.
    void (*tunnelRow)(uint32_t* out, const uint8_t* angles, const uint8_t* depths, int n, uint8_t turn,
                      const uint32_t* texels, int texWidth);
};

const EffectKernels& effectKernels();
const EffectKernels& scalarEffectKernels();
// Null when the processor lacks AVX2.
const EffectKernels* avx2EffectKernels();
// Chooses the table effectKernels() answers (tests run every one).
void useEffectKernels(const EffectKernels& kernels);
