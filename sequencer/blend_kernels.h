#pragma once

#include <cstdint>

// The per-pixel loops behind the blend modes, over n pixels. One table per
// instruction set; the widest one the processor runs is chosen at first use.
struct BlendKernels {
    const char* name;
    void (*addScaled)(uint32_t* d, const uint32_t* s, int n, int amount);      // amount 0..255
    void (*subtractScaled)(uint32_t* d, const uint32_t* s, int n, int amount); // amount 0..255
    void (*alphaBlend)(uint32_t* d, const uint32_t* s, int n, int amount);     // amount 0..255
    void (*difference)(uint32_t* t, const uint32_t* s, int n, int amount);     // amount -256..511
    void (*copyNonZero)(uint32_t* d, const uint32_t* s, int n);
};

const BlendKernels& blendKernels();
const BlendKernels& sse2BlendKernels();
// Null when the processor lacks AVX2.
const BlendKernels* avx2BlendKernels();
// Chooses the table blendKernels() answers (tests run every one).
void useBlendKernels(const BlendKernels& kernels);
