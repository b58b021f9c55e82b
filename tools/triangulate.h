#pragma once

#include <array>
#include <vector>

struct P2 {
    double x = 0, y = 0;
};

// Twice the signed area: positive when the ring runs counter-clockwise
// (y up).
double signedArea2(const std::vector<P2>& ring);

// Triangles covering the inside of `outer` minus the inside of each hole.
// `outer` runs counter-clockwise and each hole clockwise (y up); holes lie
// inside outer and apart from each other. Corners index the points of
// outer, then those of each hole in turn; every triangle runs
// counter-clockwise. Throws std::runtime_error on a ring it cannot cut.
std::vector<std::array<int, 3>> triangulate(const std::vector<P2>& outer, const std::vector<std::vector<P2>>& holes);
