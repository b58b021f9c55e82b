#pragma once

// The factory numbers of the effect classes.
namespace EffectType {
enum : int {
    FillColor = 0,
    Noise = 1,
    Image = 2,
    GridExpander = 3,
    Fractal = 4,
    Scene3ds = 5,
    Tunnel = 6,
    Lights = 7,
    Sticks = 8,
    Blur = 9,
    Screen = 10,
    DiscoMosaic = 11,
};
} // namespace EffectType
