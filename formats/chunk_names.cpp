/*
 * Maps each chunk id the reader knows to the name the dump prints, what the walk does with it and,
 * for handled chunks, the member function that reads its payload. readChunk looks the id up with
 * findChunk. Handle calls the handler through its member pointer, Skip moves past the payload, and
 * Descend reads nothing, so the payload's sub-chunks are met as the next headers of the walk. Ids
 * missing from the table print as Unknown and are walked only when their payload is made of whole
 * chunks that fill it exactly.
 */
#include "formats/reader_3ds.h"

namespace {

using R = Reader3ds;
// Short aliases keep each table row on one line; every Handle row below carries a handler, and
// Skip and Descend rows carry none.
constexpr R::ChunkAction kHandle = R::ChunkAction::Handle;
// A skipped chunk moves the position by its length minus the 6-byte header, so nothing inside a
// Skip row's payload is parsed, sub-chunks included.
constexpr R::ChunkAction kSkip = R::ChunkAction::Skip;
// A Descend row leaves the position at the start of its payload, so readChunk's caller reads the
// first sub-chunk header next.
constexpr R::ChunkAction kDescend = R::ChunkAction::Descend;

} // namespace

// The names are what the dump prints, as they stand.
const Reader3ds::ChunkRow Reader3ds::chunkNames[kChunkNameCount] = {
    {0x4D4D, "Main chunk", kHandle, &R::readMainChunk},
    {0x0002, "3DS-Version", kHandle, &R::readFileVersion},
    {0x0010, "Rgb color float", kHandle, &R::readColorFloat},
    {0x0011, "Rgb color byte", kHandle, &R::readColorByte},
    {0x0012, "Rgb color gamma byte", kHandle, &R::readColorByte},
    {0x0013, "Rgb color gamma float", kHandle, &R::readColorFloat},
    {0x0030, "Percent int", kHandle, &R::readPercent},
    {0x0100, "One unit", kHandle, &R::readOneUnit},
    {0x1100, "Background bitmap", kHandle, &R::dumpName},
    {0x1200, "Background color", kDescend, nullptr},
    {0x1300, "Background gradient colors", kHandle, &R::readGradientPosition},
    {0x1400, "Shadow map bias", kHandle, &R::readShadowBias},
    {0x1420, "Shadow map size", kHandle, &R::readShadowSize},
    {0x1450, "Shadow map sample range", kHandle, &R::readShadowRange},
    {0x1460, "Raytrace bias", kHandle, &R::readRaytraceBias},
    {0x1500, "Unknown 0x1500", kSkip, nullptr},
    {0x2100, "Ambient color", kDescend, nullptr},
    {0x2200, "Fog", kSkip, nullptr},
    {0x2302, "Layered fog options", kSkip, nullptr},
    {0x2300, "Distance queue", kSkip, nullptr},
    {0x3000, "Unknown 0x3000", kSkip, nullptr},
    {0x3D3D, "3D-Editor chunk", kDescend, nullptr},
    {0x3D3E, "Mesh version", kHandle, &R::readMeshVersion},
    {0x4000, "Object block", kHandle, &R::readObjectBlock},
    {0x4100, "Triangular mesh", kHandle, &R::readTriMesh},
    {0x4110, "Vertices List", kHandle, &R::readVertices},
    {0x4111, "Unknown 0x4111", kSkip, nullptr},
    {0x4160, "Local coordinate system", kHandle, &R::readLocalAxes},
    {0x4165, "Object color in 3D Editor", kHandle, &R::readObjectColor},
    {0x4120, "Faces description", kHandle, &R::readFaces},
    {0x4130, "Faces material list", kHandle, &R::readFaceMaterials},
    {0x4140, "Mapping coordinates list", kHandle, &R::readMappingCoords},
    {0x4150, "Smoothing groups list", kSkip, nullptr},
    {0x4600, "Light", kHandle, &R::readLight},
    {0x465A, "Range end", kSkip, nullptr},
    {0x4659, "Range start", kSkip, nullptr},
    {0x465B, "Multiplier", kSkip, nullptr},
    {0x4700, "Camera", kHandle, &R::readCamera},
    {0x4720, "Unknown 0x4720", kSkip, nullptr},
    {0x7001, "Window settings", kSkip, nullptr},
    {0xAFFF, "Material block", kHandle, &R::addMaterial},
    {0xA000, "Material name", kHandle, &R::readMaterialName},
    {0xA010, "Material ambient color", kDescend, nullptr},
    {0xA020, "Material diffuse color", kDescend, nullptr},
    {0xA030, "Material specular color", kDescend, nullptr},
    {0xA040, "Material shininess percent", kDescend, nullptr},
    {0xA041, "Material shininess strength percent", kDescend, nullptr},
    {0xA050, "Transparency percent", kDescend, nullptr},
    {0xA052, "Transparency falloff percent", kDescend, nullptr},
    {0xA053, "Reflection blur percent", kDescend, nullptr},
    {0xA084, "Self illum", kSkip, nullptr},
    {0xA087, "Wire thickness", kSkip, nullptr},
    {0xA08A, "In tranc", kSkip, nullptr},
    {0xA100, "Render type", kHandle, &R::readRenderType},
    {0xA200, "Texture map 1", kDescend, nullptr},
    {0xA300, "Mapping filename", kHandle, &R::readTextureFile},
    {0xA351, "Mapping parameters", kSkip, nullptr},
    {0xA353, "Blur percent", kSkip, nullptr},
    {0xB000, "Keyframer", kHandle, &R::addKeyframer},
    {0xB001, "Information Block: Ambient light", kSkip, nullptr},
    {0xB002, "Information Block: Mesh", kHandle, &R::readMeshNode},
    {0xB003, "Information Block: Camera", kHandle, &R::readCameraNode},
    {0xB004, "Information Block: Camera target", kHandle, &R::readTargetNode},
    {0xB005, "Information Block: Omni", kHandle, &R::readOmniNode},
    {0xB006, "Information Block: Spot light target", kSkip, nullptr},
    {0xB007, "Information Block: Spot light", kSkip, nullptr},
    {0xB008, "Frames", kHandle, &R::readFrames},
    {0xB009, "Unknown 0xb009", kSkip, nullptr},
    {0xB00A, "Unknown 0xb00a", kSkip, nullptr},
    {0xB010, "Object information", kHandle, &R::readNodeHeader},
    {0xB011, "Unknown 0xb011", kSkip, nullptr},
    {0xB014, "Unknown 0xb014", kSkip, nullptr},
    {0xB013, "Object pivot point", kHandle, &R::readPivot},
    {0xB015, "Object morph angle", kSkip, nullptr},
    {0xB020, "Position Track", kHandle, &R::readPositionTrack},
    {0xB021, "Rotation Track", kHandle, &R::readRotationTrack},
    {0xB022, "Scale Track", kHandle, &R::readScaleTrack},
    {0xB023, "Fov Track", kSkip, nullptr},
    {0xB024, "Roll Track", kHandle, &R::readRollTrack},
    {0xB025, "Color track", kHandle, &R::readColorTrack},
    {0xB026, "Morph track", kSkip, nullptr},
    {0xB027, "Hotspot track", kSkip, nullptr},
    {0xB028, "Falloff rack", kSkip, nullptr},
    {0xB029, "Hide track", kSkip, nullptr},
    {0xB030, "Hierarchy position", kHandle, &R::readHierarchyPosition},
};

const Reader3ds::ChunkRow* Reader3ds::findChunk(uint16_t id)
{
    // The rows are not sorted by id (0x4120 follows 0x4165), so the lookup scans them in order
    // once per chunk read, and the first row with a matching id wins.
    for (const ChunkRow& row : chunkNames) {
        if (row.id == id) {
            return &row;
        }
    }
    // A null result makes readChunk treat the chunk as unknown and choose between walking and
    // skipping its payload.
    return nullptr;
}

const char* Reader3ds::chunkName(uint16_t id)
{
    const ChunkRow* row = findChunk(id);
    // Ids without a row get the same Unknown label that readChunk prints.
    return row != nullptr ? row->name : "Unknown";
}
