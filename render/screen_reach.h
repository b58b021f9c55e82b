#pragma once

// How far from the frame a projected point may lie and still be handed to
// the triangle fillers and the sprite and flare blits. Points beyond it (or
// not finite at all) come only from vertices at or right next to the eye
// plane, where the projection blows up; those drawers take integer
// positions, which such a point would overflow. (Lines need no such limit:
// the line drawer forces its ends onto the border of the frame.)
constexpr float kScreenReach = 8192.0f;

// False for NaN as well.
inline bool withinScreenReach(float x, float y)
{
    return x > -kScreenReach && x < kScreenReach && y > -kScreenReach && y < kScreenReach;
}
