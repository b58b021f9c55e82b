/*
 * Renders by filling every pixel with colour, which starts as white.
 */
#include "effects/fx_fill_color.h"

#include "sequencer/raster.h"

FX_FillColor::FX_FillColor(int width, int height) : Effect(width, height) { colour = 0xFFFFFF; }

void FX_FillColor::render() { fillPixels(data, count, static_cast<uint32_t>(colour)); }
