/*
 * Loads scene files from the fixtures folder and checks that physics fields arrive in the
 * components, that the loaded objects simulate, and that wrong values are reported. The fixture
 * registers a PhysicsWorld with the engine before a scene starts, so loaded bodies, colliders and
 * joints join it. The first test then runs frames and copies an object at run time; the second
 * calls the reader directly and looks only at its list of problems.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/CapsuleShape.h"
#include "engine/physics/ClothSim.h"
#include "engine/physics/HingeJoint3D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

const std::string kFixtures = std::string(SB_SOURCE_DIR) + "/tests/engine/physics/fixtures";

class PhysicsSceneDataTest : public ::testing::Test {
protected:
    PhysicsSceneDataTest() {
        Log::setEcho(false);
        engine.addSystem(&world);
        // The position in this list is the index given to startScene(), so 0 starts the Drop
        // scene.
        engine.setBuildList({{"scenes/Drop.json", "Drop"}, {"scenes/BadConstraints.json", "Bad"}});
    }
    ~PhysicsSceneDataTest() override { Log::setEcho(true); }
    // Static because it supplies the initial value of the engine member, before the constructor's
    // body runs.
    static EngineConfig config() {
        EngineConfig c;
        c.dataDir = kFixtures;
        return c;
    }
    // The order of these members matters: the log exists before the engine is built, and the
    // world, which refers to the engine, is built after it and destroyed first.
    LogCapture log;
    Engine engine{config()};
    PhysicsWorld world{engine};
};

TEST_F(PhysicsSceneDataTest, FieldsAreReadAndTheLoadedSceneSimulates) {
    ASSERT_TRUE(engine.startScene(0));
    Scene& s = *engine.activeScene();
    SceneObject* crate = s.find("Crate");
    ASSERT_TRUE(crate);
    auto* rb = crate->getComponent<RigidBody3D>();
    EXPECT_EQ(rb->mass, 3);
    EXPECT_EQ(rb->drag, 0.5f);
    EXPECT_EQ(rb->constraints(), FreezePositionX | FreezeRotation);
    EXPECT_EQ(crate->getComponent<BoxShape>()->center, (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(s.find("Floor")->getComponent<BoxShape>()->friction, 0.8f);
    SceneObject* bob = s.find("Bob");
    EXPECT_EQ(bob->getComponent<RigidBody3D>()->constraints(), FreezePositionZ);
    EXPECT_EQ(bob->getComponent<CapsuleShape>()->direction, CapsuleAxis::Z);
    auto* hinge = bob->getComponent<HingeJoint3D>();
    EXPECT_TRUE(hinge->useLimits);
    EXPECT_EQ(hinge->maxAngle, 30);
    EXPECT_TRUE(s.find("Zone")->getComponent<SphereShape>()->isTrigger);
    EXPECT_EQ(s.find("Flag")->getComponent<ClothSim>()->randomAcceleration, (Vec3{1, 2, 3}));
    // Crate and Bob have the bodies; the colliders are those of Crate, Floor, Bob and Zone. The
    // cloth on Flag counts as neither.
    EXPECT_EQ(world.bodyCount(), 2);
    EXPECT_EQ(world.colliderCount(), 4);
    EXPECT_EQ(world.jointCount(), 1);

    for (int i = 0; i < 100; ++i) engine.frame(0.02);
    EXPECT_NEAR(crate->transform().position().y, 0, 0.02f); // its box sits above its origin
    // Exact, not near: a frozen axis must not drift at all. The same holds for Bob's z below.
    EXPECT_EQ(crate->transform().position().x, 0);
    EXPECT_TRUE(hinge->isActive());
    // Hung by the hinge one unit above it, turning at most 30 degrees.
    Vec3 bobAt = bob->transform().position();
    EXPECT_NEAR(Vec3::distance(bobAt, {4, 7, 0}), 1, 0.05f);
    EXPECT_EQ(bobAt.z, 0);

    // A copy carries its physics fields and takes part at once.
    SceneObject* copy = s.instantiate(*crate, Vec3{5, 4, 5}, Quat::identity());
    auto* copyBody = copy->getComponent<RigidBody3D>();
    EXPECT_EQ(copyBody->mass, 3);
    EXPECT_EQ(copyBody->constraints(), rb->constraints());
    // Checked before another frame runs, so the copy has to join the world during instantiate().
    EXPECT_EQ(copyBody->world(), &world);
    for (int i = 0; i < 100; ++i) engine.frame(0.02);
    EXPECT_NEAR(copy->transform().position().y, 0, 0.02f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(PhysicsSceneDataTest, BadConstraintValuesAreReportedWithTheirPath) {
    auto r = readSceneFile(&engine, kFixtures, "scenes/BadConstraints.json", 1);
    EXPECT_FALSE(r.scene);
    // Path and reason must both match within one problem. The shorter path searched for below is
    // also part of the longer one, so it is the reason that tells the two reports apart.
    auto has = [&](const std::string& path, const std::string& reason) {
        for (auto& p : r.problems)
            if (p.path.find(path) != std::string::npos && p.reason.find(reason) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("/fields/constraints/0", "unknown constraint \"FreezeSideways\""));
    EXPECT_TRUE(has("/fields/constraints", "within 0..63"));
}

} // namespace
} // namespace sb
