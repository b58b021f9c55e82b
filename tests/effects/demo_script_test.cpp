// The demo script's rows: what each adds, when, how it blends and what it
// draws from; for the 3D rows also which scene file and how it is tuned.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/demo_script.h"
#include "render/fx_3ds.h"
#include "sequencer/effect_type.h"
#include "sequencer/texture_list.h"
#include "sequencer/timeline.h"
#include "support/chunk_writer.h"
#include "support/png_write.h"
#include "support/scratch_dir.h"

namespace {

constexpr int kNone = -1;
constexpr int kScriptLength = 73;

// The scene files the script reads, each with the number of meshes its
// tuning reaches.
struct SceneFile {
    const char* path;
    int meshes;
};
// Scene files are written in this order. Each holds as many one-triangle meshes as its count says.
// The coaster gets five because the tuning test reaches meshes 0 to 4 of its row.
constexpr SceneFile kSceneFiles[] = {
    {"scene/digits/0.3ds", 1},  {"scene/digits/1.3ds", 1},        {"scene/digits/2.3ds", 1},
    {"scene/digits/3.3ds", 1},  {"scene/digits/4.3ds", 1},        {"scene/digits/5.3ds", 1},
    {"scene/digits/6.3ds", 1},  {"scene/plane/plane.3ds", 1},     {"scene/tubes/foil1.3ds", 1},
    {"scene/land_winter/land.3ds", 1}, {"scene/land/land.3ds", 1}, {"scene/ny/coaster.3ds", 5},
    {"scene/spline/tknot.3ds", 1},     {"scene/ny/lalanimasjon.3ds", 1},
};
// This is the number of lines written to coaster.ase. The tuning test expects the coaster row's
// path to hold exactly this many samples.
constexpr int kPathSamples = 71;

// A scene of `meshes` one-triangle meshes, each named after the file and
// its index ("scene/ny/coaster.3ds#4"), so a loaded scene tells which file
// it came from.
void writeScene(const SceneFile& file)
{
    // The nesting is built inside out: the main chunk holds the editor chunk, which holds one
    // named chunk per mesh. Each named chunk holds a mesh chunk with the vertex chunk first and
    // the face chunk after it.
    fixture::Chunk editor(0x3D3D);
    for (int i = 0; i < file.meshes; ++i) {
        fixture::Chunk faces(0x4120);
        // The face chunk holds a face count of 1, the vertex indices 0, 1 and 2, and then one more
        // 16-bit word.
        faces.u16(1).u16(0).u16(1).u16(2).u16(7);
        fixture::Chunk mesh(0x4100);
        // Three vertices of a unit right triangle. They are added before the faces so that indices
        // 0 to 2 refer to them.
        mesh.add(fixture::Chunk(0x4110).u16(3).vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0)).add(faces);
        // The name is the path plus "#" and the mesh index, for example "scene/ny/coaster.3ds#4".
        // The scene tests compare mesh 0's name against the file plus "#0" to tell which file a
        // row loaded.
        editor.add(fixture::Chunk(0x4000).str(std::string(file.path) + "#" + std::to_string(i)).add(mesh));
    }
    fixture::Chunk main(0x4D4D);
    main.add(editor);
    // The path is relative, so its directories are created under the current directory before the
    // bytes are written.
    std::filesystem::create_directories(std::filesystem::path(file.path).parent_path());
    // EXPECT rather than ASSERT, so a failed write still lets the script build. The name checks in
    // the scene tests then report the failure.
    EXPECT_TRUE(fixture::writeBytes(file.path, main.bytes()));
}

// The script on a 512 x 384 timeline, with 41 blank textures and four
// distinct mosaic tiles in a scratch working directory, and (unless told
// otherwise) the scene files and the coaster's camera path.
struct Script {
    // Declared first, so it is constructed before the constructor body writes any file and
    // destroyed after the timeline and textures.
    ScratchDir dir{"velmorra-script"};
    Timeline timeline;
    TextureList textures;

    // Passing false skips the scene files and coaster.ase but still writes the textures and dot
    // tiles. The test that builds without scene files relies on this.
    explicit Script(bool withScenes = true)
    {
        if (withScenes) {
            for (const SceneFile& file : kSceneFiles) {
                writeScene(file);
            }
            std::string path;
            for (int i = 0; i < kPathSamples; ++i) {
                // Each line is a tag, a time of i*160, then x, y and z. For i = 70 this is
                // "11200\t70.5\t-3\t40", which the tuning test reads back as x 70.5 and z 40.
                path += "*CONTROL_POS_SAMPLE " + std::to_string(i * 160) + "\t" + std::to_string(i) + ".5\t-3\t40\n";
            }
            EXPECT_TRUE(fixture::writeBytes("coaster.ase", fixture::Bytes(path.begin(), path.end())));
        }
        // Forty-one 256 x 256 bitmaps. The script refers to them by index, up to 40 (rows 29 and
        // 31), and the greetings use 19 to 37.
        for (int i = 0; i < 41; ++i) {
            textures.items.push_back(std::make_unique<Bitmap>());
            textures.items.back()->create(256, 256);
        }
        for (int t = 1; t <= 4; ++t) {
            // Each tile is filled with opaque 0xFF000000 plus its number t. The mosaic test tells
            // dot1 to dot4 apart by the first pixel.
            const std::vector<uint32_t> tile(16 * 16, 0xFF000000u | static_cast<uint32_t>(t));
            const std::string name = "dot" + std::to_string(t) + ".png";
            EXPECT_TRUE(writePng(name.c_str(), tile.data(), 16, 16));
        }
        // Size and length are set before buildDemoScript runs. The scene test expects every 3D
        // row's width to be 512.
        timeline.setSize(512, 384);
        timeline.setLength(300.0f);
        buildDemoScript(timeline, textures);
    }

    // May return null. The row-order test asserts non-null before using the result.
    Effect* row(int r) const { return timeline.getEffect(r); }
    // The scene count test counts rows where this is non-null, so it expects null for every row
    // that isn't 3D.
    FX_3ds* scene(int r) const { return asFx3ds(row(r)); }
    // Matches by pointer identity against the texture list. It returns kNone when nothing matches,
    // as for the rows listed with no texture.
    int textureIndex(const Effect* e) const
    {
        for (int i = 0; i < textures.getCount(); ++i) {
            if (e->texture == textures.get(i)) {
                return i;
            }
        }
        return kNone;
    }
};

struct Row {
    int row;
    int type;
    float start;
    float end;
    int blend;
    int texture;
};

using namespace EffectType;

// Only some rows are listed; the others are covered by the scene and greeting tests. Row 37 ends
// before it starts, and a later test checks that it is never active. Row 72 spans 0 to 205 and is
// the last row.
constexpr Row kRows[] = {
    {0, FillColor, 0.0f, 9.7f, 0, kNone},
    {8, Noise, 1.7f, 3.7f, 1, kNone},
    {9, Tunnel, 3.7f, 22.8f, 0, 0},
    {11, FillColor, 10.1f, 12.1f, 1, kNone},
    {12, FillColor, 17.25f, 18.25f, 2, kNone},
    {13, GridExpander, 18.25f, 25.75f, 0, 10},
    {14, DiscoMosaic, 18.25f, 25.75f, 0, kNone},
    {15, FillColor, 25.25f, 25.75f, 2, kNone},
    {16, GridExpander, 25.75f, 33.0f, 0, 6},
    {17, DiscoMosaic, 25.75f, 33.0f, 0, kNone},
    {18, FillColor, 25.75f, 26.25f, 1, kNone},
    {19, FillColor, 18.25f, 19.25f, 1, kNone},
    {20, FillColor, 32.5f, 33.0f, 1, kNone},
    {21, EffectType::Image, 33.0f, 47.75f, 0, 15},
    {23, FillColor, 46.75f, 47.75f, 2, kNone},
    {24, EffectType::Image, 47.75f, 62.75f, 0, 7},
    {27, FillColor, 54.25f, 55.25f, 1, kNone},
    {28, FillColor, 55.25f, 58.25f, 1, kNone},
    {29, GridExpander, 77.5f, 84.85f, 0, 40},
    {30, DiscoMosaic, 77.5f, 84.85f, 0, kNone},
    {31, GridExpander, 77.5f, 84.85f, 1, 40},
    {32, FillColor, 62.25f, 62.75f, 2, kNone},
    {33, FillColor, 64.5f, 65.5f, 1, kNone},
    {34, FillColor, 77.5f, 78.25f, 4, kNone},
    {35, FillColor, 70.2f, 71.2f, 1, kNone},
    {36, FillColor, 33.0f, 34.0f, 1, kNone},
    {37, FillColor, 91.0f, 55.25f, 2, kNone},
    {39, FillColor, 77.0f, 77.5f, 2, kNone},
    {40, FillColor, 84.85f, 92.2f, 1, kNone},
    {42, DiscoMosaic, 84.85f, 92.2f, 0, kNone},
    {43, FillColor, 92.0f, 93.0f, 1, kNone},
    {44, FillColor, 121.95f, 122.95f, 1, kNone},
    {45, FillColor, 81.2f, 82.0f, 1, kNone},
    {46, FillColor, 169.0f, 170.0f, 1, kNone},
    {47, FillColor, 153.6f, 154.6f, 1, kNone},
    {48, EffectType::Image, 6.0f, 10.0f, 3, 2},
    {49, EffectType::Image, 13.0f, 17.0f, 3, 3},
    {50, EffectType::Image, 19.25f, 23.25f, 3, 11},
    {51, EffectType::Image, 26.25f, 30.25f, 3, 12},
    {72, EffectType::Image, 0.0f, 205.0f, 3, 8},
};

// Integer keys, in the order added: kind, window, from, to.
struct IntKey {
    int row;
    int index;
    int kind;
    float start;
    float end;
    int from;
    int to;
};

// Keys for each row, in the order they were added; index is the key's position in that row's list.
// Two-key rows fade one way and then back, for example row 48: 0 to 255 over 6 to 7 s, then 255 to
// 0 over 9 to 10 s.
constexpr IntKey kIntKeys[] = {
    {8, 0, 2, 1.7f, 2.7f, 0, 255},       {8, 1, 2, 2.7f, 3.7f, 255, 0},
    {11, 0, 2, 10.1f, 12.1f, 255, 0},    {12, 0, 2, 17.25f, 18.25f, 0, 255},
    {15, 0, 2, 25.25f, 25.75f, 0, 255},  {18, 0, 2, 25.75f, 26.25f, 255, 0},
    {19, 0, 2, 18.25f, 19.25f, 255, 0},  {20, 0, 2, 32.5f, 33.0f, 0, 255},
    {23, 0, 2, 46.75f, 47.75f, 0, 255},  {27, 0, 2, 54.25f, 55.25f, 0, 255},
    {28, 0, 2, 55.25f, 58.25f, 255, 0},  {32, 0, 2, 62.25f, 62.75f, 0, 255},
    {33, 0, 2, 64.5f, 65.5f, 127, 0},    {34, 0, 2, 77.5f, 78.25f, 255, 0},
    {35, 0, 2, 70.2f, 71.2f, 255, 0},    {36, 0, 2, 33.0f, 34.0f, 255, 0},
    {37, 0, 2, 91.0f, 55.25f, 0, 255},   {39, 0, 2, 77.0f, 77.5f, 0, 255},
    {43, 0, 2, 92.0f, 93.0f, 255, 0},    {44, 0, 2, 121.95f, 122.95f, 0, 255},
    {45, 0, 2, 81.2f, 82.0f, 255, 0},    {46, 0, 2, 169.0f, 170.0f, 255, 0},
    {47, 0, 2, 153.6f, 154.6f, 255, 0},  {48, 0, 2, 6.0f, 7.0f, 0, 255},
    {48, 1, 2, 9.0f, 10.0f, 255, 0},     {49, 0, 2, 13.0f, 14.0f, 0, 255},
    {49, 1, 2, 16.0f, 17.0f, 255, 0},    {50, 0, 2, 19.25f, 20.25f, 0, 255},
    {50, 1, 2, 22.25f, 23.25f, 255, 0},  {51, 0, 2, 26.25f, 28.25f, 0, 255},
    {51, 1, 2, 29.25f, 30.25f, 255, 0},
};

} // namespace

TEST(DemoScript, RowsInListOrderWithTheirTimesBlendsAndTextures)
{
    Script s;
    // ASSERT, so that row lookups never go past the list when the count is wrong.
    ASSERT_EQ(s.timeline.getEffectCount(), kScriptLength);
    for (const Row& r : kRows) {
        const Effect* e = s.row(r.row);
        ASSERT_NE(e, nullptr) << "row " << r.row;
        EXPECT_EQ(e->getType(), r.type) << "row " << r.row;
        EXPECT_EQ(e->start, r.start) << "row " << r.row;
        EXPECT_EQ(e->end, r.end) << "row " << r.row;
        EXPECT_EQ(e->getBlendMode(), r.blend) << "row " << r.row;
        // Rows with no texture in the list must yield kNone.
        EXPECT_EQ(s.textureIndex(e), r.texture) << "row " << r.row;
    }
}

TEST(DemoScript, SetParametersAndKeys)
{
    Script s;
    struct Set {
        int row;
        int colour;
        int param1;
        int amount;
        int flags;
    };
    // Each entry gives a row's colour, param1, amount and flags as the script sets them. Rows 48
    // and 51 start with amount 0, and their keys bring it in.
    const Set sets[] = {
        {0, 0x2A2718, 0, 255, 0},  {8, 0, 192, 255, 0}, {11, 0xFFFFFF, 0, 255, 0}, {13, 0, 0, 255, 4},
        {16, 0, 0, 255, 4},        {20, 0xFFFFFF, 0, 255, 0}, {29, 0, 0, 255, 2},  {31, 0, 0, 255, 4},
        {40, 0x333311, 0, 255, 0}, {48, 0, 0, 0, 0},    {51, 0, 0, 0, 0},         {72, 0, 0, 255, 0},
    };
    for (const Set& set : sets) {
        const Effect* e = s.row(set.row);
        EXPECT_EQ(e->colour, set.colour) << "row " << set.row;
        EXPECT_EQ(e->param1, set.param1) << "row " << set.row;
        EXPECT_EQ(e->amount, set.amount) << "row " << set.row;
        EXPECT_EQ(e->flags, set.flags) << "row " << set.row;
    }
    for (const Row& r : kRows) {
        // The expected key count is the number of kIntKeys entries for the row, so listed rows
        // with no entry, such as 0, 9 and 13, must have no keys at all.
        int expected = 0;
        for (const IntKey& k : kIntKeys) {
            expected += k.row == r.row;
        }
        // Row 29's seven keys are vector keys, checked by the ray-cast test instead.
        if (r.row != 29) {
            EXPECT_EQ(s.row(r.row)->getKeyCount(), expected) << "row " << r.row;
        }
    }
    for (const IntKey& k : kIntKeys) {
        const Effect* e = s.row(k.row);
        // Keeps the keys[] index below the key count before it is dereferenced.
        ASSERT_LT(k.index, e->getKeyCount()) << "row " << k.row;
        const EffectKey& key = *e->keys[static_cast<size_t>(k.index)];
        EXPECT_EQ(key.kind, k.kind) << "row " << k.row;
        EXPECT_EQ(key.start, k.start) << "row " << k.row;
        EXPECT_EQ(key.end, k.end) << "row " << k.row;
        EXPECT_EQ(key.fromInt, k.from) << "row " << k.row;
        EXPECT_EQ(key.toInt, k.to) << "row " << k.row;
    }
}

TEST(DemoScript, RayCastRowKeysItsOriginAndTurns)
{
    Script s;
    const Effect* e = s.row(29);
    // One travel key of kind 4 over the row's whole window, then six kind-5 turns.
    ASSERT_EQ(e->getKeyCount(), 7);
    const EffectKey& travel = *e->keys[0];
    EXPECT_EQ(travel.kind, 4);
    EXPECT_EQ(travel.start, 77.5f);
    EXPECT_EQ(travel.end, 84.85f);
    EXPECT_EQ(travel.toVec.z, 60000.0f);
    EXPECT_EQ(e->vecA.w, 1.0f) << "VecA was set from a made vector";
    struct Turn {
        float at;
        float x;
        float y;
    };
    const Turn turns[] = {{79.375f, 0, 20}, {80.55f, 0, -20}, {80.75f, 0, 0},
                          {83.05f, -20, 0}, {84.2f, 20, 0},   {84.43f, 0, 0}};
    for (size_t i = 0; i < std::size(turns); ++i) {
        const EffectKey& k = *e->keys[i + 1];
        EXPECT_EQ(k.kind, 5);
        EXPECT_EQ(k.start, turns[i].at);
        // The sum at + 0.25f is done in float and compared exactly, so the script must produce the
        // same float.
        EXPECT_EQ(k.end, turns[i].at + 0.25f);
        EXPECT_EQ(k.fromVec.x, turns[i].x);
        EXPECT_EQ(k.fromVec.y, turns[i].y);
        EXPECT_EQ(k.toVec.y, turns[i].y);
    }
}

TEST(DemoScript, MosaicsLoadTheFourDotTilesInOrder)
{
    Script s;
    // These are the four DiscoMosaic rows in kRows. Tile t must carry the value t+1, which means
    // dot1 to dot4 were loaded in that order.
    for (int row : {14, 17, 30, 42}) {
        const Effect* e = s.row(row);
        ASSERT_EQ(e->getTextureCount(), 4) << "row " << row;
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(e->textures[static_cast<size_t>(t)]->data[0], 0xFF000000u | static_cast<uint32_t>(t + 1));
        }
    }
}

TEST(DemoScript, GreetingsFollowEachOtherWithoutAGap)
{
    Script s;
    // Nineteen greeting rows, 53 to 71, using textures 19 to 37, each with one fade from 255 to 0
    // over its own window.
    for (int k = 0; k < 19; ++k) {
        const Effect* e = s.row(53 + k);
        EXPECT_EQ(e->getType(), EffectType::Image);
        EXPECT_EQ(e->getBlendMode(), 3);
        EXPECT_EQ(s.textureIndex(e), 19 + k);
        EXPECT_EQ(e->amount, 0);
        ASSERT_EQ(e->getKeyCount(), 1);
        EXPECT_EQ(e->keys[0]->start, e->start);
        EXPECT_EQ(e->keys[0]->end, e->end);
        EXPECT_EQ(e->keys[0]->fromInt, 255);
        EXPECT_EQ(e->keys[0]->toInt, 0);
        if (k < 18) {
            // Each end must equal the next row's start exactly, so there is no gap and no overlap.
            EXPECT_EQ(e->end, s.row(54 + k)->start) << "greeting " << k;
        }
    }
    EXPECT_EQ(s.row(53)->start, 92.2f);
    EXPECT_EQ(s.row(71)->end, 109.68f);
    // Every float time in between, at the edges too: exactly one is active.
    for (float t = 92.2f; t < 109.68f; t = std::nextafter(t + 0.001f, 200.0f)) {
        int active = 0;
        for (int k = 0; k < 19; ++k) {
            active += s.row(53 + k)->isActive(t);
        }
        ASSERT_EQ(active, 1) << "at " << t;
    }
    for (int k = 1; k < 19; ++k) {
        const float edge = s.row(53 + k)->start;
        // The float just below each edge and the edge itself must each have exactly one active
        // row. So the windows abut with one end counted and the other not.
        for (float t : {std::nextafter(edge, 0.0f), edge}) {
            int active = 0;
            for (int j = 0; j < 19; ++j) {
                active += s.row(53 + j)->isActive(t);
            }
            ASSERT_EQ(active, 1) << "at " << t;
        }
    }
}

TEST(DemoScript, RowsThatAreNeverDrawnAndTheFrameOverEverything)
{
    Script s;
    Effect* backwards = s.row(37);
    // Row 37, whose end is before its start, must be inactive at every sampled time below 110.85.
    for (float t = 0.0f; t < 110.85f; t += 0.05f) {
        ASSERT_FALSE(backwards->isActive(t)) << "at " << t;
    }
    for (int row : {44, 46, 47}) {
        EXPECT_GT(s.row(row)->start, 110.85f) << "row " << row;
    }
    const Effect* frame = s.row(72);
    // Row 72 must be the last row in the list.
    EXPECT_EQ(frame, s.timeline.getEffect(s.timeline.getEffectCount() - 1));
}

// The 3D rows: which scene each reads, when it is active and how it blends.
TEST(DemoScript, SceneRowsReadTheirFilesAtTheirTimes)
{
    Script s;
    struct SceneRow {
        int row;
        const char* file;
        float start;
        float end;
        int blend;
    };
    // Times such as float(0.46 * 3) are computed in double and then rounded. The script's times
    // must match that rounding exactly. The digit rows run from 6 down to 0, one every 0.46 s.
    const SceneRow rows[] = {
        {1, "scene/digits/6.3ds", 0.0f, 0.46f, 5},
        {2, "scene/digits/5.3ds", 0.46f, 0.92f, 5},
        {3, "scene/digits/4.3ds", 0.92f, float(0.46 * 3), 5},
        {4, "scene/digits/3.3ds", float(0.46 * 3), 1.84f, 5},
        {5, "scene/digits/2.3ds", 1.84f, 2.3f, 5},
        {6, "scene/digits/1.3ds", 2.3f, float(0.46 * 6), 5},
        {7, "scene/digits/0.3ds", float(0.46 * 6), 3.22f, 5},
        {10, "scene/plane/plane.3ds", 3.7f, 18.25f, 5},
        {22, "scene/tubes/foil1.3ds", 33.0f, 47.75f, 5},
        {25, "scene/land_winter/land.3ds", 47.75f, 55.25f, 5},
        {26, "scene/land/land.3ds", 55.25f, 62.75f, 5},
        {38, "scene/ny/coaster.3ds", 62.75f, 77.5f, 0},
        {41, "scene/spline/tknot.3ds", 84.85f, 92.2f, 5},
        {52, "scene/ny/lalanimasjon.3ds", 92.2f, 108.0f, 0},
    };
    for (const SceneRow& r : rows) {
        SCOPED_TRACE(r.row);
        const FX_3ds* fx = s.scene(r.row);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->getType(), Scene3ds);
        EXPECT_EQ(fx->start, r.start);
        EXPECT_EQ(fx->end, r.end);
        EXPECT_EQ(fx->getBlendMode(), r.blend);
        EXPECT_EQ(fx->width, 512);
        const Mesh* first = fx->getScene()->getMesh(0);
        ASSERT_NE(first, nullptr);
        // Mesh 0's name shows which file the row loaded, through the naming in writeScene.
        EXPECT_EQ(std::string(first->getName()), std::string(r.file) + "#0");
    }
    int scenes = 0;
    for (int i = 0; i < s.timeline.getEffectCount(); ++i) {
        scenes += s.scene(i) != nullptr;
    }
    // Exactly these fourteen rows must be 3D, and no others.
    EXPECT_EQ(scenes, static_cast<int>(std::size(rows)));
}

TEST(DemoScript, CountdownDigitsFollowEachOtherWithoutAGap)
{
    Script s;
    for (int k = 1; k < 7; ++k) {
        EXPECT_EQ(s.row(k)->end, s.row(k + 1)->start) << "digit row " << k;
    }
    // At the shared edge 0.46, row 1 is no longer active and row 2 already is: the end is excluded
    // and the start included.
    EXPECT_FALSE(s.row(1)->isActive(0.46f));
    EXPECT_TRUE(s.row(2)->isActive(0.46f));
    // One countdown digit at each sampled time from 0 to 3.22 s.
    for (float t = 0.0f; t < 3.22f; t += 0.01f) {
        int active = 0;
        for (int k = 1; k <= 7; ++k) {
            active += s.row(k)->isActive(t);
        }
        ASSERT_EQ(active, 1) << "at " << t;
    }
}

// The keys of the 3D rows, in the order added.
TEST(DemoScript, SceneRowKeysMoveTheirViews)
{
    Script s;
    struct VectorKey {
        int row;
        int index;
        int kind;
        Vector3 from;
        Vector3 to;
    };
    std::vector<VectorKey> vectorKeys;
    for (int k = 1; k <= 7; ++k) {
        // Each digit row gets a kind-4 key and then a kind-5 key, both from the origin to (0, 0,
        // 3.5) over the row's window.
        vectorKeys.push_back({k, 0, 4, Vector3(0, 0, 0), Vector3(0, 0, 3.5f)});
        vectorKeys.push_back({k, 1, 5, Vector3(0, 0, 0), Vector3(0, 0, 3.5f)});
    }
    vectorKeys.push_back({10, 0, 4, Vector3(0, 2, 0), Vector3(0, 0.7853982f, 3)});
    vectorKeys.push_back({10, 1, 5, Vector3(0, 0, 0), Vector3(0, 0, 7)});
    for (const VectorKey& k : vectorKeys) {
        SCOPED_TRACE(testing::Message() << "row " << k.row << " key " << k.index);
        const Effect* e = s.row(k.row);
        const EffectKey& key = *e->keys[static_cast<size_t>(k.index)];
        EXPECT_EQ(key.kind, k.kind);
        EXPECT_EQ(key.start, e->start);
        EXPECT_EQ(key.end, e->end);
        // Compares both vectors exactly, component by component.
        for (const auto& [got, want] : {std::pair{key.fromVec, k.from}, std::pair{key.toVec, k.to}}) {
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.z, want.z);
        }
    }
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(s.row(k)->getKeyCount(), 2);
    }

    struct FloatKey {
        int row;
        int index;
        int kind;
        float start;
        float end;
        float from;
        float to;
    };
    // Kind 8 entries are the first and last kicks of each run: key indices 2 and 23 for the first
    // run, 24 and 45 for the second.
    const FloatKey floatKeys[] = {
        {22, 0, 11, 33.0f, 47.75f, 0.0f, 20.0f},
        {22, 1, 9, 33.0f, 47.75f, 0.0f, 0.2f},
        {22, 2, 10, 33.0f, 40.375f, 0.0f, 0.5f},
        {22, 3, 10, 40.375f, 47.75f, 0.5f, -0.5f},
        // The plane's kicks: the first and last of each run.
        {10, 2, 8, 3.1f, 3.33f, -1.1999999f, 0.0f},
        {10, 23, 8, 23.56f, 23.79f, -1.64f, 0.0f},
        {10, 24, 8, 3.7f, 4.13f, -0.8f, 0.0f},
        {10, 45, 8, 24.16f, 24.59f, -0.58f, 0.0f},
    };
    for (const FloatKey& k : floatKeys) {
        SCOPED_TRACE(testing::Message() << "row " << k.row << " key " << k.index);
        const EffectKey& key = *s.row(k.row)->keys[static_cast<size_t>(k.index)];
        EXPECT_EQ(key.kind, k.kind);
        // Start, end and from are compared to within a few float steps, while to must be exactly 0
        // or the value listed.
        EXPECT_FLOAT_EQ(key.start, k.start);
        EXPECT_FLOAT_EQ(key.end, k.end);
        EXPECT_FLOAT_EQ(key.fromFloat, k.from);
        EXPECT_EQ(key.toFloat, k.to);
    }
    EXPECT_EQ(s.row(22)->getKeyCount(), 4);
    EXPECT_EQ(s.row(10)->keys[2]->fromFloat, -1.1999999f) << "1.8 taken at single precision";

    // 44 kicks, each 0.93 s after the one before in its run, one beat left
    // out of each run (the ninth of the first, the eighth of the second).
    const Effect* plane = s.row(10);
    // 2 vector keys plus 22 kicks in each of two runs makes 46. Each run counts beats 0 to 22 and
    // skips one. So the first run's beat 9 is key 10, at 3.1 + 0.93 * 9 = 11.47 s.
    ASSERT_EQ(plane->getKeyCount(), 46);
    struct Run {
        int first;
        double start;
        double length;
        int missing;
    };
    for (const Run& run : {Run{2, 3.1, 0.23, 8}, Run{24, 3.7, 0.43, 7}}) {
        int index = run.first;
        for (int i = 0; i <= 22; ++i) {
            if (i == run.missing) {
                continue;
            }
            const EffectKey& key = *plane->keys[static_cast<size_t>(index++)];
            EXPECT_EQ(key.kind, 8);
            // A tolerance is used because the key times are floats while this expectation is
            // computed in double.
            EXPECT_NEAR(key.start, run.start + 0.93 * i, 1e-5) << "kick " << i;
            EXPECT_NEAR(key.end - key.start, run.length, 1e-5) << "kick " << i;
            EXPECT_LT(key.fromFloat, 0.0f);
            EXPECT_EQ(key.toFloat, 0.0f);
        }
    }
}

// The tuning of the 3D rows, by mesh and by effect.
TEST(DemoScript, SceneRowsAreTuned)
{
    Script s;
    // Marks meshes whose fill the script leaves alone. The check below then expects 0x00FFFF.
    constexpr int kDefault = -1;
    struct MeshTuning {
        int row;
        int mesh;
        int renderMode;
        int fill; // kDefault: as loaded
        int backFaceTest;
        int wobble;
    };
    std::vector<MeshTuning> meshes;
    for (int k = 1; k <= 7; ++k) {
        meshes.push_back({k, 0, 1, 0xFFEF6F, 1, 0});
    }
    // All five coaster meshes are filled red with back-face testing off.
    for (int i = 0; i < 5; ++i) {
        meshes.push_back({38, i, 1, 0xFF0000, 0, 0});
    }
    meshes.push_back({10, 0, 1, kDefault, 1, 0});
    // Row 22 is the only one here with wobble set and back-face testing off.
    meshes.push_back({22, 0, 1, kDefault, 0, 1});
    meshes.push_back({25, 0, 1, kDefault, 1, 0});
    meshes.push_back({41, 0, 1, 0xFF5511, 1, 0});
    meshes.push_back({52, 0, 1, 0xFF0000, 1, 0});
    for (const MeshTuning& t : meshes) {
        SCOPED_TRACE(testing::Message() << "row " << t.row << " mesh " << t.mesh);
        const Mesh* mesh = s.scene(t.row)->getScene()->getMesh(t.mesh);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->renderMode, t.renderMode);
        EXPECT_EQ(mesh->fillColour, t.fill == kDefault ? 0x00FFFFu : static_cast<uint32_t>(t.fill));
        EXPECT_EQ(mesh->backFaceTest, t.backFaceTest);
        EXPECT_EQ(mesh->wobble, t.wobble);
    }

    struct EffectTuning {
        int row;
        uint32_t clearColour;
        float timeOffset;
        int followPath;
        int pathSamples;
    };
    // Row 26 is the only one with a time offset, 50. Row 38 follows its path with 71 samples, and
    // rows 38 and 52 clear to white.
    const EffectTuning effects[] = {
        {1, 0, 0.0f, 0, 0},   {10, 0, 0.0f, 0, 0}, {22, 0, 0.0f, 0, 0}, {25, 0, 0.0f, 0, 0},
        {26, 0, 50.0f, 0, 0}, {38, 0xFFFFFF, 0.0f, 1, kPathSamples}, {41, 0, 0.0f, 0, 0},
        {52, 0xFFFFFF, 0.0f, 0, 0},
    };
    for (const EffectTuning& t : effects) {
        SCOPED_TRACE(t.row);
        const FX_3ds* fx = s.scene(t.row);
        EXPECT_EQ(fx->clearColour, t.clearColour);
        EXPECT_EQ(fx->timeOffset, t.timeOffset);
        EXPECT_EQ(fx->timeScale, 1.0f);
        EXPECT_EQ(fx->getScene()->followPath, t.followPath);
        const CameraPath* path = fx->getScene()->getPath(0);
        // A missing path counts as zero samples.
        EXPECT_EQ(path != nullptr ? path->getSampleCount() : 0, t.pathSamples);
    }
    const CameraPath& path = *s.scene(38)->getScene()->getPath(0);
    // Sample 70 comes from the line written with i = 70, whose x is "70.5" and whose z is "40".
    EXPECT_EQ(path.samples[70].x, 70.5f);
    EXPECT_EQ(path.samples[70].z, 40.0f);
}

// Without its scene files and camera path the script still builds, its 3D
// effects hold empty scenes, and the demo's frames render.
TEST(DemoScript, BuildsAndRendersWithoutItsSceneFiles)
{
    // No scene files or camera path are written, yet the row count must stay 73.
    Script s(false);
    ASSERT_EQ(s.timeline.getEffectCount(), kScriptLength);
    EXPECT_EQ(s.scene(38)->getScene()->getMeshCount(), 0);
    EXPECT_EQ(s.scene(38)->getScene()->getPathCount(), 0);
    // Path following stays on even though no path was loaded.
    EXPECT_EQ(s.scene(38)->getScene()->followPath, 1);
    s.timeline.useExternalTime();
    // The test passes if these renders return. It checks nothing about their pixels.
    for (float t : {0.2f, 5.0f, 40.0f, 50.0f, 60.0f, 70.0f, 90.0f, 100.0f}) {
        s.timeline.render(t);
    }
}
