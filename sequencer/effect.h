#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "model/vector.h"
#include "sequencer/effect_rvp.h"
#include "sequencer/pixel_array.h"

// One keyframe of one parameter over [start, end), interpolated linearly.
// Only the values of its kind are read.
struct EffectKey {
    int kind = 0;
    float start = 0.0f;
    float end = 0.0f;
    int fromInt = 0;
    int toInt = 0;
    Vector3 fromVec;
    Vector3 toVec;
    float fromFloat = 0.0f;
    float toFloat = 0.0f;
};

// Visits the memory an effect's frames read, one block at a time.
class InputVisitor {
public:
    virtual void visit(const void* data, size_t bytes) = 0;

protected:
    ~InputVisitor() = default;
};

// The base of every visual effect: its own output pixels (the PixelArray
// base, the timeline's frame size), its parameters (the EffectRvp base), a
// time window, a blend mode, textures and parameter keys.
class Effect : public PixelArray, public EffectRvp {
public:
    PixelArray* texture = nullptr;                     // not owned
    std::vector<std::unique_ptr<PixelArray>> textures; // loaded by addTexture; owned
    float currentTime = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    int type = 0;
    std::vector<std::unique_ptr<EffectKey>> keys; // in insertion order
    int blendMode = 0;

    Effect(int width, int height);
    virtual ~Effect() = default;

    // Draws the effect into its own pixels from its parameters.
    virtual void render() = 0;

    // Visits the memory its frames read: its texture and its own textures;
    // a class that reads more visits the rest too.
    virtual void visitInputs(InputVisitor& visitor) const;
    // How many bytes of that memory the timeline has read through ahead of
    // the effect's start (see Timeline::render).
    size_t warmedBytes = 0;

    void setTimes(float a, float b)
    {
        start = a;
        end = b;
    }
    // Stores t as the current time; true when start <= t < end.
    bool isActive(float t);
    void setType(int t) { type = t; }
    int getType() const { return type; }
    void setBlendMode(int mode) { blendMode = mode; }
    int getBlendMode() const { return blendMode; }
    void setTexture(PixelArray* t) { texture = t; }
    int getTextureCount() const { return static_cast<int>(textures.size()); }
    int getKeyCount() const { return static_cast<int>(keys.size()); }

    // Loads an image into a new texture of this effect; a file that cannot
    // be loaded ends the program.
    void addTexture(const char* fileName);

    EffectKey* newKey();
    void addKeyInt(float a, float b, int kind, int from, int to);
    void addKeyFloat(float a, float b, int kind, float from, float to);
    void addKeyVector(float a, float b, int kind, Vector3 from, Vector3 to);
    // A key holding one value for a quarter of a second from t.
    void setKeyVector(float t, int kind, Vector3 v);
    void setKeyInt(float t, int kind, int value);

    // Sets the parameters from the keys active at the current time; with no
    // active key, `time` follows the current time and param6..param11 are 0.
    void applyKeys();
};
