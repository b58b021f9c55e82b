/*
 * Draws a grid of nodes 8 pixels apart, each holding texture coordinates and a light level, and
 * fills each 8 x 8 cell between four nodes from the texture. render sets the nodes by the flag
 * bits: a ray cast at a cylinder or at two planes, or a flat grid with swirls. Flags 8, 16 and 32
 * then add shifts, and the cells are drawn last. The ray casts set shaded and the swirls clear it,
 * and shaded decides whether drawCells darkens per corner or copies texels plain. The nodes, the
 * texel window and the corner arrays persist between frames.
 */
#include "effects/fx_grid_expander.h"

#include <algorithm>
#include <cmath>

#include "effects/grid_raster.h"
#include "effects/rotate_euler.h"
#include "sequencer/message.h"
#include "sequencer/truncate.h"

// The node maths is single precision, the sine and cosine of a float
// included; only a decimal constant (0.3, 1e-8, the swirl centres' factors)
// brings in double precision, and the result is rounded back to float where
// it is stored.

namespace {

constexpr int kTextureSide = 256;
constexpr int kTextureTexels = kTextureSide * kTextureSide;
constexpr double kDegreesToRadians = 0.01745329238474369;

// The turn of the rays for angles in degrees.
EulerRotation turnOf(Vector3 angles)
{
    return EulerRotation(static_cast<float>(angles.x * kDegreesToRadians), static_cast<float>(angles.y * kDegreesToRadians),
                         static_cast<float>(angles.z * kDegreesToRadians));
}

} // namespace

FX_GridExpander::FX_GridExpander(int width, int height) : Effect(width, height)
{
    // One node every 8 pixels plus one on the far side: a width of 512 gives 65 columns and so 64
    // cells.
    cols = this->width / 8 + 1;
    rows = this->height / 8 + 1;
    nodeCount = cols * rows;
    // Zeroed, so a first frame that fills no node draws texel (0, 0).
    nodes.assign(static_cast<size_t>(nodeCount), GridNode{});
    texture = nullptr;
    shaded = false;
}

void FX_GridExpander::render()
{
    if (texture == nullptr) {
        fatalMessage("FX_GridExpander Error!", "texture not set!");
    }
    const uint32_t* texels = texelWindow();
    // These are set again on every frame, so any value given before render is overwritten.
    planeY = 256;
    radius = 256;
    focal = 92.0f;
    // g is a quarter of the time since start, and every angle and offset below is a multiple of
    // it.
    const float g = (currentTime - start) * 0.25f;

    // Only one of bits 1, 2 and 4 acts, in that order. Bits 8, 16 and 32 then work on the nodes as
    // they stand, so bit 8 replaces whatever the first branch set.
    if ((flags & 1) != 0) {
        castCylinder(Vector3(vecA.x, vecA.y, vecA.z), Vector3(vecB.x, vecB.y, vecB.z));
    } else if ((flags & 2) != 0) {
        const float turn = 200.0f * g;
        // The eye moves along z by 20 times turn, and the view turns by turn degrees about x and y
        // and by twice that about z.
        castPlanes(Vector3(0.0f, 0.0f, 20.0f * turn), Vector3(turn, turn, 2.0f * turn));
    } else if ((flags & 4) != 0) {
        const float g3 = 3.0f * g;
        // 3.2 is a double, but the product is rounded to float like the
        // other multiples of g.
        const float g32 = static_cast<float>(3.2 * g);
        setFlatGrid(400.0f * std::cos(g3), 300.0f * std::sin(g32));
        addSwirls(g3);
    }
    if ((flags & 8) != 0) {
        // A flat grid that scrolls in u by 100 g, with v starting at 0.
        setFlatGrid(100.0f * g, 0.0f);
    }
    if ((flags & 16) != 0) {
        addRadialWave(0.4f, 6.0f * g, 0.8f);
    }
    if ((flags & 32) != 0) {
        addSineWarp(0.1f, 0.1f, 14.0f * g, 10.0f * g, 64.0f, 32.0f);
    }
    drawCells(texels);
}

const uint32_t* FX_GridExpander::texelWindow()
{
    // The cells read any of 256 x 256 texels with a pitch of 256.
    if (texture->data != nullptr && texture->count >= kTextureTexels) {
        return texture->data;
    }
    // Fewer texels than that: repeat what exists; an empty texture is black.
    window_.assign(kTextureTexels, 0u);
    const int w = texture->width;
    const int h = texture->height;
    if (texture->data != nullptr && w > 0 && h > 0) {
        for (int y = 0; y < kTextureSide; ++y) {
            for (int x = 0; x < kTextureSide; ++x) {
                window_[static_cast<size_t>(y * kTextureSide + x)] = texture->data[(y % h) * w + (x % w)];
            }
        }
    }
    return window_.data();
}

void FX_GridExpander::setFlatGrid(float x0, float y0)
{
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            GridNode& n = nodes[static_cast<size_t>(j * cols + i)];
            // Nodes 8 texels apart match the 8 pixels between them, so texels map one to one. If
            // the cells are shaded, light 63 gives no darkening, since 63 * 32 clamps to 255.
            n.u = x0 + static_cast<float>(8 * i);
            n.v = y0 + static_cast<float>(8 * j);
            n.light = 63.0f;
        }
    }
}

void FX_GridExpander::addRadialWave(float a, float b, float c)
{
    // The centre is half the node counts: 65 columns put it at 32.5. Each node moves along its own
    // offset from the centre, scaled by c(cos(dist a - b) + 1), which runs from 0 to 2c.
    const float cx = static_cast<float>(cols * 0.5);
    const float cy = static_cast<float>(rows * 0.5);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            GridNode& n = nodes[static_cast<size_t>(j * cols + i)];
            const float dx = static_cast<float>(i) - cx;
            const float dy = static_cast<float>(j) - cy;
            const float dist = std::sqrt(dx * dx + dy * dy);
            const float k = c * (std::cos(dist * a - b) + 1.0f);
            n.u += k * dx;
            n.v += k * dy;
        }
    }
}

void FX_GridExpander::addSineWarp(float a, float b, float c, float d, float e, float f)
{
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            GridNode& n = nodes[static_cast<size_t>(j * cols + i)];
            // The u shift depends only on the column and the v shift only on the row, so a column
            // of nodes moves together.
            n.u += e * std::cos(static_cast<float>(i) * a + c);
            n.v += f * std::sin(static_cast<float>(j) * b + d);
        }
    }
}

void FX_GridExpander::addSwirls(float t)
{
    shaded = false;
    // Centres are in node units: a swirl's x runs over (140 ± 78) * 0.22, about 13.6 to 48.0.
    const float centreX[3] = {
        static_cast<float>((std::sin(7.5 * t) * 78.0 + 140.0) * 0.22),
        static_cast<float>((std::sin(7.2 * t) * 52.0 + 140.0) * 0.22),
        static_cast<float>((std::sin(5.9 * t) * 70.0 + 140.0) * 0.22),
    };
    const float centreY[3] = {
        static_cast<float>((std::cos(5.9 * t) * 38.0 + 120.0) * 0.2),
        static_cast<float>((std::cos(6.2 * t) * 38.0 + 120.0) * 0.2),
        static_cast<float>((std::cos(8.6 * t) * 22.0 + 120.0) * 0.2),
    };
    float cosAngle[3];
    float sinAngle[3];
    for (int k = 0; k < 3; ++k) {
        const float angle = t + static_cast<float>(8 * k);
        cosAngle[k] = std::cos(angle);
        sinAngle[k] = std::sin(angle);
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            GridNode& n = nodes[static_cast<size_t>(j * cols + i)];
            for (int k = 0; k < 3; ++k) {
                const float dx = centreX[k] - static_cast<float>(i);
                const float dy = centreY[k] - static_cast<float>(j);
                const float d2 = dx * dx + dy * dy;
                // A node on a swirl's centre has no direction to be turned
                // in: that swirl leaves it alone.
                if (!(d2 > 0.0f)) {
                    continue;
                }
                // The shift is the turned offset times 256 * 6 / d2, so its length is 1536 /
                // distance: 768 at a distance of 2 nodes.
                const float s = 6.0f / d2;
                n.u += 256.0f * s * (dx * cosAngle[k] - dy * sinAngle[k]);
                n.v += 256.0f * s * (dx * sinAngle[k] + dy * cosAngle[k]);
            }
            n.light = 6.0f;
        }
    }
}

Vector3 FX_GridExpander::rayDirection(int c, int r, const EulerRotation& turn) const
{
    // The ray goes through the node's offset from the middle node over focal: with 65 columns,
    // column 0 gives x = -32 / 92.
    const Vector3 d0(static_cast<float>(c - cols / 2) / focal, static_cast<float>(r - rows / 2) / focal, 1.0f);
    Vector3 d;
    turn.apply(d, d0);
    // Normalized, so t in the casts below is a distance along the ray, which the light falls off
    // with.
    d.normalize();
    return d;
}

void FX_GridExpander::castPlanes(Vector3 origin, Vector3 angles)
{
    shaded = true;
    const EulerRotation turn = turnOf(angles);
    const float plane = static_cast<float>(planeY);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            GridNode& n = nodes[static_cast<size_t>(r * cols + c)];
            const Vector3 d = rayDirection(c, r, turn);
            // A ray parallel to the planes (the horizon) meets neither.
            if (!(d.y != 0.0f) || !std::isfinite(d.x) || !std::isfinite(d.z)) {
                // A missed node is zeroed, and light 0 becomes the full darkening of 255 in
                // drawCells.
                n = GridNode{};
                continue;
            }
            // origin.y is 0 here, so upward rays hit +planeY, downward ones hit -planeY, and t is
            // positive.
            const float h = d.y > 0.0f ? plane : -plane;
            const float t = (h - origin.y) / d.y;
            const float hitX = origin.x + t * d.x;
            const float hitZ = origin.z + t * d.z;
            // Coordinates are the hit times 0.3, cut to whole numbers. Light is 50000 / t capped
            // at 63, so t = 1000 gives 50.
            n.u = static_cast<float>(truncToInt(hitX * 0.3));
            n.v = static_cast<float>(truncToInt(hitZ * 0.3));
            n.light = static_cast<float>(truncToInt(std::min(63.0f, 50000.0f / t)));
        }
    }
}

void FX_GridExpander::castCylinder(Vector3 origin, Vector3 angles)
{
    shaded = true;
    const EulerRotation turn = turnOf(angles);
    const float r2 = static_cast<float>(radius * radius);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            GridNode& n = nodes[static_cast<size_t>(r * cols + c)];
            const Vector3 d = rayDirection(c, r, turn);
            // Solves for where the ray's distance from the z axis, over x and y only, reaches the
            // radius.
            const float qa = d.x * d.x + d.y * d.y;
            const float qb = 2.0f * (d.x * origin.x + d.y * origin.y);
            const float qc = origin.x * origin.x + origin.y * origin.y - r2;
            const float disc = qb * qb - 4.0f * qa * qc;
            // A ray from outside the cylinder that passes it by. A ray along
            // the axis needs no exception: the 1e-8 keeps its division
            // finite and it stops at the origin.
            if (!(disc >= 0.0f) || !std::isfinite(disc)) {
                n = GridNode{};
                continue;
            }
            const float s = std::sqrt(disc);
            const float t1 = static_cast<float>((s - qb) / (2.0f * qa + 1e-8));
            const float t2 = static_cast<float>((-qb - s) / (2.0f * qa + 1e-8));
            // t1 is the larger root. With the eye inside (qc < 0, qa > 0) the roots differ in
            // sign, so t1 is the positive one.
            const float t = t1 > 0.0f ? t1 : t2;
            const float hitX = origin.x + t * d.x;
            const float hitY = origin.y + t * d.y;
            const float hitZ = origin.z + t * d.z;
            const float angle = static_cast<float>(std::atan2(static_cast<double>(hitY), static_cast<double>(hitX)));
            // u runs along the axis as hit z times 0.2. v is the angle round it at 256 per half
            // turn, so -pi/2 gives 128, and fabs mirrors the two halves.
            n.u = static_cast<float>(truncToInt(std::fabs(hitZ * 0.2)));
            n.v = static_cast<float>(truncToInt(std::fabs(angle * 256.0f / 3.1415927410125732)));
            n.light = static_cast<float>(truncToInt(std::min(63.0f, 20000.0f / t)));
        }
    }
}

void FX_GridExpander::drawCells(const uint32_t* texels)
{
    uint32_t* pixels = data;
    const int pitch = width;
    if (!shaded) {
        // Cells lie between neighbouring nodes, so each axis has one fewer cell than nodes.
        for (int r = 0; r + 1 < rows; ++r) {
            for (int c = 0; c + 1 < cols; ++c) {
                const GridNode& tl = nodes[static_cast<size_t>(r * cols + c)];
                const GridNode& tr = nodes[static_cast<size_t>(r * cols + c + 1)];
                const GridNode& bl = nodes[static_cast<size_t>((r + 1) * cols + c)];
                const GridNode& br = nodes[static_cast<size_t>((r + 1) * cols + c + 1)];
                drawGridBlock8x8(pixels, pitch, 8 * c, 8 * r, tl.u, tl.v, tr.u, tr.v, bl.u, bl.v, br.u, br.v, texels);
            }
        }
        return;
    }
    const size_t n = nodes.size();
    cornerU_.resize(n);
    cornerV_.resize(n);
    cornerDark_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        // Cut once per node rather than once per cell, since an inner node is a corner of four
        // cells.
        cornerU_[k] = truncToInt(nodes[k].u);
        cornerV_[k] = truncToInt(nodes[k].v);
        // Darkening is 255 minus light times 32, held to 0..255: light 63 gives 0, light 4 gives
        // 127, and light 0 or less gives 255.
        cornerDark_[k] = 255 - std::clamp(truncToInt(nodes[k].light * 32.0f), 0, 255);
    }
    auto corner = [&](int c, int r) {
        const size_t k = static_cast<size_t>(r * cols + c);
        // A corner's screen position is 8 times its node indices.
        return GridVertex{8 * c, 8 * r, cornerU_[k], cornerV_[k], cornerDark_[k]};
    };
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < cols; ++c) {
            const GridVertex tl = corner(c, r);
            const GridVertex tr = corner(c + 1, r);
            const GridVertex bl = corner(c, r + 1);
            const GridVertex br = corner(c + 1, r + 1);
            drawShadedGridCell(pixels, pitch, tl, tr, bl, br, texels);
        }
    }
}
