#pragma once

// The whole demo, frame by frame at 60 frames per second of demo time, as
// the program draws it from its first frame: the same timeline, the same
// order, and the shared random sequence from its start.

#include <cstdint>
#include <filesystem>

#include "sequencer/pixel_array.h"
#include "sequencer/shared_random.h"
#include "sequencer/texture_list.h"
#include "sequencer/timeline.h"
#include "support/demo_timeline.h"

namespace fixture {

constexpr int kDemoFrameRate = 60;
constexpr float kDemoLength = 110.85f;

// The demo time of frame i.
inline float demoFrameTime(int i)
{
    return static_cast<float>(i / static_cast<double>(kDemoFrameRate));
}

// Frames 0, 1, ... below the demo's length.
inline int demoFrameCount()
{
    int n = 0;
    while (demoFrameTime(n) < kDemoLength) {
        ++n;
    }
    return n;
}

// 64-bit FNV-1a taken a pixel word at a time.
inline uint64_t frameHash(const PixelArray& frame)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (int i = 0; i < frame.count; ++i) {
        h = (h ^ frame.data[i]) * 0x100000001b3ull;
    }
    return h;
}

// Builds the demo's timeline from the demo folder and calls
// visit(index, time, screen) for every frame in order.
class DemoFrames {
public:
    explicit DemoFrames(const std::filesystem::path& demoDir)
    {
        buildDemoTimeline(demoDir, timeline, textures);
    }

    template <typename Visit>
    void forEach(Visit&& visit)
    {
        // The program never seeds the generator: its sequence starts where
        // seed 1 starts it, whatever ran before in this process.
        seedSharedRand(1);
        const int n = demoFrameCount();
        for (int i = 0; i < n; ++i) {
            const float t = demoFrameTime(i);
            visit(i, t, *timeline.render(t));
        }
    }

    TextureList textures;
    Timeline timeline;
};

} // namespace fixture
