// Constant motion, the test impulse, aiming, spinning about an axis or a point,
// the angle conversion and timed self-destruction.
#include "behaviours/AddForce.h"
#include "behaviours/AutoMove.h"
#include "behaviours/DestroyScript.h"
#include "behaviours/EulerToNegative.h"
#include "behaviours/LookAtScript.h"
#include "behaviours/ObjectRotatorScript.h"
#include "behaviours/RotateAroundPoint.h"

#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sb;

namespace {

// The expected values are worked out from this length: 60 frames are one second, 120 are two.
// Changing it shifts nearly every distance and angle below.
constexpr double kFrame = 1.0 / 60;

// The tolerance applies to each axis on its own, not to the distance. A failure is reported at the
// lines in here, so loops that call it add a SCOPED_TRACE to tell the cases apart.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The world comes after the log capture, so that messages from its start and its teardown are
// counted, and before `engine`, which is a reference into it. Swapping `world` and `engine` would
// bind the reference to a world not yet built.
class MotionTest : public ::testing::Test {
protected:
    MotionTest() {
        Log::setEcho(false);
        // Without gravity a body moves only by what the behaviour or a collision does to it, so
        // velocities can be compared with plain values such as (3, 0, 0).
        engine.physics().gravity = {};
        scene = &engine.startEmptyScene("Motion");
    }
    // An object built switched off, so that its fields are set before its creation call.
    SceneObject* make(const std::string& name, Vec3 at) {
        SceneObject* o = scene->createObject(name);
        o->setActive(false);
        o->transform().setPosition(at);
        return o;
    }
    // The body and its shape go on while the object is still switched off. The body is returned so
    // that the test can read its velocity later.
    RigidBody3D* ballBody(SceneObject* o, float mass = 1) {
        auto* rb = o->addComponent<RigidBody3D>();
        rb->mass = mass;
        o->addComponent<SphereShape>()->radius = 0.5f;
        return rb;
    }
    void frames(int n, double length = kFrame) {
        for (int i = 0; i < n; ++i) engine.frame(length);
    }

    LogCapture log;
    GameWorld world{GameWorldOptions::physicsOnly()};
    Engine& engine = world.engine();
    Scene* scene = nullptr;
};

} // namespace

TEST_F(MotionTest, AutoMoveKeepsABodyAtItsVelocityThroughACollision) {
    SceneObject* mover = make("Mover", {0, 0, 0});
    RigidBody3D* rb = ballBody(mover, 1);
    mover->addComponent<AutoMove>()->direction = {3, 0, 0};
    SceneObject* crate = make("Crate", {2, 0, 0});
    crate->addComponent<RigidBody3D>()->mass = 1;
    crate->addComponent<BoxShape>();
    mover->setActive(true);
    crate->setActive(true);
    frames(120);
    EXPECT_GT(crate->getComponent<RigidBody3D>()->velocity().x, 1) << "the crate was struck and pushed";
    // Striking a crate of equal mass would slow a freely moving ball for good. Being back at
    // exactly 3 shows that the velocity is set again after the knock and not just once at the
    // start.
    expectNear(rb->velocity(), {3, 0, 0}, 1e-4f);
    // Two seconds at 3 per second, less at most the frame or two the knock cost.
    EXPECT_GT(mover->transform().position().x, 6 - 0.2f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(MotionTest, AutoMoveWithoutABodyMovesAlongItsOwnAxes) {
    SceneObject* o = make("Platform", {0, 0, 0});
    o->transform().setEulerAngles({0, 90, 0}); // forward is world +X
    o->addComponent<AutoMove>()->direction = {0, 0, 2};
    o->setActive(true);
    frames(60);
    // Direction (0, 0, 2) is taken in the object's own axes: turned by 90 degrees, its forward is
    // world +X, so one second gives (2, 0, 0). Read as a world direction it would end at (0, 0,
    // 2).
    expectNear(o->transform().position(), {2, 0, 0}, 1e-3f);
}

TEST_F(MotionTest, AddForceKicksOnceWhenVGoesDown) {
    SceneObject* o = make("Ball", {0, 0, 0});
    o->transform().setEulerAngles({0, 90, 0}); // the kick is in world axes, not the ball's own
    RigidBody3D* rb = ballBody(o, 2);
    o->addComponent<AddForce>()->force = {4, 0, 0};
    o->setActive(true);
    frames(2);
    expectNear(rb->velocity(), {0, 0, 0});
    engine.input().queueKey("V", true);
    frames(1);
    expectNear(rb->velocity(), {2, 0, 0}, 1e-4f); // 4 N·s on 2 kg
    frames(10);                                   // held: no second kick
    expectNear(rb->velocity(), {2, 0, 0}, 1e-4f);

    SceneObject* loose = make("NoBody", {5, 0, 0});
    loose->addComponent<AddForce>()->force = {4, 0, 0};
    loose->setActive(true);
    engine.input().queueKey("V", false);
    frames(1);
    for (int i = 0; i < 2; ++i) {
        engine.input().queueKey("V", true);
        frames(1);
        engine.input().queueKey("V", false);
        frames(1);
    }
    EXPECT_EQ(log.count(LogLevel::Error, "AddForce"), 1);
}

TEST_F(MotionTest, LookAtTurnsASixthOfTheWayPerFrameAndSettlesOnTheTarget) {
    SceneObject* target = make("Bomb", {0, 0, 10});
    target->setActive(true);
    SceneObject* o = make("Watcher", {0, 0, 0});
    o->transform().setEulerAngles({0, 90, 0}); // looking along +X, a quarter turn away
    auto* look = o->addComponent<LookAtScript>();
    look->m_Target = &target->transform();
    o->setActive(true);
    frames(1);
    // The angle between the old forward, +X, and the new one, in degrees. It should be 90 / 6 =
    // 15.
    const float turned = std::acos(Vec3::dot(o->transform().forward(), {1, 0, 0})) * kRadToDeg;
    EXPECT_NEAR(turned, 90.0f / 6, 0.1f); // 10 × 1/60 of the remaining angle
    // Each frame leaves 5/6 of the angle, and (5/6)^120 is about 3e-10, so nothing of the 75
    // degrees is left to measure.
    frames(120);
    expectNear(o->transform().forward(), {0, 0, 1}, 1e-3f);

    // The target on the watcher itself, or no target at all: the rotation holds, free of NaN.
    o->transform().setEulerAngles({0, 45, 0});
    const Quat held = o->transform().rotation();
    target->transform().setPosition(o->transform().position());
    frames(5);
    EXPECT_EQ(o->transform().rotation(), held);
    // The target is taken away while the behaviour is running. That is a normal state here and
    // must not log an error either.
    look->m_Target = nullptr;
    frames(5);
    EXPECT_EQ(o->transform().rotation(), held);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(MotionTest, ObjectRotatorSpinsAboutItsCollidersCentreOncePerPhysicsStep) {
    SceneObject* o = make("Spinner", {0, 0, 0});
    SceneObject* blade = scene->createObject("Blade", &o->transform());
    blade->transform().setLocalPosition({2, 0, 0});
    blade->addComponent<BoxShape>();
    auto* spin = o->addComponent<ObjectRotatorScript>();
    spin->turnRate = 3;
    o->setActive(true);
    frames(30, 0.02); // one physics step a frame: 90 degrees
    // The pivot is the blade's centre (2, 0, 0): the object itself swings round it.
    expectNear(o->transform().position(), {2, 0, 2}, 1e-3f);
    expectNear(o->transform().forward(), {1, 0, 0}, 1e-3f);
    expectNear(blade->transform().position(), {2, 0, 0}, 1e-3f);

    // The axis is the world's: tipped over, the object still swings about world up.
    SceneObject* tipped = make("Tipped", {0, 0, 10});
    tipped->transform().setEulerAngles({90, 0, 0});
    SceneObject* tippedBlade = scene->createObject("Blade", &tipped->transform());
    tippedBlade->transform().setLocalPosition({2, 0, 0}); // on the tipping axis: still at world (2, 0, 10)
    tippedBlade->addComponent<BoxShape>();
    tipped->addComponent<ObjectRotatorScript>()->turnRate = 3;
    const Vec3 tippedForward = tipped->transform().forward();
    tipped->setActive(true);
    frames(30, 0.02);
    expectNear(tipped->transform().position(), {2, 0, 12}, 1e-3f);
    expectNear(tipped->transform().forward(), tippedForward, 1e-3f); // vertical: a turn about Y keeps it

    SceneObject* bare = make("Bare", {9, 0, 0});
    bare->addComponent<ObjectRotatorScript>();
    SceneObject* still = make("NoAxis", {0, 5, 0});
    still->addComponent<SphereShape>();
    still->addComponent<ObjectRotatorScript>()->dir = Vec3::zero();
    bare->setActive(true);
    still->setActive(true);
    frames(10, 0.02);
    EXPECT_EQ(bare->transform().rotation(), Quat::identity());
    EXPECT_EQ(still->transform().rotation(), Quat::identity());
    EXPECT_EQ(log.count(LogLevel::Error, "ObjectRotatorScript.collider"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "ObjectRotatorScript.dir"), 1);
}

TEST_F(MotionTest, RotateAroundPointTurnsPerFrameSoTheSpinFollowsTheFrameRate) {
    const struct {
        double frameLength;
        int frames; // one second
        float degrees;
    } cases[] = {{1.0 / 60, 60, 60}, {1.0 / 30, 30, 30}};
    SceneObject* pivot = make("Pivot", {0, 0, 0});
    pivot->setActive(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        SceneObject* saw = make("Saw", {4, 0, 0});
        saw->transform().setEulerAngles({0, 0, 90}); // its own axes do not count: dir is a world axis
        auto* r = saw->addComponent<RotateAroundPoint>();
        r->point = &pivot->transform();
        saw->setActive(true);
        frames(c.frames, c.frameLength);
        const float a = c.degrees * kDegToRad;
        // Left-handed about +Y: +X swings towards -Z.
        expectNear(saw->transform().position(), {4 * std::cos(a), 0, -4 * std::sin(a)}, 1e-3f);
        scene->destroy(saw);
        frames(1);
    }
    SceneObject* lost = make("NoPivot", {1, 0, 0});
    lost->addComponent<RotateAroundPoint>();
    lost->setActive(true);
    frames(5);
    expectNear(lost->transform().position(), {1, 0, 0});
    EXPECT_EQ(log.count(LogLevel::Error, "RotateAroundPoint.point"), 1);
}

// An angle strictly above 180 has 360 taken off: 180.5 becomes -179.5 while 180 itself stays. 360
// gives 0, and input that is already negative passes unchanged.
TEST(EulerToNegativeTest, AnglesAbove180BecomeNegative) {
    const struct {
        float in, out;
    } cases[] = {{270, -90}, {180, 180}, {10, 10}, {0, 0}, {180.5f, -179.5f}, {359, -1}, {360, 0}, {-30, -30}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(EulerToNegative::Convert(c.in), c.out) << c.in;
}

TEST_F(MotionTest, DestroyRemovesTheObjectAfterItsTimeInGameTime) {
    SceneObject* bit = make("Bit", {0, 0, 0});
    auto* d = bit->addComponent<DestroyScript>();
    bit->setActive(true);
    frames(1);
    engine.time().timeScale = 0.5f; // slow motion stretches the wait
    d->Destroy(0.25f);
    // This reference turns false once the object is gone, so it can be asked afterwards. The plain
    // pointer `bit` must not be used after that.
    Ref<SceneObject> kept(bit);
    // At half speed a frame is 1/120 s of game time, so 0.25 s takes 30 frames. The checks stand
    // at 29 and 31 to keep rounding on the thirtieth from deciding the result.
    frames(29); // 0.2417 s of game time at half speed
    EXPECT_TRUE(kept);
    frames(2);
    EXPECT_FALSE(kept);

    SceneObject* now = make("Now", {0, 0, 0});
    auto* d2 = now->addComponent<DestroyScript>();
    now->setActive(true);
    Ref<SceneObject> soon(now);
    // A wait that isn't a number counts as no wait. Were it merely compared with the clock, each
    // comparison with NaN would be false and the object might never go.
    d2->Destroy(NAN);
    EXPECT_TRUE(soon) << "destroys wait for the end of the frame";
    frames(1);
    EXPECT_FALSE(soon);
}
