#pragma once

// Cohen-Sutherland clipping of segments to the 512 x 384 screen: columns
// 0..511, rows 0..383, both inclusive.

// Outcode bits of a point; 0 inside.
constexpr int kOutLeft = 1;   // x < 0
constexpr int kOutRight = 2;  // x > 511
constexpr int kOutBelow = 4;  // y > 383
constexpr int kOutAbove = 8;  // y < 0

int outcodeInt(int x, int y);
int outcodeFloat(float x, float y);
// 1 when 0 <= x < 512 and 0 <= y < 384.
int insideInt(int x, int y);
// 1 when 0 <= x <= 511 and 0 <= y <= 383.
int insideFloat(float x, float y);

// 1 with the ends replaced by those of the visible part, 0 when nothing is
// visible (the ends may have moved). Integer arithmetic, product first,
// division truncating toward zero.
int clipLineInt(int& x0, int& y0, int& x1, int& y1);
// The same on float ends, with the same outcodes and order of edges. An end
// that is not a number has outcode 0, as every comparison with it fails.
int clipLineFloat(float& x0, float& y0, float& x1, float& y1);
