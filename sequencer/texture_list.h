#pragma once

#include <memory>
#include <vector>

#include "sequencer/pixel_array.h"

// A pixel buffer as held by the texture list.
class Bitmap : public PixelArray {
public:
    Bitmap() = default;
};

// The textures loaded at start-up, referred to by their index in load order.
class TextureList {
public:
    std::vector<std::unique_ptr<Bitmap>> items;

    TextureList() = default;
    // Loads a file into a new texture at the end; a file that cannot be
    // loaded ends the program.
    void add(const char* fileName);
    // Item i, or null when i is out of range.
    Bitmap* get(int i) const;
    int getCount() const { return static_cast<int>(items.size()); }
    // Releases every loaded texture's pixels; the entries stay, empty.
    void clear();
};
