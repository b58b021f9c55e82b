#include "host/demo_script.h"

#include <cstdio>

#include "model/scene.h"
#include "model/vector.h"
#include "render/fx_3ds.h"
#include "sequencer/effect.h"
#include "sequencer/effect_rvp.h"
#include "sequencer/effect_type.h"
#include "sequencer/texture_list.h"
#include "sequencer/timeline.h"

// The list order is the compositing order: a later effect lies over an
// earlier one. The numbers in the comments are the effects' list positions.

namespace {

// Appends an effect active over [start, end) and returns it for the rest of
// its set-up.
Effect* add(Timeline& timeline, int type, float start, float end)
{
    timeline.addEffect(type, nullptr);
    Effect* e = timeline.getEffect(timeline.getEffectCount() - 1);
    e->setTimes(start, end);
    return e;
}

Effect* add(Timeline& timeline, int type, float start, float end, int blend)
{
    Effect* e = add(timeline, type, start, end);
    e->setBlendMode(blend);
    return e;
}

// A flash or fade: a fill whose blend amount moves from `from` to `to` over
// its whole window.
Effect* addFade(Timeline& timeline, float start, float end, int blend, int from, int to)
{
    Effect* e = add(timeline, EffectType::FillColor, start, end, blend);
    e->addKeyInt(start, end, ParamKind::Amount, from, to);
    return e;
}

Effect* addImage(Timeline& timeline, TextureList& textures, float start, float end, int blend, int texture)
{
    Effect* e = add(timeline, EffectType::Image, start, end, blend);
    e->setTexture(textures.get(texture));
    return e;
}

// A 3D scene effect over [start, end), its scene read from file.
FX_3ds* addScene(Timeline& timeline, const char* file, float start, float end, int blend)
{
    timeline.addEffect(EffectType::Scene3ds, file);
    Effect* e = timeline.getEffect(timeline.getEffectCount() - 1);
    e->setTimes(start, end);
    e->setBlendMode(blend);
    return asFx3ds(e);
}

// Mesh i of a scene drawn as flat lit polygons of one colour. A scene file
// without that mesh is left as it is.
void setMeshFlatColour(FX_3ds* fx, int i, uint32_t colour)
{
    if (Mesh* mesh = fx->getScene()->getMesh(i)) {
        mesh->setRenderMode(kRenderFlat);
        mesh->setColor(1, colour);
    }
}

// Turns the view towards and pushes it away from the eye over the effect's
// whole window.
void addTurnAndPush(Effect* e, Vector3 turnFrom, Vector3 turnTo, Vector3 pushFrom, Vector3 pushTo)
{
    e->addKeyVector(e->start, e->end, ParamKind::VecA, turnFrom, turnTo);
    e->addKeyVector(e->start, e->end, ParamKind::VecB, pushFrom, pushTo);
}

void addMosaic(Timeline& timeline, float start, float end)
{
    Effect* e = add(timeline, EffectType::DiscoMosaic, start, end);
    e->addTexture("dot1.png");
    e->addTexture("dot2.png");
    e->addTexture("dot3.png");
    e->addTexture("dot4.png");
}

void addSwirlGrid(Timeline& timeline, TextureList& textures, float start, float end, int blend, int texture)
{
    Effect* e = add(timeline, EffectType::GridExpander, start, end, blend);
    e->setTexture(textures.get(texture));
    e->setInt(ParamKind::Flags, 4);
}

// An overlay that fades in over [start, shown) and out over [fading, end).
void addOverlay(Timeline& timeline, TextureList& textures, float start, float shown, float fading, float end,
                int texture)
{
    Effect* e = addImage(timeline, textures, start, end, BlendMode::Alpha, texture);
    e->setInt(ParamKind::Amount, 0);
    e->addKeyInt(start, shown, ParamKind::Amount, 0, 255);
    e->addKeyInt(fading, end, ParamKind::Amount, 255, 0);
}

} // namespace

void buildDemoScript(Timeline& timeline, TextureList& textures)
{
    using namespace BlendMode;

    // 0: the background behind the counting digits.
    add(timeline, EffectType::FillColor, 0.0f, 9.7f, Copy)->setInt(ParamKind::Colour, 0x2A2718);

    // 1 to 7: the countdown, digits 6 down to 0, one scene each, back to
    // back. The times are worked out in double precision, so each end is
    // exactly the next start.
    for (int k = 1; k <= 7; ++k) {
        char file[32];
        std::snprintf(file, sizeof file, "scene/digits/%d.3ds", 7 - k);
        FX_3ds* digit = addScene(timeline, file, static_cast<float>(0.46 * (k - 1)), static_cast<float>(0.46 * k),
                                 CopyNonZero);
        addTurnAndPush(digit, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 3.5f), Vector3(0.0f, 0.0f, 0.0f),
                       Vector3(0.0f, 0.0f, 3.5f));
        setMeshFlatColour(digit, 0, 0xFFEF6F);
    }

    // 8: a burst of noise.
    {
        Effect* e = add(timeline, EffectType::Noise, 1.7f, 3.7f, Add);
        e->setInt(ParamKind::Param1, 192);
        e->addKeyInt(1.7f, 2.7f, ParamKind::Amount, 0, 255);
        e->addKeyInt(2.7f, 3.7f, ParamKind::Amount, 255, 0);
    }

    // 9: the tunnel.
    add(timeline, EffectType::Tunnel, 3.7f, 22.8f, Copy)->setTexture(textures.get(0));

    // 10: the plane flying through the tunnel, jolted towards the eye on
    // the beat: two runs of short Param8 kicks, one beat missing in each.
    {
        FX_3ds* plane = addScene(timeline, "scene/plane/plane.3ds", 3.7f, 18.25f, CopyNonZero);
        addTurnAndPush(plane, Vector3(0.0f, 2.0f, 0.0f), Vector3(0.0f, 0.7853982f, 3.0f), Vector3(0.0f, 0.0f, 0.0f),
                       Vector3(0.0f, 0.0f, 7.0f));
        const double lift = 1.8f;
        for (int i = 0; i <= 22; ++i) {
            if (i != 8) {
                plane->addKeyFloat(static_cast<float>(3.1 + 0.93 * i), static_cast<float>(3.33 + 0.93 * i),
                                   ParamKind::Param8, static_cast<float>(0.02 * (30 - i) - lift), 0.0f);
            }
        }
        for (int i = 0; i <= 22; ++i) {
            if (i != 7) {
                plane->addKeyFloat(static_cast<float>(3.7 + 0.93 * i), static_cast<float>(4.13 + 0.93 * i),
                                   ParamKind::Param8, static_cast<float>(-0.5 - 0.01 * (30 - i)), 0.0f);
            }
        }
    }

    addFade(timeline, 10.1f, 12.1f, Add, 255, 0);        // 11
    addFade(timeline, 17.25f, 18.25f, Subtract, 0, 255); // 12

    addSwirlGrid(timeline, textures, 18.25f, 25.75f, Copy, 10); // 13
    addMosaic(timeline, 18.25f, 25.75f);                        // 14
    addFade(timeline, 25.25f, 25.75f, Subtract, 0, 255);        // 15
    addSwirlGrid(timeline, textures, 25.75f, 33.0f, Copy, 6);   // 16
    addMosaic(timeline, 25.75f, 33.0f);                         // 17
    addFade(timeline, 25.75f, 26.25f, Add, 255, 0);             // 18
    addFade(timeline, 18.25f, 19.25f, Add, 255, 0);             // 19
    addFade(timeline, 32.5f, 33.0f, Add, 0, 255)->setInt(ParamKind::Colour, 0xFFFFFF); // 20

    addImage(timeline, textures, 33.0f, 47.75f, Copy, 15); // 21

    // 22: the foil tubes, wobbling, turning and pushed away.
    {
        FX_3ds* tubes = addScene(timeline, "scene/tubes/foil1.3ds", 33.0f, 47.75f, CopyNonZero);
        tubes->addKeyFloat(33.0f, 47.75f, ParamKind::Param11, 0.0f, 20.0f);
        tubes->addKeyFloat(33.0f, 47.75f, ParamKind::Param9, 0.0f, 0.2f);
        tubes->addKeyFloat(33.0f, 40.375f, ParamKind::Param10, 0.0f, 0.5f);
        tubes->addKeyFloat(40.375f, 47.75f, ParamKind::Param10, 0.5f, -0.5f);
        if (Mesh* foil = tubes->getScene()->getMesh(0)) {
            foil->backFaceTest = 0;
            foil->wobble = 1;
        }
    }

    addFade(timeline, 46.75f, 47.75f, Subtract, 0, 255);   // 23
    addImage(timeline, textures, 47.75f, 62.75f, Copy, 7); // 24

    addScene(timeline, "scene/land_winter/land.3ds", 47.75f, 55.25f, CopyNonZero); // 25
    // 26: the summer landscape, its animation 50 seconds in.
    {
        FX_3ds* land = addScene(timeline, "scene/land/land.3ds", 55.25f, 62.75f, CopyNonZero);
        land->timeOffset = 50.0f;
        land->timeScale = 1.0f;
    }

    addFade(timeline, 54.25f, 55.25f, Add, 0, 255); // 27
    addFade(timeline, 55.25f, 58.25f, Add, 255, 0); // 28

    // 29: the ray-cast planes, with the cast's origin and turn keyed.
    {
        Effect* e = add(timeline, EffectType::GridExpander, 77.5f, 84.85f, Copy);
        e->setTexture(textures.get(40));
        e->setInt(ParamKind::Flags, 2);
        e->setVector(ParamKind::VecA, Vector3(0.0f, 0.0f, 0.0f));
        e->addKeyVector(77.5f, 84.85f, ParamKind::VecA, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 60000.0f));
        e->setKeyVector(79.375f, ParamKind::VecB, Vector3(0.0f, 20.0f, 0.0f));
        e->setKeyVector(80.55f, ParamKind::VecB, Vector3(0.0f, -20.0f, 0.0f));
        e->setKeyVector(80.75f, ParamKind::VecB, Vector3(0.0f, 0.0f, 0.0f));
        e->setKeyVector(83.05f, ParamKind::VecB, Vector3(-20.0f, 0.0f, 0.0f));
        e->setKeyVector(84.2f, ParamKind::VecB, Vector3(20.0f, 0.0f, 0.0f));
        e->setKeyVector(84.43f, ParamKind::VecB, Vector3(0.0f, 0.0f, 0.0f));
    }
    addMosaic(timeline, 77.5f, 84.85f);                       // 30
    addSwirlGrid(timeline, textures, 77.5f, 84.85f, Add, 40); // 31

    addFade(timeline, 62.25f, 62.75f, Subtract, 0, 255); // 32
    addFade(timeline, 64.5f, 65.5f, Add, 127, 0);        // 33
    addFade(timeline, 77.5f, 78.25f, Difference, 255, 0); // 34
    addFade(timeline, 70.2f, 71.2f, Add, 255, 0);        // 35
    addFade(timeline, 33.0f, 34.0f, Add, 255, 0);        // 36
    // 37: ends before it starts, so it is never drawn.
    addFade(timeline, 91.0f, 55.25f, Subtract, 0, 255);

    // 38: the roller coaster ride: red track on white, the camera on the
    // path read from "coaster.ase".
    {
        FX_3ds* coaster = addScene(timeline, "scene/ny/coaster.3ds", 62.75f, 77.5f, Copy);
        Scene* scene = coaster->getScene();
        for (int i = 0; i < 5; ++i) {
            setMeshFlatColour(coaster, i, 0xFF0000);
        }
        scene->loadCameraPath("coaster.ase");
        scene->followPath = 1;
        for (int i = 0; i < 5; ++i) {
            if (Mesh* mesh = scene->getMesh(i)) {
                mesh->backFaceTest = 0;
            }
        }
        coaster->clearColour = 0xFFFFFF;
    }

    addFade(timeline, 77.0f, 77.5f, Subtract, 0, 255); // 39
    add(timeline, EffectType::FillColor, 84.85f, 92.2f, Add)->setInt(ParamKind::Colour, 0x333311); // 40

    setMeshFlatColour(addScene(timeline, "scene/spline/tknot.3ds", 84.85f, 92.2f, CopyNonZero), 0, 0xFF5511); // 41

    addMosaic(timeline, 84.85f, 92.2f);            // 42
    addFade(timeline, 92.0f, 93.0f, Add, 255, 0);  // 43
    // 44, 46 and 47 lie after the end of the demo and are never drawn.
    addFade(timeline, 121.95f, 122.95f, Add, 0, 255); // 44
    addFade(timeline, 81.2f, 82.0f, Add, 255, 0);     // 45
    addFade(timeline, 169.0f, 170.0f, Add, 255, 0);   // 46
    addFade(timeline, 153.6f, 154.6f, Add, 255, 0);   // 47

    addOverlay(timeline, textures, 6.0f, 7.0f, 9.0f, 10.0f, 2);           // 48
    addOverlay(timeline, textures, 13.0f, 14.0f, 16.0f, 17.0f, 3);        // 49
    addOverlay(timeline, textures, 19.25f, 20.25f, 22.25f, 23.25f, 11);   // 50
    addOverlay(timeline, textures, 26.25f, 28.25f, 29.25f, 30.25f, 12);   // 51

    // 52: the closing animation, red on white behind the greetings.
    {
        FX_3ds* animation = addScene(timeline, "scene/ny/lalanimasjon.3ds", 92.2f, 108.0f, Copy);
        setMeshFlatColour(animation, 0, 0xFF0000);
        animation->clearColour = 0xFFFFFF;
    }

    // 53 to 71: the greetings, one after another without a gap. The times
    // are worked out in double precision from the single-precision
    // constants, so each end is exactly the next start.
    {
        const double first = 92.2f;
        const double step = 0.92f;
        for (int k = 0; k < 19; ++k) {
            const float start = static_cast<float>(first + step * k);
            const float end = static_cast<float>(first + step * k + step);
            Effect* e = addImage(timeline, textures, start, end, Alpha, 19 + k);
            e->setInt(ParamKind::Amount, 0);
            e->addKeyInt(start, end, ParamKind::Amount, 255, 0);
        }
    }

    // 72: the screen frame over everything, for the whole run.
    addImage(timeline, textures, 0.0f, 205.0f, Alpha, 8)->setInt(ParamKind::Amount, 255);
}
