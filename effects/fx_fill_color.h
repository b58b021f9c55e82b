#pragma once

#include "sequencer/effect.h"

// Fills its whole buffer with its colour parameter (white unless set).
class FX_FillColor : public Effect {
public:
    FX_FillColor(int width, int height);
    void render() override;
};
