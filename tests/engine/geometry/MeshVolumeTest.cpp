/*
 * Checks volume and centroid on boxes with known answers, including one far from the origin, where
 * rounding errors are largest. Flat and empty meshes have no volume to divide by and must still
 * give a defined centre.
 */
#include "engine/geometry/MeshVolume.h"

#include "engine/geometry/Primitives.h"
#include "engine/geometry/Triangulate.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

TEST(MeshVolume, BoxFarFromTheOriginHasItsCentreAndVolume) {
    Vec3 centre{1000, -250, 40};
    VolumeProperties vp = volumeProperties(makeBox({2, 1, 0.5f}, centre));
    EXPECT_NEAR(vp.volume, 1.0f, 1e-4);
    EXPECT_LT(Vec3::distance(vp.centroid, centre), 1e-3f);
}

TEST(MeshVolume, CentroidWeighsVolumeNotVertices) {
    // Two boxes in one mesh: one 8x the volume of the other. A vertex average
    // would sit halfway between them.
    MeshData big = makeBox({2, 2, 2}, {0, 0, 0}), small = makeBox({1, 1, 1}, {9, 0, 0});
    uint32_t base = uint32_t(big.positions.size());
    big.positions.insert(big.positions.end(), small.positions.begin(), small.positions.end());
    // The small box's indices count from its own first vertex, so they are shifted past the
    // vertices of the big one.
    for (uint32_t i : small.subMeshes[0]) big.subMeshes[0].push_back(base + i);
    // Only positions were merged, so the big box's normals and uvs no longer match the vertex
    // count and are removed.
    big.normals.clear();
    big.uvs.clear();
    VolumeProperties vp = volumeProperties(big);
    EXPECT_NEAR(vp.volume, 9.0f, 1e-4);
    // Volume 8 at x = 0 and volume 1 at x = 9 give (8 * 0 + 1 * 9) / 9 = 1.
    EXPECT_NEAR(vp.centroid.x, 9.0f / 9.0f, 1e-4);
}

TEST(MeshVolume, FlatMeshFallsBackToItsAreaCentre) {
    MeshData flat = triangulatePaths({{{0, 0}, {4, 0}, {4, 2}, {0, 2}}});
    VolumeProperties vp = volumeProperties(flat);
    EXPECT_EQ(vp.volume, 0.0f);
    EXPECT_TRUE(Vec3::approx(vp.centroid, {2, 1, 0}));
}

TEST(MeshVolume, RecentreMovesTheCentroidToTheOrigin) {
    MeshData box = makeBox({1, 1, 1}, {5, 6, 7});
    // Changes the box in place and returns the centroid it had before the move.
    Vec3 old = recentreMesh(box);
    EXPECT_LT(Vec3::distance(old, {5, 6, 7}), 1e-4f);
    EXPECT_LT(meshCentroid(box).length(), 1e-4f);
    EXPECT_NEAR(meshVolume(box), 1.0f, 1e-4);
}

TEST(MeshVolume, EmptyMeshIsZero) {
    VolumeProperties vp = volumeProperties(MeshData{});
    EXPECT_EQ(vp.volume, 0.0f);
    EXPECT_EQ(vp.centroid, Vec3::zero());
}

} // namespace
} // namespace sb
