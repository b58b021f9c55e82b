// The foil tubes over the leaves: four rings of tube, wrapped in coloured
// foil, crossing like the rings of an armillary sphere. The effect spins
// them about the upright axis and rocks them, and the renderer's wobble
// shakes every corner of mesh 0 on a phase of its own, which crinkles the
// tubes like foil; both sides of the tubes are drawn.

#include <algorithm>
#include <cmath>

#include "asset_job.h"
#include "canvas.h"
#include "mesh_builder.h"
#include "noise.h"
#include "palette.h"
#include "scene_file.h"

namespace {

constexpr double kRing = 7.5;  // radius of the three upright rings
constexpr double kTube = 1.0;
constexpr int kSteps = 36;     // rings of corners along each tube
// The wobble moves corner k by phases 0.8 k, 0.5 k and 1.2 k. 63 corners
// apart, all three phases come round within a fifth of a radian, so with
// 62 sides (63 corners a ring, the first repeated) every ring of a tube
// crinkles the same way: the tubes pleat like foil instead of shattering.
constexpr int kSides = 62;

// A closed tube round a circle of radius r about the origin, in the plane
// spanned by the unit vectors a and b.
void ring(MeshBuilder& mesh, const V3& a, const V3& b, double r)
{
    std::vector<V3> points;
    for (int i = 0; i < kSteps; ++i) {
        double t = 2 * M_PI * i / kSteps;
        points.push_back((a * std::cos(t) + b * std::sin(t)) * r);
    }
    // The texture goes twice round the tube and once along every few units.
    sweepTube(mesh, curveFrames(points, true, cross(a, b)), true, kSides, [](size_t) { return kTube; }, 2.0, 9.0);
}

// An armillary sphere: three upright rings a third of a turn apart round
// the upright axis, crossing at the top and the bottom, and a smaller ring
// tilted across them.
SceneFile tubesScene()
{
    MeshBuilder rings;
    for (int j = 0; j < 3; ++j) {
        double a = M_PI * j / 3;
        ring(rings, V3(std::cos(a), std::sin(a), 0), V3(0, 0, 1), kRing);
    }
    const double tilt = 0.45;
    ring(rings, V3(1, 0, 0), V3(0, std::cos(tilt), std::sin(tilt)), kRing * 0.7);
    SceneFile s;
    s.materials.push_back({"foil", 3, "foil.png"});
    s.meshes.push_back(rings.finish("rings", "foil"));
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
