// The jet in the tunnel: a small delta-winged plane that the effect rolls,
// turns and pulls away down the tunnel, jumping at the viewer on the beat.
// Three meshes, each textured with a two-light shading texture and its
// shading baked into its texture coordinates: the silver hull with wings
// and tail, the dark glass canopy, and the glowing exhaust.
//
// The nose points along +y: the view without a camera looks from +y, so
// the plane flies away from the viewer in the middle of its turn.

#include <cmath>

#include "asset_job.h"
#include "mesh_builder.h"
#include "scene_file.h"
#include "shading_texture.h"

namespace {

const V3 kKey = V3(0.35, -0.45, 0.82);  // above, a little behind and right
const V3 kFill = V3(-0.6, 0.2, -0.75);  // from below left: the glow of the tunnel
constexpr double kScale = 2.2;
constexpr double kPitch = 0.38; // radians, nose up

// Fuselage radius along its length, y from the tail (-8) to the nose (9).
double hullRadius(double y)
{
    if (y > 3.0) {
        double t = (y - 3.0) / 6.0; // to the nose tip
        return 1.35 * std::sqrt(std::max(0.0, 1.0 - t * t));
    }
    if (y > -2.0) return 1.35 - 0.02 * (3.0 - y);
    return 1.25 - 0.05 * (-2.0 - y);
}

void mirrorX(MeshBuilder& part)
{
    part.moveVertices([](const V3& p) { return V3(-p.x, p.y, p.z); });
    part.flipFaces();
}

// A wing, fin or stabiliser: a thin slab over a quad outline, thinner at
// its outer edge.
MeshBuilder wing(const V3& rootFront, const V3& rootBack, const V3& tipBack, const V3& tipFront, const V3& across,
                 double rootThickness, double tipThickness)
{
    MeshBuilder m;
    const V3 a = normalized(across);
    auto up = [&](const V3& p, double t) { return p + a * (t / 2); };
    auto down = [&](const V3& p, double t) { return p - a * (t / 2); };
    slab(m,
         {up(rootFront, rootThickness), up(rootBack, rootThickness), up(tipBack, tipThickness),
          up(tipFront, tipThickness)},
         {down(rootFront, rootThickness), down(rootBack, rootThickness), down(tipBack, tipThickness),
          down(tipFront, tipThickness)});
    return m;
}

SceneFile planeScene()
{
    MeshBuilder hull;
    {
        std::vector<V3> spine;
        for (int i = 0; i <= 34; ++i) spine.push_back(V3(0, -8.0 + 17.0 * i / 34, 0));
        auto frames = curveFrames(spine, false, V3(0, 0, 1));
        sweepTube(hull, frames, false, 18, [&](size_t i) { return hullRadius(spine[i].y); });
    }
    // Delta wings from the middle of the hull, swept back, a little
    // dihedral.
    MeshBuilder right = wing(V3(0.9, 2.5, -0.3), V3(0.9, -4.6, -0.3), V3(7.4, -5.2, 0.35), V3(7.4, -3.6, 0.35),
                             V3(0, 0, 1), 0.45, 0.12);
    MeshBuilder left = right;
    mirrorX(left);
    hull.append(right);
    hull.append(left);
    // The fin and the two tailplanes.
    hull.append(wing(V3(0, -3.6, 0.9), V3(0, -7.9, 0.9), V3(0, -8.6, 4.6), V3(0, -6.9, 4.6), V3(1, 0, 0), 0.4, 0.15));
    MeshBuilder tail = wing(V3(0.8, -5.6, 0.1), V3(0.8, -7.9, 0.1), V3(3.6, -8.3, 0.2), V3(3.6, -7.4, 0.2),
                            V3(0, 0, 1), 0.3, 0.1);
    MeshBuilder tailLeft = tail;
    mirrorX(tailLeft);
    hull.append(tail);
    hull.append(tailLeft);

    MeshBuilder canopy;
    ellipsoid(canopy, V3(0, 3.4, 0.95), V3(0.72, 2.4, 0.9), 8, 16);

    // The exhaust: a disc closing the hull's tail, glowing from the middle.
    MeshBuilder exhaust;
    {
        const double r = hullRadius(-8.0);
        int centre = exhaust.vertex(V3(0, -8.0, 0), {0.5, 0.5});
        const int sides = 18;
        std::vector<int> rim;
        for (int s = 0; s <= sides; ++s) {
            double a = 2 * M_PI * s / sides;
            // Same corners as the hull's last ring: normal z, binormal x.
            rim.push_back(exhaust.vertex(V3(r * std::sin(a), -8.0, r * std::cos(a)), {0.98, 0.98}));
        }
        for (int s = 0; s < sides; ++s) exhaust.triangle(centre, rim[s + 1], rim[s], 2);
        exhaust.uvs()[static_cast<size_t>(centre)] = {0.02, 0.02};
    }

    // Built about 17 units long; flown at a little over twice that, the nose
    // up a little so that the viewer, level with the plane and behind it,
    // looks onto its wings.
    for (MeshBuilder* part : {&hull, &canopy, &exhaust})
        part->moveVertices([](const V3& p) { return rotated(p * kScale, V3(1, 0, 0), kPitch); });
    bakeLighting(hull, kKey, kFill);
    bakeLighting(canopy, kKey, kFill);

    SceneFile s;
    s.materials.push_back({"hull", 3, "hull.png"});
    s.materials.push_back({"canopy", 3, "canopy.png"});
    s.materials.push_back({"exhaust", 3, "exhaust.png"});
    s.meshes.push_back(hull.finish("jet", "hull"));
    s.meshes.push_back(canopy.finish("canopy", "canopy"));
    s.meshes.push_back(exhaust.finish("exhaust", "exhaust"));
    s.endFrame = 100;
    s.addMeshNodes();
    return s;
}

// The exhaust's texture is a ramp from the white-hot middle (0, 0) to the
// dull red rim (1, 1) along the diagonal.
void writeExhaust(const std::filesystem::path& file)
{
    Canvas c(64, 64, false);
    c.shade([](int x, int y) {
        float t = ((x + 0.5f) / 64 + (1.0f - (y + 0.5f) / 64)) / 2;
        Rgb hot = hex(0xFFF6D0), mid = hex(0xFF9A2E), rim = hex(0x7A1E08);
        return packPremultiplied(t < 0.5f ? mix(hot, mid, t * 2) : mix(mid, rim, (t - 0.5f) * 2));
    });
    c.writePng(file);
}

} // namespace

void addPlaneSceneJobs(AssetJobs& jobs)
{
    jobs.push_back({"scene/plane/plane.3ds", [](const std::filesystem::path& f) { write3ds(planeScene(), f); }});
    jobs.push_back({"scene/plane/hull.png", [](const std::filesystem::path& f) {
                        writeShadingTexture(f, {hex(0xDCE3EA), hex(0xFF8A3A), 0.22f, 0.7f, 10.0f});
                    }});
    jobs.push_back({"scene/plane/canopy.png", [](const std::filesystem::path& f) {
                        writeShadingTexture(f, {hex(0x1B3550), hex(0x6FC8FF), 0.25f, 0.9f, 24.0f});
                    }});
    jobs.push_back({"scene/plane/exhaust.png", writeExhaust});
}
