#include "sequencer/blend_kernels.h"
#include "sequencer/blend_kernels_impl.h"

const BlendKernels& sse2BlendKernels()
{
    static const BlendKernels kernels = kernelsFor<Sse2>("sse2");
    return kernels;
}

const BlendKernels& avx2BlendKernelsUnchecked();

const BlendKernels* avx2BlendKernels()
{
    return __builtin_cpu_supports("avx2") ? &avx2BlendKernelsUnchecked() : nullptr;
}

namespace {

const BlendKernels* chosen = nullptr;

} // namespace

const BlendKernels& blendKernels()
{
    if (chosen == nullptr) {
        const BlendKernels* wide = avx2BlendKernels();
        chosen = wide != nullptr ? wide : &sse2BlendKernels();
    }
    return *chosen;
}

void useBlendKernels(const BlendKernels& kernels) { chosen = &kernels; }
