// The two landscape flights over the night sky: a snowy valley under the
// moon, then, after the white flash, green hills in the evening sun. Each is one
// textured mesh of terrain with its light and shadows painted into a
// 1024 x 1024 texture draped over the whole of it, and a camera that flies
// along the valley floor, looking ahead and a little down, banking into the
// turns. The sky is not in the scene: where no ground is drawn the picture
// behind the scene shows.
//
// The winter flight plays from its first frame for 7.5 seconds. The summer
// scene is a circuit of 60 seconds round a river valley that loops; the
// effect starts it 50 seconds in.

#include <algorithm>
#include <cmath>

#include "asset_job.h"
#include "canvas.h"
#include "noise.h"
#include "random.h"
#include "scene_file.h"
#include "terrain.h"
#include "visibility.h"

namespace {

constexpr int kTexture = 1024; // texels a side
constexpr int kSamples = 512;  // heights a side
constexpr int kCells = 72;     // mesh squares a side
constexpr int kKeyEvery = 15;  // frames between camera keys

float smoothstep(double e0, double e1, double x)
{
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return static_cast<float>(t * t * (3 - 2 * t));
}

// The middle of texel column i, row j of a landscape texture, row 0 at
// the north edge.
double texelX(int i, double size) { return (i + 0.5) / kTexture * size - size / 2; }
double texelY(int j, double size) { return size / 2 - (j + 0.5) / kTexture * size; }

// Sharp-crested mountains: each octave of the noise folded at zero.
double ridges(const TileableNoise& noise, double u, double v, int period, int octaves)
{
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o, period *= 2, weight *= 0.5) {
        double r = 1.0 - std::fabs(noise.at(static_cast<float>(u * period), static_cast<float>(v * period), period));
        sum += weight * r * r;
        total += weight;
    }
    return sum / total;
}

struct Flight {
    const Path* path;
    double start = 0;   // distance along the path at frame 0
    double speed = 0;   // units a frame
    double height = 0;  // of the eye above the valley floor
    double lookAhead = 0;
    int frames = 0;     // the last key's frame
    bool loop = false;
};

// The camera, its target and its bank, keyed every kKeyEvery frames: the
// eye above the path, the target further along it and lower, the bank
// following the turn.
void addCamera(SceneFile& scene, const Heightfield& land, const Flight& f)
{
    SceneCamera cam;
    cam.name = "flyer";
    SceneNode eye{NodeKind::Camera, cam.name, 0, f.loop ? TrackMode::Loop : TrackMode::Once, {}, {}};
    SceneNode target{NodeKind::CameraTarget, cam.name, 1, f.loop ? TrackMode::Loop : TrackMode::Once, {}, {}};
    // The floor under the eye, smoothed along the path so the flight does
    // not bump over every fold.
    auto floorAt = [&](double s) {
        double h = -INFINITY;
        for (double d = -40; d <= 80; d += 10) {
            V3 p = f.path->at(s + d);
            h = std::max(h, land.at(p.x, p.y));
        }
        return h;
    };
    for (int frame = 0; frame <= f.frames; frame += kKeyEvery) {
        double s = f.start + f.speed * frame;
        V3 p = f.path->at(s);
        V3 e(p.x, p.y, floorAt(s) + f.height);
        V3 q = f.path->at(s + f.lookAhead);
        V3 t(q.x, q.y, floorAt(s + f.lookAhead) + f.height * 0.35);
        eye.positions.push_back({frame, e});
        target.positions.push_back({frame, t});
        // Bank into the turn, by how fast the heading turns. The turn is
        // positive to the left; a positive roll banks to the right.
        V3 d0 = f.path->direction(s), d1 = f.path->direction(s + 60);
        double turn = std::atan2(cross(d0, d1).z, dot(d0, d1));
        eye.rolls.push_back({frame, std::clamp(-turn * 55.0, -25.0, 25.0)});
    }
    if (f.loop) {
        // The last key is the first again, so the loop closes.
        eye.positions.back().value = eye.positions.front().value;
        target.positions.back().value = target.positions.front().value;
        eye.rolls.back().degrees = eye.rolls.front().degrees;
    }
    cam.position = eye.positions.front().value;
    cam.target = target.positions.front().value;
    scene.cameras.push_back(cam);
    scene.nodes.push_back(eye);
    scene.nodes.push_back(target);
}

// The scene of a flight, its ground only where the demo shows it from the
// scene time `from` to `to` seconds: the land behind the camera, beyond the
// frame and behind the hills is left out.
SceneFile landScene(const Heightfield& land, const Flight& flight, const std::string& texture, int endFrame,
                    double from, double to)
{
    SceneFile s;
    s.materials.push_back({"ground", 3, texture});
    s.endFrame = endFrame;
    addCamera(s, land, flight);
    MeshBuilder terrain = land.mesh(kCells);
    terrain.keepFaces(seenFaces({{&terrain, DrawnSides::Front}}, keyframedViews(s, from, to, kViewsPerSecond))[0]);
    s.meshes.push_back(terrain.finish("land", "ground"));
    SceneNode ground{NodeKind::Mesh, "land", 2, TrackMode::Once, {{0, V3(0, 0, 0)}}, {}};
    s.nodes.push_back(ground);
    return s;
}

// --- Winter ---------------------------------------------------------------

constexpr double kWinterSize = 1400;

const Path& winterPath()
{
    static const Path path({V3(-520, -470, 0), V3(-380, -330, 0), V3(-250, -250, 0), V3(-130, -90, 0),
                            V3(-60, 60, 0), V3(70, 150, 0), V3(230, 170, 0), V3(360, 300, 0), V3(470, 480, 0)},
                           false);
    return path;
}

const PathDistance& winterRiver()
{
    static const PathDistance river(winterPath(), kWinterSize, 160);
    return river;
}

Heightfield makeWinterLand()
{
    const TileableNoise noise(4711), floorNoise(4712);
    const PathDistance& valley = winterRiver();
    return Heightfield(kSamples, kWinterSize, [&](double x, double y) {
        double u = x / kWinterSize + 0.5, v = y / kWinterSize + 0.5;
        double m = std::pow(ridges(noise, u, v, 5, 5), 1.7);
        double open = smoothstep(35, 230, valley.at(x, y));
        double floor = 12 * floorNoise.fractal(static_cast<float>(u), static_cast<float>(v), 12, 3);
        double edge = smoothstep(0.3 * kWinterSize, 0.5 * kWinterSize, std::max(std::fabs(x), std::fabs(y)));
        return floor + 300 * m * (0.12 + 0.88 * open) + 180 * edge;
    });
}

// Worked out once, for the mesh and for its texture alike.
const Heightfield& winterLand()
{
    static const Heightfield land = makeWinterLand();
    return land;
}

// Snow lit by the low moon: blue where it turns away or lies in shadow,
// bare dark rock where it is too steep to hold snow, black-green pines on
// the lower slopes, and the frozen river along the valley floor.
void writeWinterTexture(const std::filesystem::path& file)
{
    const Heightfield& land = winterLand();
    const PathDistance& river = winterRiver();
    const V3 moon = normalized(V3(0.75, 0.45, 0.42));
    const std::vector<float> lit = land.sunlight(moon);
    const TileableNoise grain(99), clumps(98);
    Canvas c(kTexture, kTexture, false);
    c.shade([&](int i, int j) {
        const double x = texelX(i, kWinterSize), y = texelY(j, kWinterSize), h = land.at(x, y);
        const float u = static_cast<float>(i) / kTexture, v = static_cast<float>(j) / kTexture;
        const V3 n = land.normalAt(x, y);
        const float steep = smoothstep(0.45, 0.7, 1 - n.z);
        const float light = static_cast<float>(std::max(0.0, dot(n, moon)) * land.lookup(lit, x, y));
        const float g = grain.fractal(u, v, 64, 3, 0.6f);

        Rgb snow = mix(hex(0x5E6F9E), hex(0xF2F6FF), std::clamp(0.2f + 1.05f * light + 0.05f * g, 0.0f, 1.0f));
        Rgb rock = mix(hex(0x262A3A), hex(0x6A6E82), std::clamp(light * 0.9f + 0.15f * g, 0.0f, 1.0f));
        Rgb col = mix(snow, rock, std::clamp(steep + 0.25f * g, 0.0f, 1.0f));

        // Pine woods in clumps below the tree line: dark, mottled by the
        // crowns, lighter where the moon catches them.
        const float forest = clumps.fractal(u, v, 16, 3) * 1.6f + 0.35f - static_cast<float>(h / 140.0) - steep;
        if (forest > 0.1f) {
            const float crowns = 0.5f + 0.5f * grain.at(u * 256, v * 256, 256);
            const Rgb pines = mix(hex(0x14201F), hex(0x3C5450), std::clamp(light * 0.8f + 0.3f * crowns, 0.0f, 1.0f));
            col = mix(col, pines, smoothstep(0.1, 0.35, forest) * (0.55f + 0.4f * crowns));
        }
        // The frozen river: pale ice with darker cracks.
        const double w = river.at(x, y);
        if (w < 9) {
            Rgb ice = mix(hex(0x8FB2D8), hex(0xD8EAFA), std::clamp(0.4f + light + 0.3f * g, 0.0f, 1.0f));
            if (std::fabs(grain.at(u * 96, v * 96, 256)) < 0.03f) ice = scale(ice, 0.7f);
            col = mix(ice, col, smoothstep(6, 9, w));
        }
        return packPremultiplied(col);
    });
    c.writePng(file);
}

SceneFile winterScene()
{
    const Heightfield& land = winterLand();
    Flight f;
    f.path = &winterPath();
    f.start = 90;
    f.speed = 2.6; // 78 units a second
    f.height = 32;
    f.lookAhead = 150;
    f.frames = 240;
    return landScene(land, f, "snow.png", 240, 0, 7.5); // shown from its start, for 7.5 seconds
}

// --- Summer ---------------------------------------------------------------

constexpr double kSummerSize = 1600;

const Path& summerPath()
{
    static const Path path({V3(-560, -260, 0), V3(-380, -420, 0), V3(-60, -380, 0), V3(180, -470, 0),
                            V3(470, -330, 0), V3(560, -40, 0), V3(430, 250, 0), V3(520, 460, 0),
                            V3(210, 520, 0), V3(-80, 360, 0), V3(-330, 470, 0), V3(-560, 300, 0),
                            V3(-470, 40, 0)},
                           true);
    return path;
}

const PathDistance& summerRiver()
{
    static const PathDistance river(summerPath(), kSummerSize, 192);
    return river;
}

Heightfield makeSummerLand()
{
    const TileableNoise hills(808), detail(809);
    const PathDistance& valley = summerRiver();
    return Heightfield(kSamples, kSummerSize, [&](double x, double y) {
        double u = x / kSummerSize + 0.5, v = y / kSummerSize + 0.5;
        double rolling = 0.5 + 0.5 * hills.fractal(static_cast<float>(u), static_cast<float>(v), 4, 4, 0.5f);
        double peaks = std::pow(ridges(detail, u, v, 6, 4), 2.2);
        double open = smoothstep(45, 260, valley.at(x, y));
        double edge = smoothstep(0.3 * kSummerSize, 0.5 * kSummerSize, std::max(std::fabs(x), std::fabs(y)));
        return (150 * rolling + 130 * peaks) * (0.08 + 0.92 * open) + 160 * edge;
    });
}

// Worked out once, for the mesh and for its texture alike.
const Heightfield& summerLand()
{
    static const Heightfield land = makeSummerLand();
    return land;
}

// Green hills late in the day: a warm sun from the west, meadows on the
// gentle ground, a patchwork of fields along the river, woods on the
// slopes, grey rock on the crests, and the river winding along the valley
// floor.
void writeSummerTexture(const std::filesystem::path& file)
{
    const Heightfield& land = summerLand();
    const PathDistance& river = summerRiver();
    const V3 sun = normalized(V3(-0.7, 0.3, 0.62));
    const std::vector<float> lit = land.sunlight(sun);
    const TileableNoise grain(77), woods(78), fields(79);
    Random random(80);
    std::vector<Rgb> crops(32 * 32);
    const Rgb cropColours[5] = {hex(0xD8C66A), hex(0x9DBB4E), hex(0x78A640), hex(0xC2A25E), hex(0xAFCB6A)};
    for (Rgb& crop : crops) crop = cropColours[random.below(5)];

    Canvas c(kTexture, kTexture, false);
    c.shade([&](int i, int j) {
        const double x = texelX(i, kSummerSize), y = texelY(j, kSummerSize), h = land.at(x, y);
        const float u = static_cast<float>(i) / kTexture, v = static_cast<float>(j) / kTexture;
        const V3 n = land.normalAt(x, y);
        const float steep = smoothstep(0.35, 0.65, 1 - n.z);
        const float direct = static_cast<float>(std::max(0.0, dot(n, sun)) * land.lookup(lit, x, y));
        const float g = grain.fractal(u, v, 64, 3, 0.6f);
        const double w = river.at(x, y);

        Rgb ground = mix(hex(0x5B8F3C), hex(0x86AE52), 0.5f + 0.5f * g);
        // Fields on the flat land near the river, a patchwork of a few
        // colours.
        if (w < 150 && steep < 0.3f) {
            double a = (x + y * 0.35) / 34.0 + 400, b = (y - x * 0.35) / 22.0 + 400;
            Rgb crop = crops[static_cast<size_t>((static_cast<int>(b) & 31) * 32 + (static_cast<int>(a) & 31))];
            crop = mix(crop, ground, 0.25f + 0.2f * g);
            ground = mix(crop, ground, smoothstep(110, 150, w));
        }
        const float wood = woods.fractal(u, v, 12, 4) * 1.8f + steep * 0.9f - 0.15f;
        if (wood > 0.1f)
            ground = mix(ground, mix(hex(0x244E26), hex(0x3A6B33), 0.5f + 0.5f * g), std::min(1.0f, (wood - 0.1f) * 4));
        ground = mix(ground, hex(0x8B8778), smoothstep(0.55, 0.75, 1 - n.z) * 0.8f + smoothstep(210, 280, h) * 0.5f);

        // Warm sun, cool shade.
        Rgb col{ground.r * (0.5f + 1.25f * direct), ground.g * (0.52f + 1.05f * direct), ground.b * (0.66f + 0.6f * direct)};
        // The river, bright with the evening sky.
        if (w < 10) {
            Rgb water = mix(hex(0x2E5C8A), hex(0xF2C89A), std::clamp(0.3f + 0.4f * g + 0.5f * direct, 0.0f, 1.0f));
            col = mix(water, col, smoothstep(7, 10, w));
        }
        col.r = std::clamp(col.r, 0.02f, 1.0f);
        return packPremultiplied(col);
    });
    c.writePng(file);
}

SceneFile summerScene()
{
    const Heightfield& land = summerLand();
    Flight f;
    f.path = &summerPath();
    f.start = 0;
    f.frames = 1800;
    f.speed = summerPath().length() / f.frames;
    f.height = 34;
    f.lookAhead = 160;
    f.loop = true;
    return landScene(land, f, "grass.png", 1800, 50, 57.5); // shown from 50 seconds in, for 7.5
}

} // namespace

void addLandSceneJobs(AssetJobs& jobs)
{
    jobs.push_back({"scene/land_winter/land.3ds", [](const std::filesystem::path& f) { write3ds(winterScene(), f); }, 3});
    jobs.push_back({"scene/land_winter/snow.png", writeWinterTexture, 6});
    jobs.push_back({"scene/land/land.3ds", [](const std::filesystem::path& f) { write3ds(summerScene(), f); }, 3});
    jobs.push_back({"scene/land/grass.png", writeSummerTexture, 6});
}
