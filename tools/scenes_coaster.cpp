// The roller coaster: a ride round a fairground wheel, red on white. The
// scene holds five meshes, every one drawn flat red by the script: the
// rails, the sleepers, the posts that carry the track, the wheel at the
// middle and the rings painted on the ground. The ride itself is the
// camera path "coaster.ase", beside the program: 71 points of the rider's
// eye, one every 1/4.75 seconds, the last the first again, so the 70 steps
// take one pass of the scene (14.75 seconds). The renderer's path camera
// always looks at the origin, which is the hub of the wheel.
//
// The ride keeps to a coaster's pace: a slow chain lift, then the speed a
// car has from falling; the first drop bottoms out on the flash 7.45
// seconds in.
//
// The script draws these meshes with the light from behind, which shows
// faces that wind clockwise seen from outside: every face here is turned
// that way round.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "asset_job.h"
#include "mesh_builder.h"
#include "scene_file.h"
#include "terrain.h"
#include "visibility.h"

namespace {

constexpr double kGround = -18.0;
constexpr double kEye = 1.7;          // of the rider's eye above the track
constexpr int kPathSteps = 70;        // the renderer wraps its path after 70 steps
constexpr double kStepsPerSecond = 4.75;
constexpr double kDropBottomStep = 35.4; // the flash at 7.45 s

// The track's course: a lift up the east side, the first drop past the
// wheel, a second hill in the west, a valley and back to the station.
const Path& track()
{
    static const Path path({V3(45, -10, -12), V3(48, 12, -8), V3(42, 35, 8), V3(30, 48, 22), V3(14, 50, 25),
                            V3(0, 44, 20), V3(-14, 30, 0), V3(-22, 14, -14), V3(-38, 0, -6), V3(-44, -20, 8),
                            V3(-30, -38, 12), V3(-10, -44, -2), V3(12, -40, -13), V3(28, -30, -4), V3(40, -22, -10)},
                           true);
    return path;
}

// Where the chain lift starts, the crest it pulls the cars up to, and the
// bottom of the first drop, as distances along the track.
struct Landmarks {
    double liftStart, crest, dropBottom;
};

Landmarks landmarks()
{
    const Path& p = track();
    Landmarks m{p.controlDistance(1), 0, 0};
    double top = -INFINITY, bottom = INFINITY;
    for (double s = 0; s < p.length(); s += 0.25) {
        double z = p.at(s).z;
        if (z > top) top = z, m.crest = s;
    }
    for (double s = m.crest; s < m.crest + p.length() * 0.3; s += 0.25) {
        double z = p.at(s).z;
        if (z < bottom) bottom = z, m.dropBottom = s;
    }
    return m;
}

// The rider's eye at each of the 71 steps.
std::vector<V3> ride()
{
    const Path& p = track();
    const Landmarks m = landmarks();
    const double len = p.length(), crestZ = p.at(m.crest).z;
    auto inLift = [&](double s) { return s >= m.liftStart && s < m.crest; };
    // Time to each point of the track at its own speed: steady up the
    // lift, then as fast as the fall from the crest makes it (g in units of
    // the lift's speed squared per unit of height), scaled to one pass of
    // the scene.
    const double step = 0.1, g = 0.14;
    std::vector<double> time{0};
    for (double s = step; s <= len + 1e-9; s += step) {
        double mid = s - step / 2;
        double v = inLift(mid) ? 1.0 : std::sqrt(1.0 + 2 * g * std::max(0.0, crestZ - p.at(mid).z));
        time.push_back(time.back() + step / v);
    }
    const double scale = kPathSteps / kStepsPerSecond / time.back();
    for (double& t : time) t *= scale;
    auto timeAt = [&](double s) {
        double f = std::clamp(s / step, 0.0, static_cast<double>(time.size() - 1));
        size_t i = std::min(static_cast<size_t>(f), time.size() - 2);
        return time[i] + (time[i + 1] - time[i]) * (f - static_cast<double>(i));
    };
    const double period = time.back();
    const double start = timeAt(m.dropBottom) - kDropBottomStep / kStepsPerSecond;
    std::vector<V3> eye;
    for (int k = 0; k < kPathSteps; ++k) {
        double t = std::fmod(start + k / kStepsPerSecond + period, period);
        // The distance along the track reached at time t.
        size_t i = static_cast<size_t>(std::upper_bound(time.begin(), time.end(), t) - time.begin());
        i = std::clamp<size_t>(i, 1, time.size() - 1);
        double s = step * (static_cast<double>(i - 1) + (t - time[i - 1]) / (time[i] - time[i - 1]));
        eye.push_back(p.at(s) + V3(0, 0, kEye));
    }
    eye.push_back(eye.front());
    return eye;
}

void writeRide(const std::filesystem::path& file)
{
    std::ofstream out(file, std::ios::binary);
    int k = 0;
    char line[160];
    for (const V3& e : ride()) {
        // Position samples as a 3ds max ASCII export writes them, each with
        // its time in ticks of 1/4800 second.
        int tick = static_cast<int>(std::lround(k++ * 4800.0 / kStepsPerSecond));
        std::snprintf(line, sizeof line, "*CONTROL_POS_SAMPLE %d\t%.4f\t%.4f\t%.4f\n", tick, e.x, e.y, e.z);
        out << line;
    }
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Track frames every `spacing` units, the normal kept upright.
std::vector<CurveFrame> trackFrames(double spacing)
{
    const Path& p = track();
    std::vector<V3> points;
    const int n = static_cast<int>(p.length() / spacing);
    for (int i = 0; i < n; ++i) points.push_back(p.at(p.length() * i / n));
    return curveFrames(points, true, V3(0, 0, 1));
}

MeshBuilder rails()
{
    MeshBuilder m;
    auto frames = trackFrames(2.0);
    for (double side : {-0.85, 0.85}) {
        std::vector<CurveFrame> shifted = frames;
        for (CurveFrame& f : shifted) f.point += f.binormal * side;
        sweepTube(m, shifted, true, 5, [](size_t) { return 0.22; });
    }
    // The spine under the middle, a heavier tube.
    std::vector<CurveFrame> spine = frames;
    for (CurveFrame& f : spine) f.point -= f.normal * 0.75;
    sweepTube(m, spine, true, 4, [](size_t) { return 0.38; });
    return m;
}

MeshBuilder sleepers()
{
    MeshBuilder m;
    for (const CurveFrame& f : trackFrames(1.6)) {
        V3 c = f.point - f.normal * 0.3;
        beam(m, c - f.binormal * 1.05, c + f.binormal * 1.05, f.tangent, 0.35, 0.25);
    }
    return m;
}

MeshBuilder posts()
{
    MeshBuilder m;
    for (const CurveFrame& f : trackFrames(9.0)) {
        V3 top = f.point - f.normal * 0.9;
        if (top.z - kGround < 2) continue;
        beam(m, V3(top.x, top.y, kGround), top, V3(1, 0, 0), 0.5, 0.5);
        // A cross brace on the tall ones.
        if (top.z - kGround > 16) {
            V3 mid(top.x, top.y, (top.z + kGround) / 2);
            beam(m, mid - f.binormal * 3, mid + f.binormal * 3, V3(0, 0, 1), 0.3, 0.3);
        }
    }
    return m;
}

// The wheel stands in the x-z plane with its hub at the origin.
MeshBuilder wheel()
{
    MeshBuilder m;
    const double r = 14.0;
    const int spokes = 16;
    for (double y : {-1.4, 1.4}) {
        std::vector<V3> rim;
        for (int i = 0; i < 64; ++i) {
            double a = 2 * M_PI * i / 64;
            rim.push_back(V3(r * std::cos(a), y, r * std::sin(a)));
        }
        sweepTube(m, curveFrames(rim, true, V3(0, 1, 0)), true, 5, [](size_t) { return 0.3; });
        for (int i = 0; i < spokes; ++i) {
            double a = 2 * M_PI * (i + 0.5 * (y > 0)) / spokes;
            beam(m, V3(0, y * 0.5, 0), V3(r * std::cos(a), y, r * std::sin(a)), V3(0, 1, 0), 0.18, 0.18);
        }
    }
    beam(m, V3(0, -2.6, 0), V3(0, 2.6, 0), V3(0, 0, 1), 1.2, 1.2); // the axle
    for (int i = 0; i < spokes; ++i) {
        double a = 2 * M_PI * i / spokes;
        V3 hang(r * std::cos(a), 0, r * std::sin(a));
        beam(m, hang + V3(0, 0, -0.2), hang + V3(0, 0, -2.6), V3(0, 1, 0), 1.8, 2.2); // a gondola
    }
    // Two A-frame legs down to the ground.
    for (double y : {-2.4, 2.4})
        for (double x : {-8.5, 8.5}) beam(m, V3(0, y, 0), V3(x, y * 1.6, kGround), V3(0, 1, 0), 0.7, 0.7);
    return m;
}

// Rings painted round the wheel on the ground, flat bands seen from above.
MeshBuilder groundRings()
{
    MeshBuilder m;
    for (double r : {24.0, 36.0, 58.0, 80.0}) {
        const int n = 96;
        const double w = 0.9;
        for (int i = 0; i < n; ++i) {
            double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
            auto at = [&](double a, double rr) { return V3(rr * std::cos(a), rr * std::sin(a), kGround); };
            // Counter-clockwise from above: inner edge east, then out.
            m.quad(at(a0, r - w), at(a0, r + w), at(a1, r + w), at(a1, r - w), {}, {}, {}, {});
        }
    }
    return m;
}

// The rider's views over the whole ride, `perSecond` of them a second: the
// eye between the path's samples as the renderer moves it, looking at the
// hub, not rolled.
std::vector<View> rideViews(double perSecond)
{
    const std::vector<V3> eye = ride();
    std::vector<View> views;
    const long count = std::lround(kPathSteps / kStepsPerSecond * perSecond);
    for (long i = 0; i <= count; ++i) {
        const double step = std::fmod(i / perSecond * kStepsPerSecond, kPathSteps);
        const size_t k = static_cast<size_t>(step);
        views.push_back({lerp(eye[k], eye[k + 1], step - static_cast<double>(k)), V3(0, 0, 0), 0});
    }
    return views;
}

SceneFile coasterScene()
{
    SceneFile s;
    s.materials.push_back({"red", 1, ""});
    std::pair<const char*, MeshBuilder> parts[] = {
        {"rails", rails()}, {"sleepers", sleepers()}, {"posts", posts()}, {"wheel", wheel()}, {"rings", groundRings()}};
    std::vector<VisibleMesh> visible;
    for (auto& [name, mesh] : parts) {
        mesh.flipFaces();
        // Drawn flat: the faces meeting at a point can share its vertex.
        mesh.weldVertices();
        visible.push_back({&mesh, DrawnSides::Back});
    }
    // Only what the rider ever sees: the undersides and far sides of the
    // track, the posts and the wheel, and what hides behind them, are left
    // out.
    const std::vector<std::vector<bool>> seen = seenFaces(visible, rideViews(kViewsPerSecond));
    for (size_t i = 0; i < std::size(parts); ++i) {
        parts[i].second.keepFaces(seen[i]);
        s.meshes.push_back(parts[i].second.finish(parts[i].first, "red"));
    }
    s.endFrame = 100;
    s.addMeshNodes();
    return s;
}

} // namespace

void addCoasterSceneJobs(AssetJobs& jobs)
{
    jobs.push_back({"scene/ny/coaster.3ds", [](const std::filesystem::path& f) { write3ds(coasterScene(), f); }, 3});
    jobs.push_back({"coaster.ase", writeRide});
}
