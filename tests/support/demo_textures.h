#pragma once

#include <string>

#include "sequencer/texture_list.h"

// The 41 textures the program loads at start-up, in list order, relative to
// the demo's data folder. Kept here so tests and benchmarks can build the
// script's timeline without the program entry.
inline const char* const kDemoTextureFiles[41] = {
    "data/tunnel_orngbrwn.png",  "data/none.png",            "data/overlay.png",
    "data/overlay2.png",         "data/none.png",            "data/none.png",
    "data/texture_orngblue.png", "data/land_winter.png",     "data/tv_overlay.png",
    "data/none.png",             "data/texture_redyell.png", "data/overlay5.png",
    "data/overlay6.png",         "data/none.png",            "data/texture_lghtyell.png",
    "data/leaf_back.png",        "data/land_back.png",       "data/none.png",
    "data/none.png",             "data/greets/greet01.png",  "data/greets/greet02.png",
    "data/greets/greet03.png",   "data/greets/greet04.png",  "data/greets/greet05.png",
    "data/greets/greet06.png",   "data/greets/greet07.png",  "data/greets/greet08.png",
    "data/greets/greet09.png",   "data/greets/greet10.png",  "data/greets/greet11.png",
    "data/greets/greet12.png",   "data/greets/greet13.png",  "data/greets/greet14.png",
    "data/greets/greet15.png",   "data/greets/greet16.png",  "data/greets/greet17.png",
    "data/greets/greet18.png",   "data/greets/greet19.png",  "data/none.png",
    "data/none.png",             "data/texture_rose.png",
};

// Loads them from the working directory, which must be the demo's folder.
inline void loadDemoTextures(TextureList& textures)
{
    for (const char* file : kDemoTextureFiles) {
        textures.add(file);
    }
}
