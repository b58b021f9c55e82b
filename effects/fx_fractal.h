#pragma once

#include <cstdint>

#include "sequencer/effect.h"

// The view of the Mandelbrot zoom, shared by every FX_Fractal and never
// reset: each render shrinks both halves by 0.85. The halves start negative,
// which turns the picture by half a turn.
struct FractalView {
    double halfWidth = -1.0;
    double halfHeight = -1.0;
    double x0 = 0.0; // the point of pixel (0, 0)
    double y0 = 0.0;
    double dx = 0.0; // step per column
    double dy = 0.0; // step per row
};

extern FractalView fractalView;
// Rebuilt (entries 0 to 254) by every render; entry 255 stays 0.
extern uint32_t fractalPalette[256];

// Escape count of the point c, the iteration starting at c itself: 1 to 192,
// 192 when it does not escape, 0 for cx >= 4.
int mandelbrotIterations(double cx, double cy);

// A Mandelbrot zoom that goes 1 / 0.85 deeper with every render, whatever
// the frame time. Pixels of escape count 0 keep their previous value.
class FX_Fractal : public Effect {
public:
    FX_Fractal(int width, int height);
    void render() override;
};
