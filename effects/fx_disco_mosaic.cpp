/*
 * Only the Effect base is built, and render leaves the buffer untouched.
 */
#include "effects/fx_disco_mosaic.h"

FX_DiscoMosaic::FX_DiscoMosaic(int width, int height) : Effect(width, height) {}

void FX_DiscoMosaic::render() {}
