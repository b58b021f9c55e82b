#pragma once

// The depth buffer shared by every 3D effect of a frame: 512 x 512 floats,
// row pitch 512; the frame uses rows 0 to 383. Writers store a value only
// where it is smaller than the one stored.
constexpr int kDepthBufferSide = 512;
constexpr float kDepthEmpty = 2147483648.0f;

extern float depthBuffer[kDepthBufferSide * kDepthBufferSide];

// Every cell (all 512 rows) = kDepthEmpty.
void clearDepthBuffer();
