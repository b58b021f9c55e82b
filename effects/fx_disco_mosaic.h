#pragma once

#include "sequencer/effect.h"

// Draws nothing: the timeline composites it by redrawing the screen as a
// mosaic of its four tile textures, picked and tinted by the screen's own
// colours.
class FX_DiscoMosaic : public Effect {
public:
    FX_DiscoMosaic(int width, int height);
    void render() override;
};
