// Built with AVX2 enabled: reached only through avx2SpanKernels(), which
// checks the processor first in code built for the baseline. Eight pixels of
// a run at a time; a lane does what the plain loop does for its pixel.
#include <climits>
#include <immintrin.h>

#include "render/span_kernels.h"

namespace {

// One quantity stepped by repeated single-precision addition, eight pixels
// at a time. While a value stays within one binade and the step does not
// fall on a rounding tie, each addition moves it by the same rounded amount,
// so the eight values are guessed as first + k * that amount. The guess is
// then checked as the loop would have made it: every lane plus the step must
// give the next lane's bits. When the check fails (a binade crossed, a tie,
// a NaN) the eight are added up one at a time, and the amount is taken anew.
class Stepped {
public:
    Stepped(float first, float step) : step_(_mm256_set1_ps(step)), stepScalar_(step) { aim(first); }

    __m256 guess() const
    {
        // Lane 0 is the first value itself, whatever the offsets hold.
        return _mm256_blend_ps(_mm256_add_ps(first_, offsets_), first_, 1);
    }

    // All ones in lanes 0 to 6 where the guess holds: the lane plus the step
    // (given in stepped) is the next lane.
    __m256i holds(__m256 guess, __m256& stepped) const
    {
        stepped = _mm256_add_ps(guess, step_);
        const __m256i following =
            _mm256_permutevar8x32_epi32(_mm256_castps_si256(guess), _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7));
        return _mm256_cmpeq_epi32(_mm256_castps_si256(stepped), following);
    }

    // After a guess that held: the next eight start where lane 7 steps to.
    void moveOn(__m256 stepped) { first_ = _mm256_permutevar8x32_ps(stepped, _mm256_set1_epi32(7)); }

    // The values of the eight, after a check of several quantities failed.
    __m256 settle(__m256 guess, __m256 stepped)
    {
        if ((_mm256_movemask_ps(_mm256_castsi256_ps(holds(guess, stepped))) & 0x7F) == 0x7F) {
            moveOn(stepped);
            return guess;
        }
        alignas(32) float values[8];
        float value = _mm256_cvtss_f32(first_);
        for (float& v : values) {
            v = value;
            value += stepScalar_;
        }
        aim(value);
        return _mm256_load_ps(values);
    }

private:
    void aim(float first)
    {
        first_ = _mm256_set1_ps(first);
        const float moved = (first + stepScalar_) - first;
        offsets_ = _mm256_mul_ps(_mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_ps(moved));
    }

    __m256 first_;
    __m256 offsets_;
    __m256 step_;
    float stepScalar_;
};

// The values of the next eight pixels of each quantity, checked together.
template <int N>
void nextValues(Stepped (&stepped)[N], __m256 (&values)[N])
{
    __m256 next[N];
    __m256i held = _mm256_set1_epi32(-1);
    for (int i = 0; i < N; ++i) {
        values[i] = stepped[i].guess();
        held = _mm256_and_si256(held, stepped[i].holds(values[i], next[i]));
    }
    if ((_mm256_movemask_ps(_mm256_castsi256_ps(held)) & 0x7F) == 0x7F) {
        for (int i = 0; i < N; ++i) {
            stepped[i].moveOn(next[i]);
        }
        return;
    }
    for (int i = 0; i < N; ++i) {
        values[i] = stepped[i].settle(values[i], next[i]);
    }
}

// Lanes 0 .. left - 1 all ones: the pixels of a block that lie in the run.
__m256i inRun(int left)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(left), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

void texturedRuns(const SpanRun* runs, int count, const SpanTexture& texture)
{
    // Runs of fewer than eight pixels on average go faster through the plain
    // loop: setting up three guessed quantities per run costs more than the
    // few pixels save. A texture too large for the 32-bit texel indices here
    // goes there too.
    long pixelCount = 0;
    for (const SpanRun* run = runs; run != runs + count; ++run) {
        pixelCount += run->count;
    }
    if (pixelCount < 8L * count || static_cast<long long>(texture.width) * (texture.maskV + 1LL) > INT_MAX) {
        scalarSpanKernels().textured(runs, count, texture);
        return;
    }
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 scaleU = _mm256_set1_ps(texture.scaleU);
    const __m256 scaleV = _mm256_set1_ps(texture.scaleV);
    const __m256i maskU = _mm256_set1_epi32(texture.maskU);
    const __m256i maskV = _mm256_set1_epi32(texture.maskV);
    const __m256i width = _mm256_set1_epi32(texture.width);
    const __m256i transparent = _mm256_set1_epi32(static_cast<int>(kTransparentTexel));
    const int* const texels = reinterpret_cast<const int*>(texture.texels);
    for (const SpanRun* run = runs; run != runs + count; ++run) {
        uint32_t* const line = run->line;
        float* const depth = run->depth;
        const int pixels = run->count;
        Stepped quantities[3] = {{run->at.q, run->step.q}, {run->at.u, run->step.u}, {run->at.v, run->step.v}};
        for (int x = 0; x < pixels; x += 8) {
            __m256 values[3];
            nextValues(quantities, values);
            const __m256 qs = values[0];
            const __m256 us = values[1];
            const __m256 vs = values[2];
            const __m256i inside = inRun(pixels - x);
            const __m256 stored = _mm256_maskload_ps(depth + x, inside);
            const __m256i nearer =
                _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(stored, qs, _CMP_GT_OQ)), inside);
            if (_mm256_testz_si256(nearer, nearer)) {
                continue;
            }
            const __m256 zz = _mm256_div_ps(one, qs);
            const __m256i tu =
                _mm256_and_si256(_mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(us, zz), scaleU)), maskU);
            const __m256i tv =
                _mm256_and_si256(_mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(vs, zz), scaleV)), maskV);
            const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(tv, width), tu);
            const __m256i texel = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texels, index, nearer, 4);
            const __m256i draw = _mm256_andnot_si256(_mm256_cmpeq_epi32(texel, transparent), nearer);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(line + x), draw, texel);
            _mm256_maskstore_ps(depth + x, draw, qs);
        }
    }
}

void solidRuns(const SpanRun* runs, int count, uint32_t colour)
{
    const __m256i fill = _mm256_set1_epi32(static_cast<int>(colour));
    for (const SpanRun* run = runs; run != runs + count; ++run) {
        uint32_t* const line = run->line;
        float* const depth = run->depth;
        const int pixels = run->count;
        Stepped quantities[1] = {{run->at.q, run->step.q}};
        for (int x = 0; x < pixels; x += 8) {
            __m256 values[1];
            nextValues(quantities, values);
            const __m256 qs = values[0];
            const __m256i inside = inRun(pixels - x);
            const __m256 stored = _mm256_maskload_ps(depth + x, inside);
            const __m256i nearer =
                _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(stored, qs, _CMP_GT_OQ)), inside);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(line + x), nearer, fill);
            _mm256_maskstore_ps(depth + x, nearer, qs);
        }
    }
}

} // namespace

const SpanKernels& avx2SpanKernelsUnchecked()
{
    static const SpanKernels kernels = {"avx2", texturedRuns, solidRuns};
    return kernels;
}
