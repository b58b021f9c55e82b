#pragma once

#include <filesystem>

#include "canvas.h"

// The colours of one surface under two lights, as a texture: the texel at
// (u, v) is the surface lit by a key light to the degree u and by a fill
// light to the degree v (0 turned away, 1 facing it; v counted up from the
// bottom, as in the scene files). Meshes whose texture coordinates carry
// their shading (MeshBuilder's bakeLighting) look smoothly lit through it.
struct SurfaceLook {
    Rgb base;                // the surface's own colour
    Rgb fill;                // the colour of the fill light
    float ambient = 0.15f;   // of the base colour, unlit
    float shine = 0.6f;      // strength of the highlight facing the key light
    float sharpness = 12.0f; // how tight the highlight is
};

// A 256 x 256 picture; never pure black, which the renderer leaves
// undrawn.
void writeShadingTexture(const std::filesystem::path& file, const SurfaceLook& look);
