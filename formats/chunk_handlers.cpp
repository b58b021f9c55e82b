// What the reader does with each handled chunk: read the chunk's leading
// fields in file order, dump them, and build or fill the scene's objects.
// Whatever a handler leaves of its chunk is walked as sub-chunks. A chunk
// that needs an object the scene does not have yet (a chunk out of its
// usual place) is read and dumped, and stores nothing.
#include <cstring>
#include <string>

#include "formats/reader_3ds.h"
#include "model/scene.h"

namespace {

// The named locals fix the read order as x, y, z, since the arguments of one call may be evaluated
// in any order.
Vector3 readPoint(ChunkInput& in)
{
    const float x = in.f32();
    const float y = in.f32();
    const float z = in.f32();
    return Vector3(x, y, z);
}

const char* yesNo(uint16_t flags, uint16_t bit) { return (flags & bit) != 0 ? "yes" : "no"; }

// A null name on either side never matches, so unnamed materials or cameras are passed over rather
// than given to strcmp.
bool sameName(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Smallest size of one key of each track kind: frame, spline flags, then
// the key's own values (spline values come on top of that).
constexpr uint64_t kPositionKeySize = 4 + 2 + 12;
// Rotation keys add a 4-byte angle before the 12-byte axis; roll keys have only the angle.
constexpr uint64_t kRotationKeySize = 4 + 2 + 4 + 12;
constexpr uint64_t kVectorKeySize = 4 + 2 + 12;
constexpr uint64_t kRollKeySize = 4 + 2 + 4;

} // namespace

// On an empty scene the index count - 1 is -1; callers here test the result for null.
Mesh* Reader3ds::lastMesh() const { return scene->getMesh(scene->getMeshCount() - 1); }

Material* Reader3ds::lastMaterial() const { return scene->getMaterial(scene->getMaterialCount() - 1); }

Keyframer* Reader3ds::lastKeyframer() const { return scene->getKeyframer(scene->getKeyframerCount() - 1); }

// Null when there is no keyframer; otherwise that keyframer's node at count - 1.
KeyframeNode* Reader3ds::lastNode() const
{
    const Keyframer* keyframer = lastKeyframer();
    return keyframer != nullptr ? keyframer->getNode(keyframer->getNodeCount() - 1) : nullptr;
}

// Appends a node of the given type to the last keyframer and marks that keyframer as having nodes.
// When no keyframer chunk has come yet, it adds nothing and returns null.
KeyframeNode* Reader3ds::addNode(int32_t type)
{
    Keyframer* keyframer = lastKeyframer();
    if (keyframer == nullptr) {
        return nullptr;
    }
    KeyframeNode* node = keyframer->addNode();
    node->setType(type);
    keyframer->hasNodes = 1;
    return node;
}

// Reads and dumps the 16-bit count a list starts with, then caps it at the whole entries left in
// the input. Example: 100 vertices of 12 bytes announced with 600 bytes left gives room 50, so 50
// are read.
int64_t Reader3ds::readListCount(const char* format, uint64_t entrySize)
{
    const uint16_t announced = in_.u16();
    dump(format, announced);
    const auto room = static_cast<int64_t>(in_.remaining() / entrySize);
    if (announced > room) {
        // Marks the end of the input when the list runs past the file.
        in_.fits(announced * entrySize);
        return room;
    }
    return announced;
}

// File framing and versions.

void Reader3ds::readMainChunk()
{
    // The main chunk's own length is taken as the file's size.
    fileSize = chunkLength;
    dump("Filesize: %i\n", static_cast<int32_t>(fileSize));
}

void Reader3ds::readFileVersion() { dump("3DS-Version: %.4x\n", in_.u32()); }

void Reader3ds::readMeshVersion() { dump("Mesh version: %.4x\n", in_.u32()); }

// Chunks that are only dumped.

void Reader3ds::readColorByte()
{
    // Read into locals so the bytes come off the input in r, g, b order.
    const int r = in_.u8();
    const int g = in_.u8();
    const int b = in_.u8();
    dump("Rgb color (byte): %i, %i, %i\n", r, g, b);
}

void Reader3ds::readColorFloat()
{
    const Vector3 c = readPoint(in_);
    dump("Rgb color (float): %.2f, %.2f, %.2f\n", c.x, c.y, c.z);
}

void Reader3ds::readPercent() { dump("Percent Int: %i\n", in_.i16()); }

void Reader3ds::readOneUnit() { dump("One unit: %f\n", in_.f32()); }

void Reader3ds::readGradientPosition() { dump("Position: %.2f\n", in_.f32()); }

void Reader3ds::readShadowBias() { dump("Shadow map bias: %f\n", in_.f32()); }

void Reader3ds::readShadowSize() { dump("Shadow map size: %i\n", in_.i16()); }

void Reader3ds::readShadowRange() { dump("Shadow map sample range: %f\n", in_.f32()); }

void Reader3ds::readRaytraceBias() { dump("Raytrace bias: %.2f\n", in_.f32()); }

void Reader3ds::readLocalAxes()
{
    // Four 12-byte points, each dumped under its label in the order read.
    for (const char* label : {"X1", "X2", "X3", "O"}) {
        const Vector3 v = readPoint(in_);
        dump("Vector %s: [%.2f, %.2f, %.2f]\n", label, v.x, v.y, v.z);
    }
}

void Reader3ds::readObjectColor() { dump("Color: %i\n", in_.i8()); }

void Reader3ds::readPivot()
{
    const Vector3 p = readPoint(in_);
    dump("Position: [%.2f, %.2f, %.2f]\n", p.x, p.y, p.z);
}

// Materials.

void Reader3ds::addMaterial() { scene->addMaterial(); }

// The name is read even without a material, so the input moves past it either way.
void Reader3ds::readMaterialName()
{
    const char* name = readName();
    if (Material* material = lastMaterial()) {
        material->setName(name);
    }
}

void Reader3ds::readRenderType()
{
    const uint16_t type = in_.u16();
    // Types 1 to 4 have names; any other value dumps UNKNOWN but is still stored as the shading.
    static const char* const kTypeNames[] = {"FLAT", "GOURAUD", "PHONG", "METAL"};
    dump("Rendertype: %s\n", type >= 1 && type <= 4 ? kTypeNames[type - 1] : "UNKNOWN");
    if (Material* material = lastMaterial()) {
        material->setShading(static_cast<int16_t>(type));
    }
}

void Reader3ds::readTextureFile()
{
    const char* fileName = readName();
    if (Material* material = lastMaterial()) {
        // The texture path is the reader's directory with the file name appended; no separator is
        // added here.
        material->addTexture((directory + fileName).c_str());
    }
}

// Objects and meshes.

void Reader3ds::readObjectBlock() { currentObjectName = readName(); }

// Each mesh chunk adds a mesh named after the object block read before it; the vertex, face and
// mapping chunks after it fill that mesh through lastMesh.
void Reader3ds::readTriMesh() { scene->addMesh()->setName(currentObjectName); }

void Reader3ds::readVertices()
{
    const int64_t count = readListCount("Number of vertices: %i\n", 12);
    Mesh* mesh = lastMesh();
    if (mesh != nullptr) {
        // Storage is reserved for the capped count. Without a mesh each vertex is still read and
        // dumped, which keeps the input in step.
        mesh->allocVertices(static_cast<int>(count));
    }
    for (int64_t i = 0; i < count; ++i) {
        const Vector3 p = readPoint(in_);
        dump("Vertex %i: [%.2f, %.2f, %.2f]\n", static_cast<int>(i), p.x, p.y, p.z);
        if (mesh != nullptr) {
            mesh->addVertex(RenderVertex(p));
        }
    }
}

void Reader3ds::readFaces()
{
    // Each face is three 16-bit vertex indices and a 16-bit flag word, 8 bytes in all.
    const int64_t count = readListCount("Number of faces: %i\n", 8);
    Mesh* mesh = lastMesh();
    if (mesh != nullptr) {
        mesh->allocFaces(static_cast<int>(count));
    }
    for (int64_t i = 0; i < count; ++i) {
        const uint16_t a = in_.u16();
        const uint16_t b = in_.u16();
        const uint16_t c = in_.u16();
        const uint16_t flags = in_.u16();
        // The low three flag bits are edge flags: bit 2 for ab, bit 1 for bc, bit 0 for ca.
        // Example: flags 5 gives ab 1, bc 0, ca 1.
        const uint8_t ab = (flags >> 2) & 1;
        const uint8_t bc = (flags >> 1) & 1;
        const uint8_t ca = flags & 1;
        dump("Face %i: [%i, %i, %i] Flag: [%i, %i, %i]\n", static_cast<int>(i), a, b, c, ab, bc, ca);
        if (mesh != nullptr) {
            Face face(a, b, c);
            face.setEdgeFlags(ab, bc, ca);
            mesh->addFace(face);
        }
    }
}

void Reader3ds::readFaceMaterials()
{
    const char* name = readName();
    Mesh* mesh = lastMesh();
    // The last material of that name gives the index and the render mode.
    int32_t index = kNoMaterial;
    // With no material of that name, the index stays kNoMaterial and the mesh's render mode is
    // left unchanged.
    for (int i = 0; i < scene->getMaterialCount(); ++i) {
        const Material* material = scene->getMaterial(i);
        if (sameName(material->getName(), name)) {
            index = i;
            if (mesh != nullptr) {
                mesh->setRenderMode(material->shading);
            }
        }
    }
    const int64_t count = readListCount("Number of faces: %i\n", 2);
    for (int64_t j = 0; j < count; ++j) {
        const uint16_t f = in_.u16();
        dump("Face %i: %i\n", static_cast<int>(j), f);
        // Face indices come from the file; only a face for which getFace gives a non-null pointer
        // gets the material.
        if (Face* face = mesh != nullptr ? mesh->getFace(f) : nullptr) {
            face->setMaterial(index);
        }
    }
}

void Reader3ds::readMappingCoords()
{
    const int64_t count = readListCount("Number of vertices: %i\n", 8);
    Mesh* mesh = lastMesh();
    if (mesh != nullptr) {
        mesh->allocTexCoords(static_cast<int>(count));
    }
    for (int64_t i = 0; i < count; ++i) {
        const float u = in_.f32();
        const float v = in_.f32();
        dump("Vertex %i: [%.2f, %.2f]\n", static_cast<int>(i), u, v);
        // For example, a file v of 0.25 is stored as 0.75.
        if (mesh != nullptr) {
            // Rows of our images run top down; the file's v runs bottom up.
            mesh->addTexCoord(Vector2(u, 1.0f - v));
        }
    }
}

// Lights and cameras.

void Reader3ds::readLight()
{
    // The position is read before the light is added; every light chunk adds a light named after
    // the last object block.
    const Vector3 p = readPoint(in_);
    dump("Position: [%.2f, %.2f, %.2f]\n", p.x, p.y, p.z);
    Light* light = scene->addLight();
    light->setName(currentObjectName);
    light->position = p;
}

void Reader3ds::readCamera()
{
    // The fields come in file order (position, target, bank, lens), and each is dumped as it is
    // stored.
    Camera* camera = scene->addCamera();
    camera->setName(currentObjectName);
    camera->position = readPoint(in_);
    dump(" Position: [%.2f, %.2f, %.2f]\n", camera->position.x, camera->position.y, camera->position.z);
    camera->target = readPoint(in_);
    dump(" Target: [%.2f, %.2f, %.2f]\n", camera->target.x, camera->target.y, camera->target.z);
    camera->bank = in_.f32();
    dump(" Bank: %.2f\n", camera->bank);
    camera->lens = in_.f32();
    dump(" Lens: %.2f\n", camera->lens);
}

// Keyframer and nodes.

void Reader3ds::addKeyframer() { scene->addKeyframer(); }

void Reader3ds::readFrames()
{
    // Start and end are read and dumped even without a keyframer, which keeps the input in step.
    Keyframer* keyframer = lastKeyframer();
    const int32_t start = in_.i32();
    dump(" Start: %i\n", start);
    if (keyframer != nullptr) {
        keyframer->startFrame = start;
    }
    const int32_t end = in_.i32();
    dump(" End: %i\n", end);
    if (keyframer != nullptr) {
        keyframer->endFrame = end;
    }
}

// Each node chunk appends a typed node to the last keyframer; the header and tracks after it fill
// that node through lastNode.
void Reader3ds::readCameraNode() { addNode(kNodeCamera); }

void Reader3ds::readTargetNode() { addNode(kNodeCameraTarget); }

void Reader3ds::readOmniNode() { addNode(kNodeOmniLight); }

void Reader3ds::readMeshNode() { addNode(kNodeMesh); }

void Reader3ds::readHierarchyPosition()
{
    // The id is kept for the next node header, which hands it to the camera of the same name.
    currentNodeId = in_.i16();
    dump("Hierarchy: %i\n", currentNodeId);
}

void Reader3ds::readNodeHeader()
{
    const char* name = readName();
    // Node names go to the first keyframer, the one the scene animates.
    const Keyframer* first = scene->getKeyframer(0);
    // With a single keyframer this is the node the preceding node chunk just added.
    if (KeyframeNode* node = first != nullptr ? first->getNode(first->getNodeCount() - 1) : nullptr) {
        node->setName(name);
    }
    Camera* camera = nullptr;
    // The last camera with a matching name wins.
    for (int i = 0; i < scene->getCameraCount(); ++i) {
        if (sameName(scene->getCamera(i)->getName(), name)) {
            camera = scene->getCamera(i);
        }
    }
    // Two flag words follow the name; only the bits dumped below are decoded. The parent id after
    // them is dumped and discarded.
    const uint16_t flags1 = in_.u16();
    dump(" Hidden: %s\n", yesNo(flags1, 0x0800));
    const uint16_t flags2 = in_.u16();
    dump(" Show path: %s\n", yesNo(flags2, 0x01));
    dump(" Animate smoothing: %s\n", yesNo(flags2, 0x02));
    dump(" Object motion blur: %s\n", yesNo(flags2, 0x10));
    dump(" Motph materials: %s\n", yesNo(flags2, 0x40));
    dump("Hierarchy father: %i\n", in_.i16());
    // The camera gets the id from the latest hierarchy chunk, so that chunk must come before this
    // header for the two to pair.
    if (camera != nullptr) {
        camera->nodeId = currentNodeId;
    }
}

// Tracks.

Reader3ds::TrackHeader Reader3ds::readTrackHeader(const char* indent)
{
    // A 16-bit flag word, 8 bytes skipped, then a 32-bit key count.
    TrackHeader header;
    header.flags = in_.u16();
    dump("%sFlag: %i\n", indent, static_cast<int16_t>(header.flags));
    uint8_t ignored[8];
    in_.read(ignored, sizeof ignored);
    header.keys = in_.i32();
    dump("%sNumber of keys: %i\n", indent, header.keys);
    return header;
}

// Each of the five low flag bits, in the order tension, continuity, bias, ease to, ease from,
// marks one float as present. Absent values leave the key's fields as they were, and with no key
// every float read goes to a scratch slot. Example: flags 0x5 reads tension, then bias.
void Reader3ds::readSplineValues(uint16_t flags, TcbParams* tcb)
{
    float ignored;
    float* fields[] = {&ignored, &ignored, &ignored, &ignored, &ignored};
    if (tcb != nullptr) {
        fields[0] = &tcb->tension;
        fields[1] = &tcb->continuity;
        fields[2] = &tcb->bias;
        fields[3] = &tcb->easeTo;
        fields[4] = &tcb->easeFrom;
    }
    for (int bit = 0; bit < 5; ++bit) {
        if ((flags & (1u << bit)) != 0) {
            *fields[bit] = in_.f32();
        }
    }
}

void Reader3ds::readPositionTrack()
{
    KeyframeNode* node = lastNode();
    const TrackHeader header = readTrackHeader(" ");
    if (node != nullptr) {
        // The header's flags say whether the track repeats or loops.
        node->setTrackFlags(header.flags & kTrackWrapMask);
    }
    // The loop also stops once fewer bytes remain than the smallest key needs, whatever the
    // header's count.
    for (int32_t k = 0; k < header.keys && in_.fits(kPositionKeySize); ++k) {
        // A key is added only when a node exists; without one the key is still read, so the input
        // stays in step.
        PositionKey* key = node != nullptr ? node->addPositionKey() : nullptr;
        const int32_t frame = in_.i32();
        dump("  Frame number: %i\n", frame);
        const uint16_t spline = in_.u16();
        dump("   Acceleration data present: %i\n", spline);
        // Spline values sit between the flags and the position, so they must be read first.
        readSplineValues(spline, key != nullptr ? &key->tcb : nullptr);
        const Vector3 p = readPoint(in_);
        dump("    Position: [%.2f, %.2f, %.2f]\n", p.x, p.y, p.z);
        if (key != nullptr) {
            key->frame = frame;
            key->value = p;
        }
    }
    if (node != nullptr) {
        // Called once, after the last key of the track has been added.
        node->prepareTangents();
    }
}

void Reader3ds::readRotationTrack()
{
    KeyframeNode* node = lastNode();
    const TrackHeader header = readTrackHeader("");
    // Rotation keys keep only frame and axis; the angle is dumped and dropped.
    for (int32_t k = 0; k < header.keys && in_.fits(kRotationKeySize); ++k) {
        RotationKey* key = node != nullptr ? node->addRotationKey() : nullptr;
        const int32_t frame = in_.i32();
        dump("Key number: %i\n", frame);
        const uint16_t spline = in_.u16();
        dump("Acceleration data present: %i\n", spline);
        readSplineValues(spline, nullptr);
        dump("Angle: %.2f\n", in_.f32());
        const Vector3 axis = readPoint(in_);
        dump("Axis: [%.2f, %.2f, %.2f]\n", axis.x, axis.y, axis.z);
        if (key != nullptr) {
            key->frame = frame;
            key->axis = axis;
        }
    }
}

void Reader3ds::readScaleTrack()
{
    // Scale keys are read and dumped only; nothing is stored.
    const TrackHeader header = readTrackHeader("");
    for (int32_t k = 0; k < header.keys && in_.fits(kVectorKeySize); ++k) {
        dump("Key number: %i\n", in_.i32());
        const uint16_t spline = in_.u16();
        dump("Acceleration data present: %i\n", spline);
        readSplineValues(spline, nullptr);
        const Vector3 size = readPoint(in_);
        dump("Size: [%.2f, %.2f, %.2f]\n", size.x, size.y, size.z);
    }
}

void Reader3ds::readColorTrack()
{
    // Colour keys are read only to move past them: the colour is neither dumped nor stored.
    const TrackHeader header = readTrackHeader("");
    for (int32_t k = 0; k < header.keys && in_.fits(kVectorKeySize); ++k) {
        dump("Key number: %i\n", in_.i32());
        const uint16_t spline = in_.u16();
        dump("Acceleration data present: %i\n", spline);
        readSplineValues(spline, nullptr);
        readPoint(in_);
    }
}

void Reader3ds::readRollTrack()
{
    // A camera's roll keys live in a node of their own.
    KeyframeNode* node = addNode(kNodeRoll);
    // Each roll chunk adds its own node. With no keyframer, the keys are read and dropped.
    const TrackHeader header = readTrackHeader("");
    for (int32_t k = 0; k < header.keys && in_.fits(kRollKeySize); ++k) {
        RollKey* key = node != nullptr ? node->addRollKey() : nullptr;
        const int32_t frame = in_.i32();
        dump("Key number: %i\n", frame);
        const uint16_t spline = in_.u16();
        dump("Acceleration data present: %i\n", spline);
        readSplineValues(spline, nullptr);
        const float angle = in_.f32();
        dump("Angle: %.2f\n", angle);
        if (key != nullptr) {
            key->frame = frame;
            key->angle = angle;
        }
    }
}
