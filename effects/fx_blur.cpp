#include "effects/fx_blur.h"

#include "sequencer/blur.h"

FX_Blur::FX_Blur(int width, int height) : Effect(width, height) { initBlur(width, height, 8); }

// The tables stay: other effects may still blur with them.
FX_Blur::~FX_Blur() { freeBlur(); }

void FX_Blur::render() {}
