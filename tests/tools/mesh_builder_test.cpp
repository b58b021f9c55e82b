// The mesh builder's order of vertices and faces: the scene files store
// them as built, so a change of order is a change to every scene.

#include <gtest/gtest.h>

#include <vector>

#include "mesh_builder.h"

namespace {

std::vector<double> flat(const MeshBuilder& m)
{
    std::vector<double> out;
    for (size_t i = 0; i < m.vertexCount(); ++i) {
        const V3& p = m.positions()[i];
        const V2& t = m.uvs()[i];
        out.insert(out.end(), {p.x, p.y, p.z, t.u, t.v});
    }
    return out;
}

// A quad with its own corners adds them d first, a last, after what the
// mesh holds already, each with its own texture coordinates; its triangles
// are a b c and a c d, the diagonal a-c not an edge to draw.
TEST(MeshBuilder, QuadWithItsOwnCornersAddsThemLastToFirst)
{
    MeshBuilder m;
    m.vertex(V3(9, 9, 9), {0.5, 0.5});
    m.quad(V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0), {0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, {0.7, 0.8});
    const std::vector<double> want = {9, 9, 9, 0.5, 0.5, //
                                      0, 1, 0, 0.7, 0.8, // d
                                      1, 1, 0, 0.5, 0.6, // c
                                      1, 0, 0, 0.3, 0.4, // b
                                      0, 0, 0, 0.1, 0.2}; // a
    EXPECT_EQ(flat(m), want);
    ASSERT_EQ(m.faceCount(), 2u);
    const SceneFace& first = m.faces()[0];
    const SceneFace& second = m.faces()[1];
    EXPECT_EQ((std::vector<int>{first.a, first.b, first.c, first.flags}), (std::vector<int>{4, 3, 2, 4 | 2}));
    EXPECT_EQ((std::vector<int>{second.a, second.b, second.c, second.flags}), (std::vector<int>{4, 2, 1, 2 | 1}));
}

} // namespace
