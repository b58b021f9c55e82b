#pragma once

#include "sequencer/effect.h"

// Copies its texture into its buffer every frame. Only the pixels the
// texture has are copied: without a texture the buffer is left as it is, and
// a smaller texture fills only the start of the buffer. On a timeline whose
// buffers are assigned, an image whose texture covers it shows the
// texture's pixels themselves and copies nothing.
class FX_Image : public Effect {
public:
    // The file name is accepted for the factory's sake; the picture comes
    // from the texture the script sets.
    FX_Image(int width, int height, const char* fileName);
    void render() override;
};
