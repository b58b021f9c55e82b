/*
 * Holds the scalar rows of the effect kernels and the switch between tables. effectKernels()
 * answers whichever table the KernelChoice holds, avx2EffectKernels() only the AVX2 one, and
 * useEffectKernels() overrides the choice. The scalar rows step pixel by pixel, so they set the
 * pixels a wider table has to match.
 */
#include "effects/effect_kernels.h"

#include "effects/grid_pixels.h"
#include "sequencer/kernel_choice.h"

namespace {

void shadedRowScalar(uint32_t* out, int split, const ShadedSpan& a, const ShadedSpan& b, const uint32_t* texels)
{
    drawShadedPixels(out, split, a, texels);
    // Span b counts its steps from out[split], not from out[0].
    drawShadedPixels(out + split, 8 - split, b, texels);
}

void plainRowScalar(uint32_t* out, int32_t u, int32_t v, int32_t du, int32_t dv, const uint32_t* texels)
{
    for (int col = 0; col < 8; ++col) {
        out[col] = texelAt(texels, u, v);
        u = wrapAdd(u, du);
        v = wrapAdd(v, dv);
    }
}

void tunnelRowScalar(uint32_t* out, const uint8_t* angles, const uint8_t* depths, int n, uint8_t turn,
                     const uint32_t* texels, int texWidth)
{
    for (int k = 0; k < n; ++k) {
        // The uint8_t casts wrap row and column to 0..255: depth 240 gives row (240 + 42) & 255 =
        // 26.
        const unsigned row = static_cast<uint8_t>(depths[k] + 42);
        const unsigned col = static_cast<uint8_t>(angles[k] + turn);
        out[k] = texels[row * static_cast<unsigned>(texWidth) + col];
    }
}

} // namespace

const EffectKernels& scalarEffectKernels()
{
    static const EffectKernels kernels{"scalar", shadedRowScalar, plainRowScalar, tunnelRowScalar};
    return kernels;
}

const EffectKernels& avx2EffectKernelsUnchecked();

namespace {

KernelChoice<EffectKernels> choice{avx2EffectKernelsUnchecked, scalarEffectKernels};

} // namespace

const EffectKernels* avx2EffectKernels() { return choice.avx2(); }

const EffectKernels& effectKernels() { return choice.get(); }

void useEffectKernels(const EffectKernels& kernels) { choice.use(kernels); }
