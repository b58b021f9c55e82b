#include "render/span_kernels.h"

#include "sequencer/truncate.h"

namespace {

void texturedRuns(const SpanRun* runs, int count, const SpanTexture& texture)
{
    for (const SpanRun* run = runs; run != runs + count; ++run) {
        uint32_t* const line = run->line;
        float* const depth = run->depth;
        float q = run->at.q;
        float u = run->at.u;
        float v = run->at.v;
        for (int x = 0; x < run->count; ++x) {
            // The depth test comes first, so hidden pixels cost no division.
            if (depth[x] > q) {
                const float zz = 1.0f / q;
                const int tu = truncToInt(u * zz * texture.scaleU) & texture.maskU;
                const int tv = truncToInt(v * zz * texture.scaleV) & texture.maskV;
                const uint32_t texel = texture.texels[static_cast<long>(tv) * texture.width + tu];
                if (texel != kTransparentTexel) {
                    line[x] = texel;
                    depth[x] = q;
                }
            }
            q += run->step.q;
            u += run->step.u;
            v += run->step.v;
        }
    }
}

void solidRuns(const SpanRun* runs, int count, uint32_t colour)
{
    for (const SpanRun* run = runs; run != runs + count; ++run) {
        uint32_t* const line = run->line;
        float* const depth = run->depth;
        float q = run->at.q;
        for (int x = 0; x < run->count; ++x) {
            if (depth[x] > q) {
                line[x] = colour;
                depth[x] = q;
            }
            q += run->step.q;
        }
    }
}

const SpanKernels* chosen = nullptr;

} // namespace

const SpanKernels& scalarSpanKernels()
{
    static const SpanKernels kernels = {"scalar", texturedRuns, solidRuns};
    return kernels;
}

const SpanKernels& avx2SpanKernelsUnchecked();

const SpanKernels* avx2SpanKernels()
{
    return __builtin_cpu_supports("avx2") ? &avx2SpanKernelsUnchecked() : nullptr;
}

const SpanKernels& spanKernels()
{
    if (chosen == nullptr) {
        const SpanKernels* wide = avx2SpanKernels();
        chosen = wide != nullptr ? wide : &scalarSpanKernels();
    }
    return *chosen;
}

void useSpanKernels(const SpanKernels& kernels) { chosen = &kernels; }
