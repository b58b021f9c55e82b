#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "sequencer/effect.h"
#include "sequencer/pixel_array.h"
#include "sequencer/timer.h"

// The ordered list of effects, the demo clock and the compositor: each frame
// renders the effects active at the frame time, in list order, and
// composites them onto one screen buffer.
class Timeline : public Timer {
public:
    std::vector<std::unique_ptr<Effect>> effects; // insertion order; may hold nulls
    float runStart = 0.0f;
    float runEnd = 0.0f;
    float startTime = 0.0f;
    bool externalTime = false;
    PixelArray screen;
    int width = 0;
    int height = 0;

    Timeline() = default;

    void setSize(int w, int h);
    // The run window becomes [0, length).
    void setLength(float length);
    void setStartTime(float t) { startTime = t; }
    // From now on the frame time is the argument of render; returns the time
    // the clock should start from.
    float useExternalTime();

    Effect* getEffect(int i) const;
    int getEffectCount() const { return static_cast<int>(effects.size()); }
    // 1 while the timer's own time lies in the run window.
    int isRunning() const;

    // Appends an effect made by the factory (a null entry for an unknown
    // type) and creates it.
    void addEffect(int type, const char* fileName);
    // Fills the last entry with a new effect of the given type.
    void createEffect(int type, const char* fileName);

    // Renders and composites one frame; returns the screen buffer. Then
    // reads through part of the memory of the effects that start within
    // the next half second, a share a frame in step with the time left, so
    // that their first frames find it in the caches instead of waiting for
    // it (the landscapes' textures alone are 4 MiB each).
    PixelArray* render(float t);

    // Composites one effect's output onto the screen by its blend mode (or
    // by the luminance mosaic for type 11).
    void composite(Effect& e);

    // Decides which pixels each effect the factory made draws into: a
    // buffer of its own only where its pixels outlast a frame, else the
    // buffer the effects share, the screen itself or its texture (see
    // effect_buffers.cpp). Every render calls it first, so a change to an
    // effect's settings or to the timeline's size is followed at the next
    // frame; it changes nothing while nothing has changed.
    void assignBuffers();

private:
    void warmUpcoming(float t);

    // Points an effect the factory made at the shared buffer until
    // assignBuffers decides, so that effects made at start-up hold no
    // pixels of their own they may never need.
    void lendSharedBuffer(Effect& e, int madeAs);
    // The effect the factory made at each entry and the type it was made
    // as, which names its class; `read` while another effect of the list
    // has it as its texture.
    struct Made {
        const Effect* effect = nullptr;
        int type = -1;
        bool read = false;
    };
    // The pixels the effect draws into now when it does not need its own;
    // null when it does.
    uint32_t* lentPixels(Effect& e, const Made& made);
    // One pass of assignBuffers over the list; true when an effect moved.
    bool placeOnce();
    // Sorts the effects the factory made by address, to tell a texture that
    // is one of them.
    void noteMadeEffects();

    // Where every effect whose pixels last no longer than from its render
    // to its compositing draws: the timeline composites each effect before
    // the next one renders.
    PixelArray shared_;
    std::vector<Made> made_;
    std::vector<std::pair<const PixelArray*, size_t>> madeIndex_;
};
