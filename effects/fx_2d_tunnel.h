#pragma once

#include <cstdint>
#include <vector>

#include "sequencer/effect.h"

// The table-driven tunnel: every pixel has a precomputed angle byte (256
// units per quarter turn about the centre) and depth byte, and each frame
// shows the texel at row depth + 42, column angle + 180 per second of the
// time parameter, of a 256 x 256 texture window.
class FX_2DTunnel : public Effect {
public:
    std::vector<uint8_t> angleTable; // one byte per pixel, row-major
    std::vector<uint8_t> depthTable;

    FX_2DTunnel(int width, int height);

    // Fills both tables from the buffer's size.
    void buildTables();
    void freeTables();

    // Without a texture nothing is drawn; a texture smaller than 256 x 256
    // repeats within its own size.
    void render() override;
};
