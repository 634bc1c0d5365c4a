/*
 * Builds hulls from point lists and from shattered sphere pieces, then checks that each is closed,
 * has the expected volume and leaves no input point outside. Inputs that span no volume or hold
 * NaN must give an empty mesh and one logged error. The fixture captures the log for each test, so
 * the error counts start from zero.
 */
#include "engine/geometry/ConvexHull.h"

#include "TestMeshes.h"
#include "engine/core/Log.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/Shatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace sb {
namespace {

class ConvexHullTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    LogCapture log;
};

// How far the farthest point lies in front of any hull face (<= 0: all inside).
float farthestOutside(const MeshData& hull, const std::vector<Vec3>& points) {
    // Only the first submesh is searched, so the hull must have one.
    auto& idx = hull.subMeshes[0];
    float worst = -INFINITY;
    for (Vec3 p : points)
        for (size_t i = 0; i < idx.size(); i += 3) {
            Vec3 a = hull.positions[idx[i]], b = hull.positions[idx[i + 1]], c = hull.positions[idx[i + 2]];
            // Signed distance from the face's plane along its outward normal, which relies on the
            // hull's winding. The centre of the unit cube gives -0.5 for each face, a corner gives
            // 0 on the faces it touches.
            worst = std::max(worst, Vec3::dot(p - a, Vec3::cross(b - a, c - a).normalized()));
        }
    return worst;
}

TEST_F(ConvexHullTest, CubeCornersWithInnerPointsGiveTheUnitCube) {
    std::vector<Vec3> points;
    // The three low bits of i are the x, y and z of a corner: i = 5 is binary 101 and gives (1, 0,
    // 1).
    for (int i = 0; i < 8; ++i) points.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    points.push_back({0.5f, 0.5f, 0.5f});
    points.push_back({0.2f, 0.9f, 0.1f});
    points.push_back({1, 0.5f, 0.5f}); // on a face
    MeshData hull = convexHull(points);
    ASSERT_TRUE(hull.valid());
    EXPECT_NEAR(hull.volume(), 1.0f, 1e-5);
    // The two inner points and the one on a face must not become vertices. Six square faces of two
    // triangles each make the 12.
    EXPECT_EQ(hull.positions.size(), 8u);
    EXPECT_EQ(hull.triangleCount(), 12u);
    EXPECT_EQ(test::closedMeshProblem(hull), "");
    EXPECT_LE(farthestOutside(hull, points), 1e-6f);
}

TEST_F(ConvexHullTest, HullOfAShatteredPieceEnclosesIt) {
    auto pieces = shatter(makeUvSphere(1, 10, 14), 3, 11);
    ASSERT_FALSE(pieces.empty());
    for (auto& piece : pieces) {
        MeshData hull = convexHull(piece);
        // An empty hull must stop the test here, since farthestOutside would have no faces to
        // compare with.
        ASSERT_GT(hull.triangleCount(), 0u);
        EXPECT_EQ(test::closedMeshProblem(hull), "");
        // Sphere pieces are convex already: the hull adds (almost) nothing.
        EXPECT_NEAR(hull.volume(), piece.volume(), 1e-3f * piece.volume() + 1e-6f);
        // A cut face's corners are coplanar, so the hull has sliver faces whose
        // float normals wobble by some 1e-5.
        EXPECT_LE(farthestOutside(hull, piece.positions), 1e-4f);
    }
}

struct BadHullCase {
    const char* name;
    std::vector<Vec3> points;
};

class BadHull : public ConvexHullTest, public ::testing::WithParamInterface<BadHullCase> {};

TEST_P(BadHull, GivesEmptyMeshAndOneError) {
    EXPECT_EQ(convexHull(GetParam().points).triangleCount(), 0u);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

// The last argument turns each name into part of the test's name, so names must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, BadHull,
                         ::testing::Values(BadHullCase{"Three", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                                           BadHullCase{"Flat",
                                                       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.2f, 0}}},
                                           BadHullCase{"NaN", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NAN}}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sb
