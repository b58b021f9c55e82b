/*
 * Builds the SSE2 table and answers blendKernels() through a KernelChoice given the AVX2 and SSE2
 * tables; useBlendKernels replaces the table it hands out.
 */
#include "sequencer/blend_kernels.h"
#include "sequencer/blend_kernels_impl.h"
#include "sequencer/kernel_choice.h"

const BlendKernels& sse2BlendKernels()
{
    static const BlendKernels kernels = kernelsFor<Sse2>("sse2");
    return kernels;
}

const BlendKernels& avx2BlendKernelsUnchecked();

namespace {

KernelChoice<BlendKernels> choice{avx2BlendKernelsUnchecked, sse2BlendKernels};

} // namespace

const BlendKernels* avx2BlendKernels() { return choice.avx2(); }

const BlendKernels& blendKernels() { return choice.get(); }

void useBlendKernels(const BlendKernels& kernels) { choice.use(kernels); }
