#include "render/depth_buffer.h"

#include <algorithm>

alignas(64) float depthBuffer[kDepthBufferSide * kDepthBufferSide];

void clearDepthBuffer() { std::fill_n(depthBuffer, kDepthBufferSide * kDepthBufferSide, kDepthEmpty); }
