// The gravity switch on real 2D and 3D physics: gravity from two markers on a
// holder, a 3D ball and a 2D box falling the way the markers say, and the tap
// that snaps objects to their end placements. One frame of 0.02 s runs one
// physics step.
#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"
#include "engine/physics2d/Physics2DWorld.h"
#include "engine/physics2d/PolygonShape2D.h"
#include "engine/physics2d/RigidBody2D.h"
#include "minigames/misc/gravity/Wemo_PhysicsController.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sb;

namespace {

GameWorldOptions physicsWorlds() {
    GameWorldOptions o = GameWorldOptions::bare();
    o.physics = o.physics2d = true;
    return o;
}

void expectVec(Vec3 got, Vec3 want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

class GravitySwitch : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Scene& s = engine.startEmptyScene("Gravity");
        holder = &s.createObject("Holder")->transform();
        a = &s.createObject("A", holder)->transform();
        b = &s.createObject("B", holder)->transform();
        a->setLocalPosition({0, 1, 0});
        b->setLocalPosition({0, 0, 0});
        controller = s.createObject("Controller")->addComponent<Wemo_PhysicsController>();
        controller->gPointA = Ref<SceneTransform>(a);
        controller->gPointB = Ref<SceneTransform>(b);
    }
    void TearDown() override { Log::setEcho(true); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.02);
    }
    void tap() {
        engine.input().queuePointer(true, {500, 500});
        steps(1);
        engine.input().queuePointer(false, {500, 500});
        steps(1);
    }
    Vec3 gravity() { return engine.physics().gravity; }

    LogCapture log;
    GameWorld world{physicsWorlds()};
    Engine& engine = world.engine();
    Physics2DWorld& physics2d = *world.physics2d();
    SceneTransform* holder = nullptr;
    SceneTransform* a = nullptr;
    SceneTransform* b = nullptr;
    Wemo_PhysicsController* controller = nullptr;
};

TEST_F(GravitySwitch, MarkersGiveGravityThatBothPhysicsWorldsFollow) {
    Scene& s = *engine.activeScene();
    SceneObject* ball = s.createObject("Ball");
    ball->addComponent<SphereShape>()->radius = 0.5f;
    RigidBody3D* rb3 = ball->addComponent<RigidBody3D>();
    SceneObject* crate = s.createObject("Crate");
    crate->addComponent<PolygonShape2D>()->paths = {{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
    RigidBody2D* rb2 = crate->addComponent<RigidBody2D>();

    steps(1);
    expectVec(gravity(), {0, -20, 0});
    steps(50); // one second of falling
    EXPECT_NEAR(rb3->velocity().y, -20, 0.5f);
    EXPECT_NEAR(rb3->velocity().x, 0, 1e-3);
    EXPECT_NEAR(rb2->velocity().y, -20, 0.5f);
    EXPECT_EQ(physics2d.gravity(), (Vec2{0, -20}));

    // The holder turned a quarter about Z: marker A now lies to the left of B,
    // so gravity points along +X, and both bodies now speed up that way.
    holder->setEulerAngles({0, 0, 90});
    steps(1);
    expectVec(gravity(), {20, 0, 0});
    const float x3 = rb3->velocity().x, x2 = rb2->velocity().x;
    steps(25);
    EXPECT_NEAR(rb3->velocity().x - x3, 10, 0.5f);
    EXPECT_NEAR(rb2->velocity().x - x2, 10, 0.5f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(GravitySwitch, TurnedGravityWakesBodiesAsleepOnTheirFloor) {
    Scene& s = *engine.activeScene();
    SceneObject* floor = s.createObject("Floor");
    floor->transform().setPosition({0, -1, 0});
    floor->addComponent<BoxShape>()->size = {40, 1, 4};
    SceneObject* ball = s.createObject("Ball");
    ball->transform().setPosition({0, 0, 0});
    ball->addComponent<SphereShape>()->radius = 0.5f;
    RigidBody3D* rb3 = ball->addComponent<RigidBody3D>();
    SceneObject* floor2d = s.createObject("Floor2D");
    floor2d->addComponent<PolygonShape2D>()->paths = {{{-20, -11}, {20, -11}, {20, -10}, {-20, -10}}};
    SceneObject* crate = s.createObject("Crate");
    crate->transform().setPosition({0, -9.5f, 0});
    crate->addComponent<PolygonShape2D>()->paths = {{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
    RigidBody2D* rb2 = crate->addComponent<RigidBody2D>();
    steps(250); // five seconds at rest: both bodies fall asleep
    ASSERT_FALSE(rb2->isAwake());
    ASSERT_TRUE(rb3->isSleeping());
    const float x3 = rb3->position().x, x2 = rb2->position().x;
    holder->setEulerAngles({0, 0, 90}); // gravity along +X, along the floors
    steps(50);
    EXPECT_GT(rb3->position().x, x3 + 2) << "the ball rolls off under the new gravity";
    EXPECT_GT(rb2->position().x, x2 + 2) << "the crate slides under the new gravity";
}

TEST_F(GravitySwitch, MovingBothMarkersLeavesGravityTurningThemTurnsIt) {
    controller->gravityForce = 9;
    const struct {
        const char* what;
        Vec3 position, euler;
        Vec3 gravity;
    } cases[] = {
        {"at rest", {0, 0, 0}, {0, 0, 0}, {0, -9, 0}},
        {"moved", {5, -3, 2}, {0, 0, 0}, {0, -9, 0}},
        {"moved far", {-40, 12, 7}, {0, 0, 0}, {0, -9, 0}},
        {"turned half", {0, 0, 0}, {0, 0, 180}, {0, 9, 0}},
        {"turned back a quarter", {3, 3, 0}, {0, 0, -90}, {-9, 0, 0}},
        {"tipped towards the camera", {0, 0, 0}, {90, 0, 0}, {0, 0, -9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        holder->setPosition(c.position);
        holder->setEulerAngles(c.euler);
        steps(1);
        expectVec(gravity(), c.gravity);
    }
}

TEST_F(GravitySwitch, CoincidingMarkersKeepTheLastGoodGravityWithOneErrorLine) {
    steps(1);
    b->setLocalPosition({0, 1, 0}); // onto A
    steps(30);
    expectVec(gravity(), {0, -20, 0});
    EXPECT_TRUE(gravity().isFinite());
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Wemo_PhysicsController.gPointB"), 1);
    // Apart again, turned: gravity follows; a second coincidence is said again.
    b->setLocalPosition({1, 1, 0});
    steps(1);
    expectVec(gravity(), {20, 0, 0});
    a->setLocalPosition({1, 1, 0});
    steps(5);
    expectVec(gravity(), {20, 0, 0});
    EXPECT_EQ(log.count(LogLevel::Error), 2);

    // Without a marker gravity is left alone, with one line.
    log.clear();
    controller->gPointA.reset();
    engine.physics().gravity = {0, -3, 0};
    steps(10);
    expectVec(gravity(), {0, -3, 0});
    EXPECT_EQ(log.count(LogLevel::Error, "Wemo_PhysicsController.gPointA"), 1);
}

TEST_F(GravitySwitch, ATapMovesTheObjectsToTheirEndPlacementsInUse) {
    Scene& s = *engine.activeScene();
    SceneTransform* bridge = &s.createObject("Bridge")->transform();
    SceneTransform* wall = &s.createObject("Wall")->transform();
    SceneTransform* idle = &s.createObject("Idle")->transform();
    bridge->setLocalPosition({1, 2, 3});
    wall->setLocalScale({1, 4, 1});
    WemoObjects toBridge;
    toBridge.obj = Ref<SceneObject>(&bridge->object());
    toBridge.positions = {true, {1, 2, 3}, {4, 0, 0}};
    toBridge.rotations = {true, {}, {0, 0, 90}};
    WemoObjects toWall;
    toWall.obj = Ref<SceneObject>(&wall->object());
    toWall.scales = {true, {1, 4, 1}, {1, 0.5f, 1}};
    toWall.positions = {false, {}, {9, 9, 9}};
    WemoObjects untouched;
    untouched.obj = Ref<SceneObject>(&idle->object());
    untouched.positions.endVector = {7, 7, 7};
    untouched.rotations.endVector = {0, 45, 0};
    untouched.scales.endVector = {2, 2, 2};
    controller->sceneObjects = {toBridge, toWall, untouched};
    steps(2);
    const uint64_t idleChanges = idle->changeCount();
    expectVec(bridge->localPosition(), {1, 2, 3});

    tap();
    expectVec(bridge->localPosition(), {4, 0, 0});
    EXPECT_NEAR(bridge->localEulerAngles().z, 90, 1e-3);
    expectVec(wall->localScale(), {1, 0.5f, 1});
    expectVec(wall->localPosition(), {0, 0, 0}); // a part not in use is not applied
    EXPECT_EQ(idle->changeCount(), idleChanges) << "an entry with nothing in use is not touched";

    // Moved by something else in between, a second tap puts it back to the same values.
    bridge->setLocalPosition({0, 0, 0});
    tap();
    expectVec(bridge->localPosition(), {4, 0, 0});
    EXPECT_EQ(idle->changeCount(), idleChanges);

    // An entry whose object is gone is skipped with one line, the others still move.
    s.destroy(&bridge->object());
    steps(1);
    wall->setLocalScale({1, 4, 1});
    tap();
    tap();
    expectVec(wall->localScale(), {1, 0.5f, 1});
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "sceneObjects/0/obj"), 1);
}

} // namespace
