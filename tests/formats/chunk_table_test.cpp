// Every id of the chunk table: its name in the dump and what the walk does
// with its payload. Each chunk wraps a Keyframer chunk, which adds a
// keyframer only when the walk goes inside.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/read_3ds.h"

namespace {

using fixture::Chunk;

// Handle: a handler reads the payload, and the test checks only the header line. Skip: the dump
// ends at the header line and no keyframer is made. Descend: the payload is walked as child
// chunks, so the inner Keyframer chunk is dumped and a keyframer is added.
enum class Walk { Handle, Skip, Descend };

// One chunk id, the name its header line must show, and what the walk must do with its payload.
struct Row {
    uint16_t id;
    const char* name;
    Walk walk;
};

// Ids without their own name dump as "Unknown". Each payload here is a single whole chunk, so
// these rows descend.
const Row kRows[] = {
    {0x4D4D, "Main chunk", Walk::Handle},
    {0x0002, "3DS-Version", Walk::Handle},
    {0x0010, "Rgb color float", Walk::Handle},
    {0x0011, "Rgb color byte", Walk::Handle},
    {0x0012, "Rgb color gamma byte", Walk::Handle},
    {0x0013, "Rgb color gamma float", Walk::Handle},
    {0x0030, "Percent int", Walk::Handle},
    {0x0100, "One unit", Walk::Handle},
    {0x1100, "Background bitmap", Walk::Handle},
    {0x1200, "Background color", Walk::Descend},
    {0x1300, "Background gradient colors", Walk::Handle},
    {0x1400, "Shadow map bias", Walk::Handle},
    {0x1420, "Shadow map size", Walk::Handle},
    {0x1450, "Shadow map sample range", Walk::Handle},
    {0x1460, "Raytrace bias", Walk::Handle},
    {0x1500, "Unknown 0x1500", Walk::Skip},
    {0x2100, "Ambient color", Walk::Descend},
    {0x2200, "Fog", Walk::Skip},
    {0x2302, "Layered fog options", Walk::Skip},
    {0x2300, "Distance queue", Walk::Skip},
    {0x3000, "Unknown 0x3000", Walk::Skip},
    {0x3D3D, "3D-Editor chunk", Walk::Descend},
    {0x3D3E, "Mesh version", Walk::Handle},
    {0x4000, "Object block", Walk::Handle},
    {0x4100, "Triangular mesh", Walk::Handle},
    {0x4110, "Vertices List", Walk::Handle},
    {0x4111, "Unknown 0x4111", Walk::Skip},
    {0x4160, "Local coordinate system", Walk::Handle},
    {0x4165, "Object color in 3D Editor", Walk::Handle},
    {0x4120, "Faces description", Walk::Handle},
    {0x4130, "Faces material list", Walk::Handle},
    {0x4140, "Mapping coordinates list", Walk::Handle},
    {0x4150, "Smoothing groups list", Walk::Skip},
    {0x4600, "Light", Walk::Handle},
    {0x465A, "Range end", Walk::Skip},
    {0x4659, "Range start", Walk::Skip},
    {0x465B, "Multiplier", Walk::Skip},
    {0x4700, "Camera", Walk::Handle},
    {0x4720, "Unknown 0x4720", Walk::Skip},
    {0x7001, "Window settings", Walk::Skip},
    {0xAFFF, "Material block", Walk::Handle},
    {0xA000, "Material name", Walk::Handle},
    {0xA010, "Material ambient color", Walk::Descend},
    {0xA020, "Material diffuse color", Walk::Descend},
    {0xA030, "Material specular color", Walk::Descend},
    {0xA040, "Material shininess percent", Walk::Descend},
    {0xA041, "Material shininess strength percent", Walk::Descend},
    {0xA050, "Transparency percent", Walk::Descend},
    {0xA052, "Transparency falloff percent", Walk::Descend},
    {0xA053, "Reflection blur percent", Walk::Descend},
    {0xA084, "Self illum", Walk::Skip},
    {0xA087, "Wire thickness", Walk::Skip},
    {0xA08A, "In tranc", Walk::Skip},
    {0xA100, "Render type", Walk::Handle},
    {0xA200, "Texture map 1", Walk::Descend},
    {0xA300, "Mapping filename", Walk::Handle},
    {0xA351, "Mapping parameters", Walk::Skip},
    {0xA353, "Blur percent", Walk::Skip},
    {0xB000, "Keyframer", Walk::Handle},
    {0xB001, "Information Block: Ambient light", Walk::Skip},
    {0xB002, "Information Block: Mesh", Walk::Handle},
    {0xB003, "Information Block: Camera", Walk::Handle},
    {0xB004, "Information Block: Camera target", Walk::Handle},
    {0xB005, "Information Block: Omni", Walk::Handle},
    {0xB006, "Information Block: Spot light target", Walk::Skip},
    {0xB007, "Information Block: Spot light", Walk::Skip},
    {0xB008, "Frames", Walk::Handle},
    {0xB009, "Unknown 0xb009", Walk::Skip},
    {0xB00A, "Unknown 0xb00a", Walk::Skip},
    {0xB010, "Object information", Walk::Handle},
    {0xB011, "Unknown 0xb011", Walk::Skip},
    {0xB014, "Unknown 0xb014", Walk::Skip},
    {0xB013, "Object pivot point", Walk::Handle},
    {0xB015, "Object morph angle", Walk::Skip},
    {0xB020, "Position Track", Walk::Handle},
    {0xB021, "Rotation Track", Walk::Handle},
    {0xB022, "Scale Track", Walk::Handle},
    {0xB023, "Fov Track", Walk::Skip},
    {0xB024, "Roll Track", Walk::Handle},
    {0xB025, "Color track", Walk::Handle},
    {0xB026, "Morph track", Walk::Skip},
    {0xB027, "Hotspot track", Walk::Skip},
    {0xB028, "Falloff rack", Walk::Skip},
    {0xB029, "Hide track", Walk::Skip},
    {0xB030, "Hierarchy position", Walk::Handle},
    // Ids outside the table are walked into when they hold whole chunks.
    {0x0000, "Unknown", Walk::Descend},
    {0x1234, "Unknown", Walk::Descend},
    {0xFFFF, "Unknown", Walk::Descend},
};

// %.4X gives uppercase hex padded to four digits, so 0x2 prints as 0x0002. The name and length
// fill out the rest of the line, just as the dump writes it.
std::string chunkLine(uint16_t id, const char* name, int length)
{
    char line[128];
    std::snprintf(line, sizeof line, "Chunk: 0x%.4X (%s) with length: %i bytes\n", id, name, length);
    return line;
}

// Each row wraps an empty Keyframer chunk (6 bytes, header only) in its id, which makes the outer
// length 12. Handle rows are checked only on their first line, since their handlers read the
// payload as fields of their own.
TEST(ChunkTable, NamesEveryIdAndSkipsOrDescendsAsListed)
{
    const std::string keyframerLine = chunkLine(0xB000, "Keyframer", 6);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        fixture::TempDir dir;
        auto loaded = fixture::read3ds(dir, fixture::mainChunk({Chunk(row.id).add(Chunk(0xB000))}));
        const std::string body = fixture::dumpBody(loaded->dump);
        const std::string line = chunkLine(row.id, row.name, 12);
        EXPECT_EQ(body.substr(0, line.size()), line);
        if (row.walk == Walk::Skip) {
            // For Skip rows, the header line must be the whole body, so nothing from the Keyframer
            // inside shows.
            EXPECT_EQ(body, line);
            EXPECT_EQ(loaded->scene.getKeyframerCount(), 0);
        } else if (row.walk == Walk::Descend) {
            EXPECT_EQ(body, line + keyframerLine);
            EXPECT_EQ(loaded->scene.getKeyframerCount(), 1);
        }
    }
}

} // namespace
