// One frame of a scene: the keyframe frame from the time, the view (the
// keyframed camera, the camera path, the effect's fallback view, or a plain
// spin for scenes without animated nodes), every mesh transformed and drawn,
// then the lens flare of the first light.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/scene.h"
#include "render/scene_render.h"
#include "render/screen_reach.h"
#include "sequencer/truncate.h"

float sceneSeconds = 0.0f;
float sceneFrame = 0.0f;
int flareIndex = 0;

namespace {

// The nodes of keyframer 0 that drive the view and the light; a later node
// of a type replaces an earlier one.
struct ViewNodes {
    KeyframeNode* camera = nullptr;
    KeyframeNode* target = nullptr;
    KeyframeNode* roll = nullptr;
    KeyframeNode* light = nullptr;
};

ViewNodes findViewNodes(const Keyframer& keyframer)
{
    ViewNodes found;
    for (const auto& node : keyframer.nodes) {
        switch (node->type) {
        case kNodeCamera: found.camera = node.get(); break;
        case kNodeCameraTarget: found.target = node.get(); break;
        case kNodeRoll: found.roll = node.get(); break;
        case kNodeOmniLight: found.light = node.get(); break;
        default: break;
        }
    }
    return found;
}

// The camera path is sampled 4.75 times a second and wraps after 70
// samples. A path shorter than that holds its last sample; negative times
// wrap like positive ones. False without a path to follow.
bool pathEye(const Scene& scene, float seconds, Vector3& eye)
{
    const CameraPath* path = scene.getPath(0);
    if (path == nullptr || path->samples.empty()) {
        return false;
    }
    float s = std::fmod(seconds * 4.75f, 70.0f);
    if (s < 0.0f) {
        s += 70.0f;
    }
    const int i = truncToInt(s);
    const float u = std::fmod(s, 1.0f);
    const int last = path->getSampleCount() - 1;
    eye = path->samples[static_cast<size_t>(std::clamp(i, 0, last))];
    eye.lerp(path->samples[static_cast<size_t>(std::clamp(i + 1, 0, last))], u);
    return true;
}

// The view the effect's rotation and position give a scene that has
// neither a camera nor a path: turned about z, y, then x, and pushed away
// from the eye by 20 units plus 30 per unit of position z.
void fallbackView(Scene& scene)
{
    const Vector3 r = scene.rotation;
    const Vector3 p = scene.position;
    Matrix4 factor;
    scene.workMatrix.setIdentity();
    factor.setRotationZ(-2.0943951607f - r.z * 0.725f);
    scene.workMatrix *= factor;
    factor.setRotationY(r.y);
    scene.workMatrix *= factor;
    factor.setRotationX(r.x + 1.5707963705f);
    scene.workMatrix *= factor;
    scene.translationMatrix.setTranslation(Vector3(p.x, p.y, -20.0f - p.z * 30.0f));
    scene.workMatrix *= scene.translationMatrix;
}

void renderKeyframed(Scene& scene, Image* target, const ViewNodes& nodes)
{
    // A camera needs its eye and its target; without a roll node it is not
    // rolled.
    if (scene.getCameraCount() > 0 && nodes.camera != nullptr && nodes.target != nullptr) {
        const Vector3 eye = nodes.camera->positionAt(sceneFrame);
        const Vector3 look = nodes.target->positionAt(sceneFrame);
        const float roll = nodes.roll != nullptr ? nodes.roll->rollAt(sceneFrame) : 0.0f;
        scene.cameraMatrix.lookAt(eye, look, Vector3(0.0f, 0.0f, -1.0f), roll);
    }
    // The fallback view depends on nothing that changes from mesh to mesh.
    const bool fallback = scene.getCameraCount() < 1 && scene.followPath == 0;
    if (fallback) {
        fallbackView(scene);
    }
    for (const auto& mesh : scene.meshes) {
        // The first transform reads the loaded vertices, the later ones work
        // on its result: the same as a reset followed by transforms in
        // place, without copying every vertex first.
        bool moved = false;
        auto transform = [&](const Matrix4& m) {
            if (moved) {
                mesh->transformVertices(m);
            } else {
                mesh->transformFromSource(m);
                moved = true;
            }
        };
        // Once, however many camera nodes the keyframer holds: they all
        // share the one camera matrix.
        if (nodes.camera != nullptr) {
            transform(scene.cameraMatrix);
        }
        if (fallback) {
            transform(scene.workMatrix);
        }
        mesh->time = sceneSeconds * 1.2f;
        Vector3 eye;
        if (scene.followPath == 1 && pathEye(scene, sceneSeconds, eye)) {
            scene.cameraMatrix.lookAt(eye, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), 0.0f);
            transform(scene.cameraMatrix);
        }
        if (!moved) {
            mesh->resetTransformed();
        }
        mesh->draw(target, scene.materials);
    }
}

// Scenes without animated nodes turn slowly about all three axes, 144
// units in front of the eye.
void renderSpinning(Scene& scene, Image* target, float time)
{
    scene.workMatrix.setRotation(Vector3(time * 0.4f, time * 0.75f, time * 0.9f));
    scene.translationMatrix.setTranslation(Vector3(0.0f, 0.0f, -144.0f));
    scene.workMatrix *= scene.translationMatrix;
    for (const auto& mesh : scene.meshes) {
        mesh->transformFromSource(scene.workMatrix);
        mesh->draw(target, scene.materials);
    }
}

// The flare of light 0 at its animated position, seen through whatever
// camera matrix the frame left. A light without a node keeps the position
// it was loaded with.
void drawLensFlare(Scene& scene, Image* target, const ViewNodes& nodes)
{
    Light* light = scene.getLight(0);
    if (light == nullptr) {
        return;
    }
    if (nodes.light != nullptr) {
        light->position = nodes.light->positionAt(sceneFrame);
    }
    light->transform(scene.cameraMatrix);
    const Vector2 p = light->viewPosition.project();
    if (scene.flareImages != nullptr && target != nullptr && flareIndex >= 0 && flareIndex < kFlareImageCount &&
        withinScreenReach(p.x, p.y)) {
        target->drawFlare(&scene.flareImages[static_cast<size_t>(flareIndex)], truncToInt(p.x), truncToInt(p.y),
                          1.0f / light->viewPosition.z, 255);
    }
    flareIndex += 1;
    if (flareIndex > 3) {
        flareIndex -= 4;
    }
}

} // namespace

float frameAt(float seconds, int endFrame)
{
    const float f = seconds * 30.0f;
    const float e = static_cast<float>(static_cast<uint32_t>(endFrame));
    return e != 0.0f ? std::fmod(f, e) : 0.0f;
}

void Scene::render(Image* target, float time)
{
    sceneSeconds = time;
    // A scene without a keyframer (a file without one, or one that could
    // not be read) is drawn like one whose keyframer has no nodes.
    const Keyframer* keyframer = getKeyframer(0);
    sceneFrame = keyframer != nullptr ? frameAt(sceneSeconds, keyframer->endFrame) : 0.0f;
    ViewNodes nodes;
    if (keyframer != nullptr && keyframer->hasNodes == 1) {
        nodes = findViewNodes(*keyframer);
        renderKeyframed(*this, target, nodes);
    } else {
        renderSpinning(*this, target, time);
    }
    drawLensFlare(*this, target, nodes);
}
