/*
 * Each render advances the shared phase, derives a brightness from it, clears the buffer, and then
 * draws the texture-sized rectangle at a depth that swings with the phase.
 */
#include "effects/fx_lights.h"

#include <cmath>

#include "sequencer/raster.h"
#include "sequencer/truncate.h"

float lightsPhase = 0.0f;

FX_Lights::FX_Lights(int width, int height) : Effect(width, height) {}

void FX_Lights::render()
{
    lightsPhase = static_cast<float>(lightsPhase + 0.1);
    // Brightness runs from 0 to 254. Its sine takes a tenth of the phase, so it cycles ten times
    // slower than the depth below.
    const int brightness = truncToInt(127.0 + 127.0 * std::sin(0.1 * lightsPhase));
    fillPixels(data, count, 0);
    // An empty texture would make the rectangle's size a division by zero.
    if (texture == nullptr || texture->width <= 0 || texture->height <= 0) {
        return;
    }
    const float z = static_cast<float>(512.0 * std::sin(static_cast<double>(lightsPhase)));
    drawScaledRect(data, width, height, 120, -60, z, texture->data, texture->width, texture->height, brightness);
}
