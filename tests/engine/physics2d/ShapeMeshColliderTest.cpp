// The mesh of a 2D shape with a hole, laid flat as a 3D ground's collider:
// balls fall through the hole and rest everywhere else.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"
#include "engine/physics2d/Physics2DWorld.h"
#include "engine/physics2d/PolygonShape2D.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

TEST(ShapeMeshCollider, BallsFallThroughTheCutHoleOnly) {
    Log::setEcho(false);
    LogCapture log;
    {
        Engine e;
        PhysicsWorld physics(e);
        Physics2DWorld physics2d(e);
        e.addSystem(&physics);
        e.addSystem(&physics2d);
        Scene& s = e.startEmptyScene("Hole");

        // The 2D ground at the origin; its second path is a 3 x 3 hole at (5, 5).
        auto* ground2d = s.createObject("Ground2D")->addComponent<PolygonShape2D>();
        ground2d->paths = {{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}};
        ground2d->setPathCount(2);
        ground2d->setPath(1, {{3.5f, 3.5f}, {6.5f, 3.5f}, {6.5f, 6.5f}, {3.5f, 6.5f}});

        // The 3D ground lays the 2D plane's y along the world's z.
        SceneObject* ground = s.createObject("Ground");
        ground->transform().setEulerAngles({90, 0, 0});
        auto* collider = ground->addComponent<MeshShape>();
        collider->setMesh(ground2d->createMesh(true, true));
        ASSERT_FALSE(collider->mesh().positions.empty());

        auto ball = [&](const char* name, Vec3 at) {
            SceneObject* o = s.createObject(name);
            o->transform().setPosition(at);
            o->addComponent<SphereShape>()->radius = 0.5f;
            return o->addComponent<RigidBody3D>();
        };
        RigidBody3D* overHole = ball("OverHole", {5, 2, 5});
        RigidBody3D* onGround = ball("OnGround", {-5, 2, -5});
        // Mirrored across the diagonal, where the plane would have the hole if
        // the 2D y were not laid along z.
        RigidBody3D* elsewhere = ball("Elsewhere", {5, 2, -5});
        for (int i = 0; i < 100; ++i) e.frame(0.02);

        EXPECT_LT(overHole->position().y, -3.0f);
        EXPECT_NEAR(onGround->position().y, 0.5f, 0.05f);
        EXPECT_NEAR(elsewhere->position().y, 0.5f, 0.05f);
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    Log::setEcho(true);
}

} // namespace
} // namespace sb
