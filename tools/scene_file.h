#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "vec3.h"

// A 3D scene as the demo's 3DS reader takes it in, and its writer. Only the
// chunks that reader understands are written, in the order it relies on:
// materials before the meshes that name them; per mesh its vertices, its
// faces with their material list, then one texture coordinate per vertex;
// the keyframer last, each node with its id, its header and its tracks.

struct SceneMaterial {
    std::string name;
    // 1 flat, 3 textured: a mesh takes its material's type as its render mode.
    int renderType = 1;
    // A picture beside the scene file (sides powers of two); empty for none.
    std::string texture;
};

struct SceneFace {
    int a = 0, b = 0, c = 0;
    // Visible edges a-b, b-c, c-a as bits 2, 1, 0.
    uint16_t flags = 7;
};

struct SceneMesh {
    std::string name;
    std::string material; // every face uses it
    std::vector<V3> vertices;
    std::vector<V2> uvs; // one per vertex, v counted up from the texture's bottom
    std::vector<SceneFace> faces;
};

struct SceneCamera {
    std::string name;
    V3 position, target;
    double bank = 0, lens = 18; // 18 mm: the demo's 90 degree view
};

// A position key of a Kochanek-Bartels track; written with its tension,
// continuity and bias (0, 0, 0 is a Catmull-Rom curve, tension 1 stops on
// the key).
struct ScenePositionKey {
    int frame = 0;
    V3 value;
    double tension = 0, continuity = 0, bias = 0;
};

struct SceneRollKey {
    int frame = 0;
    double degrees = 0;
};

enum class NodeKind : uint16_t { Mesh = 0xB002, Camera = 0xB003, CameraTarget = 0xB004 };

// Track header flags: the position track plays once, repeats, or loops
// (tangents across the seam as well).
enum class TrackMode : uint16_t { Once = 0, Repeat = 2, Loop = 3 };

struct SceneNode {
    NodeKind kind = NodeKind::Mesh;
    std::string name; // a camera and its target node carry the camera's name
    int id = 0;
    TrackMode mode = TrackMode::Once;
    std::vector<ScenePositionKey> positions;
    std::vector<SceneRollKey> rolls; // camera nodes: written after the positions
};

struct SceneFile {
    std::vector<SceneMaterial> materials;
    std::vector<SceneMesh> meshes;
    std::vector<SceneCamera> cameras;
    // The keyframer: the animation wraps at endFrame (30 frames a second).
    int endFrame = 100;
    std::vector<SceneNode> nodes;

    // Adds a mesh node for every mesh: what makes the renderer animate the
    // scene rather than spin it.
    void addMeshNodes();
};

// The file's bytes. Throws std::logic_error on a scene the reader could not
// take: more than 32767 vertices or faces in a mesh, a face corner or a
// material name that does not exist, texture coordinates missing.
std::vector<uint8_t> encode3ds(const SceneFile& scene);
void write3ds(const SceneFile& scene, const std::filesystem::path& file);
