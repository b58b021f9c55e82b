#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formats/reader_3ds.h"
#include "model/image.h"
#include "model/scene.h"
#include "sequencer/effect.h"

// The 3D scene effect: loads one 3DS file into a scene when it is made, and
// every active frame draws the scene into its own 512 x 384 target, seen
// through the view its parameters give, at its own time.
class FX_3ds : public Effect {
public:
    // Always 512 x 384; on a timeline, its pixels are the buffer the
    // timeline gives the effect (see Timeline::assignBuffers).
    std::unique_ptr<Image> target;
    uint32_t clearColour = 0;      // the target's colour before the scene is drawn
    float timeOffset = 0.0f;       // added to the scaled effect time
    float timeScale = 1.0f;        // factor on the effect's elapsed time
    std::unique_ptr<Scene> scene;
    // Used once, while the effect is made; it keeps the names the scene
    // points at, so it lives as long as the scene.
    Reader3ds reader;

    // Reads the scene file at path (writing its chunk dump "scene.txt" in
    // the file's directory). A file that cannot be read leaves the scene
    // empty; a null path reads nothing.
    FX_3ds(int width, int height, const char* path);

    // The effect's vector parameters and parameters 6 to 11 give the
    // scene's fallback view; the scene time is the effect's elapsed time
    // scaled and offset.
    void render() override;
    // Also the scene's meshes (their vertices, faces and per-vertex
    // buffers), its materials' textures and its flare images.
    void visitInputs(InputVisitor& visitor) const override;

    Scene* getScene() const { return scene.get(); }
};

// The effect as a 3D scene effect, or null when it is of another class.
FX_3ds* asFx3ds(Effect* effect);

// Everything up to and including the last '/' of a path; empty without one
// (a backslash does not separate).
std::string directoryPrefix(const char* path);
