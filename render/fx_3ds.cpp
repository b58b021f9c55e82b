/*
 * Implements the 3D scene effect. The constructor reads a 3DS file into the scene through the
 * reader and prepares the scene's buffers. render clears the target and sets the scene's rotation
 * and position from the vector parameters plus parameters 9 to 11 and 6 to 8. It then draws at the
 * scaled and offset time and either exposes the target's pixels or copies them into the effect's
 * buffer. visitInputs reports each block of memory the scene draws from.
 */
#include "render/fx_3ds.h"

#include <algorithm>
#include <cstring>

#include "render/render_frame.h"

std::string directoryPrefix(const char* path)
{
    if (path == nullptr) {
        return std::string();
    }
    const char* slash = std::strrchr(path, '/');
    // The length includes the slash, so "a/b/c.3ds" gives "a/b/".
    return slash != nullptr ? std::string(path, static_cast<size_t>(slash - path + 1)) : std::string();
}

FX_3ds::FX_3ds(int width, int height, const char* path)
    : Effect(width, height), target(std::make_unique<Image>()), scene(std::make_unique<Scene>())
{
    // The target is always made at the render size, whatever width and height the effect is given.
    target->create(kRenderWidth, kRenderHeight);
    if (path != nullptr) {
        reader.openInput(path);
        const std::string prefix = directoryPrefix(path);
        reader.setDirectory(prefix.c_str());
        const std::string dumpPath = prefix + "scene.txt";
        reader.openDump(dumpPath.c_str(), scene.get());
        reader.read();
    }
    // Runs whether or not a file was read.
    scene->assignFaceUVs();
    scene->prepareRenderBuffers();
}

void FX_3ds::render()
{
    target->fill(clearColour);
    scene->rotation = vecA;
    scene->rotation.x += param9;
    scene->rotation.y += param10;
    scene->rotation.z += param11;
    scene->position = vecB;
    scene->position.x += param6;
    scene->position.y += param7;
    scene->position.z += param8;
    scene->render(target.get(), (currentTime - start) * timeScale + timeOffset);
    // The output is the target itself when the effect has the target's
    // size, as the timeline makes it; an effect of another size gets the
    // part of the target it covers, so the compositor never reads past the
    // target.
    if (width == target->width && height == target->height) {
        data = target->getPixels();
        return;
    }
    // An effect of another size with no buffer of its own still draws the scene, but gets no
    // output.
    if (data == nullptr) {
        return;
    }
    // The overlapping rectangle is copied row by row, each side using its own width as the stride;
    // a 256-wide effect takes columns 0 to 255 of each target row.
    const int rows = std::min(height, target->height);
    const int columns = std::min(width, target->width);
    for (int y = 0; y < rows; ++y) {
        std::copy_n(target->pixels + static_cast<size_t>(y) * static_cast<size_t>(target->width), columns,
                    data + static_cast<size_t>(y) * static_cast<size_t>(width));
    }
}

void FX_3ds::visitInputs(InputVisitor& visitor) const
{
    Effect::visitInputs(visitor);
    const auto visitAll = [&visitor](const auto& items) {
        if (!items.empty()) {
            // Each vector is passed as one block of count times element size bytes; empty vectors
            // are skipped.
            visitor.visit(items.data(), items.size() * sizeof(items[0]));
        }
    };
    const auto visitImage = [&visitor](const Image* image) {
        if (image != nullptr && image->pixels != nullptr && image->size > 0) {
            visitor.visit(image->pixels, static_cast<size_t>(image->size) * sizeof(uint32_t));
        }
    };
    for (const auto& mesh : scene->meshes) {
        visitAll(mesh->vertices);
        visitAll(mesh->transformed);
        visitAll(mesh->clipVertices);
        visitAll(mesh->faces);
    }
    for (const auto& material : scene->materials) {
        for (int i = 0; i < material->getTextureCount(); ++i) {
            visitImage(material->getTexture(i));
        }
    }
    if (scene->flareImages != nullptr) {
        for (int i = 0; i < kFlareImageCount; ++i) {
            visitImage(&scene->flareImages[static_cast<size_t>(i)]);
        }
    }
}

FX_3ds* asFx3ds(Effect* effect) { return dynamic_cast<FX_3ds*>(effect); }
