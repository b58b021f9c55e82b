#pragma once

#include <cstdint>
#include <vector>

#include "effects/rotate_euler.h"
#include "model/vector.h"
#include "sequencer/effect.h"

// One grid corner: its light (63 is full) and texture coordinates in texels.
struct GridNode {
    float light = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

// A texture warper: a grid of nodes, one per 8 x 8 cell corner, gets texture
// coordinates and lights from the modes its flags select, then every cell is
// filled by interpolating its corners: plain blocks, or, after a ray cast,
// pairs of triangles darkened by the corner lights.
//
// Flags: 1 ray cast into a cylinder (origin vecA, angles vecB in degrees);
// else 2 ray cast between two planes; else 4 a moving flat grid with swirls;
// then, each on its own, 8 a scrolling flat grid, 16 a radial wave and 32 a
// sine warp. The nodes persist between frames, so a frame that fills none of
// them deforms the last frame's grid again.
class FX_GridExpander : public Effect {
public:
    std::vector<GridNode> nodes; // column i, row j at j * cols + i
    int cols = 0;
    int rows = 0;
    int nodeCount = 0;
    int planeY = 256;
    bool shaded = false;
    float focal = 92.0f;
    int radius = 256;

    FX_GridExpander(int width, int height);

    // Ends the program when no texture is set. A texture of fewer than
    // 256 x 256 texels is repeated to fill the 256 x 256 window.
    void render() override;

    // Every node: u = x0 + 8i, v = y0 + 8j, full light.
    void setFlatGrid(float x0, float y0);
    // Pushes nodes away from the grid centre by a travelling cosine wave.
    void addRadialWave(float a, float b, float c);
    // u += e cos(i a + c), v += f sin(j b + d).
    void addSineWarp(float a, float b, float c, float d, float e, float f);
    // Three moving swirls twist the nodes' coordinates; draws plain blocks.
    void addSwirls(float t);
    // Ray casts from origin, turned by angles in degrees; draw shaded
    // triangles. A ray that meets nothing gives a black node.
    void castPlanes(Vector3 origin, Vector3 angles);
    void castCylinder(Vector3 origin, Vector3 angles);

private:
    // A node's ray for the current focal length and turn.
    Vector3 rayDirection(int c, int r, const EulerRotation& turn) const;
    const uint32_t* texelWindow();
    void drawCells(const uint32_t* texels);

    std::vector<uint32_t> window_;        // a small texture repeated to 256 x 256
    std::vector<int> cornerU_, cornerV_, cornerDark_; // per node, for shaded cells
};
