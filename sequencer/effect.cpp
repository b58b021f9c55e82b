/*
 * Effect's inputs, activity test and keyframes. isActive stores the time that applyKeys reads, so
 * it comes first each frame. The add and set helpers append keys, which applyKeys scans in
 * insertion order, interpolating each key whose [start, end) holds that time into its parameter; a
 * later key for the same parameter overwrites an earlier one.
 */
#include "sequencer/effect.h"

#include "sequencer/truncate.h"

namespace {

// Truncates toward zero: 0 to 255 at s = 0.5 gives 127.
int lerpInt(int from, int to, float s)
{
    return truncToInt(static_cast<float>(from) * (1.0f - s) + static_cast<float>(to) * s);
}

// Each of red, green and blue on its own; the top byte of the result is 0.
int lerpColour(int from, int to, float s)
{
    int result = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const int c = lerpInt((from >> shift) & 255, (to >> shift) & 255, s);
        result |= c << shift;
    }
    return result;
}

void visitPixels(InputVisitor& visitor, const PixelArray* pixels)
{
    if (pixels != nullptr && pixels->data != nullptr && pixels->count > 0) {
        // Hands over the raw bytes of the pixels; empty or missing arrays are skipped.
        visitor.visit(pixels->data, static_cast<size_t>(pixels->count) * sizeof(uint32_t));
    }
}

} // namespace

Effect::Effect(int width, int height) : PixelArray(width, height) {}

void Effect::visitInputs(InputVisitor& visitor) const
{
    visitPixels(visitor, texture);
    for (const auto& tile : textures) {
        visitPixels(visitor, tile.get());
    }
}

bool Effect::isActive(float t)
{
    currentTime = t;
    return start <= t && t < end;
}

void Effect::addTexture(const char* fileName)
{
    auto tile = std::make_unique<PixelArray>();
    tile->loadImage(fileName);
    textures.push_back(std::move(tile));
}

EffectKey* Effect::newKey()
{
    keys.push_back(std::make_unique<EffectKey>());
    return keys.back().get();
}

namespace {

EffectKey* keyOver(Effect& e, float a, float b, int kind)
{
    EffectKey* k = e.newKey();
    k->kind = kind;
    k->start = a;
    k->end = b;
    return k;
}

} // namespace

void Effect::addKeyInt(float a, float b, int kind, int from, int to)
{
    EffectKey* k = keyOver(*this, a, b, kind);
    k->fromInt = from;
    k->toInt = to;
}

void Effect::addKeyFloat(float a, float b, int kind, float from, float to)
{
    EffectKey* k = keyOver(*this, a, b, kind);
    k->fromFloat = from;
    k->toFloat = to;
}

void Effect::addKeyVector(float a, float b, int kind, Vector3 from, Vector3 to)
{
    EffectKey* k = keyOver(*this, a, b, kind);
    k->fromVec = from;
    k->toVec = to;
}

// A constant key lasting 0.25 from t.
void Effect::setKeyVector(float t, int kind, Vector3 v) { addKeyVector(t, t + 0.25f, kind, v, v); }

void Effect::setKeyInt(float t, int kind, int value) { addKeyInt(t, t + 0.25f, kind, value, value); }

void Effect::applyKeys()
{
    const float t = currentTime;
    bool anyActive = false;
    for (const auto& key : keys) {
        const EffectKey& k = *key;
        if (!(k.start <= t && t < k.end)) {
            continue;
        }
        anyActive = true;
        // s lies in 0..1 below 1; a key with start equal to end never matches, so this never
        // divides by zero.
        const float s = (t - k.start) / (k.end - k.start);
        switch (k.kind) {
        case ParamKind::Colour: colour = lerpColour(k.fromInt, k.toInt, s); break;
        case ParamKind::Param1: param1 = lerpInt(k.fromInt, k.toInt, s); break;
        case ParamKind::Amount: amount = lerpInt(k.fromInt, k.toInt, s); break;
        case ParamKind::Time: time = t; break;
        case ParamKind::VecA:
            vecA = k.fromVec;
            vecA.lerp(k.toVec, s);
            break;
        case ParamKind::VecB:
            vecB = k.fromVec;
            vecB.lerp(k.toVec, s);
            break;
        default:
            // Any other kind goes to the float that floatParam answers, and is dropped when that
            // is null.
            if (float* p = floatParam(k.kind)) {
                *p = k.fromFloat * (1.0f - s) + k.toFloat * s;
            }
            break;
        }
    }
    // With no key covering t, time follows t and param6 to param11 fall back to 0.
    if (!anyActive) {
        time = t;
        param6 = param7 = param8 = param9 = param10 = param11 = 0.0f;
    }
}
