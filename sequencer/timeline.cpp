#include "sequencer/timeline.h"

#include "render/depth_buffer.h"
#include "sequencer/effect_type.h"

void Timeline::setSize(int w, int h)
{
    width = w;
    height = h;
    screen.create(w, h);
    shared_.create(w, h);
}

void Timeline::setLength(float length)
{
    runStart = 0.0f;
    runEnd = length;
}

float Timeline::useExternalTime()
{
    externalTime = true;
    return startTime;
}

Effect* Timeline::getEffect(int i) const
{
    if (i < 0 || i >= getEffectCount()) {
        return nullptr;
    }
    return effects[static_cast<size_t>(i)].get();
}

int Timeline::isRunning() const
{
    const float t = getTime();
    return (runStart <= t && t < runEnd) ? 1 : 0;
}

void Timeline::addEffect(int type, const char* fileName)
{
    effects.emplace_back();
    createEffect(type, fileName);
}

PixelArray* Timeline::render(float t)
{
    update();
    float frameTime;
    if (externalTime) {
        setTime(t);
        frameTime = getTime();
    } else {
        frameTime = getTime() + startTime;
    }
    if (!buffersAssigned_) {
        assignBuffers();
    }
    clearFrameDepth();
    // The count is read again at every step.
    for (int i = 0; i < getEffectCount(); ++i) {
        Effect* e = effects[static_cast<size_t>(i)].get();
        if (e == nullptr || !e->isActive(frameTime)) {
            continue;
        }
        e->applyKeys();
        e->render();
        composite(*e);
    }
    return &screen;
}

void Timeline::composite(Effect& e)
{
    if (e.getType() == EffectType::DiscoMosaic) {
        screen.luminanceMosaic(screen, e.textures);
        return;
    }
    switch (e.getBlendMode()) {
    case BlendMode::Copy: screen.copyFrom(e); break;
    case BlendMode::Add: screen.addScaled(e, e.amount); break;
    case BlendMode::Subtract: screen.subtractScaled(e, e.amount); break;
    case BlendMode::Alpha: screen.alphaBlend(e, e.amount); break;
    case BlendMode::Difference: screen.difference(screen, e.amount); break;
    case BlendMode::CopyNonZero: screen.copyNonZero(e); break;
    case BlendMode::Blur: screen.blur(screen, e.amount); break;
    default: break;
    }
}
