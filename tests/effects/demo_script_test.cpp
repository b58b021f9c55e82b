// The demo script's 2D rows: what each adds, when, how it blends and what it
// draws from.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/demo_script.h"
#include "sequencer/effect_type.h"
#include "sequencer/texture_list.h"
#include "sequencer/timeline.h"
#include "support/demo_rows.h"
#include "support/png_write.h"
#include "support/scratch_dir.h"

namespace {

constexpr int kNone = -1;

// The script on a 512 x 384 timeline, with 41 blank textures and four
// distinct mosaic tiles in a scratch working directory.
struct Script {
    ScratchDir dir{"velmorra-script"};
    Timeline timeline;
    TextureList textures;

    Script()
    {
        for (int i = 0; i < 41; ++i) {
            textures.items.push_back(std::make_unique<Bitmap>());
            textures.items.back()->create(256, 256);
        }
        for (int t = 1; t <= 4; ++t) {
            const std::vector<uint32_t> tile(16 * 16, 0xFF000000u | static_cast<uint32_t>(t));
            const std::string name = "dot" + std::to_string(t) + ".png";
            EXPECT_TRUE(writePng(name.c_str(), tile.data(), 16, 16));
        }
        timeline.setSize(512, 384);
        timeline.setLength(300.0f);
        buildDemoScript(timeline, textures);
    }

    Effect* row(int r) const { return timeline.getEffect(listIndexOfRow(r)); }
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
    {21, Image, 33.0f, 47.75f, 0, 15},
    {23, FillColor, 46.75f, 47.75f, 2, kNone},
    {24, Image, 47.75f, 62.75f, 0, 7},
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
    {48, Image, 6.0f, 10.0f, 3, 2},
    {49, Image, 13.0f, 17.0f, 3, 3},
    {50, Image, 19.25f, 23.25f, 3, 11},
    {51, Image, 26.25f, 30.25f, 3, 12},
    {72, Image, 0.0f, 205.0f, 3, 8},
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
    const int pending = static_cast<int>(std::size(kPendingSceneRows));
    ASSERT_EQ(s.timeline.getEffectCount(), kFinishedScriptLength - pending);
    for (const Row& r : kRows) {
        const Effect* e = s.row(r.row);
        ASSERT_NE(e, nullptr) << "row " << r.row;
        EXPECT_EQ(e->getType(), r.type) << "row " << r.row;
        EXPECT_EQ(e->start, r.start) << "row " << r.row;
        EXPECT_EQ(e->end, r.end) << "row " << r.row;
        EXPECT_EQ(e->getBlendMode(), r.blend) << "row " << r.row;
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
        int expected = 0;
        for (const IntKey& k : kIntKeys) {
            expected += k.row == r.row;
        }
        if (r.row != 29) {
            EXPECT_EQ(s.row(r.row)->getKeyCount(), expected) << "row " << r.row;
        }
    }
    for (const IntKey& k : kIntKeys) {
        const Effect* e = s.row(k.row);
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
        EXPECT_EQ(k.end, turns[i].at + 0.25f);
        EXPECT_EQ(k.fromVec.x, turns[i].x);
        EXPECT_EQ(k.fromVec.y, turns[i].y);
        EXPECT_EQ(k.toVec.y, turns[i].y);
    }
}

TEST(DemoScript, MosaicsLoadTheFourDotTilesInOrder)
{
    Script s;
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
    for (int k = 0; k < 19; ++k) {
        const Effect* e = s.row(53 + k);
        EXPECT_EQ(e->getType(), Image);
        EXPECT_EQ(e->getBlendMode(), 3);
        EXPECT_EQ(s.textureIndex(e), 19 + k);
        EXPECT_EQ(e->amount, 0);
        ASSERT_EQ(e->getKeyCount(), 1);
        EXPECT_EQ(e->keys[0]->start, e->start);
        EXPECT_EQ(e->keys[0]->end, e->end);
        EXPECT_EQ(e->keys[0]->fromInt, 255);
        EXPECT_EQ(e->keys[0]->toInt, 0);
        if (k < 18) {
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
    for (float t = 0.0f; t < 110.85f; t += 0.05f) {
        ASSERT_FALSE(backwards->isActive(t)) << "at " << t;
    }
    for (int row : {44, 46, 47}) {
        EXPECT_GT(s.row(row)->start, 110.85f) << "row " << row;
    }
    const Effect* frame = s.row(72);
    EXPECT_EQ(frame, s.timeline.getEffect(s.timeline.getEffectCount() - 1));
}
