// Pushing a body with the input axes, relative to its facing.
#include "camera/CameraMove.h"

#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"

#include <gtest/gtest.h>

using namespace sb;

TEST(CameraMoveInput, ShapedInputKeepsTheDirectionAndSquaresTheCappedLength) {
    const struct {
        float h, v;
        Vec3 expected;
    } cases[] = {
        {1, 1, Vec3{0.70710678f, 0, 0.70710678f}}, // full diagonal: length 1, not 1.41
        {0.5f, 0, Vec3{0.25f, 0, 0}},
        {0, -0.5f, Vec3{0, 0, -0.25f}},
        {2, 0, Vec3{1, 0, 0}},
        {0, 0, Vec3{0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 in = CameraMove::shapeInput(c.h, c.v);
        EXPECT_NEAR(in.x, c.expected.x, 1e-5f) << c.h << "," << c.v;
        EXPECT_NEAR(in.y, 0, 1e-6f);
        EXPECT_NEAR(in.z, c.expected.z, 1e-5f) << c.h << "," << c.v;
    }
}

TEST(CameraMovePush, TheBodyIsPushedAlongItsOwnAxes) {
    Log::setEcho(false);
    GameWorld world{GameWorldOptions::physicsOnly()};
    Engine& engine = world.engine();
    Scene& s = engine.startEmptyScene("Push");
    SceneObject* o = s.createObject("Rig");
    o->setActive(false);
    o->transform().setEulerAngles({0, 90, 0}); // forward is world +X, right is world -Z
    auto* body = o->addComponent<RigidBody3D>();
    body->useGravity = false;
    body->mass = 2;
    o->addComponent<SphereShape>();
    auto* move = o->addComponent<CameraMove>();
    move->m_MovementForce = 8;
    o->setActive(true);
    engine.frame(1.0 / 60);
    engine.input().queueAxis("Vertical", 1);
    engine.input().queueAxis("Horizontal", 0.5f);
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60);
    const Vec3 v = body->velocity();
    const Vec3 in = CameraMove::shapeInput(0.5f, 1);
    EXPECT_GT(v.x, 0) << "forward is world +X";
    EXPECT_LT(v.z, 0) << "right is world -Z";
    EXPECT_NEAR(v.z / v.x, -in.x / in.z, 0.02f);
    // Each frame's force acts over one physics step of 0.02 s: 60 of them on a mass
    // of 2, less the one or two still waiting for the next step.
    EXPECT_NEAR(v.x, 60 * in.z * 8 * 0.02f / 2, 0.2f);
}

TEST(CameraMovePush, WithoutABodyItReportsOnce) {
    Log::setEcho(false);
    LogCapture logs;
    Engine engine;
    Scene& s = engine.startEmptyScene("NoBody");
    s.createObject("Rig")->addComponent<CameraMove>();
    for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60);
    EXPECT_EQ(logs.count(LogLevel::Error, "CameraMove.m_RigidBody"), 1);
}
