#pragma once

#include <algorithm>
#include <iterator>

// The demo script's list positions run over every effect of the finished
// demo; the 3D scene rows are not in the list yet, so a 2D row's index in
// the timeline is its position less the 3D rows before it. Empty this table
// when the 3D rows join the script.
inline constexpr int kPendingSceneRows[] = {1, 2, 3, 4, 5, 6, 7, 10, 22, 25, 26, 38, 41, 52};
inline constexpr int kFinishedScriptLength = 73;

inline bool isPendingSceneRow(int row)
{
    return std::find(std::begin(kPendingSceneRows), std::end(kPendingSceneRows), row) != std::end(kPendingSceneRows);
}

inline int listIndexOfRow(int row)
{
    return row - static_cast<int>(std::count_if(std::begin(kPendingSceneRows), std::end(kPendingSceneRows),
                                                [row](int r) { return r < row; }));
}
