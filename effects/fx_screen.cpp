/*
 * Render does nothing, so the buffer keeps whatever it already holds.
 */
#include "effects/fx_screen.h"

FX_Screen::FX_Screen(int width, int height) : Effect(width, height) {}

void FX_Screen::render() {}
