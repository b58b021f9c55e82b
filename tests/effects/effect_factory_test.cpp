// The timeline's factory: the class made for each type number.
#include <gtest/gtest.h>

#include <functional>

#include "effects/fx_2d_tunnel.h"
#include "effects/fx_blur.h"
#include "effects/fx_disco_mosaic.h"
#include "effects/fx_fill_color.h"
#include "effects/fx_fractal.h"
#include "effects/fx_grid_expander.h"
#include "effects/fx_image.h"
#include "effects/fx_lights.h"
#include "effects/fx_noise.h"
#include "effects/fx_screen.h"
#include "effects/fx_sticks.h"
#include "render/fx_3ds.h"
#include "sequencer/effect_type.h"
#include "sequencer/timeline.h"

namespace {

// True exactly when the effect's dynamic type is T or a class derived from it; a null pointer
// gives a null cast and so false.
template <class T>
bool isA(const Effect* e)
{
    return dynamic_cast<const T*>(e) != nullptr;
}

} // namespace

TEST(EffectFactory, MakesEachTypeAtTheTimelineSize)
{
    struct Case {
        int type;
        std::function<bool(const Effect*)> isClass;
    };
    // One entry per type number the factory knows; the count of twelve checked at the end depends
    // on this table having twelve rows.
    const Case cases[] = {
        {EffectType::FillColor, isA<FX_FillColor>}, {EffectType::Noise, isA<FX_Noise>},
        {EffectType::Image, isA<FX_Image>},         {EffectType::GridExpander, isA<FX_GridExpander>},
        {EffectType::Fractal, isA<FX_Fractal>},     {EffectType::Scene3ds, isA<FX_3ds>},
        {EffectType::Tunnel, isA<FX_2DTunnel>},
        {EffectType::Lights, isA<FX_Lights>},       {EffectType::Sticks, isA<FX_Sticks>},
        {EffectType::Blur, isA<FX_Blur>},           {EffectType::Screen, isA<FX_Screen>},
        {EffectType::DiscoMosaic, isA<FX_DiscoMosaic>},
    };
    Timeline timeline;
    // The size is set before any effect is added, so each effect is made at 512 by 384 rather than
    // empty.
    timeline.setSize(512, 384);
    for (const Case& c : cases) {
        timeline.addEffect(c.type, nullptr);
        const int last = timeline.getEffectCount() - 1;
        const Effect* e = timeline.getEffect(last);
        ASSERT_NE(e, nullptr) << "type " << c.type;
        EXPECT_TRUE(c.isClass(e)) << "type " << c.type;
        EXPECT_EQ(e->getType(), c.type);
        EXPECT_EQ(e->width, 512);
        EXPECT_EQ(e->height, 384);
        EXPECT_EQ(e->count, 512 * 384);
        // A freshly made effect of every type starts with blend mode 0 until the script sets
        // another.
        EXPECT_EQ(e->getBlendMode(), 0);
        // Checks that each call made a new object instead of handing back the previous entry.
        EXPECT_FALSE(timeline.getEffect(last - 1) == e);
    }
    // Twelve cases and twelve entries means each addEffect call appended exactly one entry.
    EXPECT_EQ(timeline.getEffectCount(), 12);
}

TEST(EffectFactory, UnknownTypesLeaveANullEntryAndTheListGrows)
{
    Timeline timeline;
    timeline.setSize(16, 8);
    timeline.addEffect(EffectType::FillColor, nullptr);
    // None of these numbers is in the factory's table above, and each is still given a slot.
    for (int type : {12, -1, 1000}) {
        const int before = timeline.getEffectCount();
        timeline.addEffect(type, nullptr);
        EXPECT_EQ(timeline.getEffectCount(), before + 1) << "type " << type;
        // The new slot is at index before, the old count, and holds null.
        EXPECT_EQ(timeline.getEffect(before), nullptr) << "type " << type;
    }
    EXPECT_TRUE(isA<FX_FillColor>(timeline.getEffect(0))) << "earlier entries keep their place";
    // The frame must render with null entries in the list; the test passes if this call returns.
    timeline.render(0.0f);
}

TEST(EffectFactory, BeforeTheSizeIsSetEffectsAreEmpty)
{
    // No setSize call, so every effect below is made with zero width, height and count.
    Timeline timeline;
    timeline.addEffect(EffectType::FillColor, nullptr);
    timeline.addEffect(EffectType::GridExpander, nullptr);
    timeline.addEffect(EffectType::Tunnel, nullptr);
    for (int i = 0; i < 3; ++i) {
        const Effect* e = timeline.getEffect(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->width, 0);
        EXPECT_EQ(e->height, 0);
        EXPECT_EQ(e->count, 0);
    }
    // Nothing to draw, and nothing drawn out of bounds.
    for (int i = 0; i < 3; ++i) {
        Effect* e = timeline.getEffect(i);
        PixelArray texture(256, 256);
        e->setTexture(&texture);
        // With a count of 0 the render must write nothing, even though the texture has 256 by 256
        // texels to read.
        e->render();
    }
}
