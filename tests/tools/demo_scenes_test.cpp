// The demo's 3D scenes and camera path as the build leaves them in
// build/demo/: their chunk framing, what the program's reader makes of
// them, and what the renderer needs of each to draw it in its part of the
// demo.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "formats/reader_3ds.h"
#include "model/scene.h"
#include "render/depth_buffer.h"
#include "render/fx_3ds.h"
#include "support/demo_timeline.h"
#include "support/read_3ds.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemo = fs::path(VELMORRA_BINARY_DIR) / "demo";

// How the renderer chooses a scene's view: a keyframer without nodes spins
// the scene; with nodes, cameras take their keyframed tracks, and without
// cameras the effect's parameters drive the view, or the script's camera
// path does.
enum class View { Spin, Parameters, Keyframes, Path };

struct SceneCase {
    const char* file;
    int meshes; // at least: the meshes the script tunes, and one
    View view;
    float from, to; // the scene times the demo shows, in seconds
};

const SceneCase kScenes[] = {
    {"scene/digits/6.3ds", 1, View::Parameters, 0, 0.46f},
    {"scene/digits/5.3ds", 1, View::Parameters, 0, 0.46f},
    {"scene/digits/4.3ds", 1, View::Parameters, 0, 0.46f},
    {"scene/digits/3.3ds", 1, View::Parameters, 0, 0.46f},
    {"scene/digits/2.3ds", 1, View::Parameters, 0, 0.46f},
    {"scene/digits/1.3ds", 1, View::Parameters, 0, 0.46f},
    {"scene/digits/0.3ds", 1, View::Parameters, 0, 0.46f},
    {"scene/plane/plane.3ds", 1, View::Parameters, 0, 14.55f},
    {"scene/tubes/foil1.3ds", 1, View::Parameters, 0, 14.75f},
    {"scene/land_winter/land.3ds", 1, View::Keyframes, 0, 7.5f},
    {"scene/land/land.3ds", 1, View::Keyframes, 50, 57.5f},
    {"scene/ny/coaster.3ds", 5, View::Path, 0, 14.75f},
    {"scene/spline/tknot.3ds", 1, View::Spin, 0, 7.35f},
    {"scene/ny/lalanimasjon.3ds", 1, View::Keyframes, 0, 15.8f},
};

std::vector<uint8_t> readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// --- Chunk framing ---------------------------------------------------------

struct Walk {
    std::vector<std::string> faults;
    std::map<uint16_t, int> counts;
    std::vector<std::string> mappingFiles;
};

class ChunkWalker {
public:
    explicit ChunkWalker(const std::vector<uint8_t>& bytes) : b_(bytes) {}

    Walk walk()
    {
        if (b_.size() < 6 || u16(0) != 0x4D4D) {
            fault(0, "the file does not open with a Main chunk");
        } else if (u32(2) != b_.size()) {
            fault(0, "the Main chunk's length is not the file size");
        } else {
            chunk(0, b_.size());
        }
        return std::move(w_);
    }

private:
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(b_[at] | b_[at + 1] << 8); }
    uint32_t u32(size_t at) const { return static_cast<uint32_t>(u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16); }
    void fault(size_t at, const std::string& what) { w_.faults.push_back("at " + std::to_string(at) + ": " + what); }

    // The end of the zero-terminated text at `at`, within `end`.
    size_t text(size_t at, size_t end)
    {
        while (at < end && b_[at] != 0) ++at;
        if (at >= end) {
            fault(at, "text runs past its chunk");
            return end;
        }
        return at + 1;
    }

    // The byte count a leaf chunk's fields must take, worked out from its
    // own counts; 0 for an id this walker expects to hold sub-chunks.
    size_t leafSize(uint16_t id, size_t at, size_t end)
    {
        auto count = [&] { return at + 2 <= end ? static_cast<size_t>(u16(at)) : 0; };
        switch (id) {
        case 0x0002: case 0x3D3E: case 0x0100: return 4;
        case 0xA100: return 2;
        case 0xB030: return 2;
        case 0xB008: return 8;
        case 0xA000: return text(at, end) - at;
        case 0xA300: {
            size_t e = text(at, end);
            w_.mappingFiles.emplace_back(reinterpret_cast<const char*>(&b_[at]), e - at - 1);
            return e - at;
        }
        case 0x4110: return 2 + 12 * count();
        case 0x4140: return 2 + 8 * count();
        case 0x4130: {
            size_t e = text(at, end);
            return e + 2 <= end ? e - at + 2 + 2 * static_cast<size_t>(u16(e)) : end - at + 1;
        }
        case 0xB010: return text(at, end) - at + 6;
        case 0xB020: case 0xB024: {
            if (at + 14 > end) return end - at + 1;
            size_t keys = u32(at + 10), p = at + 14;
            for (size_t k = 0; k < keys && p + 6 <= end; ++k) {
                uint16_t flags = u16(p + 4);
                size_t spline = 0;
                for (int bit = 0; bit < 5; ++bit) spline += (flags >> bit) & 1;
                p += id == 0xB020 ? 6 + 4 * spline + 12 : 6 + 4;
            }
            return p - at;
        }
        default: return 0;
        }
    }

    // The own fields of a chunk that also holds sub-chunks.
    size_t leadSize(uint16_t id, size_t at, size_t end)
    {
        switch (id) {
        case 0x4000: return text(at, end) - at;
        case 0x4120: return at + 2 <= end ? 2 + 8 * static_cast<size_t>(u16(at)) : 2;
        case 0x4700: return 32;
        default: return 0;
        }
    }

    // The chunk at `at`, which must end by `parentEnd`.
    void chunk(size_t at, size_t parentEnd)
    {
        const uint16_t id = u16(at);
        const size_t length = u32(at + 2), end = at + length;
        ++w_.counts[id];
        if (Reader3ds::findChunk(id) == nullptr) fault(at, "a chunk the reader does not know");
        if (length < 6 || end > parentEnd) {
            fault(at, "a chunk that does not fit its parent");
            return;
        }
        const size_t body = at + 6;
        static const uint16_t kContainers[] = {0x4D4D, 0x3D3D, 0xAFFF, 0xA200, 0x4000, 0x4100, 0x4120,
                                               0x4700, 0xB000, 0xB002, 0xB003, 0xB004};
        if (std::find(std::begin(kContainers), std::end(kContainers), id) == std::end(kContainers)) {
            if (body + leafSize(id, body, end) != end) fault(at, "a chunk whose length is not that of its fields");
            return;
        }
        size_t p = body + leadSize(id, body, end);
        if (p > end) fault(at, "fields that run past their chunk");
        while (p + 6 <= end) {
            chunk(p, end);
            const size_t step = u32(p + 2);
            if (step < 6) return;
            p += step;
        }
        if (p != end) fault(p, "bytes left over after the last sub-chunk");
    }

    const std::vector<uint8_t>& b_;
    Walk w_;
};

TEST(DemoScenes, EveryFileIsAWellFormedChunkTreeOfChunksTheReaderKnows)
{
    for (const SceneCase& c : kScenes) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = readBytes(kDemo / c.file);
        ASSERT_FALSE(bytes.empty()) << "missing";
        Walk w = ChunkWalker(bytes).walk();
        EXPECT_TRUE(w.faults.empty()) << w.faults.front();
        EXPECT_GE(w.counts[0x4100], c.meshes) << "meshes";
        EXPECT_EQ(w.counts[0xB000], 1) << "keyframers";
    }
}

// The framing check itself must catch a length that runs past the parent
// and a length that leaves bytes unaccounted for.
TEST(DemoScenes, TheFramingCheckCatchesBadLengths)
{
    const std::vector<uint8_t> good = readBytes(kDemo / "scene/digits/1.3ds");
    ASSERT_GT(good.size(), 64u);
    ASSERT_TRUE(ChunkWalker(good).walk().faults.empty());
    // The first sub-chunk of the Main chunk is the version, a leaf of 10
    // bytes at offset 6.
    for (uint8_t length : {11, 9}) {
        std::vector<uint8_t> bad = good;
        bad[8] = length;
        EXPECT_FALSE(ChunkWalker(bad).walk().faults.empty()) << int(length);
    }
    std::vector<uint8_t> grown = good;
    grown.push_back(0);
    EXPECT_FALSE(ChunkWalker(grown).walk().faults.empty());
}

// --- Through the program's reader -------------------------------------------

// A scene read the way the 3D effect reads it, from a copy of its folder
// so that the dump it writes stays out of the demo folder.
struct Loaded {
    fixture::TempDir dir;
    std::unique_ptr<fixture::LoadedScene> scene;
};

std::unique_ptr<Loaded> load(const std::string& file)
{
    auto loaded = std::make_unique<Loaded>();
    const fs::path source = kDemo / file;
    for (const auto& entry : fs::directory_iterator(source.parent_path()))
        if (entry.path().filename() != "scene.txt") fs::copy(entry.path(), loaded->dir.path() / entry.path().filename());
    loaded->scene = fixture::read3dsFile(loaded->dir.path().string(), loaded->dir.file(source.filename().string()));
    loaded->scene->scene.assignFaceUVs();
    loaded->scene->scene.prepareRenderBuffers();
    return loaded;
}

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

std::vector<int> nodeTypes(const Keyframer& k)
{
    std::vector<int> types;
    for (int i = 0; i < k.getNodeCount(); ++i) types.push_back(k.getNode(i)->getType());
    return types;
}

TEST(DemoScenes, ReadIntoWhatTheRendererNeeds)
{
    for (const SceneCase& c : kScenes) {
        SCOPED_TRACE(c.file);
        auto loaded = load(c.file);
        const Scene& s = loaded->scene->scene;
        ASSERT_GE(s.getMeshCount(), c.meshes);
        for (int m = 0; m < s.getMeshCount(); ++m) {
            SCOPED_TRACE("mesh " + std::to_string(m));
            Mesh& mesh = *s.getMesh(m);
            EXPECT_GT(mesh.getFaceCount(), 0);
            // Every face kept (none named a missing corner), and a texture
            // coordinate for every corner.
            EXPECT_EQ(static_cast<size_t>(mesh.getFaceCount()), mesh.faces.size());
            EXPECT_EQ(mesh.getTexCoordCount(), mesh.getVertexCount());
            // A mesh's render mode comes from its faces' material; textured
            // meshes take the texture of their last face's material.
            const int mode = mesh.renderMode;
            EXPECT_TRUE(mode == kRenderFlat || mode == kRenderTextured) << mode;
            const Material* material = s.getMaterial(mesh.getFace(mesh.getFaceCount() - 1)->getMaterial());
            ASSERT_NE(material, nullptr);
            if (mode == kRenderTextured) {
                const Image* texture = material->getTexture(material->currentTexture);
                ASSERT_NE(texture, nullptr);
                // The filler wraps texture coordinates with a mask.
                EXPECT_TRUE(powerOfTwo(texture->getWidth()) && powerOfTwo(texture->getHeight()));
            }
        }
        const Keyframer* k = s.getKeyframer(0);
        ASSERT_NE(k, nullptr);
        EXPECT_GT(k->endFrame, 0);
        // A light needs a light node; none of the scenes has one.
        EXPECT_EQ(s.getLightCount(), 0);
        const std::vector<int> types = nodeTypes(*k);
        auto has = [&](int t) { return std::count(types.begin(), types.end(), t) > 0; };
        switch (c.view) {
        case View::Spin: EXPECT_EQ(k->hasNodes, 0); break;
        case View::Parameters:
        case View::Path:
            EXPECT_EQ(k->hasNodes, 1);
            EXPECT_EQ(s.getCameraCount(), 0);
            break;
        case View::Keyframes:
            EXPECT_EQ(k->hasNodes, 1);
            EXPECT_GE(s.getCameraCount(), 1);
            EXPECT_TRUE(has(kNodeCamera) && has(kNodeCameraTarget) && has(kNodeRoll));
            EXPECT_EQ(std::count(types.begin(), types.end(), kNodeCamera), 1) << "one camera node";
            break;
        }
    }
}

// Where the camera is keyframed, over every moment the demo shows: the eye
// never meets its target nor looks straight up or down (the view would
// have no sideways), and over the landscapes it stays above the ground.
TEST(DemoScenes, KeyframedCamerasStayClearOfTheGroundAndLookSomewhere)
{
    for (const SceneCase& c : kScenes) {
        if (c.view != View::Keyframes) continue;
        SCOPED_TRACE(c.file);
        auto loaded = load(c.file);
        Scene& s = loaded->scene->scene;
        Keyframer& k = *s.getKeyframer(0);
        KeyframeNode *eye = nullptr, *target = nullptr;
        for (int i = 0; i < k.getNodeCount(); ++i) {
            if (k.getNode(i)->getType() == kNodeCamera) eye = k.getNode(i);
            if (k.getNode(i)->getType() == kNodeCameraTarget) target = k.getNode(i);
        }
        ASSERT_TRUE(eye && target);
        const bool landscape = std::string(c.file).find("land") != std::string::npos;
        const Mesh& ground = *s.getMesh(0);
        for (float t = c.from; t < c.to; t += 1.0f / 15) {
            const float frame = std::fmod(t * 30.0f, static_cast<float>(k.endFrame));
            const Vector3 e = eye->positionAt(frame), g = target->positionAt(frame);
            const Vector3 d = g - e;
            const float len = std::sqrt(d.dot(d));
            ASSERT_GT(len, 1.0f) << "at " << t << " s";
            EXPECT_LT(std::fabs(d.z) / len, 0.9f) << "at " << t << " s";
            if (!landscape) continue;
            float below = -INFINITY;
            for (int v = 0; v < ground.getVertexCount(); ++v) {
                const Vector3& p = ground.vertices[static_cast<size_t>(v)].position;
                if (std::hypot(p.x - e.x, p.y - e.y) < 30) below = std::max(below, p.z);
            }
            EXPECT_GT(e.z, below + 8) << "at " << t << " s";
        }
    }
}

// --- The coaster's path ------------------------------------------------------

std::vector<Vector3> readPath(const fs::path& file)
{
    std::vector<Vector3> samples;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return samples;
    char word[128];
    float x, y, z;
    // The program's own record format.
    while (std::fscanf(f, "%127s %*i\t%f\t%f\t%f", word, &x, &y, &z) == 4) samples.emplace_back(x, y, z);
    std::fclose(f);
    return samples;
}

// The renderer steps through samples 0 to 70 and wraps: a closed ride of
// exactly 71 records whose last is its first, looking at the wheel's hub
// at the origin from far enough and never from straight above or below.
TEST(DemoScenes, CoasterPathIsOneClosedRideOf71Samples)
{
    const std::vector<Vector3> path = readPath(kDemo / "coaster.ase");
    ASSERT_EQ(path.size(), 71u);
    EXPECT_EQ(path.front().x, path.back().x);
    EXPECT_EQ(path.front().y, path.back().y);
    EXPECT_EQ(path.front().z, path.back().z);
    for (size_t i = 0; i < path.size(); ++i) {
        const Vector3& p = path[i];
        const float distance = std::sqrt(p.dot(p));
        EXPECT_GT(distance, 18.0f) << "sample " << i;
        EXPECT_LT(std::fabs(p.z) / distance, 0.9f) << "sample " << i;
        if (i > 0) {
            const Vector3 step = p - path[i - 1];
            EXPECT_LT(std::sqrt(step.dot(step)), 10.0f) << "sample " << i << " jumps";
        }
    }
    // The whole file is records: nothing the reader would stop at early.
    std::ifstream in(kDemo / "coaster.ase");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 71);
}

// --- In the demo ---------------------------------------------------------------

// The generator keeps of the landscapes and the dancer only the faces seen
// over the scene times in kScenes (tools/scenes_land.cpp and
// tools/scenes_dancers.cpp say which): the script must show them over just
// those times, or the generator must follow. (The coaster keeps what its
// whole ride shows.)
TEST(DemoScenes, TheScriptShowsTheTrimmedScenesOverTheTimesTheyWereTrimmedFor)
{
    TextureList textures;
    Timeline timeline;
    fixture::buildDemoTimeline(kDemo, timeline, textures);
    const std::pair<int, std::string> rows[] = {
        {25, "scene/land_winter/land.3ds"}, {26, "scene/land/land.3ds"}, {52, "scene/ny/lalanimasjon.3ds"}};
    for (const auto& [row, file] : rows) {
        SCOPED_TRACE(file);
        const FX_3ds* fx = asFx3ds(timeline.getEffect(row));
        ASSERT_NE(fx, nullptr);
        const SceneCase* c = std::find_if(std::begin(kScenes), std::end(kScenes),
                                          [&](const SceneCase& s) { return s.file == file; });
        ASSERT_NE(c, std::end(kScenes));
        EXPECT_FLOAT_EQ(fx->timeOffset, c->from);
        EXPECT_NEAR(fx->timeOffset + (std::min(fx->end, 110.85f) - fx->start) * fx->timeScale, c->to, 1e-3);
    }
}

// The share of its own frame that each 3D row of the script covers, over
// the whole window in which it shows: a scene that vanishes (a camera that
// looks away, faces turned the wrong way, a path that leaves the park) or
// swamps the frame shows here.
struct Coverage {
    int row; // in the script
    const char* what;
    double least;  // in all but the lowest twentieth of the moments
    double most;   // in every moment
};

const Coverage kCoverage[] = {
    {1, "digit 6", 0.002, 0.5},       {2, "digit 5", 0.002, 0.5},     {3, "digit 4", 0.002, 0.5},
    {4, "digit 3", 0.002, 0.5},       {5, "digit 2", 0.002, 0.5},     {6, "digit 1", 0.001, 0.5},
    {7, "digit 0", 0.002, 0.5},       {10, "jet", 0.0015, 0.9},       {22, "foil rings", 0.25, 0.7},
    {25, "winter flight", 0.6, 0.985}, {26, "summer flight", 0.6, 0.985}, {38, "coaster", 0.05, 0.5},
    {41, "knot", 0.1, 0.6},           {52, "dancer", 0.04, 0.4},
};

TEST(DemoScenes, EachSceneFillsItsPartOfTheFrameThroughItsWindow)
{
    TextureList textures;
    Timeline timeline;
    fixture::buildDemoTimeline(kDemo, timeline, textures);
    for (const Coverage& c : kCoverage) {
        SCOPED_TRACE(c.what);
        Effect* effect = timeline.getEffect(c.row);
        FX_3ds* fx = asFx3ds(effect);
        ASSERT_NE(fx, nullptr);
        std::vector<double> shares;
        // Four moments of a countdown digit's beat, every 0.4 s of the rest.
        const float step = std::min(0.4f, (effect->end - effect->start) / 4);
        for (float t = effect->start; t < std::min(effect->end, 110.85f); t += step) {
            // The scene drawn as the timeline draws it, but alone: after a
            // whole frame, later effects may have drawn over the pixels it
            // drew into. No other scene shares its window.
            clearDepthBuffer();
            fx->isActive(t);
            fx->applyKeys();
            fx->render();
            const uint32_t clear = fx->clearColour & 0xFFFFFFu;
            int drawn = 0;
            for (int i = 0; i < 512 * 384; ++i) drawn += (fx->target->pixels[i] & 0xFFFFFFu) != clear;
            shares.push_back(drawn / (512.0 * 384.0));
            EXPECT_LE(shares.back(), c.most) << "at " << t << " s";
        }
        ASSERT_FALSE(shares.empty());
        std::sort(shares.begin(), shares.end());
        EXPECT_GE(shares[shares.size() / 20], c.least);
    }
}

} // namespace
