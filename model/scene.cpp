/*
 * Adds, finds and prepares a scene's owned objects. Each add appends to its list and returns the
 * new entry, and each get looks one up by index. After loading, assignFaceUVs copies per-vertex
 * texture coordinates into faces and prepareRenderBuffers sizes the clipping buffers. Camera paths
 * are read from text files and appended.
 */
#include "model/scene.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/file_error.h"
#include "sequencer/message.h"

Mesh* Scene::addMesh() { return appendNew(meshes); }
Material* Scene::addMaterial() { return appendNew(materials); }
Camera* Scene::addCamera() { return appendNew(cameras); }
Keyframer* Scene::addKeyframer() { return appendNew(keyframers); }

Light* Scene::addLight()
{
    Light* light = appendNew(lights);
    // Checked after the append, so only the first light makes the flare images.
    if (lights.size() == 1) {
        flareImages = std::make_unique<Image[]>(kFlareImageCount);
    }
    return light;
}

Mesh* Scene::getMesh(int i) const { return entryOrNull(meshes, i); }
Material* Scene::getMaterial(int i) const { return entryOrNull(materials, i); }
Camera* Scene::getCamera(int i) const { return entryOrNull(cameras, i); }
Keyframer* Scene::getKeyframer(int i) const { return entryOrNull(keyframers, i); }
Light* Scene::getLight(int i) const { return entryOrNull(lights, i); }
CameraPath* Scene::getPath(int i) const { return entryOrNull(paths, i); }

void Scene::assignFaceUVs()
{
    for (const auto& mesh : meshes) {
        auto uv = [&mesh](int vertex) {
            // getTexCoord is bounded by texCoordCount, so a vertex beyond the stored coordinates
            // falls back to (0, 0).
            const Vector2* t = mesh->getTexCoord(vertex);
            return t != nullptr ? *t : Vector2(0.0f, 0.0f);
        };
        for (int j = 0; j < mesh->faceCount; ++j) {
            Face& face = mesh->faces[static_cast<size_t>(j)];
            face.setTexCoords(uv(face.a), uv(face.b), uv(face.c));
        }
    }
}

void Scene::prepareRenderBuffers()
{
    for (const auto& mesh : meshes) {
        // Sized by the array, not by vertexCount, so every allocated slot has an entry.
        mesh->clipVertices.assign(mesh->vertices.size(), ClipVertex());
    }
}

void Scene::loadCameraPath(const char* path)
{
    // A null path gets the same report as a failed open.
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        const std::string why = openFailure(path, errno);
        showMessage("ERROR", "The file could not be opened!", why.c_str());
        return;
    }
    auto cameraPath = std::make_unique<CameraPath>();
    char word[128];
    float x;
    float y;
    float z;
    // The word is bounded to its buffer; the integer is matched but not
    // stored, so an out-of-range value cannot overflow anything. Four
    // assignments mean all five fields were read.
    while (std::fscanf(file, "%127s %*i\t%f\t%f\t%f", word, &x, &y, &z) == 4) {
        cameraPath->samples.emplace_back(x, y, z);
    }
    std::fclose(file);
    // A file with no complete record still adds a path, with no samples.
    paths.push_back(std::move(cameraPath));
}

void Scene::setRenderMode(int mode)
{
    for (const auto& mesh : meshes) {
        mesh->setRenderMode(mode);
    }
}

void Scene::morphFirstMesh(const Scene& a, const Scene& b, float t)
{
    Mesh* self = getMesh(0);
    const Mesh* first = a.getMesh(0);
    const Mesh* second = b.getMesh(0);
    // If any of the three first meshes is missing, nothing changes.
    if (self != nullptr && first != nullptr && second != nullptr) {
        self->morph(*first, *second, t);
    }
}
