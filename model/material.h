#pragma once

#include <cstdint>

#include "model/image.h"
#include "model/owned_list.h"

// A material of a scene: its shading type, its name (faces are matched to
// materials by name) and its loaded textures.
class Material {
public:
    // 1 flat, 2 Gouraud, 3 Phong, 4 metal; copied into the render mode of
    // the meshes that use the material.
    int32_t shading = 0;
    // The texture in use.
    int32_t currentTexture = 0;
    // Shared, never copied or freed.
    const char* name = nullptr;
    OwnedList<Image> textures;

    // Loads an image file into a new last texture. A file that cannot be
    // loaded ends the program.
    void addTexture(const char* path);
    // Texture i, or null when i is out of range.
    Image* getTexture(int i) const { return entryOrNull(textures, i); }
    int getTextureCount() const { return static_cast<int>(textures.size()); }

    void setShading(int32_t t) { shading = t; }
    void setName(const char* p) { name = p; }
    const char* getName() const { return name; }
};

// A scene's materials in file order; a face's material is an index here.
using MaterialList = OwnedList<Material>;
