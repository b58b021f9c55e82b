#pragma once

// How far from the frame a projected point may lie and still be handed to
// the drawers. Points beyond it (or not finite at all) come only from
// vertices at or right next to the eye plane, where the projection blows
// up; the drawers take integer positions, and such a point would overflow
// their arithmetic or send a line or sprite across the whole frame.
constexpr float kScreenReach = 8192.0f;

// False for NaN as well.
inline bool withinScreenReach(float x, float y)
{
    return x > -kScreenReach && x < kScreenReach && y > -kScreenReach && y < kScreenReach;
}
