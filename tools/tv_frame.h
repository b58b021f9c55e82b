#pragma once

#include <cairo.h>

// The dark rounded frame of an old monitor, 16 pixels wide on every side so
// it also hides the frame's last 16 columns and rows, which the dot mosaic
// leaves untouched. Drawn into the overlay that lies over every frame, and
// into the loading picture so that the two match.
constexpr int kTvBorder = 16;
constexpr double kTvCornerRadius = 26.0;

// Draws the frame (opaque) onto a 512 x 384 context.
void drawTvFrame(cairo_t* cr, int width, int height);
