/*
 * Cuts and combines flat paths, then judges the result by turning it into triangles and measuring
 * them. The total area tells how much is left, and counting the triangles over a probe point tells
 * where it is left. The captured log shows whether a call reported an error, so an empty result
 * from a full cut can be told from one caused by bad input.
 */
#include "engine/geometry/PolygonBoolean.h"

#include "TestMeshes.h"
#include "engine/core/Log.h"
#include "engine/geometry/Triangulate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sb {
namespace {

using test::areaXY;
using test::square;
using test::trianglesCovering;

class PolygonBooleanTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    LogCapture log;
};

TEST_F(PolygonBooleanTest, HoleInsideGroundLeavesARing) {
    // The ground is 10x10 and the hole 2x2, so 100 - 4 = 96 remains. The two paths are the outline
    // and the hole inside it.
    auto shape = subtractPaths({square({0, 0}, 5)}, {square({1, -2}, 1)});
    EXPECT_EQ(shape.size(), 2u);
    MeshData mesh = triangulatePaths(shape);
    EXPECT_NEAR(areaXY(mesh), 96.0, 1e-3);
    EXPECT_EQ(trianglesCovering(mesh, {1, -2}), 0);
}

TEST_F(PolygonBooleanTest, HoleOverTheEdgeRemovesOnlyTheOverlap) {
    std::vector<Path2D> ground{square({0, 0}, 5)}, hole{square({5, 0}, 1)};
    // The odd rule alone would keep the part of the hole outside the ground.
    MeshData toggled = triangulatePaths({ground[0], hole[0]});
    EXPECT_GT(trianglesCovering(toggled, {5.5f, 0}), 0);

    // The hole spans x from 4 to 6 and y from -1 to 1. Only its left half, 1x2, lies on the
    // ground, so 100 - 2 = 98 is left.
    MeshData cut = triangulatePaths(subtractPaths(ground, hole));
    EXPECT_NEAR(areaXY(cut), 98.0, 1e-3);
    EXPECT_EQ(trianglesCovering(cut, {5.5f, 0}), 0);
    EXPECT_EQ(trianglesCovering(cut, {4.5f, 0}), 0);
    EXPECT_GT(trianglesCovering(cut, {3.5f, 0}), 0);
}

struct OperationCase {
    const char* name;
    PathOperation op;
    double area;
};

class Operations : public PolygonBooleanTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(Operations, AreaOfTwoOverlappingSquares) {
    // 2x2 squares overlapping in a 1x1 square.
    auto shape = combinePaths({square({0, 0}, 1)}, {square({1, 1}, 1)}, GetParam().op);
    EXPECT_NEAR(areaXY(triangulatePaths(shape)), GetParam().area, 1e-3);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

// Each square has area 4 and they share 1: union 4 + 4 - 1 = 7, difference 4 - 1 = 3, xor 7 - 1 =
// 6.
INSTANTIATE_TEST_SUITE_P(Cases, Operations,
                         ::testing::Values(OperationCase{"Union", PathOperation::Union, 7},
                                           OperationCase{"Difference", PathOperation::Difference, 3},
                                           OperationCase{"Intersection", PathOperation::Intersection, 1},
                                           OperationCase{"Xor", PathOperation::Xor, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PolygonBooleanTest, ClipCoveringEverythingLeavesNothing) {
    EXPECT_TRUE(subtractPaths({square({0, 0}, 1)}, {square({0, 0}, 3)}).empty());
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(PolygonBooleanTest, CoordinatesKeepTheGridPrecision) {
    auto shape = subtractPaths({{{0.1f, 0.2f}, {3.3f, 0.2f}, {3.3f, 2.7f}}}, {});
    ASSERT_EQ(shape.size(), 1u);
    // Any starting corner and direction will do; a point only has to lie within one grid step of
    // some input corner on both axes.
    for (Vec2 p : shape[0]) {
        bool matches = false;
        for (Vec2 q : {Vec2{0.1f, 0.2f}, Vec2{3.3f, 0.2f}, Vec2{3.3f, 2.7f}})
            matches = matches || (std::fabs(p.x - q.x) <= kPathBooleanStep && std::fabs(p.y - q.y) <= kPathBooleanStep);
        EXPECT_TRUE(matches) << p.x << ", " << p.y;
    }
}

TEST_F(PolygonBooleanTest, BadCoordinatesGiveNothingAndOneError) {
    EXPECT_TRUE(subtractPaths({{{0, 0}, {1, 0}, {0, NAN}}}, {}).empty());
    // A bad clip path voids the whole result too; it is not dropped to leave the good square
    // uncut.
    EXPECT_TRUE(subtractPaths({square({0, 0}, 1)}, {square({0, 0}, 2e9f)}).empty());
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}

} // namespace
} // namespace sb
