// Built with AVX2 enabled: reached only through avx2SpanKernels(), which
// checks the processor first in code built for the baseline. Eight pixels of
// a run at a time; a lane does what the plain loop does for its pixel.
#include <algorithm>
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

    // The values of the eight, after a check of several quantities failed
    // (checked lanes: bit k for lane k and k + 1).
    __m256 settle(__m256 guess, __m256 stepped, int checked)
    {
        if ((_mm256_movemask_ps(_mm256_castsi256_ps(holds(guess, stepped))) & checked) == checked) {
            moveOn(stepped);
            return guess;
        }
        // Built in registers: a store of each and a load of all eight
        // would wait for the stores.
        const float v0 = _mm256_cvtss_f32(first_);
        const float v1 = v0 + stepScalar_;
        const float v2 = v1 + stepScalar_;
        const float v3 = v2 + stepScalar_;
        const float v4 = v3 + stepScalar_;
        const float v5 = v4 + stepScalar_;
        const float v6 = v5 + stepScalar_;
        const float v7 = v6 + stepScalar_;
        aim(v7 + stepScalar_);
        return _mm256_setr_ps(v0, v1, v2, v3, v4, v5, v6, v7);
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

// The values of the next eight pixels of each quantity, checked together;
// of a run with `left` pixels to go, so that only the lanes it draws (and,
// where it goes on, the last, which the next eight start from) need to hold.
template <int N>
void nextValues(Stepped (&stepped)[N], __m256 (&values)[N], int left)
{
    const int checked = left >= 8 ? 0x7F : left > 1 ? (1 << (left - 1)) - 1 : 0;
    __m256 next[N];
    __m256i held = _mm256_set1_epi32(-1);
    for (int i = 0; i < N; ++i) {
        values[i] = stepped[i].guess();
        held = _mm256_and_si256(held, stepped[i].holds(values[i], next[i]));
    }
    if ((_mm256_movemask_ps(_mm256_castsi256_ps(held)) & checked) == checked) {
        for (int i = 0; i < N; ++i) {
            stepped[i].moveOn(next[i]);
        }
        return;
    }
    for (int i = 0; i < N; ++i) {
        values[i] = stepped[i].settle(values[i], next[i], checked);
    }
}

// Lanes 0 .. left - 1 all ones: the pixels of a block that lie in the run.
__m256i inRun(int left)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(left), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// What the pixels of one block do once their q, u/z and v/z are known:
// the texel of each nearer pixel, drawn with its q unless transparent.
class TexturedBlock {
public:
    explicit TexturedBlock(const SpanTexture& texture)
        : scaleU_(_mm256_set1_ps(texture.scaleU)), scaleV_(_mm256_set1_ps(texture.scaleV)),
          maskU_(_mm256_set1_epi32(texture.maskU)), maskV_(_mm256_set1_epi32(texture.maskV)),
          width_(_mm256_set1_epi32(texture.width)), texels_(reinterpret_cast<const int*>(texture.texels))
    {
    }

    void draw(uint32_t* line, float* depth, __m256i nearer, __m256 qs, __m256 us, __m256 vs) const
    {
        const __m256 zz = _mm256_div_ps(_mm256_set1_ps(1.0f), qs);
        const __m256i tu =
            _mm256_and_si256(_mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(us, zz), scaleU_)), maskU_);
        const __m256i tv =
            _mm256_and_si256(_mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(vs, zz), scaleV_)), maskV_);
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(tv, width_), tu);
        const __m256i texel = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texels_, index, nearer, 4);
        const __m256i transparent = _mm256_set1_epi32(static_cast<int>(kTransparentTexel));
        const __m256i draw = _mm256_andnot_si256(_mm256_cmpeq_epi32(texel, transparent), nearer);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(line), draw, texel);
        _mm256_maskstore_ps(depth, draw, qs);
    }

private:
    __m256 scaleU_, scaleV_;
    __m256i maskU_, maskV_, width_;
    const int* texels_;
};

// The pixels of a block (those inside the run) whose depth cell is greater
// than their q.
__m256i nearerCells(const float* depth, __m256i inside, __m256 qs)
{
    const __m256 stored = _mm256_maskload_ps(depth, inside);
    return _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(stored, qs, _CMP_GT_OQ)), inside);
}

// Eight cells of a row at a time, one branch a row.
bool noneAbove(const float* cells, int pitch, int rows, int columns, float low)
{
    const __m256 limit = _mm256_set1_ps(low);
    const __m256i last = inRun(columns - (columns - 1) / 8 * 8);
    for (int r = 0; r < rows; ++r) {
        const float* row = cells + static_cast<long>(r) * pitch;
        __m256 above = _mm256_setzero_ps();
        int c = 0;
        for (; c + 8 < columns; c += 8) {
            above = _mm256_or_ps(above, _mm256_cmp_ps(_mm256_loadu_ps(row + c), limit, _CMP_GT_OQ));
        }
        const __m256 tail = _mm256_maskload_ps(row + c, last);
        above = _mm256_or_ps(above, _mm256_and_ps(_mm256_cmp_ps(tail, limit, _CMP_GT_OQ), _mm256_castsi256_ps(last)));
        if (!_mm256_testz_ps(above, above)) {
            return false;
        }
    }
    return true;
}

// The runs of up to eight pixels, one block each, are most of a small
// triangle's. Their depth tests come first, all of them, and only the runs
// with a nearer pixel go on to their texels: no branch per pixel, and none
// per run until then but the one that counts it in.
struct NearerRun {
    const SpanRun* run;
    __m256 qs;
    __m256i nearer;
};
constexpr int kRunsAtOnce = 64;

void texturedRuns(const SpanRun* runs, int count, const SpanTexture& texture)
{
    // A texture too large for the 32-bit texel indices here goes through
    // the plain loops.
    if (static_cast<long long>(texture.width) * (texture.maskV + 1LL) > INT_MAX) {
        scalarSpanKernels().textured(runs, count, texture);
        return;
    }
    const TexturedBlock block(texture);
    NearerRun nearerRuns[kRunsAtOnce];
    for (const SpanRun* from = runs; from != runs + count;) {
        const SpanRun* const to = from + std::min<long>(kRunsAtOnce, runs + count - from);
        int found = 0;
        for (const SpanRun* run = from; run != to; ++run) {
            const int pixels = run->count;
            if (pixels <= 8) {
                Stepped q[1] = {{run->at.q, run->step.q}};
                __m256 qs[1];
                nextValues(q, qs, pixels);
                const __m256i nearer = nearerCells(run->depth, inRun(pixels), qs[0]);
                nearerRuns[found] = NearerRun{run, qs[0], nearer};
                found += _mm256_testz_si256(nearer, nearer) ? 0 : 1;
                continue;
            }
            Stepped quantities[3] = {{run->at.q, run->step.q}, {run->at.u, run->step.u}, {run->at.v, run->step.v}};
            for (int x = 0; x < pixels; x += 8) {
                __m256 values[3];
                nextValues(quantities, values, pixels - x);
                const __m256i nearer = nearerCells(run->depth + x, inRun(pixels - x), values[0]);
                if (!_mm256_testz_si256(nearer, nearer)) {
                    block.draw(run->line + x, run->depth + x, nearer, values[0], values[1], values[2]);
                }
            }
        }
        for (const NearerRun* n = nearerRuns; n != nearerRuns + found; ++n) {
            Stepped uv[2] = {{n->run->at.u, n->run->step.u}, {n->run->at.v, n->run->step.v}};
            __m256 uvs[2];
            nextValues(uv, uvs, n->run->count);
            block.draw(n->run->line, n->run->depth, n->nearer, n->qs, uvs[0], uvs[1]);
        }
        from = to;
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
            nextValues(quantities, values, pixels - x);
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
    static const SpanKernels kernels = {"avx2", texturedRuns, solidRuns, noneAbove};
    return kernels;
}
