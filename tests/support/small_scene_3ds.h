#pragma once

// A small but complete 3DS scene: versions, ambient colour, a material, a
// textured-looking mesh of two faces with a face-material list, a light, a
// camera, and a keyframer with a camera node (position and roll tracks) and
// an omni node (position, rotation and scale tracks). No mapping file, so it
// reads without any image beside it.

#include "support/chunk_writer.h"

namespace fixture {

inline Bytes smallScene()
{
    Chunk material(0xAFFF);
    material.add(Chunk(0xA000).str("Red"))
        .add(Chunk(0xA020).add(Chunk(0x0011).u8(255).u8(0).u8(0)))
        .add(Chunk(0xA040).add(Chunk(0x0030).u16(50)))
        .add(Chunk(0xA100).u16(2));

    Chunk faces(0x4120);
    faces.u16(2).u16(0).u16(1).u16(2).u16(0x0007).u16(2).u16(3).u16(0).u16(0x0005);
    faces.add(Chunk(0x4130).str("Red").u16(2).u16(0).u16(1));
    faces.add(Chunk(0x4150).u32(1).u32(1));
    Chunk mesh(0x4100);
    mesh.add(Chunk(0x4110).u16(4).vec(0, 0, -4).vec(1, 0, -4).vec(1, 1, -4).vec(0, 1, -4))
        .add(Chunk(0x4140).u16(4).f32(0).f32(0).f32(1).f32(0).f32(1).f32(1).f32(0.25f).f32(0.75f))
        .add(Chunk(0x4160).vec(1, 0, 0).vec(0, 1, 0).vec(0, 0, 1).vec(0.5f, 0.25f, 0))
        .add(Chunk(0x4165).u8(3))
        .add(faces);

    Chunk editor(0x3D3D);
    editor.add(Chunk(0x3D3E).u32(3))
        .add(Chunk(0x0100).f32(1))
        .add(Chunk(0x2100).add(Chunk(0x0010).vec(0.1f, 0.2f, 0.3f)))
        .add(material)
        .add(Chunk(0x4000).str("Box").add(mesh))
        .add(Chunk(0x4000).str("Lamp").add(Chunk(0x4600).vec(10, 20, 30).add(Chunk(0x4659).f32(5))))
        .add(Chunk(0x4000).str("Cam").add(Chunk(0x4700).vec(0, -100, 50).vec(0, 0, 0).f32(0).f32(35)));

    Chunk cameraNode(0xB003);
    cameraNode.add(Chunk(0xB030).u16(0))
        .add(Chunk(0xB010).str("Cam").u16(0).u16(0).u16(0xFFFF))
        .add(Chunk(0xB020)
                 .u16(0).u32(0).u32(0).u32(2)
                 .u32(0).u16(0).vec(0, -100, 50)
                 .u32(100).u16(0x18).f32(0.25f).f32(0.5f).vec(0, -50, 50))
        .add(Chunk(0xB024).u16(0).u32(0).u32(0).u32(1).u32(0).u16(0).f32(15));
    Chunk omniNode(0xB005);
    omniNode.add(Chunk(0xB030).u16(1))
        .add(Chunk(0xB010).str("Lamp").u16(0x0800).u16(0x13).u16(0xFFFF))
        .add(Chunk(0xB013).vec(1, 2, 3))
        .add(Chunk(0xB020).u16(3).u32(0).u32(0).u32(1).u32(10).u16(0).vec(10, 20, 30))
        .add(Chunk(0xB021).u16(0).u32(0).u32(0).u32(1).u32(0).u16(0).f32(1.5f).vec(0, 0, 1))
        .add(Chunk(0xB022).u16(0).u32(0).u32(0).u32(1).u32(0).u16(0).vec(1, 1, 1));
    Chunk keyframer(0xB000);
    keyframer.add(Chunk(0xB008).u32(0).u32(100)).add(cameraNode).add(omniNode);

    Chunk main(0x4D4D);
    main.add(Chunk(0x0002).u32(3)).add(editor).add(keyframer);
    return main.bytes();
}

} // namespace fixture
