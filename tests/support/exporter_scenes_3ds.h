#pragma once

// Scenes as exporters write them: chunks the reader's table lacks, put where
// exporters put them, each beside the same scene without that chunk; and a
// mesh too big for signed 16-bit counts.

#include <string>
#include <vector>

#include "support/chunk_writer.h"
#include "support/png_write.h"

namespace fixture {

// The mapping file the textured material names; write it beside the scene.
constexpr const char* kExporterTexture = "wood.png";

inline bool writeExporterTexture(const std::string& dir)
{
    const uint32_t pixel = 0xFF996633;
    return writePng((dir + "/" + kExporterTexture).c_str(), &pixel, 1, 1);
}

// Where extra chunks go in exporterScene.
enum class Spot { None, Editor, Material, TextureMap, Mesh, Object, Light, Node, End };

// Two materials (the second textured), a box whose faces use both, a cone,
// three lights, a camera, and a keyframer with three nodes. The extra
// chunks go in at spot, after the known chunks that open that place (in
// the editor: after the materials).
inline Bytes exporterScene(Spot spot = Spot::None, const std::vector<Chunk>& extra = {})
{
    const auto put = [&](Spot here, Chunk& parent) {
        if (here == spot) {
            for (const Chunk& c : extra) {
                parent.add(c);
            }
        }
    };

    Chunk editor(0x3D3D);
    editor.add(Chunk(0x3D3E).u32(3)).add(Chunk(0x0100).f32(1));

    Chunk red(0xAFFF);
    red.add(Chunk(0xA000).str("Red")).add(Chunk(0xA020).add(Chunk(0x0011).u8(200).u8(0).u8(0)));
    put(Spot::Material, red);
    red.add(Chunk(0xA100).u16(2));
    Chunk map(0xA200);
    map.add(Chunk(0x0030).u16(100)).add(Chunk(0xA300).str(kExporterTexture));
    put(Spot::TextureMap, map);
    Chunk wood(0xAFFF);
    wood.add(Chunk(0xA000).str("Wood")).add(map).add(Chunk(0xA100).u16(3));
    editor.add(red).add(wood);
    put(Spot::Editor, editor);

    Chunk faces(0x4120);
    faces.u16(2).u16(0).u16(1).u16(2).u16(7).u16(2).u16(3).u16(0).u16(7);
    faces.add(Chunk(0x4130).str("Red").u16(1).u16(0))
        .add(Chunk(0x4130).str("Wood").u16(1).u16(1))
        .add(Chunk(0x4150).u32(1).u32(1));
    Chunk box(0x4100);
    box.add(Chunk(0x4110).u16(4).vec(-1, -1, 0).vec(1, -1, 0).vec(1, 1, 0).vec(-1, 1, 0))
        .add(Chunk(0x4140).u16(4).f32(0).f32(0).f32(1).f32(0).f32(1).f32(1).f32(0).f32(1));
    put(Spot::Mesh, box);
    box.add(Chunk(0x4160).vec(1, 0, 0).vec(0, 1, 0).vec(0, 0, 1).vec(0, 0, 0)).add(faces);
    Chunk boxObject(0x4000);
    boxObject.str("Box").add(box);
    put(Spot::Object, boxObject);
    editor.add(boxObject);

    Chunk lamp(0x4600);
    lamp.vec(10, 20, 30);
    put(Spot::Light, lamp);
    lamp.add(Chunk(0x4659).f32(5));
    editor.add(Chunk(0x4000).str("Lamp").add(lamp))
        .add(Chunk(0x4000).str("Fill").add(Chunk(0x4600).vec(-10, 20, 30)))
        .add(Chunk(0x4000).str("Back").add(Chunk(0x4600).vec(0, -20, 30)))
        .add(Chunk(0x4000).str("Cam").add(Chunk(0x4700).vec(0, -100, 50).vec(0, 0, 0).f32(0).f32(35)));

    Chunk cone(0x4100);
    cone.add(Chunk(0x4110).u16(3).vec(0, 0, 2).vec(1, 0, 0).vec(0, 1, 0))
        .add(Chunk(0x4120).u16(1).u16(0).u16(1).u16(2).u16(7).add(Chunk(0x4130).str("Wood").u16(1).u16(0)));
    editor.add(Chunk(0x4000).str("Cone").add(cone));

    Chunk boxNode(0xB002);
    boxNode.add(Chunk(0xB030).u16(0)).add(Chunk(0xB010).str("Box").u16(0).u16(0).u16(0xFFFF));
    put(Spot::Node, boxNode);
    boxNode.add(Chunk(0xB020).u16(0).u32(0).u32(0).u32(1).u32(0).u16(0).vec(0, 0, 0))
        .add(Chunk(0xB021).u16(0).u32(0).u32(0).u32(1).u32(0).u16(0).f32(0).vec(0, 0, 1));
    Chunk keyframer(0xB000);
    keyframer.add(Chunk(0xB008).u32(0).u32(100))
        .add(boxNode)
        .add(Chunk(0xB003)
                 .add(Chunk(0xB030).u16(1))
                 .add(Chunk(0xB010).str("Cam").u16(0).u16(0).u16(0xFFFF))
                 .add(Chunk(0xB020).u16(0).u32(0).u32(0).u32(1).u32(0).u16(0).vec(0, -100, 50)))
        .add(Chunk(0xB005).add(Chunk(0xB030).u16(2)).add(Chunk(0xB010).str("Lamp").u16(0).u16(0).u16(0xFFFF)));

    Chunk main(0x4D4D);
    main.add(Chunk(0x0002).u32(3)).add(editor).add(keyframer);
    put(Spot::End, main);
    return main.bytes();
}

// Id and length of a chunk as its header gives them.
inline uint16_t chunkId(const Chunk& c)
{
    const Bytes b = c.bytes();
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t chunkLength(const Chunk& c)
{
    const Bytes b = c.bytes();
    return static_cast<uint32_t>(b[2]) | (static_cast<uint32_t>(b[3]) << 8) | (static_cast<uint32_t>(b[4]) << 16) |
           (static_cast<uint32_t>(b[5]) << 24);
}

// A scene with chunks the table lacks, and the same scene without them.
struct UnknownChunkCase {
    const char* what;
    Bytes with;
    Bytes without;
    std::vector<Chunk> unknown; // the chunks whose ids the table lacks, as written
    // What the unknown chunks wrap that lib3ds, which skips every chunk it
    // does not know, never sees.
    int meshesHiddenFromLib3ds = 0;
    int verticesHiddenFromLib3ds = 0;
    int facesHiddenFromLib3ds = 0;
};

inline std::vector<UnknownChunkCase> unknownChunkCases()
{
    const Bytes plain = exporterScene();
    std::vector<UnknownChunkCase> cases;
    const auto leaves = [&](const char* what, Spot spot, std::vector<Chunk> unknown) {
        cases.push_back({what, exporterScene(spot, unknown), plain, unknown});
    };

    // Tiling and offset of the map. The first float's bytes begin like a
    // Triangular mesh header (00 41 ...).
    const uint32_t meshHeaderLookalike = 0x3F804100; // 1.0019836f
    leaves("mapping parameters inside a texture map", Spot::TextureMap,
           {Chunk(0xA354).u32(meshHeaderLookalike), Chunk(0xA356).f32(1), Chunk(0xA358).f32(0), Chunk(0xA35A).f32(0),
            Chunk(0xA35C).f32(0)});
    // Target, hotspot and falloff, then a sub-chunk of its own (the roll).
    leaves("spot light record inside a light", Spot::Light,
           {Chunk(0x4610).vec(0, 0, 0).f32(30).f32(45).add(Chunk(0x4656).f32(0))});
    // Map type, tiling, icon position and scale, matrix, planar size,
    // cylinder height.
    Chunk mapping(0x4170);
    mapping.u16(0).f32(1).f32(1).vec(0, 0, 0).f32(1);
    for (int i = 0; i < 12; ++i) {
        mapping.f32(i % 4 == 0 ? 1.0f : 0.0f);
    }
    mapping.f32(2).f32(2).f32(1);
    leaves("mapping data inside a mesh", Spot::Mesh, {mapping});
    leaves("object flag inside an object", Spot::Object, {Chunk(0x4012)});
    // Shade, level, flags, size, frame step of an automatic reflection map.
    leaves("reflection map settings inside a material", Spot::Material,
           {Chunk(0xA310).u8(0).u8(0).u16(0).u32(100).u32(1)});
    leaves("shadow filter in the editor", Spot::Editor, {Chunk(0x1410).f32(3)});
    leaves("node scale inside a keyframer node", Spot::Node, {Chunk(0xB012).vec(1, 1, 1)});

    // Containers: what they wrap is read as if it stood in their place.
    const Chunk percent = Chunk(0x0030).u16(50);
    const Chunk file = Chunk(0xA300).str(kExporterTexture);
    const Chunk specular = Chunk(0xA204).add(percent).add(file);
    cases.push_back({"specular map wrapping a mapping file", exporterScene(Spot::Material, {specular}),
                     exporterScene(Spot::Material, {percent, file}), {specular}});
    Chunk triangle(0x4100);
    triangle.add(Chunk(0x4110).u16(3).vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0))
        .add(Chunk(0x4120).u16(1).u16(0).u16(1).u16(2).u16(7).add(Chunk(0x4130).str("Red").u16(1).u16(0)));
    const Chunk extra = Chunk(0x4000).str("Extra").add(triangle);
    const Chunk group = Chunk(0x5000).add(extra);
    UnknownChunkCase wrapped{"unknown container wrapping an object", exporterScene(Spot::Editor, {group}),
                             exporterScene(Spot::Editor, {extra}), {group}};
    wrapped.meshesHiddenFromLib3ds = 1;
    wrapped.verticesHiddenFromLib3ds = 3;
    wrapped.facesHiddenFromLib3ds = 1;
    cases.push_back(wrapped);

    // The file ends inside its last chunk, one that would otherwise wrap a
    // keyframer and a light.
    const Chunk cutShort =
        Chunk(0x8000).add(Chunk(0xB000)).add(Chunk(0x4000).str("Late").add(Chunk(0x4600).vec(1, 2, 3)));
    Bytes truncated = exporterScene(Spot::End, {cutShort});
    truncated.resize(truncated.size() - 8);
    cases.push_back({"unknown chunk cut short by the end of the file", truncated, plain, {cutShort}});
    return cases;
}

// A mesh of 40000 vertices and 39998 faces (a strip two vertices high),
// all faces in one material's face list and every vertex mapped, then a
// second object: counts, corners and list entries above 32767.
constexpr int kBigMeshVertices = 40000;
constexpr int kBigMeshFaces = kBigMeshVertices - 2;

inline Bytes bigMeshScene()
{
    constexpr int columns = kBigMeshVertices / 2;
    Chunk vertices(0x4110);
    Chunk coords(0x4140);
    vertices.u16(kBigMeshVertices);
    coords.u16(kBigMeshVertices);
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < columns; ++x) {
            vertices.vec(static_cast<float>(x) * 0.01f, static_cast<float>(row), -5.0f);
            coords.f32(static_cast<float>(x) / columns).f32(static_cast<float>(row));
        }
    }
    Chunk faces(0x4120);
    Chunk list(0x4130);
    faces.u16(kBigMeshFaces);
    list.str("Strip").u16(kBigMeshFaces);
    for (int x = 0; x + 1 < columns; ++x) {
        const auto v = static_cast<uint16_t>(x);
        const auto above = static_cast<uint16_t>(x + columns);
        faces.u16(v).u16(static_cast<uint16_t>(v + 1)).u16(above).u16(7);
        faces.u16(static_cast<uint16_t>(v + 1)).u16(static_cast<uint16_t>(above + 1)).u16(above).u16(7);
    }
    // Listed from the last face down, so the first entries are the largest.
    for (int f = kBigMeshFaces - 1; f >= 0; --f) {
        list.u16(static_cast<uint16_t>(f));
    }
    faces.add(list);
    Chunk editor(0x3D3D);
    editor.add(Chunk(0xAFFF).add(Chunk(0xA000).str("Strip")).add(Chunk(0xA100).u16(1)))
        .add(Chunk(0x4000).str("Strip").add(Chunk(0x4100).add(vertices).add(coords).add(faces)))
        .add(Chunk(0x4000).str("Cam").add(Chunk(0x4700).vec(0, -100, 50).vec(0, 0, 0).f32(0).f32(35)));
    Chunk main(0x4D4D);
    main.add(Chunk(0x0002).u32(3)).add(editor);
    return main.bytes();
}

} // namespace fixture
