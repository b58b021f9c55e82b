// The dancer behind the greetings, red on white. The scene is a row of
// figures, each caught in the next pose of a dance, and a camera that
// stands before one figure for a beat, then whips along to the next: seen
// on the beat, the one dancer dances. Mesh 0 holds every figure (drawn flat
// red by the script); mesh 1 the soft shadows on the floor under them.
//
// The scene starts at 92.2 seconds, where the music's beats are 0.46
// seconds apart: figure k is framed from frame 13.8 k on.

#include <algorithm>
#include <cmath>

#include "asset_job.h"
#include "canvas.h"
#include "mesh_builder.h"
#include "scene_file.h"
#include "visibility.h"

namespace {

constexpr int kFigures = 35;        // one a beat to the end of the scene
constexpr double kSpacing = 16.0;   // between figures along x, out of each other's frame
constexpr double kBeatFrames = 13.8; // 0.46 s at 30 frames a second
constexpr int kHoldFrames = 9;      // how long the camera rests on a figure
constexpr double kShownSeconds = 15.8; // the script shows the scene until 108 seconds

// A pose, seen from the front: angles in degrees in the picture plane, 0
// hanging straight down, growing outwards from the body and up (180 is
// straight up). Elbows and knees bend by their angle on from the limb
// before. The figure's +x side is the viewer's right.
struct Pose {
    double lean;               // of the body, towards +x
    double armR, elbowR, armL, elbowL;
    double legR, kneeR, legL, kneeL;
    double lift = 0;           // off the floor, for jumps
    double head = 0;           // tilt of the head
};

// Sixteen beats of dancing: eight poses and the same again mirrored.
const Pose kDance[8] = {
    {6, 150, 10, 25, -70, 18, 0, 4, 0},        // point up to the right, hand on hip
    {-4, 40, -60, 130, 15, 6, -25, 20, 0},     // point up to the left
    {0, 155, 0, 155, 0, 22, 0, 22, 0, 0.9},    // arms up, jump with legs apart
    {0, 70, 40, 70, 40, 28, -60, 28, -60, 0, 0}, // crouch, arms out and up
    {-8, 95, 0, 95, 0, 70, 0, 4, 0},           // arms wide, kick to the right
    {4, 60, 100, 120, -110, 8, 0, 35, -80},    // twist, knee up on the left
    {10, 170, 0, 60, 80, 18, 10, 12, 0, 0, 12}, // reach high, lean
    {0, 30, 120, 30, 120, 15, -10, 15, -10},   // elbows in, bounce
};

Pose mirrored(const Pose& p)
{
    Pose m = p;
    m.lean = -p.lean;
    m.head = -p.head;
    std::swap(m.armR, m.armL);
    std::swap(m.elbowR, m.elbowL);
    std::swap(m.legR, m.legL);
    std::swap(m.kneeR, m.kneeL);
    return m;
}

Pose poseOf(int k) { return (k / 8) % 2 ? mirrored(kDance[k % 8]) : kDance[k % 8]; }

double radians(double degrees) { return degrees * M_PI / 180; }

// A direction in the picture plane, `angle` degrees on from straight down,
// outwards on the given side.
V3 limbDirection(double angle, double side)
{
    return V3(std::sin(radians(angle)) * side, 0, -std::cos(radians(angle)));
}

// A limb piece: an ellipsoid from a to b, `r` thick.
void limb(MeshBuilder& m, const V3& a, const V3& b, double r, int rings, int segments)
{
    V3 axis = (b - a) * 0.5;
    double half = length(axis) + r * 0.45;
    V3 along = normalized(axis);
    V3 across = std::fabs(along.y) < 0.9 ? normalized(cross(V3(0, 1, 0), along)) : V3(1, 0, 0);
    V3 depth = cross(along, across);
    ellipsoid(m, (a + b) * 0.5, across * r, depth * r * 0.85, along * half, rings, segments);
}

// One figure at x in its pose, standing on the floor at z = 0 and facing
// -y, 8 units tall.
MeshBuilder figure(const Pose& p)
{
    const V3 pelvis(0, 0, 4.0);
    const V3 up = limbDirection(180 - p.lean, 1); // the spine, leaning
    const V3 side = normalized(V3(up.z, 0, -up.x)); // across the shoulders, +x side
    const V3 neck = pelvis + up * 2.55;
    const V3 headUp = limbDirection(180 - p.lean - p.head, 1);

    struct Bone {
        V3 a, b;
        double r;
    };
    std::vector<Bone> bones;
    auto arm = [&](double s, double a1, double a2) {
        V3 shoulder = neck - up * 0.3 + side * (0.95 * s);
        V3 elbow = shoulder + limbDirection(a1 - p.lean * s, s) * 1.45;
        V3 hand = elbow + limbDirection(a1 + a2 - p.lean * s, s) * 1.35;
        bones.push_back({shoulder, elbow, 0.34});
        bones.push_back({elbow, hand, 0.28});
        return hand;
    };
    auto leg = [&](double s, double l1, double l2) {
        V3 hip = pelvis - up * 0.15 + side * (0.48 * s);
        V3 knee = hip + limbDirection(l1, s) * 1.95;
        V3 ankle = knee + limbDirection(l1 + l2, s) * 1.9;
        bones.push_back({hip, knee, 0.46});
        bones.push_back({knee, ankle, 0.36});
        return ankle;
    };
    V3 handR = arm(1, p.armR, p.elbowR), handL = arm(-1, p.armL, p.elbowL);
    V3 footR = leg(1, p.legR, p.kneeR), footL = leg(-1, p.legL, p.kneeL);

    MeshBuilder m;
    for (const Bone& b : bones) limb(m, b.a, b.b, b.r, 5, 6);
    limb(m, pelvis + up * 0.1, neck, 0.78, 6, 10);      // the body
    limb(m, neck - up * 0.1, neck + headUp * 0.45, 0.22, 3, 5); // the neck
    ellipsoid(m, neck + headUp * 0.95, side * 0.5, V3(0, 0.5, 0), headUp * 0.62, 6, 10);
    for (const V3& hand : {handR, handL}) ellipsoid(m, hand, V3(0.24, 0.24, 0.24), 3, 5);
    for (auto [foot, s] : {std::pair{footR, 1.0}, std::pair{footL, -1.0}})
        ellipsoid(m, foot + V3(0.25 * s, -0.15, -0.1), V3(0.42, 0.3, 0.2), 3, 5);

    // Down to the floor, then up again by the jump.
    double lowest = INFINITY;
    for (const V3& v : m.positions()) lowest = std::min(lowest, v.z);
    const double rise = -lowest + p.lift;
    m.moveVertices([&](const V3& v) { return v + V3(0, 0, rise); });
    return m;
}

double beatFrame(int k) { return std::round(kBeatFrames * k); }

SceneFile dancersScene()
{
    MeshBuilder dancers, shadows;
    for (int k = 0; k < kFigures; ++k) {
        const double x = kSpacing * k;
        MeshBuilder f = figure(poseOf(k));
        f.moveVertices([&](const V3& v) { return v + V3(x, 0, 0); });
        dancers.append(f);
        // The shadow: a patch of floor under the figure, lighter under a
        // jump.
        const double lift = poseOf(k).lift;
        const double w = 3.6, d = 2.2, v0 = lift > 0 ? 0.5 : 0.0;
        shadows.quad(V3(x - w, -d, 0.02), V3(x + w, -d, 0.02), V3(x + w, d, 0.02), V3(x - w, d, 0.02), {0.02, v0 + 0.02},
                     {0.98, v0 + 0.02}, {0.98, v0 + 0.48}, {0.02, v0 + 0.48});
    }
    // Drawn flat: the faces meeting at a point can share its vertex.
    dancers.weldVertices();

    // The camera: a rest on each figure, then a quick move to the next.
    // Every fourth beat it comes in closer and lower.
    SceneCamera cam;
    cam.name = "eye";
    SceneNode eye{NodeKind::Camera, cam.name, 0, TrackMode::Once, {}, {}};
    SceneNode target{NodeKind::CameraTarget, cam.name, 1, TrackMode::Once, {}, {}};
    for (int k = 0; k < kFigures; ++k) {
        const double x = kSpacing * k;
        const double distance[4] = {9.0, 8.2, 8.6, 6.8}, height[4] = {4.4, 5.0, 3.6, 3.1};
        V3 e(x, -distance[k % 4], height[k % 4]), t(x, 0, 4.3);
        // Holding still: both keys of the rest have tension 1, so the
        // camera stops on each and eases out of it.
        int arrive = static_cast<int>(beatFrame(k)), leave = arrive + kHoldFrames;
        for (int frame : {arrive, leave}) {
            eye.positions.push_back({frame, e, 1.0});
            target.positions.push_back({frame, t, 1.0});
        }
        double roll = (k % 2 ? 3.0 : -3.0) * (k % 4 == 3 ? 2 : 1);
        eye.rolls.push_back({arrive, roll});
        eye.rolls.push_back({leave, roll});
    }
    cam.position = eye.positions.front().value;
    cam.target = target.positions.front().value;

    SceneFile s;
    s.materials.push_back({"dancer", 1, ""});
    s.materials.push_back({"shadow", 3, "shadow.png"});
    s.cameras.push_back(cam);
    s.nodes.push_back(eye);
    s.nodes.push_back(target);
    s.nodes.push_back({NodeKind::Mesh, "dancers", 2, TrackMode::Once, {{0, V3(0, 0, 0)}}, {}});
    s.nodes.push_back({NodeKind::Mesh, "shadows", 3, TrackMode::Once, {{0, V3(0, 0, 0)}}, {}});
    s.endFrame = static_cast<int>(beatFrame(kFigures)) + 30;

    // Only what the camera ever shows: each figure's far side and the
    // parts hidden inside or behind others are left out. The renderer draws
    // a flat figure's faces turned away too, dark, behind the near ones: they
    // only ever reach the screen as a stray dark pixel on an outline, so
    // only the faces turned towards the camera count as seen. The camera
    // whips from one figure to the next in a few frames: twice the views.
    const std::vector<std::vector<bool>> seen =
        seenFaces({{&dancers, DrawnSides::Front}, {&shadows, DrawnSides::Front}},
                  keyframedViews(s, 0, kShownSeconds, 2 * kViewsPerSecond));
    dancers.keepFaces(seen[0]);
    shadows.keepFaces(seen[1]);
    s.meshes.push_back(dancers.finish("dancers", "dancer"));
    s.meshes.push_back(shadows.finish("shadows", "shadow"));
    return s;
}

// Two soft grey ellipses on white (the floor is the white of the clear
// colour): the lower half of the texture the
// shadow of a figure on the floor, the upper half a fainter one for a jump.
void writeShadow(const std::filesystem::path& file)
{
    constexpr int n = 64;
    Canvas c(n, n, false);
    c.shade([](int x, int y) {
        const bool jump = y < n / 2;
        const double cx = (x + 0.5) / n - 0.5, cy = (y % (n / 2) + 0.5) / (n / 2) - 0.5;
        const double r = std::sqrt(cx * cx / 0.16 + cy * cy / 0.16);
        const double dark = (jump ? 0.12 : 0.28) * std::clamp(1.0 - r, 0.0, 1.0);
        const float v = static_cast<float>(1.0 - dark);
        return packPremultiplied({v, v, v});
    });
    c.writePng(file);
}

} // namespace

void addDancerSceneJobs(AssetJobs& jobs)
{
    jobs.push_back({"scene/ny/lalanimasjon.3ds", [](const std::filesystem::path& f) { write3ds(dancersScene(), f); }, 2});
    jobs.push_back({"scene/ny/shadow.png", writeShadow});
}
