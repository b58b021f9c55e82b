// Built with AVX2 enabled: reached only through avx2EffectKernels(), which
// checks the processor first in code built for the baseline. Eight pixels at
// a time: the running values of pixel k are the start plus k steps, which is
// what k wrapping additions give; texels are gathered.
#include <immintrin.h>

#include "effects/effect_kernels.h"

namespace {

// Lane numbers; made where used, since a constant at namespace scope would be
// built with AVX2 before any check ran.
inline __m256i lanes() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }

// The texel indices of eight 16.16 coordinate pairs.
inline __m256i texelIndex(__m256i u, __m256i v)
{
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i column = _mm256_and_si256(_mm256_srli_epi32(u, 16), byte);
    const __m256i row = _mm256_and_si256(_mm256_srli_epi32(v, 16), byte);
    return _mm256_or_si256(_mm256_slli_epi32(row, 8), column);
}

inline __m256i gather(const uint32_t* texels, __m256i index)
{
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), index, 4);
}

// start + step * k in every lane k.
inline __m256i along(__m256i start, __m256i step, __m256i k)
{
    return _mm256_add_epi32(start, _mm256_mullo_epi32(step, k));
}

void shadedRowAvx2(uint32_t* out, int split, const ShadedSpan& a, const ShadedSpan& b, const uint32_t* texels)
{
    const __m256i splitAt = _mm256_set1_epi32(split);
    const __m256i lane = lanes();
    const __m256i inA = _mm256_cmpgt_epi32(splitAt, lane);
    // The pixel's place in its own span.
    const __m256i k = _mm256_sub_epi32(lane, _mm256_andnot_si256(inA, splitAt));
    auto pick = [&](int32_t fromA, int32_t fromB) {
        return _mm256_blendv_epi8(_mm256_set1_epi32(fromB), _mm256_set1_epi32(fromA), inA);
    };
    const __m256i u = along(pick(a.u, b.u), pick(a.du, b.du), k);
    const __m256i v = along(pick(a.v, b.v), pick(a.dv, b.dv), k);
    const __m256i d = along(pick(a.dark, b.dark), pick(a.dd, b.dd), k);
    __m256i dark = _mm256_srai_epi32(d, 16);
    dark = _mm256_min_epi32(_mm256_max_epi32(dark, _mm256_setzero_si256()), _mm256_set1_epi32(255));
    // The darkening in each colour byte; the saturating byte subtraction
    // stops each channel at 0.
    const __m256i darkBytes = _mm256_mullo_epi32(dark, _mm256_set1_epi32(0x010101));
    const __m256i texel = gather(texels, texelIndex(u, v));
    const __m256i shaded = _mm256_and_si256(_mm256_subs_epu8(texel, darkBytes), _mm256_set1_epi32(0x00FFFFFF));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), shaded);
}

void plainRowAvx2(uint32_t* out, int32_t u, int32_t v, int32_t du, int32_t dv, const uint32_t* texels)
{
    const __m256i us = along(_mm256_set1_epi32(u), _mm256_set1_epi32(du), lanes());
    const __m256i vs = along(_mm256_set1_epi32(v), _mm256_set1_epi32(dv), lanes());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), gather(texels, texelIndex(us, vs)));
}

void tunnelRowAvx2(uint32_t* out, const uint8_t* angles, const uint8_t* depths, int n, uint8_t turn,
                   const uint32_t* texels, int texWidth)
{
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i offset = _mm256_set1_epi32(42);
    const __m256i turned = _mm256_set1_epi32(turn);
    const __m256i pitch = _mm256_set1_epi32(texWidth);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i angle = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(angles + k)));
        const __m256i depth = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(depths + k)));
        const __m256i row = _mm256_and_si256(_mm256_add_epi32(depth, offset), byte);
        const __m256i column = _mm256_and_si256(_mm256_add_epi32(angle, turned), byte);
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(row, pitch), column);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), gather(texels, index));
    }
    // The last few pixels, fewer than a block.
    scalarEffectKernels().tunnelRow(out + k, angles + k, depths + k, n - k, turn, texels, texWidth);
}

} // namespace

const EffectKernels& avx2EffectKernelsUnchecked()
{
    static const EffectKernels kernels{"avx2", shadedRowAvx2, plainRowAvx2, tunnelRowAvx2};
    return kernels;
}
