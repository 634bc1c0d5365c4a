// The hole cutter on real 2D and 3D physics: a small world with a 20 x 20
// ground, its 2D counterpart at the origin, a round hole outline and balls
// dropped on the ground. One engine frame of 0.02 s is one physics step.
#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"
#include "engine/physics2d/PolygonShape2D.h"
#include "minigames/misc/hole/HoleChangePos.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sb;

namespace {

// The tests move, turn or scale the hole, step the engine and look at both the cut outline and the
// balls that rest on the ground or fall through. A cut carries the hole's x, z and scale to the 2D
// outline, from there to path 1 of the 2D ground, and on to the mesh that the balls collide with.
// The cut counter and the mesh version tell a fresh cut from a step that left the ground alone.
// build() makes the whole scene anew and refills the fixture's pointers, so a test can call it
// again for each case.
constexpr int kHolePoints = 16;

GameWorldOptions physicsWorlds() {
    GameWorldOptions o = GameWorldOptions::bare();
    o.physics = o.physics2d = true;
    return o;
}

// The points run counter-clockwise from (radius, 0). The tests compare outlines point by point, so
// both the starting point and the order matter.
Path2D circle(float radius, int points = kHolePoints) {
    Path2D p;
    for (int i = 0; i < points; ++i) {
        const float a = 2 * kPi * float(i) / float(points);
        p.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return p;
}

class HoleCut : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        build();
    }
    // A fresh scene with the ground, the hole outline and the hole.
    void build() {
        // Pointers taken from an earlier scene must not be used after this; those in the fixture
        // are all assigned again below.
        Scene& s = engine.startEmptyScene("Hole");
        ground2d = s.createObject("Ground2D")->addComponent<PolygonShape2D>();
        ground2d->paths = {{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}};
        hole2d = s.createObject("Hole2D")->addComponent<PolygonShape2D>();
        hole2d->paths = {circle(2)}; // radius 2 in its own space: 1 at the default scale factor
        SceneObject* ground = s.createObject("Ground");
        // The mesh is generated flat in x and y. A quarter turn about x lays it down, so a 2D y
        // becomes a world z, which is why the checks compare the cut's y with the hole's z.
        ground->transform().setEulerAngles({90, 0, 0});
        collider = ground->addComponent<MeshShape>();
        hole = s.createObject("Hole");
        cutter = hole->addComponent<HoleChangePos>();
        cutter->hole2DCol = Ref<PolygonShape2D>(hole2d);
        cutter->ground2DCol = Ref<PolygonShape2D>(ground2d);
        cutter->generatedMeshCollider = Ref<MeshShape>(collider);
    }
    void TearDown() override { Log::setEcho(true); }

    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.02);
    }
    // The ground's surface is at height 0, so a ball at rest has its centre at its own radius. The
    // returned body is owned by the scene.
    RigidBody3D* ball(const char* name, Vec3 at, float radius = 0.4f) {
        SceneObject* o = engine.activeScene()->createObject(name);
        o->transform().setPosition(at);
        o->addComponent<SphereShape>()->radius = radius;
        return o->addComponent<RigidBody3D>();
    }
    // Path 1 of the ground as it should be for a hole of `radius` at (x, z).
    void expectHoleAt(float x, float z, float radius) {
        // Path 0 is the ground's outline and path 1 the cut. The assertion comes first because
        // path 1 may not exist, as when the hole is wholly off the ground.
        ASSERT_EQ(ground2d->pathCount(), 2);
        const Path2D& cut = ground2d->paths[1];
        const Path2D outline = circle(radius);
        ASSERT_EQ(cut.size(), outline.size());
        for (size_t i = 0; i < cut.size(); ++i) {
            EXPECT_NEAR(cut[i].x, outline[i].x + x, 1e-4) << "point " << i;
            EXPECT_NEAR(cut[i].y, outline[i].y + z, 1e-4) << "point " << i;
        }
    }

    LogCapture log;
    GameWorld world{physicsWorlds()};
    // Members are initialised in the order of declaration, so the world must stand above this
    // reference, and the log above the world to catch its start-up lines too.
    Engine& engine = world.engine();
    PolygonShape2D* ground2d = nullptr;
    PolygonShape2D* hole2d = nullptr;
    MeshShape* collider = nullptr;
    SceneObject* hole = nullptr;
    HoleChangePos* cutter = nullptr;
};

TEST_F(HoleCut, AStillHoleIsCutOnceAndBallsFallThroughItOnly) {
    hole->transform().setPosition({4, 0, 4});
    RigidBody3D* over = ball("OverHole", {4, 2, 4});
    RigidBody3D* beside = ball("Beside", {-4, 2, 4});
    steps(100);
    EXPECT_EQ(cutter->cutCount(), 1);
    // The mesh was handed to the collider as often as the ground was cut: once in 100 steps.
    EXPECT_EQ(collider->meshVersion(), 1u);
    expectHoleAt(4, 4, 1);
    EXPECT_EQ(hole2d->paths[0], circle(2)) << "the hole's own outline is not changed";
    EXPECT_LT(over->position().y, -3.0f);
    EXPECT_NEAR(beside->position().y, 0.4f, 0.05f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(HoleCut, MovingTheHoleRecutsWhoeverClearsTheSharedFlag) {
    // The first cut, at the origin, is used up here, so the count of 2 further down belongs to the
    // move alone.
    steps(2);
    RigidBody3D* resting = ball("Resting", {6, 2, -6});
    steps(50);
    // The ball has to lie on solid ground first. The later fall then shows that a new mesh also
    // takes effect for a body already resting on the old one.
    ASSERT_NEAR(resting->position().y, 0.4f, 0.05f);
    hole->transform().setPosition({6, 0, -6});
    hole->transform().changed = false; // another reader of the flag clears it
    steps(1);
    EXPECT_EQ(cutter->cutCount(), 2);
    expectHoleAt(6, -6, 1);
    steps(60);
    EXPECT_LT(resting->position().y, -3.0f) << "the ball at the hole's new place falls through";
}

TEST_F(HoleCut, AScaleChangeRecutsWithTheNewScaleTimesTheInitialScale) {
    steps(1);
    // The radius is the outline's 2 times both scales: 2 x 3 x 0.5 = 3, 2 x 1 x 0.25 = 0.5 and 2 x
    // 2 x 1 = 4.
    const struct { float scale, initial, radius; } cases[] = {{3, 0.5f, 3}, {1, 0.25f, 0.5f}, {2, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        cutter->initialScale = c.initial;
        hole->transform().setLocalScale({c.scale, c.scale, c.scale});
        const int before = cutter->cutCount();
        steps(1);
        EXPECT_EQ(cutter->cutCount(), before + 1);
        const Vec3 s = hole2d->transform().localScale();
        EXPECT_FLOAT_EQ(s.x, c.scale * c.initial);
        EXPECT_FLOAT_EQ(s.z, c.scale * c.initial);
        expectHoleAt(0, 0, c.radius);
    }
    // Back to a hole of radius 1, then grown to 3: a ball 2.2 from the centre
    // rests on the ground, then drops.
    cutter->initialScale = 0.5f;
    hole->transform().setLocalScale({1, 1, 1});
    // With its radius of 0.3 the ball covers 1.9 to 2.5 from the centre: clear of a hole of radius
    // 1, and wholly inside one of radius 3.
    RigidBody3D* ring = ball("Ring", {0, 2, 2.2f}, 0.3f);
    steps(40);
    ASSERT_NEAR(ring->position().y, 0.3f, 0.05f);
    hole->transform().setLocalScale({3, 3, 3});
    steps(60);
    EXPECT_LT(ring->position().y, -3.0f);
}

TEST_F(HoleCut, HeightAndTurnOfTheHoleDoNotReachTheCut) {
    hole->transform().setPosition({-3, 0, 2});
    steps(1);
    const Path2D flat = ground2d->paths[1];
    const struct {
        const char* what;
        Vec3 position, euler;
    } cases[] = {{"raised", {-3, 7, 2}, {0, 0, 0}},
                 {"sunk", {-3, -2, 2}, {0, 0, 0}},
                 {"turned about y", {-3, 0, 2}, {0, 45, 0}},
                 {"tilted", {-3, 0, 2}, {30, 10, 60}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hole->transform().setPosition(c.position);
        hole->transform().setEulerAngles(c.euler);
        const int before = cutter->cutCount();
        steps(1);
        // Even a change of height or turn, which leaves the outline as it was, counts as a change
        // and costs a cut.
        EXPECT_EQ(cutter->cutCount(), before + 1) << "every change re-cuts";
        ASSERT_EQ(ground2d->pathCount(), 2);
        ASSERT_EQ(ground2d->paths[1].size(), flat.size());
        for (size_t i = 0; i < flat.size(); ++i) {
            // The points are compared by index because 45 degrees is exactly two of the sixteen
            // 22.5 degree steps: an outline turned that far would have the same shape, with its
            // points shifted by two.
            EXPECT_NEAR(ground2d->paths[1][i].x, flat[i].x, 1e-4);
            EXPECT_NEAR(ground2d->paths[1][i].y, flat[i].y, 1e-4);
        }
        EXPECT_NEAR(hole2d->transform().eulerAngles().z, 0, 1e-3) << "the 2D hole is not turned";
    }
}

TEST_F(HoleCut, TheGroundNeverHasMoreThanTwoPaths) {
    for (int i = 0; i < 40; ++i) {
        // The centre runs from x = -8 to 7.6 with z between -3 and 3, so a hole of radius 1 never
        // touches the ground's edge and the second path is there at each step.
        hole->transform().setPosition({-8 + 0.4f * float(i), 0, 3 * std::sin(0.3f * float(i))});
        steps(1);
        ASSERT_EQ(ground2d->pathCount(), 2) << "step " << i;
    }
    EXPECT_EQ(cutter->cutCount(), 40);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(HoleCut, AHoleOverTheEdgeCutsOnlyTheGround) {
    // Half the hole beyond the ground's edge at x = 10: under the odd rule that
    // half would become a floor of its own outside the ground.
    hole->transform().setPosition({10, 0, 0});
    RigidBody3D* outside = ball("Outside", {10.6f, 2, 0}, 0.2f);
    // The ball reaches at most 0.8 from the hole's centre at x = 10, so it fits through the half
    // that lies in the ground.
    RigidBody3D* inside = ball("Inside", {9.4f, 2, 0}, 0.2f);
    RigidBody3D* onGround = ball("OnGround", {7, 2, 0}, 0.2f);
    steps(80);
    EXPECT_EQ(cutter->cutCount(), 1);
    ASSERT_EQ(ground2d->pathCount(), 2);
    Vec3 lo, hi;
    // The collider's quarter turn is about x, so the mesh's own x can be compared directly with
    // the ground's edge.
    collider->mesh().bounds(lo, hi);
    EXPECT_LE(hi.x, 10 + 1e-3) << "no ground beyond the outline";
    for (Vec2 p : ground2d->paths[1]) EXPECT_LE(p.x, 10 + 1e-3);
    EXPECT_LT(outside->position().y, -3.0f);
    EXPECT_LT(inside->position().y, -3.0f);
    EXPECT_NEAR(onGround->position().y, 0.2f, 0.05f);

    // Wholly off the ground: nothing is cut, the ground is whole.
    hole->transform().setPosition({14, 0, 0});
    // A ball fell through at this very spot a moment ago. That this one rests shows the old cut
    // was taken back, not just left out of the path list.
    RigidBody3D* whole = ball("Whole", {9.4f, 2, 0}, 0.2f);
    steps(60);
    EXPECT_EQ(ground2d->pathCount(), 1);
    EXPECT_NEAR(whole->position().y, 0.2f, 0.05f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(HoleCut, MissingOrEmptyShapesDoNothingWithOneErrorLine) {
    const struct {
        const char* what;
        const char* field;
        // Each case spoils one thing in a freshly built scene. The lambdas capture nothing, which
        // lets them convert to this plain function pointer.
        void (*breakIt)(HoleChangePos&, PolygonShape2D& hole, PolygonShape2D& ground);
    } cases[] = {
        {"hole outline without points", "hole2DCol",
         [](HoleChangePos&, PolygonShape2D& h, PolygonShape2D&) { h.paths = {{}}; }},
        {"hole shape without paths", "hole2DCol",
         [](HoleChangePos&, PolygonShape2D& h, PolygonShape2D&) { h.paths.clear(); }},
        {"ground outline of two points", "ground2DCol",
         [](HoleChangePos&, PolygonShape2D&, PolygonShape2D& g) {
             g.paths = {{{0, 0}, {1, 0}}};
         }},
        {"no hole outline", "hole2DCol",
         [](HoleChangePos& c, PolygonShape2D&, PolygonShape2D&) { c.hole2DCol.reset(); }},
        {"no 2D ground", "ground2DCol",
         [](HoleChangePos& c, PolygonShape2D&, PolygonShape2D&) { c.ground2DCol.reset(); }},
        {"no collider", "generatedMeshCollider",
         [](HoleChangePos& c, PolygonShape2D&, PolygonShape2D&) { c.generatedMeshCollider.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        log.clear();
        const std::vector<Path2D> groundBefore = ground2d->paths;
        c.breakIt(*cutter, *hole2d, *ground2d);
        // The hole moves on nearly every step, giving the cutter a new reason to try each time;
        // one error line in all shows that the report is not repeated.
        for (int i = 0; i < 20; ++i) {
            hole->transform().setPosition({0.1f * float(i), 0, 0});
            steps(1);
        }
        EXPECT_EQ(cutter->cutCount(), 0);
        EXPECT_EQ(collider->meshVersion(), 0u);
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_EQ(log.count(LogLevel::Error, std::string("HoleChangePos.") + c.field), 1);
        // When the hole's side is at fault, the ground must come through untouched. The two cases
        // that spoil the ground's outline or its reference are not compared here.
        if (std::string(c.field) == "hole2DCol") {
            EXPECT_EQ(ground2d->paths, groundBefore);
        }
    }
}

} // namespace
