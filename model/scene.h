#pragma once

#include <cstdint>
#include <memory>

#include "model/camera.h"
#include "model/camera_path.h"
#include "model/image.h"
#include "model/keyframer.h"
#include "model/light.h"
#include "model/material.h"
#include "model/matrix4.h"
#include "model/mesh.h"
#include "model/owned_list.h"
#include "model/vector.h"

// Number of flare sprites made with a scene's first light.
constexpr int kFlareImageCount = 5;

// One loaded 3D scene: its meshes, materials, cameras, keyframers and
// lights in file order, the camera paths read for it, the view that the 3D
// effect feeds in, the lens-flare sprites and the matrices of the per-frame
// render. The scene owns everything in its lists; entries are never removed,
// so pointers handed out stay valid for the scene's life.
class Scene {
public:
    OwnedList<CameraPath> paths;
    Vector3 rotation{0.0f, 0.0f, 0.0f}; // fallback view rotation
    Vector3 position{0.0f, 0.0f, 0.0f}; // fallback view offset, z as distance
    uint8_t followPath = 0;             // 1: the camera follows path 0
    OwnedList<Mesh> meshes;
    MaterialList materials;
    OwnedList<Camera> cameras;
    OwnedList<Keyframer> keyframers; // keyframer 0 animates
    OwnedList<Light> lights;
    // kFlareImageCount empty images, made with the first light.
    std::unique_ptr<Image[]> flareImages;
    Matrix4 workMatrix;
    Matrix4 translationMatrix;
    Matrix4 cameraMatrix;

    Mesh* addMesh();
    Material* addMaterial();
    Camera* addCamera();
    Keyframer* addKeyframer();
    // The first light also brings the flare images.
    Light* addLight();

    // Entry i, or null when i is out of range.
    Mesh* getMesh(int i) const;
    Material* getMaterial(int i) const;
    Camera* getCamera(int i) const;
    Keyframer* getKeyframer(int i) const;
    Light* getLight(int i) const;
    CameraPath* getPath(int i) const;
    int getMeshCount() const { return static_cast<int>(meshes.size()); }
    int getMaterialCount() const { return static_cast<int>(materials.size()); }
    int getCameraCount() const { return static_cast<int>(cameras.size()); }
    int getKeyframerCount() const { return static_cast<int>(keyframers.size()); }
    int getLightCount() const { return static_cast<int>(lights.size()); }
    int getPathCount() const { return static_cast<int>(paths.size()); }

    // After loading, in this order. Gives every face its corners' texture
    // coordinates; a corner whose vertex has no coordinate gets (0, 0).
    void assignFaceUVs();
    // Sizes every mesh's per-vertex clipping buffer to its vertex array.
    void prepareRenderBuffers();

    // Appends a path read from a text file of records "word int x y z"; the
    // path ends at the first incomplete record. A file that cannot be opened
    // is reported and adds no path.
    void loadCameraPath(const char* path);

    void setRenderMode(int mode);
    // Morphs this scene's first mesh between the first meshes of a and b.
    void morphFirstMesh(const Scene& a, const Scene& b, float t);

    // Draws the scene at time seconds into target; defined with the
    // renderer in render/.
    void render(Image* target, float time);
};
