/*
 * The plain per-pixel loops behind the span fillers, whose results the AVX2 table in the other
 * file must match bit for bit, and the entry points that hand out a table. All three entry points
 * go through one KernelChoice, built from the unchecked AVX2 table and the scalar one.
 */
#include "render/span_kernels.h"

#include "sequencer/kernel_choice.h"
#include "sequencer/truncate.h"

namespace {

void texturedRuns(const SpanRun* runs, int count, const SpanTexture& texture)
{
    // Copies, so that the writes to the pixels cannot be taken for writes
    // to any of these.
    const uint32_t* const texels = texture.texels;
    const long width = texture.width;
    const int maskU = texture.maskU;
    const int maskV = texture.maskV;
    const float scaleU = texture.scaleU;
    const float scaleV = texture.scaleV;
    for (const SpanRun* run = runs; run != runs + count; ++run) {
        uint32_t* const line = run->line;
        float* const depth = run->depth;
        const int pixels = run->count;
        const SpanValues step = run->step;
        float q = run->at.q;
        float u = run->at.u;
        float v = run->at.v;
        // Every pixel steps q, u and v, even a hidden or transparent one, so pixel x always sees
        // `at` plus `step` added x times, in the same order the vector lanes are checked against.
        for (int x = 0; x < pixels; ++x) {
            // The depth test comes first, so hidden pixels cost no division.
            if (depth[x] > q) {
                const float zz = 1.0f / q;
                // The masks wrap the texel coordinates: with maskU 255, a truncated u of 300 reads
                // column 44.
                const int tu = truncToInt(u * zz * scaleU) & maskU;
                const int tv = truncToInt(v * zz * scaleV) & maskV;
                const uint32_t texel = texels[tv * width + tu];
                // A transparent texel leaves its depth cell as it was, so whatever lies behind it
                // can still be drawn later.
                if (texel != kTransparentTexel) {
                    line[x] = texel;
                    depth[x] = q;
                }
            }
            q += step.q;
            u += step.u;
            v += step.v;
        }
    }
}

void solidRuns(const SpanRun* runs, int count, uint32_t colour)
{
    for (const SpanRun* run = runs; run != runs + count; ++run) {
        uint32_t* const line = run->line;
        float* const depth = run->depth;
        const int pixels = run->count;
        const float step = run->step.q;
        float q = run->at.q;
        for (int x = 0; x < pixels; ++x) {
            if (depth[x] > q) {
                line[x] = colour;
                depth[x] = q;
            }
            q += step;
        }
    }
}

bool noneAbove(const float* cells, int pitch, int rows, int columns, float low)
{
    for (int r = 0; r < rows; ++r) {
        const float* row = cells + static_cast<long>(r) * pitch;
        for (int c = 0; c < columns; ++c) {
            // Strictly greater: a cell equal to low does not count as above. With zero rows or
            // columns the answer is true.
            if (row[c] > low) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

const SpanKernels& scalarSpanKernels()
{
    static const SpanKernels kernels = {"scalar", texturedRuns, solidRuns, noneAbove};
    return kernels;
}

// Defined in the AVX2-built file; this file reaches it only through choice.
const SpanKernels& avx2SpanKernelsUnchecked();

namespace {

KernelChoice<SpanKernels> choice{avx2SpanKernelsUnchecked, scalarSpanKernels};

} // namespace

const SpanKernels* avx2SpanKernels() { return choice.avx2(); }

const SpanKernels& spanKernels() { return choice.get(); }

void useSpanKernels(const SpanKernels& kernels) { choice.use(kernels); }
