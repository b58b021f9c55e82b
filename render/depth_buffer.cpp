#include "render/depth_buffer.h"

#include <algorithm>

alignas(64) float depthBuffer[kDepthBufferSide * kDepthBufferSide];

void clearDepthBuffer() { std::fill_n(depthBuffer, kDepthBufferSide * kDepthBufferSide, kDepthEmpty); }

void clearFrameDepth() { std::fill_n(depthBuffer, kRenderHeight * kDepthBufferSide, kDepthEmpty); }

namespace {

// Empty before the first frame, the rows below the frame's included.
[[maybe_unused]] const bool emptiedAtStart = (clearDepthBuffer(), true);

} // namespace
