/*
 * Tests how a 3D rigid body behaves: falling, pushes, frozen axes, kinematic motion, compound
 * colliders, sleeping and the refusal of bad values. The usual path is to create objects through
 * the fixture's helpers, write fields or call methods on the body, advance time with steps or
 * seconds, then compare the body, its transform and the captured log. Where a step stands between
 * two lines matters: a field such as mass is taken up as the simulation advances, while a push in
 * Velocity or Impulse mode can be read back at once. The last two tests build their own Engine.
 */
#include "tests/engine/physics/PhysicsTestScene.h"

#include <cmath>
#include <functional>

namespace sb::phystest {
namespace {

using RigidBodyTest = PhysicsTest;

struct GravityCase {
    // Becomes the suffix of the test's name, so GoogleTest needs it unique and made of letters,
    // digits and underscores.
    const char* name;
    Vec3 gravity;
};

class FallTest : public PhysicsTest, public ::testing::WithParamInterface<GravityCase> {};

TEST_P(FallTest, DistanceFollowsHalfGTSquared) {
    engine.physics().gravity = GetParam().gravity;
    SceneObject* o = ball("Ball", {0, 50, 0});
    auto* rb = o->getComponent<RigidBody3D>();
    const float t = 1.0f;
    seconds(t);
    Vec3 expected = GetParam().gravity * (0.5f * t * t);
    Vec3 moved = o->transform().position() - Vec3{0, 50, 0};
    // The integrator runs 50 steps; it lands within a few per cent of the closed form.
    EXPECT_NEAR(moved.x, expected.x, 0.03f * GetParam().gravity.length() + 1e-4f);
    // The tolerance scales with gravity because the stepping error does: updating velocity before
    // position gives 9.81 * 0.02 * 0.02 * 50 * 51 / 2 = 5.00 instead of 4.905, about 1% of g and
    // inside the 3% allowed. The added 1e-4 leaves some slack when gravity is zero.
    EXPECT_NEAR(moved.y, expected.y, 0.03f * GetParam().gravity.length() + 1e-4f);
    EXPECT_NEAR(moved.z, expected.z, 0.03f * GetParam().gravity.length() + 1e-4f);
    Vec3 v = rb->velocity();
    // Speed has no such stepping error, since equal steps of g * kStep add up to g * t, so the
    // tolerance can be much tighter than the one for distance.
    EXPECT_NEAR(v.y, GetParam().gravity.y * t, 1e-3f + 1e-3f * std::fabs(GetParam().gravity.y));
    EXPECT_EQ(rb->position(), o->transform().position());
}

INSTANTIATE_TEST_SUITE_P(Gravities, FallTest,
                         ::testing::Values(GravityCase{"Earth", {0, -9.81f, 0}}, GravityCase{"Strong", {0, -30, 0}},
                                           GravityCase{"Sideways", {4, 0, -2}}, GravityCase{"None", {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidBodyTest, GravityIsReadEveryStepAndUseGravityTurnsItOff) {
    SceneObject* falling = ball("Falling", {0, 10, 0});
    SceneObject* floating = ball("Floating", {5, 10, 0});
    floating->getComponent<RigidBody3D>()->useGravity = false;
    steps(10);
    EXPECT_LT(falling->getComponent<RigidBody3D>()->velocity().y, -1.0f);
    EXPECT_EQ(floating->transform().position(), (Vec3{5, 10, 0}));

    engine.physics().gravity = {0, 20, 0};
    // Twenty-five steps at +20 add 25 * 0.02 * 20 = 10 to the y speed, enough to turn a fall of up
    // to 5 into a rise faster than 5. That can happen only if the new gravity is picked up by a
    // body already in motion.
    steps(25);
    EXPECT_GT(falling->getComponent<RigidBody3D>()->velocity().y, 5.0f);
    EXPECT_EQ(floating->transform().position(), (Vec3{5, 10, 0}));
}

struct ForceCase {
    Push mode;
    float expectedSpeed; // after one step, for force (10, 0, 0) on a 2 kg body
};

class PushKindTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(PushKindTest, ChangesVelocityAsTheModeSays) {
    engine.physics().gravity = {};
    auto* rb = ball("Ball", {0, 0, 0})->getComponent<RigidBody3D>();
    rb->mass = 2;
    // Lets the mass written above reach the simulated body before the push depends on it.
    steps(1);
    rb->addForce({10, 0, 0}, GetParam().mode);
    steps(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedSpeed, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, 0, 1e-6f);
    // Forces last one step only; instant changes are not repeated.
    steps(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedSpeed, 1e-4f);
}

// For force 10, mass 2 and a step of 0.02 s the speeds are 0.1 for Force, 0.2 for Acceleration
// (mass ignored), 5 for Impulse (no step length) and 10 for Velocity (neither mass nor step
// length).
INSTANTIATE_TEST_SUITE_P(Modes, PushKindTest,
                         ::testing::Values(ForceCase{Push::Force, 10.0f / 2 * kStep},
                                           ForceCase{Push::Acceleration, 10.0f * kStep},
                                           ForceCase{Push::Impulse, 10.0f / 2}, ForceCase{Push::Velocity, 10.0f}));

TEST_F(RigidBodyTest, TorqueAndAngularVelocityTurnTheBody) {
    engine.physics().gravity = {};
    auto* rb = box("Spinner", {0, 0, 0})->getComponent<RigidBody3D>();
    rb->addTorque({0, 3, 0}, Push::Velocity);
    // Read before any step: a Velocity push changes the spin immediately.
    EXPECT_NEAR(rb->angularVelocity().y, 3, 1e-5f);
    steps(10);
    float turned = Quat::angle(Quat::identity(), rb->rotation());
    // 3 rad/s over ten steps is 0.6 rad, about 34.4 degrees; the conversion is needed because the
    // angle is compared in degrees.
    EXPECT_NEAR(turned, 3 * 10 * kStep * kRadToDeg, 1.0f);
    EXPECT_EQ(rb->transform().rotation(), rb->rotation());
}

struct FreezeCase {
    const char* name;
    uint8_t bits;
};

class FreezeTest : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FreezeTest, FrozenAxesDoNotMoveOrTurn) {
    ground();
    SceneObject* o = box("Box", {0, 3, 0});
    auto* rb = o->getComponent<RigidBody3D>();
    rb->setConstraints(GetParam().bits);
    EXPECT_EQ(rb->constraints(), GetParam().bits);
    steps(1);
    // The start is taken after one step, so whatever the box did before the pushes is left out of
    // the comparison.
    const Vec3 start = o->transform().position();
    const Quat startRotation = o->transform().rotation();
    rb->addForce({2, 2, 2}, Push::Velocity);
    rb->addTorque({3, 3, 3}, Push::Velocity);
    // The step count matters for a free y axis. With gravity of 9.81 the upward push of 2 brings
    // the box back to its starting height after about 18 steps, where the check for movement would
    // fail; by step 30 it is well below.
    steps(30);
    const uint8_t c = GetParam().bits;
    Vec3 now = o->transform().position();
    for (int axis = 0; axis < 3; ++axis) {
        // Shifting the X flag by 0, 1 or 2 yields the X, Y or Z flag, so the loop depends on the
        // three position bits being adjacent and in that order. The rotation bits are used in the
        // same way below.
        if (c & (FreezePositionX << axis)) {
            EXPECT_EQ(now[axis], start[axis]) << "axis " << axis;
        } else {
            EXPECT_GT(std::fabs(now[axis] - start[axis]), 0.05f) << "axis " << axis;
        }
        if (c & (FreezeRotationX << axis)) {
            EXPECT_NEAR(rb->angularVelocity()[axis], 0, 1e-6f) << "axis " << axis;
        }
    }
    // An exact rotation match is demanded only when all three rotation bits are set; with one axis
    // frozen the box still turns about the others, so the else branch expects a visible turn.
    if ((c & FreezeRotation) == FreezeRotation) {
        EXPECT_EQ(o->transform().rotation(), startRotation);
    } else {
        EXPECT_GT(Quat::angle(startRotation, o->transform().rotation()), 5.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, FreezeTest,
                         ::testing::Values(FreezeCase{"None", FreezeNone}, FreezeCase{"PositionY", FreezePositionY},
                                           FreezeCase{"PositionXZ", FreezePositionX | FreezePositionZ},
                                           FreezeCase{"Rotation", FreezeRotation},
                                           FreezeCase{"RotationXAndPositionZ", FreezeRotationX | FreezePositionZ}),
                         [](const auto& info) { return std::string(info.param.name); });

// A held object: its own flags plus frozen turning while held, its own flags back on
// release (as the grab controls do). What was free before is free again.
TEST_F(RigidBodyTest, FlagsSetWhileMovingActAtOnceAndTheSavedValueRestoresTheBody) {
    const struct {
        const char* name;
        uint8_t own;
    } cases[] = {
        {"none", FreezeNone},
        {"position Y", FreezePositionY},
        {"turn Y and position Z", FreezeRotationY | FreezePositionZ},
        {"all position", FreezePosition},
    };
    engine.physics().gravity = {};
    for (const auto& c : cases) {
        SceneObject* o = box(c.name, {0, 0, 0});
        auto* rb = o->getComponent<RigidBody3D>();
        rb->setConstraints(c.own);
        steps(1);
        const uint8_t saved = rb->constraints();
        ASSERT_EQ(saved, c.own) << c.name;

        // Held: turning frozen at once; a spin given now is dropped on every axis.
        rb->setConstraints(saved | FreezeRotation);
        rb->setAngularVelocity({2, 2, 2});
        // No step has run since the spin was set, so this is the rotation the ten held steps must
        // preserve exactly.
        const Quat heldRotation = o->transform().rotation();
        steps(10);
        EXPECT_EQ(o->transform().rotation(), heldRotation) << c.name;
        EXPECT_EQ(rb->angularVelocity(), Vec3::zero()) << c.name;

        // Released: exactly the saved value, and the axes it leaves free move again.
        rb->setConstraints(saved);
        EXPECT_EQ(rb->constraints(), c.own) << c.name;
        const Vec3 before = o->transform().position();
        rb->setVelocity({1, 1, 1});
        // The spin is about Y alone, so the FreezeRotationY bit by itself decides whether the body
        // turns. Ten steps give about 34 degrees of turn and 0.2 units of travel, clear of the
        // limits of 5 degrees and 0.1.
        rb->setAngularVelocity({0, 3, 0});
        steps(10);
        const Vec3 moved = o->transform().position() - before;
        for (int axis = 0; axis < 3; ++axis) {
            if (c.own & (FreezePositionX << axis)) {
                EXPECT_EQ(moved[axis], 0) << c.name << " axis " << axis;
            } else {
                EXPECT_GT(moved[axis], 0.1f) << c.name << " axis " << axis;
            }
        }
        const bool turnsAboutY = !(c.own & FreezeRotationY);
        // Comparing the two booleans checks both directions: a free body must turn and a frozen
        // one must not.
        EXPECT_EQ(Quat::angle(heldRotation, o->transform().rotation()) > 5.0f, turnsAboutY) << c.name;
        // The next case creates its box at the same origin, so this one has to be gone first or
        // the two would overlap and push each other.
        scene->destroy(o);
        steps(1);
    }
}

TEST_F(RigidBodyTest, BitsAboveTheSixAxesAreDropped) {
    auto* rb = box("Box", {0, 0, 0})->getComponent<RigidBody3D>();
    // 0xff sets all eight bits of the uint8_t, two more than there are axes to freeze; reading
    // back must give just the six.
    rb->setConstraints(0xff);
    EXPECT_EQ(rb->constraints(), FreezeAll);
}

TEST_F(RigidBodyTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    ground();
    SceneObject* pusher = box("Pusher", {-3, 0.5f, 0});
    auto* kin = pusher->getComponent<RigidBody3D>();
    kin->isKinematic = true;
    SceneObject* target = box("Target", {0, 0.5f, 0});
    steps(5);
    EXPECT_EQ(pusher->transform().position(), (Vec3{-3, 0.5f, 0})); // no gravity on it
    for (int i = 0; i < 60; ++i) {
        // One small move per step, 60 * 0.05 = 3 in all, takes the pusher from x = -3 to x = 0. A
        // single jump would not sweep through the space before the target.
        pusher->transform().translate({0.05f, 0, 0}, true);
        steps(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 0, 1e-4f);
    // With unit boxes and the pusher ending at x = 0, the target's centre must be about 1 away;
    // 0.8 leaves some slack.
    EXPECT_GT(target->transform().position().x, 0.8f); // shoved ahead of the pusher
    // The speed is derived from the transform's movement: 0.05 per 0.02 s step is 2.5.
    EXPECT_NEAR(kin->velocity().x, 0.05f / kStep, 0.01f);
}

TEST_F(RigidBodyTest, MovePositionTravelsKinematicAndPlacesDynamicKeepingVelocity) {
    ground();
    auto* kin = box("Kinematic", {-3, 0.5f, 0})->getComponent<RigidBody3D>();
    kin->isKinematic = true;
    SceneObject* target = box("Target", {0, 0.5f, 0});
    for (int i = 1; i <= 60; ++i) {
        // Targets are absolute, not offsets, and one is given per step; at i = 60 the target is x
        // = 0, the same journey as in the test above.
        kin->movePosition({-3 + 0.05f * float(i), 0.5f, 0});
        steps(1);
    }
    EXPECT_NEAR(kin->transform().position().x, 0, 1e-4f);
    EXPECT_GT(target->transform().position().x, 0.8f);

    auto* faller = ball("Faller", {10, 20, 0})->getComponent<RigidBody3D>();
    steps(10);
    float fallSpeed = faller->velocity().y;
    // A dynamic body is placed at the target rather than travelling there. Its current height is
    // passed back in, so just x and z change and the fall can be followed across the move.
    faller->movePosition({12, faller->position().y, 3});
    steps(1);
    EXPECT_NEAR(faller->position().x, 12, 1e-4f);
    EXPECT_NEAR(faller->position().z, 3, 1e-4f);
    EXPECT_LT(faller->velocity().y, fallSpeed); // kept falling, a little faster
}

TEST_F(RigidBodyTest, ChildCollidersJoinTheParentBody) {
    ground();
    SceneObject* parent = scene->createObject("Table");
    parent->transform().setPosition({0, 3, 0});
    auto* rb = parent->addComponent<RigidBody3D>();
    SceneObject* legs[2] = {scene->createObject("LegA", &parent->transform()),
                            scene->createObject("LegB", &parent->transform())};
    legs[0]->transform().setLocalPosition({-1, -0.5f, 0});
    legs[1]->transform().setLocalPosition({1, -0.5f, 0});
    // Each leg is 1 high and centred 0.5 below the table's origin, so its foot is at -0.5 - 0.5 =
    // -1 and the origin comes to rest at y = 1. The table has no collider of its own.
    for (SceneObject* leg : legs) leg->addComponent<BoxShape>()->size = {0.5f, 1, 0.5f};
    seconds(3);
    // The legs carry the body: its origin rests half a leg above the ground, upright.
    EXPECT_NEAR(parent->transform().position().y, 1.0f, 0.05f);
    EXPECT_LT(Quat::angle(Quat::identity(), parent->transform().rotation()), 2.0f);
    EXPECT_EQ(legs[0]->getComponent<BoxShape>()->attachedBody(), rb);

    // Taken off the body, a leg becomes a static collider and the body tips over.
    legs[1]->transform().setParent(nullptr);
    seconds(2);
    EXPECT_EQ(legs[1]->getComponent<BoxShape>()->attachedBody(), nullptr);
    // The remaining leg spans x from -1.25 to -0.75, which leaves nothing under the body's origin
    // at x = 0.
    EXPECT_GT(Quat::angle(Quat::identity(), parent->transform().rotation()), 10.0f);
}

TEST_F(RigidBodyTest, NonFiniteValuesAreRefusedWithOneLineAndTheBodyKeepsItsState) {
    engine.physics().gravity = {};
    SceneObject* o = ball("Probe", {1, 2, 3});
    auto* rb = o->getComponent<RigidBody3D>();
    // This velocity is shared by all the cases below: each bad call must leave it at 1, which the
    // loop checks through both speed and distance.
    rb->setVelocity({1, 0, 0});
    steps(1);
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Each entry pairs a label for failure messages with one bad call. The lambdas capture by
    // reference and run inside this test, while the locals they use are still alive.
    struct Bad {
        const char* what;
        std::function<void()> call;
    } bad[] = {
        {"velocity",
         [&] {
             rb->setVelocity({nan, 0, 0});
         }},
        {"angular velocity",
         [&] {
             rb->setAngularVelocity({0, inf, 0});
         }},
        {"force",
         [&] {
             rb->addForce({0, 0, inf}, Push::Impulse);
         }},
        {"torque",
         [&] {
             rb->addTorque({nan, 0, 0});
         }},
        {"position",
         [&] {
             rb->setPosition({nan, 0, 0});
         }},
        {"move position",
         [&] {
             rb->movePosition({0, -inf, 0});
         }},
        {"explosion", [&] { rb->addExplosionForce(nan, {}, 5); }},
        {"transform",
         [&] {
             o->transform().setPosition({nan, nan, nan});
         }},
    };
    for (auto& b : bad) {
        // Cleared for each case so the counts below belong to one bad call.
        log.clear();
        Vec3 before = rb->position();
        b.call();
        // Two steps rather than one, so an error repeated every step would raise the count above
        // 1.
        steps(2);
        EXPECT_EQ(log.count(LogLevel::Error), 1) << b.what;
        EXPECT_EQ(log.count(LogLevel::Error, "Probe"), 1) << b.what;
        EXPECT_TRUE(rb->position().isFinite()) << b.what;
        EXPECT_TRUE(o->transform().position().isFinite()) << b.what;
        EXPECT_TRUE(rb->velocity().isFinite()) << b.what;
        EXPECT_NEAR(rb->velocity().x, 1, 1e-4f) << b.what;
        EXPECT_NEAR(rb->position().x, before.x + 2 * kStep, 1e-4f) << b.what;
    }

    log.clear();
    engine.physics().gravity = {0, nan, 0};
    // Gravity stays non-finite for all three steps, yet just one line about it is expected.
    steps(3);
    EXPECT_EQ(log.count(LogLevel::Error, "gravity"), 1);
    EXPECT_NEAR(rb->velocity().y, 0, 1e-6f); // the last good gravity (none) still holds
}

// Finite pushes can still add up past the largest float. Bullet then takes the
// body out of its simulation (its bounds overflow) and leaves the infinite
// velocity; the world puts the body back where it last was good, at rest and
// simulated again, and says so once.
TEST_F(RigidBodyTest, AStepThatOverflowsPutsTheBodyBackAtRest) {
    engine.physics().gravity = {};
    SceneObject* o = ball("Rocket", {1, 2, 3});
    auto* rb = o->getComponent<RigidBody3D>();
    steps(1);
    const Vec3 before = rb->position();
    // Each impulse is finite, below the largest float of about 3.4e38, but at unit mass the two
    // add up to 6e38 and the velocity becomes infinite.
    for (int i = 0; i < 2; ++i) rb->addForce({3e38f, 0, 0}, Push::Impulse);
    steps(2);
    EXPECT_EQ(log.count(LogLevel::Error, "\"Rocket\": the step gave a non-finite state"), 1);
    EXPECT_EQ(rb->position(), before);
    EXPECT_EQ(o->transform().position(), before);
    EXPECT_EQ(rb->velocity(), Vec3{});
    // Moving one step's distance again, 1 * 0.02, shows that the body is back in the simulation
    // and not merely parked at its old place.
    rb->setVelocity({1, 0, 0});
    steps(1);
    EXPECT_NEAR(rb->position().x, before.x + kStep, 1e-4f);
}

TEST_F(RigidBodyTest, NonFiniteColliderSizesAreRefusedAndTheLastGoodShapeKept) {
    SceneObject* floor = ground("Floor");
    SceneObject* b = ball("Ball", {0, 1, 0});
    seconds(1);
    // The bad sizes are written while the ball rests on the floor. If either shape were dropped
    // the ball would fall through, so its height afterwards proves that both were kept.
    floor->getComponent<BoxShape>()->size = {40, std::nanf(""), 40};
    b->getComponent<SphereShape>()->radius = INFINITY;
    seconds(1);
    EXPECT_EQ(log.count(LogLevel::Error, "\"Floor\": a BoxShape with non-finite size"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "\"Ball\": a SphereShape with non-finite size"), 1);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.02f); // both kept their shapes

    // This box is bad from the start, so it has no earlier good size to fall back on and stays out
    // of the world until it gets one.
    SceneObject* bad = box("Bad", {5, 5, 5}, {1, INFINITY, 1}, false);
    RaycastHit hit;
    EXPECT_FALSE(world.raycast({5, 10, 5}, {0, -1, 0}, hit, 4.0f));
    EXPECT_EQ(log.count(LogLevel::Error, "\"Bad\""), 1);
    bad->getComponent<BoxShape>()->size = {1, 1, 1}; // fixed: it takes part again
    // The ray reaches down to y = 4 and the mended unit box has its top at 5.5. No step runs in
    // between, so the raycast itself has to take up the new size.
    EXPECT_TRUE(world.raycast({5, 10, 5}, {0, -1, 0}, hit, 6.0f));
}

TEST_F(RigidBodyTest, BodiesBelowTheKillHeightAreReportedOnceAndStop) {
    world.setKillHeight(-20);
    SceneObject* o = ball("Lost", {0, 0, 0});
    auto* rb = o->getComponent<RigidBody3D>();
    seconds(4); // falls about 78 units
    EXPECT_EQ(log.count(LogLevel::Warning, "\"Lost\" fell below"), 1);
    float y = o->transform().position().y;
    EXPECT_LT(y, -20);
    // At 20 units down the ball falls at about 20 units per second, or 0.4 per step, so a body
    // stopped on crossing the limit ends just below -20.
    EXPECT_GT(y, -25);
    steps(20);
    EXPECT_EQ(o->transform().position().y, y);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);

    rb->setPosition({0, 5, 0}); // placed again, it is simulated again
    steps(5);
    EXPECT_LT(o->transform().position().y, 5);
}

TEST_F(RigidBodyTest, RestingBodiesFallAsleepAndWakeWhenTouched) {
    ground();
    auto* rb = box("Sleeper", {0, 0.5f, 0})->getComponent<RigidBody3D>();
    seconds(4);
    EXPECT_TRUE(rb->isSleeping());
    rb->addForce({0, 5, 0}, Push::Velocity);
    // Checked before any step: the push itself wakes the body.
    EXPECT_FALSE(rb->isSleeping());
    steps(5);
    EXPECT_GT(rb->position().y, 0.6f);

    // The box is in mid-air and still rising here, so an unchanged height over the next five steps
    // means neither gravity nor its old speed acts on a sleeping body.
    rb->sleep();
    float y = rb->position().y;
    steps(5);
    EXPECT_EQ(rb->position().y, y);
    rb->wakeUp();
    steps(5);
    // Dropping after the wake-up also shows that the upward speed is gone; had about 4 units per
    // second survived the sleep, the box would have gone on rising.
    EXPECT_LT(rb->position().y, y);
}

TEST_F(RigidBodyTest, KinematicFlagSwitchesAtOnce) {
    auto* rb = box("Crate", {0, 5, 0})->getComponent<RigidBody3D>();
    rb->isKinematic = true;
    steps(5);
    EXPECT_EQ(rb->position(), (Vec3{0, 5, 0}));
    rb->addForce({3, 0, 0}, Push::Impulse);
    EXPECT_EQ(rb->velocity(), Vec3{}); // kinematic bodies take no forces

    // Unlike the field written above, this call is followed by a push with no step between, and
    // the push already counts.
    rb->setKinematic(false);
    rb->addForce({3, 0, 0}, Push::Impulse);
    EXPECT_NEAR(rb->velocity().x, 3, 1e-5f);
    steps(10);
    // Ten steps drop the crate by 9.81 * 0.0004 * 55 = 0.22, to about 4.78, and carry it 3 * 0.2 =
    // 0.6 sideways.
    EXPECT_LT(rb->position().y, 4.9f);
    EXPECT_GT(rb->position().x, 0.5f);

    rb->setKinematic(true);
    Vec3 held = rb->position();
    steps(10);
    EXPECT_EQ(rb->position(), held);
}

TEST_F(RigidBodyTest, DestroyingABodyLeavesItsCollidersStatic) {
    ground();
    SceneObject* pillar = box("Pillar", {0, 3, 0});
    auto* rb = pillar->getComponent<RigidBody3D>();
    // Keeps the pillar hanging at y = 3 while it is still dynamic, so the height checked at the
    // end is exact.
    rb->useGravity = false;
    steps(1);
    // Destroys the component, not its object; the BoxShape stays behind.
    scene->destroy(rb);
    steps(1);
    EXPECT_EQ(pillar->getComponent<RigidBody3D>(), nullptr);
    EXPECT_EQ(pillar->getComponent<BoxShape>()->attachedBody(), nullptr);
    SceneObject* b = ball("Ball", {0, 5, 0});
    seconds(2);
    // The pillar's top is at 3.5, and the ball's radius of 0.5 puts its centre at 4.
    EXPECT_NEAR(b->transform().position().y, 4, 0.05f); // resting on the now static box
    EXPECT_EQ(pillar->transform().position(), (Vec3{0, 3, 0}));
}

TEST_F(RigidBodyTest, ShapeAndPlacementChangesAreSeenBeforeTheNextStep) {
    SceneObject* floor = ground();
    SceneObject* platform = box("Platform", {0, 1, 0}, {2, 1, 2}, false);
    SceneObject* b = ball("Ball", {0, 2, 0});
    auto* rb = b->getComponent<RigidBody3D>();
    seconds(4);
    // The ball must be asleep for the next change to prove anything: a body still awake would
    // react to a new shape in any case.
    ASSERT_TRUE(rb->isSleeping());
    EXPECT_NEAR(b->transform().position().y, 2, 0.02f);

    // The centre stays at y = 1, so the top rises from 1.5 to 2.5 and the ball's centre from 2 to
    // 3.
    platform->getComponent<BoxShape>()->size = {2, 3, 2}; // grows upwards and downwards
    seconds(1);
    EXPECT_NEAR(b->transform().position().y, 3, 0.05f);

    // A static collider moved away wakes what rests on it.
    seconds(3);
    ASSERT_TRUE(rb->isSleeping());
    platform->transform().setPosition({10, 1, 0});
    seconds(1);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
    (void)floor;
}

TEST_F(RigidBodyTest, BadMassInSettingsIsReportedAndTheLastGoodOneKept) {
    auto* rb = ball("Heavy", {0, 0, 0})->getComponent<RigidBody3D>();
    engine.physics().gravity = {};
    rb->mass = 4;
    // Makes 4 the last accepted mass, the value the refused -1 must fall back to.
    steps(1);
    rb->mass = -1;
    steps(1);
    EXPECT_EQ(log.count(LogLevel::Error, "Heavy\", RigidBody3D.mass"), 1);
    // The refused value is also replaced in the field, and the impulse below confirms the
    // simulated mass: 8 / 4 = 2.
    EXPECT_EQ(rb->mass, 4);
    rb->addForce({8, 0, 0}, Push::Impulse);
    EXPECT_NEAR(rb->velocity().x, 2, 1e-5f);
}

TEST(RigidBodyWithoutWorld, CallsAreAcceptedAndDoNothing) {
    Log::setEcho(false);
    Engine e;
    Scene& s = e.startEmptyScene();
    SceneObject* o = s.createObject("Alone");
    o->transform().setPosition({0, 5, 0});
    auto* rb = o->addComponent<RigidBody3D>();
    o->addComponent<BoxShape>();
    rb->setVelocity({1, 2, 3});
    rb->addForce({0, 100, 0}, Push::Impulse);
    rb->movePosition({9, 9, 9});
    for (int i = 0; i < 10; ++i) e.frame(kStep);
    EXPECT_EQ(o->transform().position(), (Vec3{0, 5, 0}));
    // With no world the velocity is not stored for later, so it reads as zero even after being
    // set.
    EXPECT_EQ(rb->velocity(), Vec3{});
    EXPECT_EQ(rb->world(), nullptr);
    Log::setEcho(true);
}

TEST(RigidBodyWorldLifetime, AWorldAddedLaterAdoptsTheSceneAndOneRemovedLeavesItAlone) {
    Log::setEcho(false);
    Engine e;
    Scene& s = e.startEmptyScene();
    SceneObject* o = s.createObject("Early");
    auto* rb = o->addComponent<RigidBody3D>();
    o->addComponent<SphereShape>();
    {
        PhysicsWorld w(e);
        e.addSystem(&w);
        // The scene was started before this world existed, so its activation has to be passed on
        // by hand for the world to take in the body and the shape.
        w.sceneActivated(s);
        EXPECT_EQ(rb->world(), &w);
        EXPECT_EQ(w.colliderCount(), 1);
        e.frame(kStep);
        EXPECT_LT(o->transform().position().y, 0);
    }
    EXPECT_EQ(rb->world(), nullptr);
    float y = o->transform().position().y;
    // The engine was given the address of a world that no longer exists; this frame must run
    // without it and leave the object where it was.
    e.frame(kStep);
    EXPECT_EQ(o->transform().position().y, y);
    Log::setEcho(true);
}

} // namespace
} // namespace sb::phystest
