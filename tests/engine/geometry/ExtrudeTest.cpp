/*
 * Extrudes 2D outlines between two z values and checks that the solids are closed, have the volume
 * of outline area times depth, and have normals that match their winding. Unusable input must give
 * an empty mesh and one error per call.
 */
#include "engine/geometry/Extrude.h"

#include "TestMeshes.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

using test::square;

class ExtrudeTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    LogCapture log;
};

TEST_F(ExtrudeTest, FrameWithHoleIsAClosedPrism) {
    MeshData prism = extrudePaths({square({0, 0}, 5), square({1, 1}, 2, true)}, -0.5f, 1.5f);
    ASSERT_TRUE(prism.valid());
    EXPECT_EQ(test::closedMeshProblem(prism), "");
    // The outer square is 10 x 10 and the hole 4 x 4, so an area of 84 over a depth of 2 gives
    // 168.
    EXPECT_NEAR(prism.volume(), (100.0f - 16.0f) * 2.0f, 1e-3);
    Vec3 lo, hi;
    prism.bounds(lo, hi);
    EXPECT_EQ(lo.z, -0.5f);
    EXPECT_EQ(hi.z, 1.5f);
    // Each stored normal agrees with its triangle's winding (walls included).
    auto& idx = prism.subMeshes[0];
    for (size_t i = 0; i < idx.size(); i += 3) {
        Vec3 a = prism.positions[idx[i]], b = prism.positions[idx[i + 1]], c = prism.positions[idx[i + 2]];
        EXPECT_GT(Vec3::dot(Vec3::cross(b - a, c - a), prism.normals[idx[i]]), 0) << "triangle " << i / 3;
    }
}

TEST_F(ExtrudeTest, SelfCrossingOutlineStillCloses) {
    // A bow tie: two triangles touching at the crossing, where four walls meet.
    MeshData prism = extrudePaths({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, 0, 1);
    EXPECT_EQ(test::closedMeshProblem(prism, 1e-6f, true), "");
    // Only the call with true as its last argument accepts the edge where four walls meet; by
    // default the helper reports it.
    EXPECT_NE(test::closedMeshProblem(prism), "");
    // The two triangles wind in opposite directions, yet each must add its area of 1; a signed sum
    // would cancel to 0.
    EXPECT_NEAR(prism.volume(), 2.0f, 1e-4);
}

TEST_F(ExtrudeTest, BadInputGivesEmptyMeshAndOneError) {
    // First a prism of no depth, then a path of only two points.
    EXPECT_EQ(extrudePaths({square({0, 0}, 1)}, 1, 1).triangleCount(), 0u);
    EXPECT_EQ(extrudePaths({{{0, 0}, {1, 1}}}, 0, 1).triangleCount(), 0u);
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}

} // namespace
} // namespace sb
