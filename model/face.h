#pragma once

#include <cstdint>

#include "model/vector.h"

// A face that no face-material list names: an index outside every material
// list, so the scene answers it with no material.
constexpr int32_t kNoMaterial = -1;

// One triangle of a mesh: corner indices into the mesh's vertex arrays, the
// visibility of its three edges, its material and its corners' texture
// coordinates.
struct Face {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    uint8_t edgeAB = 0;
    uint8_t edgeBC = 0;
    uint8_t edgeCA = 0;
    int32_t material = 0;
    Vector2 uvA;
    Vector2 uvB;
    Vector2 uvC;

    Face() = default;
    // A face read from a file: its material stays unset until a
    // face-material list names it.
    Face(int32_t ia, int32_t ib, int32_t ic) : a(ia), b(ib), c(ic), material(kNoMaterial) {}

    int32_t getA() const { return a; }
    int32_t getB() const { return b; }
    int32_t getC() const { return c; }
    void setEdgeFlags(uint8_t ab, uint8_t bc, uint8_t ca)
    {
        edgeAB = ab;
        edgeBC = bc;
        edgeCA = ca;
    }
    uint8_t getEdgeFlagAB() const { return edgeAB; }
    uint8_t getEdgeFlagBC() const { return edgeBC; }
    uint8_t getEdgeFlagCA() const { return edgeCA; }
    void setMaterial(int32_t i) { material = i; }
    int32_t getMaterial() const { return material; }
    void setTexCoords(Vector2 ta, Vector2 tb, Vector2 tc)
    {
        uvA = ta;
        uvB = tb;
        uvC = tc;
    }
    Vector2 getTexCoordA() const { return uvA; }
    Vector2 getTexCoordB() const { return uvB; }
    Vector2 getTexCoordC() const { return uvC; }
};
