#pragma once

#include <cstdint>

// The per-pixel loops of the depth-tested triangle fillers, over the runs of
// one triangle's rows. One table per instruction set; the widest one the
// processor runs is chosen at first use. Every table gives the same bits:
// each pixel does exactly the single-precision operations of the plain loop,
// in its order, and the runs of a triangle share no pixel.
//
// Plain aggregates only: the AVX2 table's file includes this header, and an
// inline function compiled there could be picked for everyone else.

// The texel the textured fillers leave undrawn: black at full alpha, as a
// picture without an alpha channel loads its black.
constexpr uint32_t kTransparentTexel = 0xFF000000u;

// u/z, v/z and 1/z, in the order the fillers' edge tables hold them, so that
// a run is filled in with whole copies; the column between them goes unused.
struct SpanValues {
    float u, v, x, q;
};

// count pixels from line[0] and depth[0] (same index), the values `at` the
// first pixel, each stepped by its own addition of `step` per pixel.
struct SpanRun {
    uint32_t* line;
    float* depth;
    int count;
    SpanValues at;
    SpanValues step;
};

// texels rows packed, `width` per row; a texel index is trunc(u' * z *
// scaleU) & maskU, trunc(v' * z * scaleV) & maskV.
struct SpanTexture {
    const uint32_t* texels;
    int width;
    int maskU, maskV;
    float scaleU, scaleV;
};

struct SpanKernels {
    const char* name;
    // Each of the runs in turn: a pixel nearer than its depth cell draws
    // its texel unless that is kTransparentTexel, storing q.
    void (*textured)(const SpanRun* runs, int count, const SpanTexture& texture);
    // Each of the runs in turn: a pixel nearer than its depth cell takes
    // colour and stores q.
    void (*solid)(const SpanRun* runs, int count, uint32_t colour);
    // Whether no cell of a box of depth cells (rows of `columns` cells from
    // `cells`, `pitch` apart) is greater than `low`: then no pixel with a q
    // of at least `low` is drawn there.
    bool (*noneAbove)(const float* cells, int pitch, int rows, int columns, float low);
};

const SpanKernels& spanKernels();
const SpanKernels& scalarSpanKernels();
// Null when the processor lacks AVX2.
const SpanKernels* avx2SpanKernels();
// Chooses the table spanKernels() answers (tests run every one).
void useSpanKernels(const SpanKernels& kernels);
