// The knot: a trefoil, drawn flat and lit in orange by the script and seen
// through the dot mosaic, 16 pixels a dot: so it is built big, with a tube
// two dots thick and holes wide enough to show between the dots. Its
// keyframer has no nodes, which makes the renderer tumble it slowly about
// all three axes 144 units in front of the eye.

#include <cmath>

#include "asset_job.h"
#include "mesh_builder.h"
#include "scene_file.h"

namespace {

constexpr int kP = 2, kQ = 3;    // turns round the axis and through the hole
constexpr double kR = 58, kr = 24; // the knot's two radii
constexpr double kTube = 10;
constexpr int kSteps = 240, kSides = 16;

SceneFile knotScene()
{
    std::vector<V3> points;
    for (int i = 0; i < kSteps; ++i) {
        double t = 2 * M_PI * i / kSteps;
        double ring = kR + kr * std::cos(kQ * t);
        points.push_back(V3(ring * std::cos(kP * t), ring * std::sin(kP * t), kr * std::sin(kQ * t)));
    }
    MeshBuilder knot;
    sweepTube(knot, curveFrames(points, true, V3(0, 0, 1)), true, kSides, [](size_t) { return kTube; });
    SceneFile s;
    s.materials.push_back({"knot", 1, ""});
    s.meshes.push_back(knot.finish("knot", "knot"));
    s.endFrame = 100;
    return s;
}

} // namespace

void addKnotSceneJobs(AssetJobs& jobs)
{
    jobs.push_back({"scene/spline/tknot.3ds", [](const std::filesystem::path& f) { write3ds(knotScene(), f); }});
}
