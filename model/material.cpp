/*
 * Appends a texture to a material by loading an image file.
 */
#include "model/material.h"

void Material::addTexture(const char* path)
{
    appendNew(textures)->load(path);
}
