#pragma once

#include "render/render_frame.h"

// The depth buffer shared by every 3D effect of a frame: 512 x 512 floats,
// row pitch 512; a 512 x 384 frame uses rows 0 to 383. Writers store a value
// only where it is smaller than the one stored. Every cell holds kDepthEmpty
// from the start of the program.
constexpr int kDepthBufferSide = 512;
constexpr float kDepthEmpty = 2147483648.0f;

extern float depthBuffer[kDepthBufferSide * kDepthBufferSide];

// Every cell (all 512 rows) = kDepthEmpty.
void clearDepthBuffer();

// The cells of the frame's rows (0 to 383) = kDepthEmpty: the clear of every
// frame. The rows below keep the empty value they start with, since the
// writers of a 512 x 384 target, the only size the 3D effects draw at, cut
// their rows to the frame's and keep the pitch of 512.
void clearFrameDepth();
