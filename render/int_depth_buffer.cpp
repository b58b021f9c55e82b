/*
 * Owns the two integer depth buffers in vectors and publishes each one as a raw pointer with its
 * cell count for the fillers. Reallocation swaps in a new vector, so pointers taken before it no
 * longer point at the buffer.
 */
#include "render/int_depth_buffer.h"

#include <climits>
#include <cstddef>
#include <vector>

int32_t* intDepthBuffer = nullptr;
int intDepthBufferCells = 0;
int32_t* spanIntDepthBuffer = nullptr;
int spanIntDepthBufferCells = 0;

namespace {

std::vector<int32_t> intDepthStorage;
std::vector<int32_t> spanIntDepthStorage;

void allocate(std::vector<int32_t>& storage, int32_t*& cells, int& count, int w, int h)
{
    const long long n = static_cast<long long>(w) * h;
    // The product in 64 bits catches sizes whose cell count would overflow an int; 512 x 384 gives
    // 196608 cells.
    const bool fits = w >= 0 && h >= 0 && n <= INT_MAX;
    std::vector<int32_t>(fits ? static_cast<std::size_t>(n) : 0, kIntDepthEmpty).swap(storage);
    // An empty buffer is published as null with a count of 0.
    cells = storage.empty() ? nullptr : storage.data();
    count = static_cast<int>(storage.size());
}

void clear(int32_t* cells, int cellCount, int count)
{
    // A count past the buffer's end, such as a full frame on a smaller buffer, clears only the
    // cells that exist.
    const int n = count < cellCount ? count : cellCount;
    for (int i = 0; i < n; ++i) {
        cells[i] = kIntDepthEmpty;
    }
}

} // namespace

void allocIntDepthBuffer(int w, int h) { allocate(intDepthStorage, intDepthBuffer, intDepthBufferCells, w, h); }
void allocSpanIntDepthBuffer(int w, int h)
{
    allocate(spanIntDepthStorage, spanIntDepthBuffer, spanIntDepthBufferCells, w, h);
}
void clearIntDepthBuffer(int count) { clear(intDepthBuffer, intDepthBufferCells, count); }
void clearSpanIntDepthBuffer(int count) { clear(spanIntDepthBuffer, spanIntDepthBufferCells, count); }
