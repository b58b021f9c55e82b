#include "model/material.h"

void Material::addTexture(const char* path)
{
    textures.push_back(std::make_unique<Image>());
    textures.back()->load(path);
}
