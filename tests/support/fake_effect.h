#pragma once

#include <cstdint>

#include "sequencer/effect.h"

// An effect that fills its buffer with one colour and counts its renders.
class FakeEffect : public Effect {
public:
    uint32_t fill;
    int renders = 0;

    FakeEffect(int w, int h, uint32_t colourWord) : Effect(w, h), fill(colourWord) {}
    void render() override
    {
        ++renders;
        for (int i = 0; i < count; ++i) {
            data[i] = fill;
        }
    }
};
