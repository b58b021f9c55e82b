#pragma once

#include "sequencer/effect.h"

// Draws nothing. Its construction builds the shared box-blur tables for its
// size and radius 8, which the blur blend mode needs.
class FX_Blur : public Effect {
public:
    FX_Blur(int width, int height);
    ~FX_Blur() override;
    void render() override;
};
