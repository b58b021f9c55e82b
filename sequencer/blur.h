#pragma once

#include <cstdint>
#include <vector>

// The shared tables of the box blur, sized for a picture of w x h and a
// radius up to r. One set is current at a time.
struct BlurTables {
    int w = 0;
    int h = 0;
    int r = 0;
    std::vector<int> windowEnd;   // index of the pixel entering the window
    std::vector<int> windowStart; // index of the pixel leaving the window
    std::vector<int> divTable;    // i / (2r + 1)
    std::vector<int> redPlane;
    std::vector<int> greenPlane;
    std::vector<int> bluePlane;
    std::vector<int> columnSums; // the vertical pass's running sums, 3 x w

    // True when a blur of that size and radius can use these tables.
    bool fits(int width, int height, int radius) const;
};

// Builds a new set of tables and makes it the current set.
void initBlur(int w, int h, int r);
// The tables live until the process ends; this releases nothing.
void freeBlur();
// The current set, or null before the first initBlur.
const BlurTables* currentBlurTables();

// Box blur of radius r with edge pixels repeated; every output pixel is
// opaque. src and dst may be the same buffer. Nothing happens when r < 1.
// When the current tables are missing or too small, tables of the needed
// size are built first.
void boxBlur(const uint32_t* src, uint32_t* dst, int w, int h, int r);
