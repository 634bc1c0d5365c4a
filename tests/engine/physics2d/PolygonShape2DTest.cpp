/*
 * Checks the triangle mesh and the collision fixtures that PolygonShape2D derives from its paths.
 * The mesh tests put paths on a shape with shapeOn, call createMesh without running a frame, and
 * measure the result with meshArea, covers or the mesh bounds. Only the last test runs frames,
 * because it looks at the fixtures the world holds after a step. The tests share one fixture,
 * whose constructor adds the world to the engine and then starts an empty scene.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics2d/Physics2DWorld.h"
#include "engine/physics2d/PolygonShape2D.h"
#include "engine/physics2d/RigidBody2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace sb {
namespace {

// The corners run counter-clockwise from the lower left; reversing them keeps the outline and
// flips its winding. The size is a half extent, so square(0, 0, 5) is 10 x 10 with an area of 100.
Path2D square(float cx, float cy, float half, bool clockwise = false) {
    Path2D p = {{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half}, {cx - half, cy + half}};
    if (clockwise) std::reverse(p.begin(), p.end());
    return p;
}

// Area of the mesh's triangles, each counted positive.
double meshArea(const MeshData& m) {
    double area = 0;
    for (const auto& sub : m.subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const Vec3 a = m.positions[sub[i]], b = m.positions[sub[i + 1]], c = m.positions[sub[i + 2]];
            // The absolute value keeps triangles of opposite winding from cancelling out.
            // Overlapping triangles are counted twice, so a wrong cut shows up in the sum.
            area += 0.5 * std::abs(double(Vec3::cross(b - a, c - a).z));
        }
    return area;
}

// Whether a triangle of the mesh covers the point.
bool covers(const MeshData& m, Vec2 p) {
    auto side = [](Vec3 a, Vec3 b, Vec2 q) { return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x); };
    for (const auto& sub : m.subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const Vec3 a = m.positions[sub[i]], b = m.positions[sub[i + 1]], c = m.positions[sub[i + 2]];
            const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
            // Three signs that agree either way mean inside, so the mesh's winding doesn't matter
            // here. Zero counts for both, so a point on an edge shared by two triangles, such as a
            // square's diagonal, is covered.
            if ((d1 <= 0 && d2 <= 0 && d3 <= 0) || (d1 >= 0 && d2 >= 0 && d3 >= 0)) return true;
        }
    return false;
}

class PolygonShape2DTest : public ::testing::Test {
protected:
    PolygonShape2DTest() {
        Log::setEcho(false);
        // The world joins before the scene starts, so it is already there when the scene becomes
        // active.
        engine.addSystem(&world);
        scene = &engine.startEmptyScene("Shapes");
    }
    ~PolygonShape2DTest() override { Log::setEcho(true); }

    PolygonShape2D* shapeOn(SceneObject* o, std::vector<Path2D> paths) {
        auto* s = o->addComponent<PolygonShape2D>();
        s->paths = std::move(paths);
        return s;
    }

    LogCapture log;
    Engine engine;
    // Must stay below the engine it is built from: members are constructed in this order and
    // destroyed in reverse.
    Physics2DWorld world{engine};
    Scene* scene = nullptr;
};

struct HoleCase {
    const char* name;
    std::vector<Path2D> paths;
    double area;
    // Expected at (2.25, 1), inside the hole, which spans -1 to 3, but beyond the island, which
    // spans 0.5 to 1.5.
    bool holeCovered;
    // Expected at (1, 1), the centre of both the hole and the island.
    bool islandCovered;
};

TEST_F(PolygonShape2DTest, InnerPathsCutHolesWhateverTheirWinding) {
    // Each nested path switches between solid and open: 100 for the outline, less 16 for the 4 x 4
    // hole is 84, plus 1 for the island is 85. In the third case both paths wind alike, which a
    // rule that adds up windings would fill.
    const std::vector<HoleCase> cases = {
        {"outline only", {square(0, 0, 5)}, 100, true, true},
        {"hole wound the other way", {square(0, 0, 5), square(1, 1, 2, true)}, 84, false, false},
        {"hole wound the same way", {square(0, 0, 5), square(1, 1, 2)}, 84, false, false},
        {"island inside the hole", {square(0, 0, 5), square(1, 1, 2), square(1, 1, 0.5f)}, 85, false, true},
        {"clockwise outline", {square(0, 0, 5, true), square(1, 1, 2)}, 84, false, false},
    };
    for (const HoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonShape2D* s = shapeOn(scene->createObject(c.name), c.paths);
        const MeshData m = s->createMesh();
        // Ends the test if the mesh is unusable, because the checks below index its first submesh
        // and read its first normal.
        ASSERT_TRUE(m.valid());
        ASSERT_EQ(m.subMeshes.size(), 1u);
        EXPECT_NEAR(meshArea(m), c.area, 1e-3);
        // The ring between the hole and the island is open in every holed case.
        EXPECT_EQ(covers(m, {2.25f, 1}), c.holeCovered);
        EXPECT_TRUE(covers(m, {-4, -4}));
        EXPECT_TRUE(covers(m, {4, 4}));
        EXPECT_EQ(covers(m, {1, 1}), c.islandCovered);
        for (Vec3 p : m.positions) EXPECT_EQ(p.z, 0.0f);
        ASSERT_EQ(m.normals.size(), m.positions.size());
        EXPECT_EQ(m.normals.front(), (Vec3{0, 0, -1}));
        EXPECT_EQ(m.uvs.size(), m.positions.size());
        // Faces point at -Z: clockwise in XY, so the signed z of each cross product is negative.
        const auto& sub = m.subMeshes[0];
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const Vec3 a = m.positions[sub[i]], b = m.positions[sub[i + 1]], cc = m.positions[sub[i + 2]];
            // Strictly below zero, so a triangle without area fails as well as one that faces +Z.
            EXPECT_LT(Vec3::cross(b - a, cc - a).z, 0.0f);
        }
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(PolygonShape2DTest, MeshSpacesFollowTheBodyAndTheShapeTransform) {
    // Body at (10, 5) turned a quarter; the shape on a child one unit along the
    // body's x, scaled 2.
    SceneObject* bodyObject = scene->createObject("Body");
    bodyObject->transform().setPosition({10, 5, 3});
    bodyObject->transform().setEulerAngles({0, 0, 90});
    auto* rb = bodyObject->addComponent<RigidBody2D>();
    rb->bodyType = BodyType2D::Static;
    SceneObject* child = scene->createObject("Shape", &bodyObject->transform());
    child->transform().setLocalPosition({1, 0, 0});
    child->transform().setLocalScale({2, 2, 1});
    PolygonShape2D* s = shapeOn(child, {square(0, 0, 0.5f)});
    // The body is found on the parent object, and before any step has run.
    EXPECT_EQ(s->attachedBody(), rb);

    Vec3 lo, hi;
    struct SpaceCase {
        // Passed to createMesh in this order. A quarter turn takes (x, y) to (-y, x), so the
        // corners (0, -1) and (2, 1) become (1, 0) and (-1, 2), with bounds (-1, 0) to (1, 2).
        // Adding (10, 5) gives (9, 5) to (11, 7).
        bool position, rotation;
        Vec2 lo, hi;
    };
    // Body space: the 2 x 2 square centred one unit along the body's x. With the
    // body's turn it lies along world +y; with its position it moves by (10, 5).
    const SpaceCase cases[] = {
        {false, false, {0, -1}, {2, 1}},
        {false, true, {-1, 0}, {1, 2}},
        {true, false, {10, 4}, {12, 6}},
        {true, true, {9, 5}, {11, 7}},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", rotation " << c.rotation);
        const MeshData m = s->createMesh(c.position, c.rotation);
        m.bounds(lo, hi);
        EXPECT_NEAR(lo.x, c.lo.x, 1e-4f);
        EXPECT_NEAR(lo.y, c.lo.y, 1e-4f);
        EXPECT_NEAR(hi.x, c.hi.x, 1e-4f);
        EXPECT_NEAR(hi.y, c.hi.y, 1e-4f);
        // The child's scale makes the unit square 2 x 2. The flags only turn or move it, so the
        // area is 4 in each case.
        EXPECT_NEAR(meshArea(m), 4.0, 1e-4);
    }
}

TEST_F(PolygonShape2DTest, WithoutABodyTheMeshIsInWorldSpace) {
    SceneObject* o = scene->createObject("Ground");
    o->transform().setPosition({3, -2, 0});
    o->transform().setLocalScale({2, 1, 1});
    PolygonShape2D* s = shapeOn(o, {square(0, 0, 1)});
    EXPECT_EQ(s->attachedBody(), nullptr);
    // With no body to be relative to, the flags change nothing. The scale stretches x alone: 3 - 2
    // to 3 + 2, while y covers -2 - 1 to -2 + 1.
    for (bool flag : {false, true}) {
        Vec3 lo, hi;
        s->createMesh(flag, flag).bounds(lo, hi);
        EXPECT_NEAR(lo.x, 1.0f, 1e-5f);
        EXPECT_NEAR(hi.x, 5.0f, 1e-5f);
        EXPECT_NEAR(lo.y, -3.0f, 1e-5f);
        EXPECT_NEAR(hi.y, -1.0f, 1e-5f);
    }
}

TEST_F(PolygonShape2DTest, HolePathWrittenFromAnotherShapeInWorldSpace) {
    // A moving hole's outline, placed and scaled by its own object, becomes the
    // ground's second path; each new cut replaces it.
    PolygonShape2D* ground = shapeOn(scene->createObject("Ground"), {square(0, 0, 10)});
    SceneObject* holeObject = scene->createObject("Hole");
    PolygonShape2D* hole = shapeOn(holeObject, {square(0, 0, 1)});
    for (Vec3 place : {Vec3{2, 3, 0}, Vec3{-4, 1, 0}}) {
        holeObject->transform().setPosition(place);
        holeObject->transform().setLocalScale({1.5f, 1.5f, 1.5f});
        Path2D cut = hole->path(0);
        for (Vec2& v : cut) {
            // The ground is at the origin, neither turned nor scaled, so world coordinates can be
            // stored as its local ones.
            const Vec3 w = holeObject->transform().transformPoint({v.x, v.y, 0});
            v = {w.x, w.y};
        }
        // setPath refuses an index at or past the count, so the slot has to exist first. On the
        // second pass the count is already 2.
        ground->setPathCount(2);
        ground->setPath(1, cut);
        ASSERT_EQ(ground->pathCount(), 2);
        const MeshData m = ground->createMesh(true, true);
        // The scaled hole is 3 x 3, so 9 comes out of the ground's 20 x 20. A first cut left in
        // place would lower the second pass to 382.
        EXPECT_NEAR(meshArea(m), 400.0 - 9.0, 1e-3);
        EXPECT_FALSE(covers(m, {place.x, place.y}));
        // The cut reaches 1.5 from its centre: 1.4 along both axes is just inside a corner, 1.6
        // along x just outside an edge.
        EXPECT_FALSE(covers(m, {place.x + 1.4f, place.y - 1.4f}));
        EXPECT_TRUE(covers(m, {place.x + 1.6f, place.y}));
        // The hole's own outline is untouched.
        EXPECT_EQ(hole->path(0), square(0, 0, 1));
    }
}

TEST_F(PolygonShape2DTest, PathCallsRefuseBadIndicesAndPoints) {
    PolygonShape2D* s = shapeOn(scene->createObject("S"), {square(0, 0, 1)});
    // Growing adds empty paths at the end; the later shrink to 1 drops paths from the end.
    s->setPathCount(3);
    EXPECT_EQ(s->pathCount(), 3);
    EXPECT_TRUE(s->path(2).empty());
    s->setPath(2, square(0, 0, 0.5f));
    EXPECT_EQ(s->path(2), square(0, 0, 0.5f));
    s->setPathCount(1);
    EXPECT_EQ(s->pathCount(), 1);
    log.clear();

    s->setPathCount(-1);
    s->setPath(1, square(0, 0, 1));
    s->setPath(-1, square(0, 0, 1));
    EXPECT_TRUE(s->path(5).empty());
    s->setPath(0, {{0, 0}, {NAN, 1}, {1, 1}});
    // One error for each of the five calls above, including the read of path 5, which still
    // returns an empty path.
    EXPECT_EQ(log.count(LogLevel::Error), 5);
    EXPECT_EQ(s->pathCount(), 1);
    EXPECT_EQ(s->path(0), square(0, 0, 1));
}

TEST_F(PolygonShape2DTest, ShapesWithoutAreaGiveAnEmptyMeshAndOneLine) {
    // No path at all, too few points for a triangle, and three points on one line.
    const std::vector<std::vector<Path2D>> cases = {
        {},
        {{{0, 0}, {1, 0}}},
        {{{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const auto& paths : cases) {
        log.clear();
        PolygonShape2D* s = shapeOn(scene->createObject("Flat"), paths);
        EXPECT_TRUE(s->createMesh().positions.empty());
        EXPECT_EQ(log.count(LogLevel::Error), 1);
    }
}

TEST_F(PolygonShape2DTest, AShapeWithoutAreaCollidesWithNothingAndSaysSoOnce) {
    SceneObject* o = scene->createObject("Line");
    PolygonShape2D* s = shapeOn(o, {{{0, 0}, {1, 0}, {2, 0}}});
    for (int i = 0; i < 5; ++i) {
        // The shape is somewhere else before each frame, yet the error naming it must appear once
        // over all five.
        o->transform().setPosition({float(i), 0, 0});
        engine.frame(0.02);
    }
    EXPECT_EQ(s->fixtureCount(), 0);
    EXPECT_EQ(log.count(LogLevel::Error, "Line"), 1);
    // Fixed paths are used at the next step.
    s->paths = {square(0, 0, 1)};
    engine.frame(0.02);
    // The square splits into two triangles, hence two fixtures.
    EXPECT_EQ(s->fixtureCount(), 2);
}

} // namespace
} // namespace sb
