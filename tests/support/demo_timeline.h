#pragma once

// The demo script's timeline built as the program builds it, from the
// generated data in build/demo/: the view volume, the 41 textures, the
// timeline's size and length, then the script, all read from the demo's
// folder as the working directory.

#include <filesystem>

#include "host/demo_script.h"
#include "render/frustum.h"
#include "sequencer/texture_list.h"
#include "sequencer/timeline.h"
#include "support/demo_textures.h"

namespace fixture {

// The working directory for the files the script loads by relative names,
// restored afterwards.
class InDirectory {
public:
    explicit InDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~InDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

// Fills an empty timeline and texture list from the demo folder and
// switches the timeline to the time it is given.
inline void buildDemoTimeline(const std::filesystem::path& demoDir, Timeline& timeline, TextureList& textures)
{
    setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);
    {
        InDirectory inDemo(demoDir);
        loadDemoTextures(textures);
        timeline.setSize(512, 384);
        timeline.setLength(300.0f);
        buildDemoScript(timeline, textures);
    }
    timeline.useExternalTime();
}

} // namespace fixture
