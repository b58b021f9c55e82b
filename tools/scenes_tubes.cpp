// The foil tubes over the leaves: rings of tube wrapped in coloured foil,
// crossing like the rings of an armillary sphere. The effect spins them
// about the upright axis and rocks them. The renderer's wobble shakes every
// corner of mesh 0, the three upright rings, on a phase of its own, which
// crinkles them like foil, both sides drawn; mesh 1, a smaller ring tilted
// across them, stays smooth.

#include <algorithm>
#include <cmath>

#include "asset_job.h"
#include "canvas.h"
#include "mesh_builder.h"
#include "noise.h"
#include "palette.h"
#include "scene_file.h"

namespace {

constexpr double kRing = 7.5; // radius of the three upright rings
constexpr double kTube = 1.0;
constexpr int kSteps = 36;    // rings of corners along each tube
constexpr int kSides = 20;
// The wobble moves corner k by phases 0.8 k, 0.5 k and 1.2 k. 63 corners
// apart, all three phases come round to within a fifth of a radian. The
// three upright tubes are interleaved so that each ring of corners of each
// tube lies 63 corners after the one before it (21 corners a ring, the
// first repeated, three tubes side by side): every ring of a tube then
// crinkles the same way, and the tubes pleat like foil instead of
// shattering.
constexpr int kStride = 63;
static_assert(3 * (kSides + 1) == kStride);

// A closed tube round a circle of radius r about the origin, in the plane
// spanned by the unit vectors a and b.
MeshBuilder ring(const V3& a, const V3& b, double r, int sides)
{
    std::vector<V3> points;
    for (int i = 0; i < kSteps; ++i) {
        double t = 2 * M_PI * i / kSteps;
        points.push_back((a * std::cos(t) + b * std::sin(t)) * r);
    }
    MeshBuilder mesh;
    // The texture goes twice round the tube and once along every few units.
    sweepTube(mesh, curveFrames(points, true, cross(a, b)), true, sides, [](size_t) { return kTube; }, 2.0, 9.0);
    return mesh;
}

// Three tubes of kSides sides as one mesh, their rings of corners side by
// side: corner s of ring r of tube t is corner r * kStride + t * (kSides +
// 1) + s.
MeshBuilder interleave(const MeshBuilder (&tubes)[3])
{
    const int perRing = kSides + 1;
    const int rings = static_cast<int>(tubes[0].vertexCount()) / perRing;
    MeshBuilder mesh;
    for (int r = 0; r < rings; ++r)
        for (int t = 0; t < 3; ++t)
            for (int s = 0; s < perRing; ++s) {
                const size_t i = static_cast<size_t>(r * perRing + s);
                mesh.vertex(tubes[t].positions()[i], tubes[t].uvs()[i]);
            }
    for (int t = 0; t < 3; ++t)
        for (const SceneFace& f : tubes[t].faces()) {
            auto at = [&](int i) { return (i / perRing) * kStride + t * perRing + i % perRing; };
            mesh.triangle(at(f.a), at(f.b), at(f.c), f.flags);
        }
    return mesh;
}

// An armillary sphere: three upright rings a third of a turn apart round
// the upright axis, crossing at the top and the bottom, and a smaller ring
// tilted across them.
SceneFile tubesScene()
{
    MeshBuilder upright[3];
    for (int j = 0; j < 3; ++j) {
        double a = M_PI * j / 3;
        upright[j] = ring(V3(std::cos(a), std::sin(a), 0), V3(0, 0, 1), kRing, kSides);
    }
    const double tilt = 0.45;
    SceneFile s;
    s.materials.push_back({"foil", 3, "foil.png"});
    s.meshes.push_back(interleave(upright).finish("rings", "foil"));
    s.meshes.push_back(ring(V3(1, 0, 0), V3(0, std::cos(tilt), std::sin(tilt)), kRing * 0.7, 12).finish("band", "foil"));
    s.endFrame = 100;
    s.addMeshNodes();
    return s;
}

// Foil: a mirror wrapped round the tube shows a bright sky on the side
// turned up, a dark horizon line, warm ground below; round the tube (u) the
// texture runs through that reflection, the way a chrome tube does. Faint
// wrinkles bend the bands, and the sheet is tinted from gold to rose along
// the tube as a coloured foil is.
void writeFoil(const std::filesystem::path& file)
{
    constexpr int n = 256;
    TileableNoise wrinkles(1618);
    // What the foil reflects, from straight below (0) to straight above
    // (1): warm ground, a narrow dark horizon, gold, then the bright sky.
    const Palette reflection({{0.0f, hex(0x8C3A2C)},
                              {0.3f, hex(0xE7906A)},
                              {0.46f, hex(0x4E2238)},
                              {0.54f, hex(0xE2A23C)},
                              {0.8f, hex(0xF8DC90)},
                              {1.0f, hex(0xFFFBF0)}});
    Canvas c(n, n, false);
    c.shade([&](int x, int y) {
        const float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
        const float wrinkle = wrinkles.fractal(u, v, 8, 3, 0.6f);
        // The height of the reflected point: one sky and one ground a turn
        // of the texture, bent by the wrinkles.
        const float h = std::cos(2.0f * 3.14159265f * u + 1.2f * wrinkle);
        Rgb col = reflection(0.5f + 0.5f * h);
        // Along the tube the tint drifts between gold and rose.
        const float tint = 0.5f + 0.5f * std::sin(2.0f * 3.14159265f * v + 2.0f * wrinkle);
        col = mix(col, Rgb{col.r, col.g * 0.8f, col.b * 1.12f}, tint * 0.5f);
        col.r = std::clamp(col.r, 0.04f, 1.0f);
        col.b = std::clamp(col.b, 0.0f, 1.0f);
        return packPremultiplied(col);
    });
    c.writePng(file);
}

} // namespace

void addTubeSceneJobs(AssetJobs& jobs)
{
    jobs.push_back({"scene/tubes/foil1.3ds", [](const std::filesystem::path& f) { write3ds(tubesScene(), f); }});
    jobs.push_back({"scene/tubes/foil.png", writeFoil});
}
