// Built with AVX2 enabled: reached only through avx2BlendKernels(), which
// checks the processor first in code built for the baseline.
#include "sequencer/blend_kernels.h"
#include "sequencer/blend_kernels_impl.h"

const BlendKernels& avx2BlendKernelsUnchecked()
{
    static const BlendKernels kernels = kernelsFor<Avx2>("avx2");
    return kernels;
}
