/*
 * Steps a RagdollBlender through real engine frames and checks both of its switches: from the
 * animation to free physics bodies, and back through a get-up pose to the animation. The fixture
 * owns the engine, the physics world and a ground whose top is at height 0, and the rig tests add
 * their character to that scene. They run two frames before the first switch, then call setRagdoll
 * and read poses, velocities and the captured log. Many checks run straight after a switch, before
 * another frame, so that they see what the switch itself did. The last test leaves the fixture
 * aside and checks how scene files describing such characters are validated.
 */
#include "tests/engine/ragdoll/RagdollRig.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/BallJoint3D.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/HingeJoint3D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sb::ragtest {
namespace {

// At this step 60 frames are one second, so the frame counts below read as times: 15 is a quarter
// of a second, 240 is four seconds.
constexpr float kFrame = 1.0f / 60;
constexpr float kPower = 600; // explosion force that throws the rig a few metres

// Rounding can leave the dot product of two unit vectors just above 1, where acos gives NaN, so it
// is clamped first. The factor turns radians into degrees. Neither vector may be zero, since both
// are normalized.
float degreesBetween(Vec3 a, Vec3 b) {
    float c = Vec3::dot(a.normalized(), b.normalized());
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.29578f;
}

// The member order matters: the log capture is built before the engine and outlives it, and the
// world comes after the engine because it is constructed from it.
class RagdollBlenderTest : public ::testing::Test {
protected:
    RagdollBlenderTest() {
        Log::setEcho(false);
        engine.addSystem(&world);
        scene = &engine.startEmptyScene("Ragdoll");
        engine.physics().gravity = {0, -9.81f, 0};
        // The box is 1 thick and centred at -0.5, which puts its top at y = 0. The height checks
        // on the hips and the root count from there.
        SceneObject* ground = scene->createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxShape>()->size = {60, 1, 60};
    }
    ~RagdollBlenderTest() override { Log::setEcho(true); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    // Every joint of the character with the gap between its two anchors in the world.
    static std::vector<float> anchorGaps(const RagdollBlender& r) {
        // The result has one entry for each connected joint, not for each part, so its indexes do
        // not match part indexes. An anchor is local to its own body, so both are taken to world
        // space before they are compared; a joint that holds gives a gap near 0.
        std::vector<float> gaps;
        for (int i = 0; i < r.partCount(); ++i) {
            const SceneObject& o = r.part(i)->object();
            for (const auto& b : o.behaviours()) {
                // The cast to the common base finds ball joints and hinges alike. A joint without
                // a connected body is passed over, as it has no second body to measure against.
                auto* j = dynamic_cast<Joint3D*>(b.get());
                if (!j || !j->connectedBody) continue;
                Vec3 own = o.transform().transformPoint(j->anchor);
                Vec3 other = j->connectedBody->transform().transformPoint(j->connectedAnchor);
                gaps.push_back(Vec3::distance(own, other));
            }
        }
        return gaps;
    }
    static Vec3 pos(const RigidBody3D* rb) { return rb->transform().position(); }

    LogCapture log;
    Engine engine;
    PhysicsWorld world{engine};
    Scene* scene = nullptr;
};

TEST_F(RagdollBlenderTest, OffThePartsAreKinematicAndFollowTheAnimation) {
    RagdollBlender* r = buildRig(*scene, "Guy", {0, 0, 0});
    frames(2);
    ASSERT_EQ(r->partCount(), kRigParts);
    for (int i = 0; i < r->partCount(); ++i) EXPECT_TRUE(r->part(i)->isKinematic) << r->part(i)->object().name;
    SceneObject* arm = scene->find("Guy/Hips/Spine/UpperArmL");
    ASSERT_TRUE(arm);
    Quat before = arm->transform().rotation();
    // In this quarter of a second a freely falling body would drop about 0.3 (half of 9.81 times
    // 0.25 squared), far outside the 0.05 allowed for the hips below.
    frames(15);
    EXPECT_GT(Quat::angle(before, arm->transform().rotation()), 5) << "the idle swings the arm";
    EXPECT_NEAR(pos(r->part(0)).y, kRigHipsHeight, 0.05f) << "animated parts do not fall";
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(RagdollBlenderTest, OnThePartsStartWithTheSpeedTheyWereMovingAt) {
    RagdollBlender* r = buildRig(*scene, "Guy", {0, 0, 0});
    frames(2);
    // Carry the whole animated character along X at 3 units/s, then let go.
    for (int i = 0; i < 20; ++i) {
        // Each step moves the root 3 / 60 = 0.05 before the frame runs, so the parts below it are
        // carried 0.05 per frame, which is 3 units/s. The swing of the idle comes on top, hence
        // the wide tolerance of 0.4 on the velocities.
        r->transform().translate({3 * kFrame, 0, 0}, true);
        frames(1);
    }
    AnimController* anim = r->object().getComponent<AnimController>();
    // No frame runs between this switch and the velocity checks, so gravity and contacts have not
    // yet changed what the parts were given.
    r->setRagdoll(true);
    EXPECT_TRUE(r->isRagdoll());
    EXPECT_FALSE(anim->enabled()) << "the animation stops";
    for (int i = 0; i < r->partCount(); ++i) {
        RigidBody3D* rb = r->part(i);
        EXPECT_FALSE(rb->isKinematic);
        EXPECT_NEAR(rb->velocity().x, 3, 0.4f) << rb->object().name;
    }
    // The swinging arm also turns as it did.
    EXPECT_GT(scene->find("Guy/Hips/Spine/UpperArmL")->getComponent<RigidBody3D>()->angularVelocity().length(), 0.1f);
    frames(30);
    EXPECT_LT(pos(r->part(0)).y, kRigHipsHeight - 0.1f) << "the ragdoll slumps under gravity";
}

TEST_F(RagdollBlenderTest, OnKeepsEveryPartOnItsJointAndWithinItsLimits) {
    RagdollBlender* r = buildRig(*scene, "Guy", {0, 0, 0});
    frames(2);
    r->setRagdoll(true);
    // A blast beside the feet, as a bomb gives.
    for (int i = 0; i < r->partCount(); ++i) r->part(i)->addExplosionForce(kPower, {-0.8f, 0.2f, 0.3f}, 4);
    // Worst over the flight, and over the last second once the character lies still.
    float worstGap = 0, worstSwing = 0, worstHinge = 0, restSwing = 0, restHinge = 0;
    for (int f = 0; f < 240; ++f) {
        frames(1);
        // Zeroing after the frame but before measuring makes the rest values cover f = 180 to 239,
        // the last 60 of the 240 frames. The flight values are kept from the start.
        if (f == 180) restSwing = restHinge = 0;
        for (float g : anchorGaps(*r)) worstGap = std::max(worstGap, g);
        for (int i = 0; i < r->partCount(); ++i) {
            const SceneObject& o = r->part(i)->object();
            const SceneTransform* parent = &o.transform().parent()->object().transform();
            // Taking out the parent's rotation leaves only the bend at the joint, so a character
            // tumbling as a whole counts for nothing. Each part needs a parent transform for this,
            // which for the hips is the character's root.
            Quat relative = parent->rotation().inverse() * o.transform().rotation();
            if (auto* ball = o.getComponent<BallJoint3D>()) {
                // The bone's axis, seen from the part above, against where it was at rest.
                float swing = degreesBetween(relative * ball->twistAxis, ball->twistAxis);
                // Only the part beyond the limit counts: with a limit of 40, a swing of 45 gives
                // 5, while a swing of 30 gives -10 and loses to the starting 0.
                worstSwing = std::max(worstSwing, swing - ball->swingLimit);
                restSwing = std::max(restSwing, swing - ball->swingLimit);
            }
            if (auto* h = o.getComponent<HingeJoint3D>()) {
                Vec3 e = relative.euler();
                // Angles above 180 are folded to negative ones so that they compare with a signed
                // range: 350 becomes -10. With a minAngle of 0 that is 10 degrees past the lower
                // end, where the raw 350 would look far past the upper one.
                float bend = e.x > 180 ? e.x - 360 : e.x;
                worstHinge = std::max({worstHinge, h->minAngle - bend, bend - h->maxAngle});
                restHinge = std::max({restHinge, h->minAngle - bend, bend - h->maxAngle});
            }
        }
    }
    EXPECT_GT(Vec3::distance(pos(r->part(0)), {0, kRigHipsHeight, 0}), 1) << "the push threw the character";
    EXPECT_LT(worstGap, 0.06f) << "no part came off its joint";
    // Bullet's limits are soft: a limb hit hard swings a little past and is pulled back.
    EXPECT_LT(worstSwing, 20) << "degrees past a ball joint's cone";
    EXPECT_LT(worstHinge, 20) << "degrees past a hinge's range";
    EXPECT_LT(restSwing, 3) << "degrees past a ball joint's cone at rest";
    EXPECT_LT(restHinge, 3) << "degrees past a hinge's range at rest";
}

TEST_F(RagdollBlenderTest, OffBlendsSmoothlyToTheGetUpPoseThenTheAnimationPlaysOn) {
    const float blend = 0.5f;
    RagdollBlender* r = buildRig(*scene, "Guy", {0, 0, 0}, blend);
    AnimController* anim = r->object().getComponent<AnimController>();
    frames(2);
    r->setRagdoll(true);
    for (int i = 0; i < r->partCount(); ++i) r->part(i)->addForce({600, 400, 0}, Push::Force);
    frames(150); // thrown, landed and come to rest
    const int n = r->partCount();
    // `start` stays fixed as the pose the blend leaves from, while `previous` moves on every frame
    // to measure single steps. Part 0 is the hips.
    std::vector<Vec3> start(static_cast<size_t>(n)), previous(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) start[size_t(i)] = previous[size_t(i)] = pos(r->part(i));
    const Vec3 landed = start[0];

    // The root moves under the hips in this call although the parts hang below it in the
    // hierarchy. Their world positions must survive that move, which the loop over the parts
    // checks before a frame runs.
    r->setRagdoll(false);
    EXPECT_FALSE(r->isRagdoll());
    EXPECT_TRUE(r->isBlending());
    // The character now stands where its hips came down, on the ground.
    EXPECT_NEAR(r->transform().position().x, landed.x, 1e-3f);
    EXPECT_NEAR(r->transform().position().z, landed.z, 1e-3f);
    EXPECT_NEAR(r->transform().position().y, 0, 0.02f);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(r->part(i)->isKinematic);
        EXPECT_LT(Vec3::distance(pos(r->part(i)), start[size_t(i)]), 1e-4f) << "no jump at the switch";
    }
    std::vector<Vec3> target(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) target[size_t(i)] = r->getUpPosition(i);
    EXPECT_NEAR(target[0].y, kRigGetUpHipsHeight, 0.02f) << "the get-up pose lies low";

    // Smoothstep moves at most 1.5 times the average speed of the blend.
    const int blendFrames = int(std::ceil(blend / kFrame));
    float worstExcess = -1;
    for (int f = 0; f < blendFrames; ++f) {
        frames(1);
        for (int i = 0; i < n; ++i) {
            Vec3 p = pos(r->part(i));
            // The average step is the whole distance times kFrame / blend. A part 0.6 from its
            // target may thus move 0.6 * 1.5 / 30 = 0.03 in one frame, plus a little for rounding.
            float allowed = Vec3::distance(start[size_t(i)], target[size_t(i)]) * 1.5f * kFrame / blend + 1e-4f;
            worstExcess = std::max(worstExcess, Vec3::distance(p, previous[size_t(i)]) - allowed);
            previous[size_t(i)] = p;
        }
    }
    EXPECT_LE(worstExcess, 0) << "a part jumped further than the blend moves it";
    EXPECT_FALSE(r->isBlending());
    for (int i = 0; i < n; ++i)
        EXPECT_LT(Vec3::distance(pos(r->part(i)), target[size_t(i)]), 1e-3f) << r->part(i)->object().name;
    // The head, which the get-up does not animate, is back in its rest pose on the spine.
    EXPECT_LT(Quat::angle(scene->find("Guy/Hips/Spine/Head")->transform().localRotation(), Quat::identity()), 0.5f);
    EXPECT_TRUE(anim->enabled());
    EXPECT_TRUE(anim->isInState("GetUp"));
    // 70 frames are about 1.17 s, longer than the one-second get-up, so the controller must have
    // moved on to the idle by then.
    frames(70);
    EXPECT_TRUE(anim->isInState("Idle")) << "the get-up plays on into the idle";
    EXPECT_NEAR(pos(r->part(0)).y, kRigHipsHeight, 0.05f) << "standing again";
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(RagdollBlenderTest, TheSwitchIsIdempotent) {
    RagdollBlender* r = buildRig(*scene, "Guy", {0, 0, 0}, 0.5f);
    frames(2);
    r->setRagdoll(false); // already off: nothing happens
    EXPECT_FALSE(r->isBlending());

    r->setRagdoll(true);
    r->part(0)->addForce({0, 3000, 0}, Push::Force);
    frames(5);
    // After the push and five frames the hips move differently from how the animation moved them,
    // so a second start would show up as a changed velocity. No frame runs before the comparison,
    // which can therefore be exact.
    Vec3 v = r->part(0)->velocity();
    r->setRagdoll(true); // already on: velocities are not replaced
    EXPECT_EQ(r->part(0)->velocity(), v);
    frames(120);

    r->setRagdoll(false);
    // The blend lasts 30 frames. The repeated call comes after 15; at 16 the blend must still run
    // and at 32 it must be over. Had the call restarted it, only 17 frames would have passed by
    // then and it would still be blending.
    frames(15);
    Vec3 halfway = pos(r->part(0));
    r->setRagdoll(false); // already blending back: the blend is not restarted
    frames(1);
    EXPECT_TRUE(r->isBlending());
    frames(15);
    EXPECT_FALSE(r->isBlending()) << "the blend ends on its first schedule";
    EXPECT_GT(Vec3::distance(halfway, r->getUpPosition(0)), 0.0f);

    // On again from the animation, and off again: a second trip works like the first.
    r->setRagdoll(true);
    frames(60);
    r->setRagdoll(false);
    int blendFrames = 0;
    // The cap of 60 keeps the test from hanging if the blend never ends; the check below then
    // fails instead. It allows one frame more than the 30 expected.
    while (r->isBlending() && blendFrames < 60) {
        frames(1);
        ++blendFrames;
    }
    EXPECT_LE(blendFrames, 31);
    EXPECT_LT(Vec3::distance(pos(r->part(0)), r->getUpPosition(0)), 1e-3f);
}

TEST_F(RagdollBlenderTest, AFallenRagdollThatLiesStillRaisesOnRestOnce) {
    RagdollBlender* r = buildRig(*scene, "Guy", {0, 0, 0});
    r->restTime = 0.5f;
    int rests = 0;
    r->onRest.addListener([&] { ++rests; });
    frames(2);
    r->setRagdoll(true);
    for (int i = 0; i < r->partCount(); ++i) r->part(i)->addExplosionForce(kPower, {-0.8f, 0.2f, 0.3f}, 4);
    // 20 frames are a third of a second, less than the restTime of 0.5, so the event cannot be due
    // yet. The 400 frames that follow give time to land and then lie still for many times
    // restTime, which would reveal an event raised repeatedly.
    frames(20);
    EXPECT_EQ(rests, 0) << "still flying";
    frames(400);
    EXPECT_EQ(rests, 1);
    // Up again and down again: a new fall raises it again.
    r->setRagdoll(false);
    // 40 frames outlast the default blend of 30, so the second fall starts from the animation and
    // not from the middle of a blend.
    frames(40);
    r->setRagdoll(true);
    frames(400);
    EXPECT_EQ(rests, 2);
}

TEST_F(RagdollBlenderTest, AMissingGetUpStateLeavesThePartsWhereTheyLieWithOneErrorLine) {
    RagdollBlender* r = buildRig(*scene, "Guy", {0, 0, 0});
    r->getUpState = "Cartwheel";
    frames(2);
    // Two trips show that the missing state is reported once for the character and not at each
    // switch. Without a pose to blend to, the switch makes the parts kinematic at once and leaves
    // them in place.
    for (int trip = 0; trip < 2; ++trip) {
        r->setRagdoll(true);
        frames(90);
        Vec3 lying = pos(r->part(0));
        r->setRagdoll(false);
        EXPECT_FALSE(r->isBlending());
        EXPECT_TRUE(r->part(0)->isKinematic);
        EXPECT_LT(Vec3::distance(pos(r->part(0)), lying), 1e-4f);
        frames(2);
    }
    EXPECT_TRUE(r->object().getComponent<AnimController>()->enabled()) << "the animation plays on";
    EXPECT_EQ(log.count(LogLevel::Error, "Cartwheel"), 1);
}

TEST_F(RagdollBlenderTest, ACharacterWithoutBodiesIsSkippedWithOneErrorLine) {
    SceneObject* statue = scene->createObject("Statue");
    scene->createObject("Arm", &statue->transform());
    auto* r = statue->addComponent<RagdollBlender>();
    // Neither object has a RigidBody3D, so there are no parts to switch. Frames and both switches
    // follow to show that none of them adds a second error; the last two counts together prove
    // that the single line names the statue.
    frames(2);
    r->setRagdoll(true);
    frames(2);
    r->setRagdoll(false);
    frames(2);
    EXPECT_EQ(r->partCount(), 0);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Statue"), 1);
}

TEST(RagdollDataTest, TheValidatorChecksTheCharacterDescription) {
    LogCapture log;
    auto result =
        readSceneFile(nullptr, std::string(SB_SOURCE_DIR) + "/tests/engine/ragdoll/fixtures", "BadRagdoll.json", 1);
    EXPECT_FALSE(result.scene);
    std::vector<std::string> reasons;
    for (auto& p : result.problems) reasons.push_back(p.path + ": " + p.reason);
    // Matches a piece of text anywhere in the joined path and reason, so the checks do not depend
    // on the order of the problems or their full wording.
    auto has = [&](const std::string& needle) {
        return std::any_of(reasons.begin(), reasons.end(),
                           [&](auto& s) { return s.find(needle) != std::string::npos; });
    };
    EXPECT_TRUE(has("getUpState \"Wave\" is not a state")) << ::testing::PrintToString(reasons);
    EXPECT_TRUE(has("blendTime -1")) << ::testing::PrintToString(reasons);
    EXPECT_TRUE(has("no RigidBody3D below")) << ::testing::PrintToString(reasons);
    EXPECT_TRUE(has("needs an AnimController")) << ::testing::PrintToString(reasons);
    EXPECT_TRUE(has("swingLimit 200")) << ::testing::PrintToString(reasons);
    EXPECT_TRUE(has("must be an ordered range")) << ::testing::PrintToString(reasons);
    // Six texts are looked for but only four problems are expected, because a component with
    // several wrong values puts them all in one line.
    EXPECT_EQ(result.problems.size(), 4u) << "one line per component" << ::testing::PrintToString(reasons);

    // The valid counterpart guards against a validator that rejects everything: it must load with
    // no problems at all.
    auto good =
        readSceneFile(nullptr, std::string(SB_SOURCE_DIR) + "/tests/engine/ragdoll/fixtures", "GoodRagdoll.json", 1);
    EXPECT_TRUE(good.scene);
    EXPECT_TRUE(good.problems.empty());
}

} // namespace
} // namespace sb::ragtest
