#pragma once

// The frame every 3D effect draws into: its render target, the edge and span
// tables of the fillers, and the sprites' limits.
constexpr int kRenderWidth = 512;
constexpr int kRenderHeight = 384;
