#pragma once

#include <cstdint>

// Integer depth buffers, allocated on request, for the fixed-point fillers:
// int32 cells whose empty value is the smallest int, a pixel drawn where its
// depth is at least the stored one. Each comes with its cell count, so that
// no writer goes past it.
constexpr int32_t kIntDepthEmpty = INT32_MIN;

// Read by the integer-depth span filler of the mesh code.
extern int32_t* intDepthBuffer;
extern int intDepthBufferCells;
// Read by drawTexturedSpanFixed.
extern int32_t* spanIntDepthBuffer;
extern int spanIntDepthBufferCells;

// w * h cells, all empty; sizes that are negative or do not fit in an int
// give an empty buffer. A second call replaces the first buffer.
void allocIntDepthBuffer(int w, int h);
void allocSpanIntDepthBuffer(int w, int h);
// The first count cells (no more than the buffer has) back to empty.
void clearIntDepthBuffer(int count);
void clearSpanIntDepthBuffer(int count);
