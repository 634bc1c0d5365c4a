/*
 * Fills paths with triangles under the odd rule and checks the result by area and by probe points.
 * A point is filled when an odd number of paths encloses it, which is what makes holes, islands
 * and open overlaps. Most tests use the form that returns a mesh; one uses the indexed form, which
 * keeps the numbering of the input points. The captured log separates input that is refused with
 * an error from input that is partly skipped with a warning.
 */
#include "engine/geometry/Triangulate.h"

#include "TestMeshes.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sb {
namespace {

using test::areaXY;
using test::square;
using test::trianglesCovering;

class TriangulateTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    LogCapture log;
};

// The odd rule ignores which way each path runs, so a hole cut with either
// orientation must come out the same.
struct HoleCase {
    const char* name;
    bool outerClockwise, holeClockwise;
};

class SquareWithHole : public TriangulateTest, public ::testing::WithParamInterface<HoleCase> {};

TEST_P(SquareWithHole, AreaIsOuterMinusInnerAndHoleCentreIsUncovered) {
    auto [name, outerCw, holeCw] = GetParam();
    // The outer square is 10x10 and the hole 4x4, reaching from -1 to 3 on both axes, so (-4, -4)
    // is well clear of it.
    MeshData mesh = triangulatePaths({square({0, 0}, 5, outerCw), square({1, 1}, 2, holeCw)});
    ASSERT_TRUE(mesh.valid());
    EXPECT_NEAR(areaXY(mesh), 100.0 - 16.0, 1e-4);
    EXPECT_EQ(trianglesCovering(mesh, {1, 1}), 0);
    EXPECT_GT(trianglesCovering(mesh, {-4, -4}), 0);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    for (Vec3 p : mesh.positions) EXPECT_EQ(p.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Orientations, SquareWithHole,
                         ::testing::Values(HoleCase{"BothCcw", false, false}, HoleCase{"HoleCw", false, true},
                                           HoleCase{"OuterCw", true, false}, HoleCase{"BothCw", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriangulateTest, IslandInsideHoleIsFilledAgain) {
    // Sides of 10, 6 and 2 nest around the origin. The centre lies in three squares, which is odd,
    // while (2, 0) lies in two.
    MeshData mesh = triangulatePaths({square({0, 0}, 5), square({0, 0}, 3), square({0, 0}, 1)});
    EXPECT_NEAR(areaXY(mesh), 100.0 - 36.0 + 4.0, 1e-4);
    EXPECT_GT(trianglesCovering(mesh, {0, 0}), 0); // island
    EXPECT_EQ(trianglesCovering(mesh, {2, 0}), 0); // the hole around it
    EXPECT_GT(trianglesCovering(mesh, {4, 4}), 0); // the outer ring
}

TEST_F(TriangulateTest, TrianglesFaceMinusZ) {
    // The first option asks for UVs and the second for normals, as the checks at the end of this
    // test and in the next one show.
    MeshData mesh = triangulatePaths({square({0, 0}, 1)}, TriangulateOptions{false, true});
    ASSERT_EQ(mesh.triangleCount(), 2u);
    auto& idx = mesh.subMeshes[0];
    for (size_t i = 0; i < idx.size(); i += 3) {
        Vec3 a = mesh.positions[idx[i]], b = mesh.positions[idx[i + 1]], c = mesh.positions[idx[i + 2]];
        // A negative z means the triangle runs clockwise in the XY plane. The indexed form winds
        // the other way, so code that moves between the two has to swap the order.
        EXPECT_LT(Vec3::cross(b - a, c - a).z, 0);
    }
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    EXPECT_EQ(mesh.normals[0], (Vec3{0, 0, -1}));
    EXPECT_TRUE(mesh.uvs.empty());
}

TEST_F(TriangulateTest, UvsSpanTheBounds) {
    MeshData mesh = triangulatePaths({{{2, 1}, {6, 1}, {6, 3}, {2, 3}}}, TriangulateOptions{true, false});
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        // The box runs from (2, 1) to (6, 3), so the corner (6, 3) gets UV (1, 1) and (2, 3) gets
        // (0, 1).
        EXPECT_FLOAT_EQ(mesh.uvs[i].x, (mesh.positions[i].x - 2) / 4);
        EXPECT_FLOAT_EQ(mesh.uvs[i].y, (mesh.positions[i].y - 1) / 2);
    }
}

TEST_F(TriangulateTest, BowTieIsSplitAtItsCrossing) {
    // Edges (0,0)-(2,2) and (2,0)-(0,2) cross at (1,1): two triangles of area 1.
    MeshData mesh = triangulatePaths({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}});
    EXPECT_NEAR(areaXY(mesh), 2.0, 1e-5);
    bool hasCrossing = false;
    // The crossing is computed, not copied from the input, so it is compared with a tolerance.
    for (Vec3 p : mesh.positions) hasCrossing = hasCrossing || (Vec3::approx(p, {1, 1, 0}));
    EXPECT_TRUE(hasCrossing);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(TriangulateTest, OverlappingPathsLeaveTheOverlapOpen) {
    // Two 2x2 squares overlapping in a 1x1 square: odd rule keeps 4 + 4 - 2.
    MeshData mesh = triangulatePaths({square({0, 0}, 1), square({1, 1}, 1)});
    EXPECT_NEAR(areaXY(mesh), 6.0, 1e-5);
    // The shared square runs from 0 to 1 on both axes. Its middle is inside both paths, an even
    // count.
    EXPECT_EQ(trianglesCovering(mesh, {0.5f, 0.5f}), 0);
}

TEST_F(TriangulateTest, SelfIntersectingScribbleDoesNotCrash) {
    // A star drawn with one stroke crosses itself five times; a path that
    // doubles back on itself and repeats points is thrown in too.
    Path2D star;
    for (int i = 0; i < 5; ++i) {
        // Each step turns 144 degrees, so the stroke skips a corner each time. Five steps add up
        // to 720 degrees, two full turns around the centre.
        float a = kPi / 2 + float(i) * 4 * kPi / 5;
        star.push_back({std::cos(a), std::sin(a)});
    }
    // The path goes out to x = 8, repeats that point, returns to 6 over the same line and ends on
    // its own start. It lies clear of the star, whose radius is 1.
    Path2D back{{5, 0}, {8, 0}, {8, 0}, {6, 0}, {6, 2}, {5, 0}};
    MeshData mesh = triangulatePaths({star, back});
    EXPECT_TRUE(mesh.valid());
    EXPECT_GT(mesh.triangleCount(), 0u);
    // Two turns is an even count, so the odd rule leaves the middle open.
    EXPECT_EQ(trianglesCovering(mesh, {0, 0.05f}), 0); // the star's centre has winding 2
}

struct DegenerateCase {
    const char* name;
    std::vector<Path2D> paths;
};

class DegenerateInput : public TriangulateTest, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(DegenerateInput, GivesEmptyMeshAndOneError) {
    MeshData mesh = triangulatePaths(GetParam().paths);
    EXPECT_EQ(mesh.triangleCount(), 0u);
    EXPECT_TRUE(mesh.positions.empty());
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    // One line for the whole call: even the two-point path, which would earn a warning beside
    // valid paths, gives only the error here.
    EXPECT_EQ(log.lines().size(), 1u);
}

// Points on one line or in one spot enclose no area. In the last case there is area, but each
// point of it lies inside both squares, an even count, so nothing is filled.
INSTANTIATE_TEST_SUITE_P(
    Cases, DegenerateInput,
    ::testing::Values(DegenerateCase{"NoPaths", {}}, DegenerateCase{"TwoPoints", {{{0, 0}, {1, 1}}}},
                      DegenerateCase{"NaN", {{{0, 0}, {1, 0}, {NAN, 1}}}},
                      DegenerateCase{"Infinity", {{{0, 0}, {INFINITY, 0}, {1, 1}}}},
                      DegenerateCase{"Collinear", {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}},
                      DegenerateCase{"OnePoint", {{{1, 1}, {1, 1}, {1, 1}}}},
                      DegenerateCase{"PathCancelledByItsCopy", {square({0, 0}, 1), square({0, 0}, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriangulateTest, ShortPathBesideValidOnesIsSkippedWithAWarning) {
    // The two-point path does not spoil the call; the 2x2 square is still filled, with area 4.
    MeshData mesh = triangulatePaths({square({0, 0}, 1), {{5, 5}, {6, 6}}});
    EXPECT_NEAR(areaXY(mesh), 4.0, 1e-5);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(TriangulateTest, IndexedFormKeepsInputNumberingAndAddsCrossings) {
    // Points are numbered path by path: the short path takes 0 and 1, the bow tie 2 to 5, and the
    // crossing found at (1, 1) is appended as 6.
    std::vector<Path2D> paths{{{9, 9}, {8, 8}}, {{0, 0}, {2, 2}, {2, 0}, {0, 2}}};
    PolygonTriangulation tri = triangulatePathsIndexed(paths);
    ASSERT_TRUE(tri.error.empty()) << tri.error;
    ASSERT_GE(tri.points.size(), 7u);
    EXPECT_EQ(tri.points[0], (Vec2{9, 9}));
    EXPECT_EQ(tri.points[3], (Vec2{2, 2}));
    EXPECT_NEAR(tri.points[6].x, 1.0f, 1e-6);
    EXPECT_NEAR(tri.points[6].y, 1.0f, 1e-6);
    for (size_t i = 0; i < tri.indices.size(); i += 3) {
        Vec2 a = tri.points[tri.indices[i]], b = tri.points[tri.indices[i + 1]], c = tri.points[tri.indices[i + 2]];
        // This is twice the signed area, so asking for more than zero also rules out flat
        // triangles.
        EXPECT_GT((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y), 0) << "not counter-clockwise";
        for (int k = 0; k < 3; ++k) EXPECT_GE(tri.indices[i + k], 2u); // the short path is unused
    }
}

} // namespace
} // namespace sb
