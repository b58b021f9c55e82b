/*
 * Exercises Mesh: its start values and its three fixed-capacity arrays of vertices, faces and
 * texture coordinates, which are filled by appends that refuse once full. It also covers the
 * transformed copy of the vertices, which resetTransformed refills from the loaded vertices and
 * the transform calls then change in place. Face normals, depth sorting of faces, cube
 * construction, morphing and the free projection helpers are tested too. The tests show that
 * allocation and count are separate, so callers must allocate, append, reset and transform in that
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/mesh.h"

namespace {

// A mesh with its arrays sized for the given counts and nothing stored.
Mesh sized(int vertices, int faces, int texCoords)
{
    // The counts stay at zero; only the capacities that later appends may fill are set.
    Mesh m;
    m.allocVertices(vertices);
    m.allocFaces(faces);
    m.allocTexCoords(texCoords);
    return m;
}

} // namespace

TEST(Mesh, StartValues)
{
    const Mesh m;
    EXPECT_EQ(m.renderMode, 1);
    EXPECT_EQ(m.backFaceTest, 1);
    EXPECT_EQ(m.lighting, 1);
    EXPECT_EQ(m.depthTest, 1);
    EXPECT_EQ(m.wobble, 0);
    EXPECT_EQ(m.textured, 0);
    EXPECT_EQ(m.fillColour, 0x00ffffu);
    EXPECT_EQ(m.lineColour, 0xffffffu);
    EXPECT_EQ(m.revealedFaces, 0);
    EXPECT_EQ(m.revealFraction, 0.0f);
    EXPECT_EQ(m.revealStep, 0.1f);
    EXPECT_EQ(m.getVertexCount() + m.getFaceCount() + m.getTexCoordCount(), 0);
    EXPECT_EQ(m.currentTexture, nullptr);
    EXPECT_EQ(m.name, nullptr);
}

TEST(Mesh, SetColorChangesOnlyTheChosenColour)
{
    struct Case {
        int which;
        uint32_t fill;
        uint32_t line;
    } cases[] = {{1, 0xFF0000u, 0xffffffu}, {0, 0x00ffffu, 0xFF0000u}, {2, 0x00ffffu, 0xffffffu}, {-1, 0x00ffffu, 0xffffffu}};
    // A which of 1 selects the fill colour and 0 the line colour; 2 and -1 change neither.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.which);
        Mesh m;
        m.setColor(k.which, 0xFF0000u);
        EXPECT_EQ(m.fillColour, k.fill);
        EXPECT_EQ(m.lineColour, k.line);
    }
}

TEST(Mesh, AppendsStopAtTheAllocatedCount)
{
    // Room for two vertices, one face and two texture coordinates. Each append past that returns
    // false and leaves the count as it was.
    Mesh m = sized(2, 1, 2);
    EXPECT_TRUE(m.addVertex(RenderVertex(Vector3(1, 0, -1))));
    EXPECT_TRUE(m.addVertex(RenderVertex(Vector3(2, 0, -1))));
    EXPECT_FALSE(m.addVertex(RenderVertex(Vector3(3, 0, -1))));
    EXPECT_TRUE(m.addFace(Face(0, 1, 0)));
    EXPECT_FALSE(m.addFace(Face(1, 1, 1)));
    EXPECT_TRUE(m.addTexCoord(Vector2(0.5f, 0.5f)));
    EXPECT_TRUE(m.addTexCoord(Vector2(1, 1)));
    EXPECT_FALSE(m.addTexCoord(Vector2(9, 9)));
    EXPECT_EQ(m.getVertexCount(), 2);
    EXPECT_EQ(m.getFaceCount(), 1);
    EXPECT_EQ(m.getTexCoordCount(), 2);
    EXPECT_EQ(m.getVertex(1)->position.x, 2.0f);
    EXPECT_EQ(m.getFace(0)->getB(), 1);
    EXPECT_EQ(m.getTexCoord(1)->x, 1.0f);

    // Entries past the stored ones are not handed out.
    const int outside[] = {-1, 2, 1000};
    // -1 shows that negative indices are refused, 2 is one past the count and 1000 is far past it.
    // The transformed array is bounded the same way.
    for (int i : outside) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.getVertex(i), nullptr);
        EXPECT_EQ(m.getTransformedVertex(i), nullptr);
        EXPECT_EQ(m.getTexCoord(i), nullptr);
    }
    EXPECT_EQ(m.getFace(1), nullptr);

    // Nothing can be stored without an allocation, and a negative count
    // allocates nothing.
    Mesh empty;
    EXPECT_FALSE(empty.addVertex(RenderVertex()));
    // -32768 is included with the other negatives; every negative count leaves an array with no
    // room.
    Mesh negative = sized(-5, -32768, -1);
    EXPECT_FALSE(negative.addVertex(RenderVertex()));
    EXPECT_FALSE(negative.addFace(Face()));
    EXPECT_FALSE(negative.addTexCoord(Vector2()));
}

TEST(Mesh, SecondAllocationGivesDefaultEntriesAndKeepsTheCount)
{
    Mesh m = sized(2, 1, 1);
    m.addVertex(RenderVertex(Vector3(1, 2, -4)));
    m.addVertex(RenderVertex(Vector3(3, 4, -4)));
    Face f(1, 1, 1);
    f.setEdgeFlags(1, 1, 1);
    f.setMaterial(3);
    m.addFace(f);
    m.addTexCoord(Vector2(0.5f, 0.5f));

    // Growing each array keeps the counts at 2, 1 and 1 but hands out default entries, so stored
    // data has to be added again.
    m.allocVertices(4);
    m.allocFaces(3);
    m.allocTexCoords(2);
    // The counts are not reset, but what was stored is gone.
    ASSERT_EQ(m.getVertexCount(), 2);
    ASSERT_EQ(m.getFaceCount(), 1);
    ASSERT_EQ(m.getTexCoordCount(), 1);
    EXPECT_EQ(m.getVertex(0)->position.x, 0.0f);
    EXPECT_EQ(m.getVertex(1)->screen.x, 0.0f);
    EXPECT_EQ(m.getFace(0)->getA(), 0);
    EXPECT_EQ(m.getFace(0)->getEdgeFlagAB(), 0);
    EXPECT_EQ(m.getFace(0)->getMaterial(), 0);
    EXPECT_EQ(m.getTexCoord(0)->x, 0.0f);
    // Appends carry on after the count.
    EXPECT_TRUE(m.addVertex(RenderVertex(Vector3(7, 0, -1))));
    // The append went to index 2, after the two default entries, not to index 0.
    EXPECT_EQ(m.getVertex(2)->position.x, 7.0f);

    // A smaller array cuts the count to its size.
    m.allocVertices(1);
    // The count was 3 after the append above and is cut to 1.
    EXPECT_EQ(m.getVertexCount(), 1);
    // Only the single loaded vertex, a default one with x 0, is copied into the transformed array.
    m.resetTransformed();
    EXPECT_EQ(m.getTransformedVertex(0)->position.x, 0.0f);
}

TEST(Mesh, ResetAndTransformReprojectEveryVertex)
{
    Mesh m = sized(2, 0, 0);
    m.addVertex(RenderVertex(Vector3(1, 2, -4)));
    m.addVertex(RenderVertex(Vector3(0, 0, -1)));
    // resetTransformed copies the loaded vertices into the transformed array, and
    // transformVertices then works on that copy.
    m.resetTransformed();
    m.transformVertices(Matrix4());
    const RenderVertex* v = m.getTransformedVertex(0);
    EXPECT_EQ(v->position.x, 1.0f);
    EXPECT_EQ(v->position.z, -4.0f);
    // Focal length 256 about (256, 192): x = 256 + 256 * 1 / -4 = 192 and y = 192 - 256 * 2 / -4 =
    // 320.
    EXPECT_FLOAT_EQ(v->screen.x, 192.0f);
    EXPECT_FLOAT_EQ(v->screen.y, 320.0f);

    // In place: a second transform without a reset applies the matrix again.
    Matrix4 back;
    back.setTranslation(Vector3(0, 0, -1));
    m.resetTransformed();
    m.transformVertices(back);
    m.transformVertices(back);
    // Two translations by -1 take z from -4 to -6.
    EXPECT_EQ(m.getTransformedVertex(0)->position.z, -6.0f);
    // Vertex 1 sits at x 0, so its screen x stays at the centre, 256, at any depth.
    EXPECT_FLOAT_EQ(m.getTransformedVertex(1)->screen.x, 256.0f);
    m.transformFromSource(back);
    // transformFromSource starts from the loaded vertices, so one translation gives -5 whatever
    // the transformed array held.
    EXPECT_EQ(m.getTransformedVertex(0)->position.z, -5.0f);
    m.resetTransformed();
    EXPECT_EQ(m.getTransformedVertex(0)->position.z, -4.0f);
    // The loaded vertices never move.
    EXPECT_EQ(m.getVertex(0)->position.z, -4.0f);
}

TEST(Mesh, FaceNormal)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector3 a;
        Vector3 b;
        Vector3 c;
        Vector3 n;
    } cases[] = {
        // (1, 0, 0) x (0, -1, 0)
        {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 0, -1)},
        {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(0, 0, 1)},
        {Vector3(5, 5, 5), Vector3(5, 5, 8), Vector3(5, 9, 8), Vector3(1, 0, 0)},
        {Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(nan, nan, nan)},
    };
    // Case one reads as (b - a) x (b - c). In case three the cross product is (12, 0, 0), which
    // comes out as (1, 0, 0), so the result is scaled to unit length. Collinear corners give a
    // zero cross product, which normalises to NaN.
    for (const Case& k : cases) {
        // Starting from 7s shows that every component is written.
        Vector3 out(7, 7, 7);
        faceNormal(out, k.a, k.b, k.c);
        if (std::isnan(k.n.x)) {
            EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y) && std::isnan(out.z));
            continue;
        }
        EXPECT_FLOAT_EQ(out.x, k.n.x);
        EXPECT_FLOAT_EQ(out.y, k.n.y);
        EXPECT_FLOAT_EQ(out.z, k.n.z);
    }
}

TEST(Mesh, CubeSortAndMorph)
{
    Mesh cube;
    cube.makeCube();
    ASSERT_EQ(cube.getVertexCount(), 8);
    ASSERT_EQ(cube.getFaceCount(), 12);
    EXPECT_EQ(cube.getVertex(6)->position.x, 1.0f);
    EXPECT_EQ(cube.getVertex(6)->position.z, 1.0f);
    EXPECT_EQ(cube.getFace(11)->getA(), 2);
    EXPECT_EQ(cube.getFace(11)->getEdgeFlagCA(), 0);
    EXPECT_EQ(cube.getFace(0)->getEdgeFlagAB(), 1);

    // Faces sort by the sum of their corners' depth, nearest (most
    // negative) first; a NaN depth goes last.
    cube.resetTransformed();
    cube.getTransformedVertex(5)->position.z = std::numeric_limits<float>::quiet_NaN();
    cube.sortFaces();
    ASSERT_EQ(cube.sortList.size(), 12u);
    // The nearest face has its three corners at z -1, so its summed depth is -3.
    EXPECT_EQ(cube.sortList[0].depth, -3.0f);
    for (size_t i = 1; i < cube.sortList.size(); ++i) {
        const FaceDepth& a = cube.sortList[i - 1];
        const FaceDepth& b = cube.sortList[i];
        EXPECT_LE(compareDepth(a, b), 0) << i;
    }
    EXPECT_TRUE(std::isnan(cube.sortList.back().depth));
    // growSortList adds one entry to the twelve.
    cube.growSortList();
    EXPECT_EQ(cube.sortList.size(), 13u);

    Mesh a;
    Mesh b;
    a.makeCube();
    b.makeCube();
    b.getVertex(0)->position = Vector3(3, 3, 3);
    // Vertex 0 of the cube has x -1 and b's has x 3, so 3 + (-1 - 3) * 0.25 = 2. Vertex 1 is equal
    // in a and b and keeps x 1. The result is written into cube, not into a or b.
    cube.morph(a, b, 0.25f); // b + (a - b) * t
    EXPECT_EQ(cube.getVertex(0)->position.x, 2.0f);
    EXPECT_EQ(cube.getVertex(1)->position.x, 1.0f);
}

TEST(Mesh, ProjectToScreen)
{
    Vector3 out;
    projectToScreen(out, Vector3(1, 2, -4), 256.0f);
    EXPECT_FLOAT_EQ(out.x, 192.0f);
    EXPECT_FLOAT_EQ(out.y, 320.0f);
    // projectToScreen uses the same focal length as RenderVertex and keeps z as it was.
    EXPECT_EQ(out.z, -4.0f);
    Vector3 p(1, 2, 4);
    // The NegZ variant negates p.z in place, so p itself changes, and then projects as above.
    projectToScreenNegZ(out, p, 256.0f);
    EXPECT_EQ(p.z, -4.0f);
    EXPECT_FLOAT_EQ(out.x, 192.0f);
}
