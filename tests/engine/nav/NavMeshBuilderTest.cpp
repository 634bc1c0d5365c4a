/*
 * Builds navigation meshes from small hand-made scenes and checks them through queries:
 * connectivity, nearest point, bounds and raycasts. Geometry and settings go into
 * NavMeshBuilder::build(), which returns a mesh; on failure that mesh is empty and the log holds
 * one error with the reason. Positions are compared with tolerances because the builder works on a
 * grid of cells, so edges land near, not on, their exact place.
 */
#include "engine/nav/NavMeshBuilder.h"

#include "engine/core/Log.h"
#include "engine/draw/MeshData.h"
#include "tests/engine/nav/NavTestScenes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace sb {
namespace {

using navtest::addGround;
using navtest::placedAt;

// How far a query may look from its point on each axis. It must reach from the wall's centre to
// the mesh beside it, yet not from x = 30 back to ground that ends at 10.
constexpr Vec3 kSearch = {2.0f, 4.0f, 2.0f};

class NavMeshBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    // Echo is global state, so it is switched back on for tests that run later.
    void TearDown() override { Log::setEcho(true); }
    LogCapture log;
};

TEST_F(NavMeshBuilderTest, GroundAndBlockTopAreSeparateIslands) {
    NavMesh mesh = NavMeshBuilder::build(navtest::groundWithWall());
    ASSERT_FALSE(mesh.empty());
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_EQ(log.count(LogLevel::Info, "navigation mesh built"), 1);
    EXPECT_EQ(mesh.islandCount(), 2);

    // Both sides of the wall are one island; the block's top is another.
    EXPECT_TRUE(mesh.connected({-8, 0, -8}, {8, 0, -8}, kSearch));
    // The straight line between these points is blocked by the wall, so being connected means
    // there is a way around its ends.
    EXPECT_TRUE(mesh.connected({0, 0, -5}, {0, 0, 5}, kSearch));
    EXPECT_FALSE(mesh.connected({0, 0, -5}, navtest::kBlockTop, kSearch));
}

TEST_F(NavMeshBuilderTest, MeshKeepsAnAgentRadiusFromEdgesAndSolidBoxes) {
    const NavBuildSettings settings;
    NavMesh mesh = NavMeshBuilder::build(navtest::groundWithWall(), settings);
    ASSERT_FALSE(mesh.empty());

    Vec3 onMesh;
    // The query starts half a unit above the ground. It should drop straight down: x and z stay
    // put, and height gets more slack.
    ASSERT_TRUE(mesh.nearestPoint({-5, 0.5f, -5}, kSearch, onMesh));
    EXPECT_NEAR(onMesh.x, -5, 1e-3);
    EXPECT_NEAR(onMesh.z, -5, 1e-3);
    EXPECT_NEAR(onMesh.y, 0, 0.15);

    // The wall's inside is solid: the nearest walkable point to its centre
    // lies outside it by about an agent radius.
    ASSERT_TRUE(mesh.nearestPoint({0, 0, 0}, kSearch, onMesh));
    // Either side of the wall is a valid answer, hence the absolute value; 0.25 allows for the
    // grid.
    EXPECT_GE(std::abs(onMesh.z), navtest::kWallHalfZ + settings.agentRadius - 0.25f);

    // The outer border is eroded too.
    EXPECT_LE(mesh.boundsMax().x, 10.0f - settings.agentRadius + 0.25f);
    // The ground spans -10 to 10, so its walkable edge lies one agent radius inside that.
    EXPECT_GE(mesh.boundsMin().z, -10.0f + settings.agentRadius - 0.25f);
    EXPECT_FALSE(mesh.nearestPoint({30, 0, 0}, kSearch, onMesh));
}

TEST_F(NavMeshBuilderTest, MirroredMeshStaysWalkableAndDownwardFacesDoNot) {
    MeshData plane;
    // Winding decides which way a face points. For corners 0, 1, 2 the edges (0,0,10) and
    // (10,0,10) have the cross product (0,100,0), which is up; the flipped index order points
    // down.
    plane.positions = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    plane.subMeshes = {{0, 1, 2, 0, 2, 3}};
    MeshData flipped = plane;
    flipped.subMeshes = {{0, 2, 1, 0, 3, 2}};

    NavGeometry mirrored;
    // A scale of -1 on x reverses the winding, so the upward plane would seem to face down unless
    // addMesh() makes up for it.
    mirrored.addMesh(plane, Mat4::trs({2, 0, 0}, Quat::identity(), {-1, 1, 1}));
    NavMesh good = NavMeshBuilder::build(mirrored);
    EXPECT_FALSE(good.empty());

    NavGeometry upsideDown;
    upsideDown.addMesh(flipped, placedAt({}));
    log.clear();
    NavMesh bad = NavMeshBuilder::build(upsideDown);
    EXPECT_TRUE(bad.empty());
    EXPECT_EQ(log.count(LogLevel::Error, "no walkable surface"), 1);
}

struct Ray {
    const char* name;
    Vec3 from, to;
    bool clear;
    float stopZ; // where a blocked line ends, on the z axis
};

TEST_F(NavMeshBuilderTest, RaycastStopsAtTheFirstEdgeItCannotCross) {
    NavMesh mesh = NavMeshBuilder::build(navtest::groundWithWall());
    ASSERT_FALSE(mesh.empty());
    // The mesh ends one agent radius before the wall, so a ray stops there and not at the wall's
    // surface.
    const float wallFace = navtest::kWallHalfZ + NavBuildSettings{}.agentRadius;
    const Ray cases[] = {
        {"open ground beside the wall", {-6, 0, -6}, {6, 0, -6}, true, -6},
        {"into the wall", {0, 0, -6}, {0, 0, 6}, false, -wallFace},
        {"from the far side", {1, 0, 6}, {1, 0, -6}, false, wallFace},
        {"off the eroded border", {-6, 0, 5}, {-6, 0, 30}, false, 10.0f - NavBuildSettings{}.agentRadius},
    };
    for (const Ray& c : cases) {
        SCOPED_TRACE(c.name);
        // A point far from all expected results, so a raycast that writes nothing fails the checks
        // below.
        Vec3 reached{99, 99, 99};
        EXPECT_EQ(mesh.raycast(c.from, c.to, kSearch, reached), c.clear);
        // The blocked rays run along z, so they must end at the x they started from.
        EXPECT_NEAR(reached.x, c.clear ? c.to.x : c.from.x, 1e-3);
        // Erosion rounds the agent radius up to whole cells, and the border moves by a cell more.
        EXPECT_NEAR(reached.z, c.clear ? c.to.z : c.stopZ, 2 * NavBuildSettings{}.cellSize);
    }
    // Nowhere to start from, or nowhere to go: nothing is written.
    Vec3 untouched{7, 7, 7};
    // The three calls fail for different reasons: a start too far from the mesh, a target that is
    // not finite, and a mesh with nothing in it.
    EXPECT_FALSE(mesh.raycast({40, 0, 40}, {0, 0, -6}, kSearch, untouched));
    EXPECT_FALSE(mesh.raycast({-6, 0, -6}, {NAN, 0, 0}, kSearch, untouched));
    EXPECT_FALSE(NavMesh{}.raycast({-6, 0, -6}, {6, 0, -6}, kSearch, untouched));
    EXPECT_EQ(untouched, (Vec3{7, 7, 7}));
}

// make() receives empty geometry and default settings and spoils one thing; reason is text that
// the logged error must contain.
struct BadBuild {
    const char* name;
    std::function<void(NavGeometry&, NavBuildSettings&)> make;
    const char* reason;
};

TEST_F(NavMeshBuilderTest, BadInputLogsOneErrorAndGivesAnEmptyMesh) {
    const std::vector<Vec3> tri = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}};
    const BadBuild cases[] = {
        {"nothing", [](NavGeometry&, NavBuildSettings&) {}, "no triangles"},
        {"index out of range",
         [&](NavGeometry& g, NavBuildSettings&) {
             // There are three corners, so index 5 points past the end.
             g.addTriangles(tri, std::vector<uint32_t>{0, 1, 5});
         },
         "out of range"},
        {"indices not triples",
         [&](NavGeometry& g, NavBuildSettings&) {
             g.addTriangles(tri, std::vector<uint32_t>{0, 1});
         },
         "multiple of 3"},
        {"non-finite corner",
         [](NavGeometry& g, NavBuildSettings&) {
             // The valid ground comes first to show that one bad corner fails the whole build; the
             // triangle is not just skipped.
             addGround(g, 5, 5);
             const std::vector<Vec3> nan = {{0, NAN, 0}, {0, 0, 1}, {1, 0, 0}};
             g.addTriangles(nan, std::vector<uint32_t>{0, 1, 2});
         },
         "not finite"},
        {"walls only",
         [](NavGeometry& g, NavBuildSettings&) {
             // These triangles are well formed but stand upright in the plane z = 0, so they are
             // too steep to walk on.
             const std::vector<Vec3> wall = {{-5, 0, 0}, {-5, 4, 0}, {5, 4, 0}, {5, 0, 0}};
             g.addTriangles(wall, std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
         },
         "no walkable surface"},
        {"zero-area triangles",
         [](NavGeometry& g, NavBuildSettings&) {
             // All three points lie on one line. Both windings are given, so the failure cannot be
             // blamed on a face that points down.
             const std::vector<Vec3> line = {{0, 0, 0}, {2, 0, 2}, {4, 0, 4}};
             g.addTriangles(line, std::vector<uint32_t>{0, 1, 2, 2, 1, 0});
         },
         "no walkable surface"},
        {"ground narrower than the agent", [](NavGeometry& g, NavBuildSettings&) { addGround(g, 0.3f, 0.3f); },
         "no walkable surface"},
        {"ground marked not walkable", [](NavGeometry& g, NavBuildSettings&) { addGround(g, 5, 5, 0, false); },
         "no walkable surface"},
        {"zero cell size",
         [](NavGeometry& g, NavBuildSettings& s) {
             // The ground would build with default settings, which leaves the cell size as the
             // sole cause of the error.
             addGround(g, 5, 5);
             s.cellSize = 0;
         },
         "cell size"},
        {"slope past vertical",
         [](NavGeometry& g, NavBuildSettings& s) {
             addGround(g, 5, 5);
             s.agentMaxSlope = 95;
         },
         "slope"},
        {"grid too large", [](NavGeometry& g, NavBuildSettings&) { addGround(g, 50000, 50000); }, "too large"},
    };
    for (const BadBuild& c : cases) {
        SCOPED_TRACE(c.name);
        NavGeometry geometry;
        NavBuildSettings settings;
        c.make(geometry, settings);
        // Starts the count afresh, so the checks below see the messages of this build alone.
        log.clear();
        NavMesh mesh = NavMeshBuilder::build(geometry, settings);
        EXPECT_TRUE(mesh.empty());
        EXPECT_EQ(mesh.polygonCount(), 0);
        // Together with the next check this means the one error logged is the expected one, with
        // no follow-up errors from later build steps.
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_EQ(log.count(LogLevel::Error, c.reason), 1);
        Vec3 unused;
        // An empty mesh must still answer queries, with false.
        EXPECT_FALSE(mesh.nearestPoint({0, 0, 0}, kSearch, unused));
    }
}

} // namespace
} // namespace sb
