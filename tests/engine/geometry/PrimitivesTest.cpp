/*
 * Builds a box and a sphere and checks that each is a closed surface of the expected size. The box
 * also has its normals compared with its winding.
 */
#include "engine/geometry/Primitives.h"

#include "TestMeshes.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

TEST(Primitives, BoxIsClosedOutwardAndSized) {
    MeshData box = makeBox({2, 3, 4}, {1, 1, 1});
    EXPECT_TRUE(box.valid());
    EXPECT_EQ(test::closedMeshProblem(box), "");
    EXPECT_NEAR(box.volume(), 24.0f, 1e-4);
    // Bounds are centre plus or minus half the size: y runs from 1 - 1.5 = -0.5 to 1 + 1.5 = 2.5.
    Vec3 lo, hi;
    box.bounds(lo, hi);
    EXPECT_EQ(lo, (Vec3{0, -0.5f, -1}));
    EXPECT_EQ(hi, (Vec3{2, 2.5f, 3}));
    // Stored normals agree with the winding.
    auto& idx = box.subMeshes[0];
    for (size_t i = 0; i < idx.size(); i += 3) {
        Vec3 a = box.positions[idx[i]], b = box.positions[idx[i + 1]], c = box.positions[idx[i + 2]];
        EXPECT_GT(Vec3::dot(Vec3::cross(b - a, c - a), box.normals[idx[i]]), 0);
    }
}

TEST(Primitives, UvSphereIsClosedWithTheRequestedTriangleCount) {
    MeshData sphere = makeUvSphere(0.5f, 21, 25);
    // 2 x 25 x (21 - 1) = 1000, as the bands at the two poles have single triangles instead of
    // pairs.
    EXPECT_EQ(sphere.triangleCount(), 1000u);
    EXPECT_EQ(test::closedMeshProblem(sphere), "");
    // Inscribed polyhedron: a little under the true ball's 0.5236.
    EXPECT_GT(sphere.volume(), 0.50f);
    EXPECT_LT(sphere.volume(), 0.5236f);
}

} // namespace
} // namespace sb
