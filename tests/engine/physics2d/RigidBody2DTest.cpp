/*
 * Tests 2D rigid bodies and polygon shapes simulated by Box2D: gravity, landing, body types,
 * turning, mass, enabling and disabling, bad values and loading from scene data. Most tests create
 * bodies through the fixture, run a number of frames of one physics step each, and compare the
 * result with values worked out by hand. Fields written on a component take effect at the next
 * step, while setters and impulses show at once. Positions are read from both the body and its
 * scene object, since the two must agree in X and Y. The last two tests build their own engine and
 * world.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics2d/Physics2DWorld.h"
#include "engine/physics2d/PolygonShape2D.h"
#include "engine/physics2d/RigidBody2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace sb {
namespace {

namespace fs = std::filesystem;

constexpr double kStep = 0.02; // one frame of this length runs exactly one physics step
constexpr float kGravity = 9.81f;

// Corners run counter-clockwise around the origin, so an object's position is the centre of its
// shape.
Path2D box(float halfX, float halfY) { return {{-halfX, -halfY}, {halfX, -halfY}, {halfX, halfY}, {-halfX, halfY}}; }

class RigidBody2DTest : public ::testing::Test {
protected:
    RigidBody2DTest() {
        Log::setEcho(false);
        // The world is added before the scene starts, so it is in place when the scene is
        // activated; a world added later must be told with sceneActivated.
        engine.addSystem(&world);
        scene = &engine.startEmptyScene("Bodies");
    }
    ~RigidBody2DTest() override { Log::setEcho(true); }

    RigidBody2D* body(const char* name, Vec3 at, float half = 0.5f, BodyType2D type = BodyType2D::Dynamic) {
        SceneObject* o = scene->createObject(name);
        o->transform().setPosition(at);
        auto* rb = o->addComponent<RigidBody2D>();
        // The type is written before any step has run, so the body takes part with it from its
        // first step.
        rb->bodyType = type;
        o->addComponent<PolygonShape2D>()->paths = {box(half, half)};
        return rb;
    }
    // A static ground 40 wide whose top is at y = 0, with an optional square
    // hole: an inner path, which leaves a closed cavity in the ground.
    PolygonShape2D* ground(float holeHalf = 0, Vec2 holeCentre = {}) {
        SceneObject* o = scene->createObject("Ground");
        auto* s = o->addComponent<PolygonShape2D>();
        s->paths = {{{-20, -10}, {20, -10}, {20, 0}, {-20, 0}}};
        if (holeHalf > 0) {
            const float x = holeCentre.x, y = holeCentre.y, h = holeHalf;
            s->paths.push_back({{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}});
        }
        return s;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kStep);
    }

    LogCapture log;
    // Declared before the world, which is constructed from it; members are destroyed in reverse,
    // so the world goes while its engine still exists.
    Engine engine;
    Physics2DWorld world{engine};
    Scene* scene = nullptr;
};

TEST_F(RigidBody2DTest, FallsUnderGravityScaledPerBody) {
    struct Case {
        float gravityScale;
        Vec2 ownGravity; // zero: the global gravity
    };
    const Case cases[] = {{1, {}}, {0, {}}, {2, {}}, {-1, {}}, {1, {3, -4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.gravityScale << ", own gravity " << c.ownGravity.x);
        // A gravity set on the world outlasts the case that set it, so cases without their own
        // must switch back to the global one.
        if (c.ownGravity == Vec2{}) world.useGlobalGravity();
        else world.setGravity(c.ownGravity);
        RigidBody2D* rb = body("Falling", {0, 100, 7});
        rb->gravityScale = c.gravityScale;
        const int n = 50;
        steps(n);
        const Vec2 g = (c.ownGravity == Vec2{} ? Vec2{0, -kGravity} : c.ownGravity) * c.gravityScale;
        // Box2D integrates velocity first: after n steps of h the drop is g h² n (n + 1) / 2.
        const float h = float(kStep);
        // For n = 50 the factor is 0.0004 * 1275 = 0.51, so at scale 1 the drop is 5.00, not the
        // 4.905 of the closed form. A tolerance of 1e-3 would not hide that gap.
        const Vec2 drop = g * (h * h * n * (n + 1) * 0.5f);
        EXPECT_NEAR(rb->velocity().x, g.x * h * n, 1e-3f);
        EXPECT_NEAR(rb->velocity().y, g.y * h * n, 1e-3f);
        EXPECT_NEAR(rb->position().x, drop.x, 1e-3f);
        EXPECT_NEAR(rb->position().y, 100 + drop.y, 1e-3f);
        // The object follows in X and Y; its Z stays.
        const Vec3 at = rb->transform().position();
        EXPECT_EQ(at.x, rb->position().x);
        EXPECT_EQ(at.y, rb->position().y);
        EXPECT_EQ(at.z, 7.0f);
        // Each case drops its body from the same point, so the previous one is removed first.
        scene->destroy(&rb->object());
        steps(1);
    }
}

TEST_F(RigidBody2DTest, FollowsTheGlobalGravity) {
    engine.physics().gravity = {0, -20, 5};
    RigidBody2D* rb = body("Falling", {0, 0, 0});
    steps(10);
    // Ten steps last 0.2 s, giving a speed of -4. The Z part of the global gravity has no
    // counterpart in the 2D plane.
    EXPECT_NEAR(rb->velocity().y, -20 * 0.2f, 1e-3f);
    EXPECT_EQ(rb->velocity().x, 0.0f);
}

TEST_F(RigidBody2DTest, LandsAndRestsOnAPolygonGround) {
    ground();
    RigidBody2D* rb = body("Box", {0, 3, 0});
    steps(150);
    // Box2D keeps shapes a skin's width apart.
    EXPECT_NEAR(rb->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-2f);
    EXPECT_GT(world.contactCount(), 0);
}

TEST_F(RigidBody2DTest, AHolePathLeavesOpenSpaceInTheGround) {
    // A 4 x 4 hole centred at (5, -5): a box inside it falls to the hole's floor
    // at y = -7; one above the ground rests on its top.
    PolygonShape2D* g = ground(2.0f, {5, -5});
    // The hole spans y from -7 to -3. With its centre at -3.6 the unit box has its top at -3.1, so
    // it starts wholly inside the cavity.
    RigidBody2D* inside = body("Inside", {5, -3.6f, 0});
    RigidBody2D* above = body("Above", {-5, 2, 0});
    steps(150);
    // Shapes are split into triangles, as the two fixtures of a plain square show. Eight corners
    // with one hole need 8 + 2 - 2 = 8 of them.
    EXPECT_GE(g->fixtureCount(), 8);
    EXPECT_NEAR(above->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(inside->position().y, -7 + 0.5f, 0.03f);
    EXPECT_NEAR(inside->position().x, 5.0f, 0.05f);
}

TEST_F(RigidBody2DTest, BodyTypesDecideWhatMoves) {
    RigidBody2D* kinematic = body("Kinematic", {0, 0, 0}, 0.5f, BodyType2D::Kinematic);
    RigidBody2D* stat = body("Static", {5, 0, 0}, 0.5f, BodyType2D::Static);
    kinematic->setVelocity({2, 0});
    stat->setVelocity({2, 0});
    steps(50);
    // One second at speed 2; the unchanged Y shows that gravity does not act on a kinematic body.
    EXPECT_NEAR(kinematic->position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(kinematic->position().y, 0.0f, 1e-6f);
    EXPECT_NEAR(kinematic->transform().position().x, 2.0f, 1e-4f);
    EXPECT_EQ(stat->velocity(), Vec2{});
    EXPECT_EQ(stat->position(), (Vec2{5, 0}));

    // A type written as a field applies at the next step.
    kinematic->bodyType = BodyType2D::Dynamic;
    steps(1);
    EXPECT_LT(kinematic->velocity().y, 0.0f);
}

TEST_F(RigidBody2DTest, TurningIsWrittenToTheObjectAboutZ) {
    world.setGravity({0, 0});
    RigidBody2D* rb = body("Spinner", {0, 0, 0});
    // Without drag the spin stays at 90 degrees per second, so fifty steps make exactly a quarter
    // turn.
    rb->angularDrag = 0;
    rb->setAngularVelocity(90);
    steps(50);
    EXPECT_NEAR(rb->rotation(), 90.0f, 0.05f);
    // After a quarter turn about Z the object's right axis points along +Y, which also checks the
    // direction of the turn.
    const Vec3 right = rb->transform().right();
    EXPECT_NEAR(right.x, 0.0f, 1e-3f);
    EXPECT_NEAR(right.y, 1.0f, 1e-3f);

    rb->fixedRotation = true;
    // The spin is requested while the new flag is still just a field; the steps that follow must
    // apply the flag and leave the angle at 90.
    rb->setAngularVelocity(90);
    steps(10);
    EXPECT_NEAR(rb->rotation(), 90.0f, 0.05f);
}

TEST_F(RigidBody2DTest, ObjectsMovedByHandPlaceTheirBodies) {
    world.setGravity({0, 0});
    RigidBody2D* rb = body("Moved", {0, 0, 0});
    rb->setVelocity({1, 0});
    steps(1);
    rb->transform().setPosition({10, 4, 2});
    rb->transform().setEulerAngles({0, 0, 45});
    steps(1);
    // The step first takes over the hand-made placement and then moves the body on: 10 + 1 * 0.02
    // = 10.02.
    EXPECT_NEAR(rb->position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(rb->position().y, 4.0f, 1e-4f);
    EXPECT_NEAR(rb->rotation(), 45.0f, 1e-3f);
    EXPECT_EQ(rb->transform().position().z, 2.0f);
    // Teleporting keeps the velocity.
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);

    rb->setPosition({-3, -3});
    // Checked without a step: setPosition moves the object at once and keeps its Z of 2.
    EXPECT_EQ(rb->transform().position(), (Vec3{-3, -3, 2}));
    EXPECT_EQ(rb->position(), (Vec2{-3, -3}));
}

TEST_F(RigidBody2DTest, MassDecidesWhatAnImpulseDoes) {
    world.setGravity({0, 0});
    struct Case {
        float mass, half;
    };
    // The same mass whatever the shape's size: the body's mass is spread over its area.
    for (Case c : {Case{1, 0.5f}, Case{4, 0.5f}, Case{4, 2.0f}}) {
        RigidBody2D* rb = body("Pushed", {0, 0, 0}, c.half);
        rb->mass = c.mass;
        // Applies the mass field; the impulse after it acts immediately and is read without
        // another step.
        steps(1);
        rb->addForce({8, 0}, Push2D::Impulse);
        EXPECT_NEAR(rb->velocity().x, 8 / c.mass, 1e-4f);
        scene->destroy(&rb->object());
        steps(1);
    }
}

TEST_F(RigidBody2DTest, ShapesFollowTheBodyTheyBelongTo) {
    ground();
    RigidBody2D* rb = body("Box", {0, 5, 0});
    PolygonShape2D* s = rb->object().getComponent<PolygonShape2D>();
    steps(1);
    EXPECT_EQ(s->fixtureCount(), 2);
    // Without its body the shape is static: it hangs where it is.
    rb->setEnabled(false);
    steps(20);
    EXPECT_EQ(s->attachedBody(), nullptr);
    EXPECT_EQ(s->fixtureCount(), 2);
    // The body fell for a single step before it was disabled, 9.81 * 0.0004 = 0.004, and then hung
    // there for twenty.
    EXPECT_NEAR(rb->transform().position().y, 5 - kGravity * 0.02f * 0.02f, 1e-4f);
    // Back with its body, it falls on with the speed it had.
    rb->setEnabled(true);
    steps(1);
    // One step of gravity gives -0.196 and two give -0.392, so passing -0.3 takes the speed from
    // before the pause.
    EXPECT_LT(rb->velocity().y, -0.3f);
    // A bigger shape rests higher.
    s->paths = {box(0.5f, 1.0f)};
    steps(150);
    EXPECT_NEAR(rb->position().y, 1.0f, 0.03f);
}

TEST_F(RigidBody2DTest, BadValuesAreRefusedWithALine) {
    RigidBody2D* rb = body("Bad", {0, 0, 0});
    steps(1);
    log.clear();
    rb->mass = -2;
    rb->linearDrag = NAN;
    rb->gravityScale = INFINITY;
    steps(1);
    EXPECT_EQ(rb->mass, 1.0f);
    EXPECT_EQ(rb->linearDrag, 0.0f);
    EXPECT_EQ(rb->gravityScale, 1.0f);
    rb->setVelocity({NAN, 0});
    rb->setPosition({0, INFINITY});
    // Three bad fields are reported by the step and two bad calls by the setters. The refused
    // fields have gone back to the values they held before.
    EXPECT_EQ(log.count(LogLevel::Error), 5);
    EXPECT_TRUE(std::isfinite(rb->velocity().x));
}

TEST(RigidBody2DAlone, WithoutAWorldVelocitiesWaitForOne) {
    Log::setEcho(false);
    Engine e;
    Scene& s = e.startEmptyScene();
    SceneObject* o = s.createObject("Body");
    o->transform().setPosition({1, 2, 0});
    auto* rb = o->addComponent<RigidBody2D>();
    rb->setVelocity({3, 0});
    rb->addForce({100, 0}, Push2D::Impulse);
    e.frame(kStep);
    EXPECT_EQ(rb->position(), (Vec2{1, 2}));
    // The velocity is kept for a later world, but the impulse leaves no trace: without a world it
    // is dropped.
    EXPECT_EQ(rb->velocity(), (Vec2{3, 0}));
    EXPECT_FALSE(rb->isAwake());

    // A world added later takes the body in at the next activation, with its velocity.
    Physics2DWorld w(e);
    e.addSystem(&w);
    w.setGravity({0, 0});
    w.sceneActivated(s);
    // Activation alone takes the body in; no frame has run yet.
    EXPECT_EQ(w.bodyCount(), 1);
    e.frame(kStep);
    // One step at the stored speed of 3 moves it by 0.06.
    EXPECT_NEAR(rb->position().x, 1 + 3 * 0.02f, 1e-5f);
    Log::setEcho(true);
}

TEST(RigidBody2DSceneData, FieldsAndPathsComeFromTheScene) {
    const fs::path root = fs::temp_directory_path() /
                          ("sb-physics2d-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes/Drop.json") << R"({"name": "Drop", "objects": [
        {"id": 1, "name": "Ground", "components": [{"type": "PolygonShape2D", "fields": {
            "paths": [[[-10, -1], [10, -1], [10, 0], [-10, 0]]], "friction": 0.8}}]},
        {"id": 2, "name": "Crate", "position": [0, 4, 0], "components": [
            {"type": "RigidBody2D", "fields": {"bodyType": "Dynamic", "mass": 3, "gravityScale": 0.5,
                                               "linearDrag": 0.1, "fixedRotation": true}},
            {"type": "PolygonShape2D", "fields": {"paths": [[[-1, -1], [1, -1], [1, 1], [-1, 1]]]}}]}
    ]})";
    Log::setEcho(false);
    {
        EngineConfig config;
        config.dataDir = root.string();
        Engine e(config);
        Physics2DWorld w(e);
        e.addSystem(&w);
        e.setBuildList({{"scenes/Drop.json", "Drop"}});
        ASSERT_TRUE(e.startScene(0)) << e.lastLoadError();
        SceneObject* crate = e.activeScene()->find("Crate");
        auto* rb = crate->getComponent<RigidBody2D>();
        ASSERT_NE(rb, nullptr);
        EXPECT_EQ(rb->mass, 3.0f);
        EXPECT_EQ(rb->gravityScale, 0.5f);
        EXPECT_TRUE(rb->fixedRotation);
        auto* groundShape = e.activeScene()->find("Ground")->getComponent<PolygonShape2D>();
        EXPECT_EQ(groundShape->pathCount(), 1);
        EXPECT_EQ(groundShape->friction, 0.8f);
        EXPECT_EQ(w.bodyCount(), 1);
        // The ground has a shape but no RigidBody2D, hence two shapes and one body.
        EXPECT_EQ(w.shapeCount(), 2);
        for (int i = 0; i < 300; ++i) e.frame(kStep);
        // The crate's half height is 1 and the ground's top is at y = 0, so it rests at 1. Six
        // seconds leave ample time to fall at half gravity with drag.
        EXPECT_NEAR(rb->position().y, 1.0f, 0.03f);
    }
    Log::setEcho(true);
    fs::remove_all(root);
}

} // namespace
} // namespace sb
