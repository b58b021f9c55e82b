#pragma once

#include "sequencer/effect.h"

// Draws nothing: it exists for its blend mode, which works on the screen.
class FX_Screen : public Effect {
public:
    FX_Screen(int width, int height);
    void render() override;
};
