#pragma once

#include "host/demo_entry.h"
#include "sequencer/texture_list.h"

// The program's 41 textures, loaded in its order from the working directory,
// which must be the demo's folder: for building the script's timeline
// without the program entry.
inline void loadDemoTextures(TextureList& textures)
{
    for (const char* file : kTextureFiles) {
        textures.add(file);
    }
}
