/*
 * Turns a SceneFile into nested 3DS chunks through ChunkWriter, where each begin opens a chunk
 * that the matching end closes, so every begin/end pair below must balance. encode3ds writes a
 * version chunk, then the editor section (materials, the unit scale, meshes, cameras), then the
 * keyframer with the frame range and one chunk per node. writeMesh and writeNode check the scene
 * as they go and throw std::logic_error on input they reject. write3ds builds all the bytes before
 * it opens the file.
 */
#include "scene_file.h"

#include <fstream>
#include <stdexcept>

#include "chunk_writer.h"

namespace {

// Chunk ids, as the 3DS format numbers them.
enum : uint16_t {
    kMain = 0x4D4D,
    kVersion = 0x0002,
    kEditor = 0x3D3D,
    kMeshVersion = 0x3D3E,
    kOneUnit = 0x0100,
    kMaterial = 0xAFFF,
    kMaterialName = 0xA000,
    kRenderType = 0xA100,
    kTextureMap = 0xA200,
    kMappingFile = 0xA300,
    kObject = 0x4000,
    kTriMesh = 0x4100,
    kVertices = 0x4110,
    kFaces = 0x4120,
    kFaceMaterials = 0x4130,
    kMapping = 0x4140,
    kCamera = 0x4700,
    kKeyframer = 0xB000,
    kFrames = 0xB008,
    kNodeHeader = 0xB010,
    kPositionTrack = 0xB020,
    kRollTrack = 0xB024,
    kNodeId = 0xB030,
};

// List counts and the indices into lists are unsigned 16-bit values.
constexpr size_t kMaxListEntries = 65535;

// Narrows each component to a 32-bit float in x, y, z order; vertices, camera position and target,
// and position keys all use this layout.
void vec(ChunkWriter& w, const V3& v)
{
    w.f32(static_cast<float>(v.x));
    w.f32(static_cast<float>(v.y));
    w.f32(static_cast<float>(v.z));
}

void check(bool ok, const std::string& what)
{
    if (!ok) throw std::logic_error(what);
}

// The texture map chunk, with its file-name chunk nested inside, is written only for a non-empty
// texture, so a flat material ends after its render type.
void writeMaterial(ChunkWriter& w, const SceneMaterial& m)
{
    w.begin(kMaterial);
    w.begin(kMaterialName);
    w.str(m.name);
    w.end();
    w.begin(kRenderType);
    w.u16(static_cast<uint16_t>(m.renderType));
    w.end();
    if (!m.texture.empty()) {
        w.begin(kTextureMap);
        w.begin(kMappingFile);
        w.str(m.texture);
        w.end();
        w.end();
    }
    w.end();
}

void writeMesh(ChunkWriter& w, const SceneMesh& mesh, const SceneFile& scene)
{
    const size_t n = mesh.vertices.size();
    // These limits are checked before any byte of the object is written; 65535 is the largest
    // count a u16 can hold.
    check(n <= kMaxListEntries && mesh.faces.size() <= kMaxListEntries, mesh.name + ": too many vertices or faces");
    check(mesh.uvs.size() == n, mesh.name + ": one texture coordinate per vertex");
    bool known = false;
    // A plain scan over every material; an exact name match anywhere is enough, and duplicate
    // names are accepted.
    for (const SceneMaterial& m : scene.materials) known |= m.name == mesh.material;
    check(known, mesh.name + ": no material " + mesh.material);

    w.begin(kObject);
    w.str(mesh.name);
    w.begin(kTriMesh);

    w.begin(kVertices);
    w.u16(static_cast<uint16_t>(n));
    for (const V3& v : mesh.vertices) vec(w, v);
    w.end();

    w.begin(kFaces);
    w.u16(static_cast<uint16_t>(mesh.faces.size()));
    for (const SceneFace& f : mesh.faces) {
        for (int corner : {f.a, f.b, f.c}) {
            // A bad corner throws partway through the faces chunk; the exception abandons the
            // whole encoding, so no partial file is written.
            check(corner >= 0 && static_cast<size_t>(corner) < n, mesh.name + ": face corner out of range");
            w.u16(static_cast<uint16_t>(corner));
        }
        w.u16(f.flags);
    }
    // Nested inside the faces chunk, which closes only after it. With one material per mesh it
    // lists every face: for 3 faces it writes the count 3, then 0, 1, 2.
    w.begin(kFaceMaterials);
    w.str(mesh.material);
    w.u16(static_cast<uint16_t>(mesh.faces.size()));
    for (size_t i = 0; i < mesh.faces.size(); ++i) w.u16(static_cast<uint16_t>(i));
    w.end();
    w.end();

    w.begin(kMapping);
    // This count equals the vertex count, which the check at the top guarantees.
    w.u16(static_cast<uint16_t>(n));
    for (const V2& uv : mesh.uvs) {
        w.f32(static_cast<float>(uv.u));
        w.f32(static_cast<float>(uv.v));
    }
    w.end();

    // Closes the tri-mesh chunk, then the object chunk.
    w.end();
    w.end();
}

void writeCamera(ChunkWriter& w, const SceneCamera& c)
{
    w.begin(kObject);
    w.str(c.name);
    w.begin(kCamera);
    vec(w, c.position);
    vec(w, c.target);
    w.f32(static_cast<float>(c.bank));
    w.f32(static_cast<float>(c.lens));
    w.end();
    w.end();
}

// Every track starts with its flags, eight unused bytes and its key count.
void trackHeader(ChunkWriter& w, uint16_t flags, size_t keys)
{
    // Header layout: 2 bytes of flags, 8 zero bytes, 4 bytes of key count, 14 bytes in all.
    w.u16(flags);
    for (int i = 0; i < 8; ++i) w.u8(0);
    w.u32(static_cast<uint32_t>(keys));
}

void writeNode(ChunkWriter& w, const SceneNode& node)
{
    check(node.rolls.empty() || node.kind == NodeKind::Camera, node.name + ": roll keys belong to a camera");
    // Each NodeKind value is itself the chunk id, for example 0xB003 for a camera.
    w.begin(static_cast<uint16_t>(node.kind));
    w.begin(kNodeId);
    w.i16(static_cast<int16_t>(node.id));
    w.end();
    w.begin(kNodeHeader);
    w.str(node.name);
    w.u16(0);
    w.u16(0);
    w.i16(-1); // no parent
    w.end();

    w.begin(kPositionTrack);
    trackHeader(w, static_cast<uint16_t>(node.mode), node.positions.size());
    for (const ScenePositionKey& k : node.positions) {
        w.u32(static_cast<uint32_t>(k.frame));
        w.u16(0x07); // tension, continuity and bias follow
        w.f32(static_cast<float>(k.tension));
        w.f32(static_cast<float>(k.continuity));
        w.f32(static_cast<float>(k.bias));
        vec(w, k.value);
    }
    w.end();

    // The reader files roll keys under a node of their own, made when the
    // roll track begins: it has to be the node's last track.
    if (!node.rolls.empty()) {
        w.begin(kRollTrack);
        // The roll track is always written as Once, whatever mode the position track uses.
        trackHeader(w, static_cast<uint16_t>(TrackMode::Once), node.rolls.size());
        for (const SceneRollKey& k : node.rolls) {
            w.u32(static_cast<uint32_t>(k.frame));
            w.u16(0);
            w.f32(static_cast<float>(k.degrees));
        }
        w.end();
    }
    w.end();
}

} // namespace

// Ids continue from the current node count, so nodes added earlier keep their ids; calling this
// twice adds a second node for each mesh. Each node holds one key at frame 0 at the origin.
void SceneFile::addMeshNodes()
{
    for (const SceneMesh& m : meshes) {
        SceneNode node;
        node.kind = NodeKind::Mesh;
        node.name = m.name;
        node.id = static_cast<int>(nodes.size());
        node.positions.push_back({0, V3(0, 0, 0)});
        nodes.push_back(node);
    }
}

std::vector<uint8_t> encode3ds(const SceneFile& scene)
{
    ChunkWriter w;
    w.begin(kMain);
    w.begin(kVersion);
    w.u32(3);
    w.end();

    w.begin(kEditor);
    w.begin(kMeshVersion);
    w.u32(3);
    w.end();
    for (const SceneMaterial& m : scene.materials) writeMaterial(w, m);
    w.begin(kOneUnit);
    w.f32(1.0f);
    w.end();
    for (const SceneMesh& m : scene.meshes) writeMesh(w, m, scene);
    for (const SceneCamera& c : scene.cameras) writeCamera(w, c);
    w.end();

    w.begin(kKeyframer);
    w.begin(kFrames);
    // The animation range runs from frame 0 to endFrame.
    w.u32(0);
    w.u32(static_cast<uint32_t>(scene.endFrame));
    w.end();
    for (const SceneNode& n : scene.nodes) writeNode(w, n);
    w.end();

    w.end();
    return w.bytes();
}

void write3ds(const SceneFile& scene, const std::filesystem::path& file)
{
    // Encoding first means a rejected scene throws before the file is opened, so no file is
    // created or truncated.
    const std::vector<uint8_t> bytes = encode3ds(scene);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test makes a failed final flush count as a write error.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}
