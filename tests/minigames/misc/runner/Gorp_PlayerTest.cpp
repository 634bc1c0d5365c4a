// The chain runner's head and its chain, on small worlds with real physics: a
// head with a body, a floor tagged "Floor", and a switched-off body part kept in
// the scene as the template.
#include "minigames/misc/runner/Gorp_Player.h"

#include "app/GameWorld.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"

#include <gtest/gtest.h>

using namespace sb;

namespace {

// The tests build a head on an empty scene, set its public fields, run frames and compare the
// chain, the velocity and the tap count with values worked out by hand. Entry 0 of the chain list
// is the head itself, and the entries after it are copies of a switched-off template. The fields
// that shape the start, such as beginSize, must be set before the first frame, which is when the
// chain is built. The frame time is shared with the expected values, since the follow step depends
// on it.
constexpr float kDt = 1.0f / 60;

class GorpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        scene = &engine.startEmptyScene("Runner");
        part = scene->createObject("BodyPart");
        // Switched off, the template takes no part in the scene, while its copies have to come out
        // visible.
        part->setActive(false);
    }

    // A head at `at` with a sphere and a body (gravity as asked); its chain holds itself.
    Gorp_Player* head(Vec3 at, bool gravity = true) {
        SceneObject* o = scene->createObject("Head");
        // The head is put together while switched off, so its components come alive only when the
        // shape, the body, the chain list and the template are all in place.
        o->setActive(false);
        o->transform().setPosition(at);
        o->addComponent<SphereShape>();
        auto* body = o->addComponent<RigidBody3D>();
        body->useGravity = gravity;
        auto* g = o->addComponent<Gorp_Player>();
        // The chain needs the head as its first entry: the next part is copied at the pose of the
        // last one, and an empty list leaves nothing to start from.
        g->bodyParts.push_back(&o->transform());
        g->bodyprefabs = part;
        o->setActive(true);
        return g;
    }
    SceneObject* floor(const std::string& tag) {
        SceneObject* o = scene->createObject("Ground");
        o->tag = tag;
        // The box is 1 thick, so a centre at -0.5 puts its top at height 0.
        o->transform().setPosition({0, -0.5f, 0});
        o->addComponent<BoxShape>()->size = {20, 1, 20};
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kDt);
    }
    // The release is only queued here and is taken in by the next frame. Two taps therefore need
    // at least one frame between them, or the second press would not be seen as a new one.
    void tap() {
        engine.input().queuePointer(true, {540, 960});
        frames(1);
        engine.input().queuePointer(false, {540, 960});
    }

    GameWorld world{GameWorldOptions::physicsOnly()};
    Engine& engine = world.engine();
    Scene* scene = nullptr;
    SceneObject* part = nullptr;
};

TEST_F(GorpTest, TheChainStartsAtBeginSizeWithChildrenOfTheHeadAtTheLastPartsPose) {
    // Without gravity the head stays where it was put, so the parts can be compared with a fixed
    // position.
    Gorp_Player* g = head({0, 5, 0}, false);
    g->beginSize = 4;
    frames(1);
    // The size includes the head: 4 means the head and three copies.
    ASSERT_EQ(g->bodyParts.size(), 4u);
    for (size_t i = 1; i < g->bodyParts.size(); ++i) {
        SceneTransform* p = g->bodyParts[i].get();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->parent(), &g->transform());
        EXPECT_TRUE(p->object().isVisible());
        EXPECT_TRUE(Vec3::approx(p->position(), {0, 5, 0}));
    }
    EXPECT_FALSE(part->isActiveSelf()) << "the template stays switched off";
}

TEST_F(GorpTest, AChainOfOnlyTheHeadIsLeftAloneAndBeginSizeOfOneOrLessAddsNothing) {
    for (int size : {-3, 0, 1}) {
        SCOPED_TRACE(size);
        Gorp_Player* g = head({0, 5, 0}, false);
        g->beginSize = size;
        frames(3);
        EXPECT_EQ(g->bodyParts.size(), 1u);
        EXPECT_FALSE(g->curBodyPart) << "no follow step ran";
        EXPECT_TRUE(Vec3::approx(g->transform().position(), {0, 5, 0})) << "the head is left to physics";
        // Each pass removes its own head, so the next size is tried with no other chain in the
        // scene.
        scene->destroy(&g->object());
        frames(1);
    }
}

// The fraction of the gap a part closes in one frame: speed × dt × gap / minDistance,
// never more than half. Along one line from the origin the slerp is a plain lerp.
TEST_F(GorpTest, TheFollowFractionGrowsWithTheGapAndIsLimitedToAHalf) {
    struct Case {
        float gap, speed;
    };
    // With the default minDistance of 0.25, a gap of 3 at speed 1 gives 3 / 60 / 0.25 = 0.2. A gap
    // of 7.5 gives exactly 0.5, where the limit begins, and 20 would give 1.33 and is held at 0.5.
    for (Case c : {Case{0.25f, 1}, Case{1, 1}, Case{3, 1}, Case{7.5f, 1}, Case{20, 1}, Case{1, 10}, Case{0.5f, 40}}) {
        SCOPED_TRACE("gap " + std::to_string(c.gap) + " speed " + std::to_string(c.speed));
        Gorp_Player* g = head({0, 0, 30}, false);
        g->speed = c.speed;
        g->beginSize = 2;
        frames(1);
        SceneTransform* p = g->bodyParts[1].get();
        // The part is moved after the chain has been built, so exactly one follow step acts on
        // this gap.
        p->setPosition({0, 0, 30 - c.gap});
        frames(1);
        const float closed = (p->position().z - (30 - c.gap)) / c.gap;
        const float expected = std::min(0.5f, c.speed * kDt * c.gap / g->minDistance);
        EXPECT_NEAR(closed, expected, 1e-4f);
        EXPECT_LE(closed, 0.5f + 1e-5f);
        // The field holds the gap measured before the part moved, not what is left of it.
        EXPECT_NEAR(g->dis, c.gap, 1e-4f);
        scene->destroy(&g->object());
        frames(1);
    }
}

TEST_F(GorpTest, EachPartFollowsWhereItsLeaderGotToInThisFrameOnTheSphereAboutTheOrigin) {
    Gorp_Player* g = head({4, 0, 0}, false);
    g->beginSize = 3;
    frames(1);
    SceneTransform* a = g->bodyParts[1].get();
    SceneTransform* b = g->bodyParts[2].get();
    // The part stands as far from the origin as the head, a quarter turn away. A slerp keeps it at
    // distance 4, while a straight lerp would cut the corner and bring it closer.
    a->setPositionAndRotation({0, 0, 4}, Quat::fromEuler(0, 90, 0));
    b->setPositionAndRotation({0, 0, 8}, Quat::identity());
    const Vec3 headAt = g->transform().position();
    frames(1);
    // The gap is 5.66, so the fraction is 5.66 / 60 / 0.25, about 0.38. The 0.25 and the speed of
    // 1 left out of the formula are the component's defaults, so changing those changes this
    // expectation.
    const float ta = std::min(0.5f, kDt * Vec3::distance(headAt, {0, 0, 4}) / 0.25f);
    const Vec3 aNow = Vec3::slerp({0, 0, 4}, headAt, ta);
    EXPECT_TRUE(Vec3::approx(a->position(), aNow));
    EXPECT_NEAR(a->position().length(), 4, 1e-4f) << "the part turned about the origin, on its sphere";
    EXPECT_NEAR(Quat::angle(a->rotation(), Quat::slerp(Quat::fromEuler(0, 90, 0), Quat::identity(), ta)), 0, 0.05f);
    // The leader's new place goes into this step. Followed at its old place, (0, 0, 4), it would
    // have kept the second part on the z axis.
    const float tb = std::min(0.5f, kDt * Vec3::distance(aNow, {0, 0, 8}) / 0.25f);
    EXPECT_TRUE(Vec3::approx(b->position(), Vec3::slerp({0, 0, 8}, aNow, tb)))
        << "the second part follows the first where it is now";
    // The two fields are left at the last pair of the walk: the end of the chain and its leader.
    EXPECT_EQ(g->curBodyPart.get(), b);
    EXPECT_EQ(g->PrevBodyPart.get(), a);
}

TEST_F(GorpTest, TwoQuickTapsAddTwiceTheForwardForceAndLeaveExactlyTheJumpForceUpwards) {
    Gorp_Player* g = head({0, 20, 0});
    g->jumpForce = 6;
    g->forwardForce = 2.5f;
    // The body reference is read only after a frame has run, once the component has started.
    frames(1);
    RigidBody3D& body = *g->rb;
    // Sideways and falling speed are given on purpose, so that the taps have something to drop and
    // to override.
    body.setVelocity({3, -4, 1.5f});
    frames(1);
    const float z0 = body.velocity().z;
    tap();
    EXPECT_EQ(g->jumpCount, 1);
    EXPECT_FLOAT_EQ(body.velocity().y, 6);
    // The first of these frames takes in the release, so the next tap counts as a new press.
    frames(2);
    tap();
    EXPECT_EQ(g->jumpCount, 2);
    const Vec3 v = body.velocity();
    EXPECT_FLOAT_EQ(v.x, 0) << "sideways speed is dropped";
    EXPECT_FLOAT_EQ(v.y, 6) << "the second tap sets the upward speed, it does not add to it";
    EXPECT_NEAR(v.z, z0 + 2 * 2.5f, 1e-4f) << "nothing takes forward speed away in the air";
}

TEST_F(GorpTest, LandingOnTheFloorResetsTheTapCountAndLeavingItClearsGrounded) {
    struct Case {
        const char* tag;
        bool resets;
    };
    for (Case c : {Case{"Floor", true}, Case{"Untagged", false}}) {
        SCOPED_TRACE(c.tag);
        SceneObject* ground = floor(c.tag);
        Gorp_Player* g = head({0, 3, 0});
        g->jumpForce = 5;
        g->forwardForce = 0;
        frames(1);
        tap();
        frames(1); // the release: the input takes one pointer change a frame
        tap();
        EXPECT_EQ(g->jumpCount, 2);
        // That is 2.5 seconds, long enough for both hops to end and for the ball to settle.
        frames(150); // up, down, at rest on the ground
        EXPECT_EQ(g->jumpCount, c.resets ? 0 : 2);
        // The ground without the tag carries the head just as well, yet the contact neither clears
        // the count nor sets the flag.
        EXPECT_EQ(g->grounded, c.resets);
        if (c.resets) {
            tap();
            EXPECT_EQ(g->jumpCount, 1) << "taps count from the landing";
            frames(10);
            EXPECT_FALSE(g->grounded) << "in the air after the hop";
        }
        scene->destroy(&g->object());
        scene->destroy(ground);
        frames(1);
    }
}

TEST_F(GorpTest, HoldingQGrowsTheChainByOnePartAFrame) {
    Gorp_Player* g = head({0, 5, 0}, false);
    frames(1);
    // The key is queued once and stays held over the five frames, so the chain grows from 1 to 6
    // without further events.
    engine.input().queueKey("Q", true);
    frames(5);
    EXPECT_EQ(g->bodyParts.size(), 6u);
    engine.input().queueKey("Q", false);
    frames(3);
    EXPECT_EQ(g->bodyParts.size(), 6u);
}

TEST_F(GorpTest, AddBodyPartWithoutAHeadOrTemplateAddsNothingWithOneErrorLine) {
    struct Case {
        bool emptyList, withTemplate;
        const char* field;
    };
    for (Case c : {Case{true, true, "bodyParts"}, Case{false, false, "bodyprefabs"}}) {
        SCOPED_TRACE(c.field);
        LogCapture log;
        Gorp_Player* g = head({0, 5, 0}, false);
        if (c.emptyList) g->bodyParts.clear();
        if (!c.withTemplate) g->bodyprefabs.reset();
        // The start, the held key and the direct call below all try to add a part; together they
        // may log only one line.
        g->beginSize = 3;
        frames(1);
        engine.input().queueKey("Q", true);
        frames(4);
        engine.input().queueKey("Q", false);
        g->AddBodyPart();
        EXPECT_EQ(g->bodyParts.size(), c.emptyList ? 0u : 1u);
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_EQ(log.count(LogLevel::Error, std::string("Gorp_Player.") + c.field), 1);
        scene->destroy(&g->object());
        frames(1);
    }
}

TEST_F(GorpTest, ADestroyedPartLeavesItsNeighboursAndTheRestOfTheChainFollows) {
    Gorp_Player* g = head({0, 0, 10}, false);
    g->beginSize = 4;
    frames(1);
    scene->destroy(&g->bodyParts[2]->object());
    frames(1);
    // The slot stays in the list as an empty reference, so the parts behind it keep their index.
    ASSERT_FALSE(g->bodyParts[2]);
    SceneTransform* last = g->bodyParts[3].get();
    const Vec3 before = last->position();
    // Moving this part back opens a gap to the head, so a working follow step has to show as
    // movement.
    g->bodyParts[1]->setPosition({0, 0, 5});
    frames(1);
    EXPECT_EQ(last->position(), before) << "no leader, no step";
    EXPECT_GT(g->bodyParts[1]->position().z, 5) << "the part behind the head still follows";
    g->AddBodyPart();
    // The count goes from 4 to 5 because the empty slot is still counted.
    EXPECT_EQ(g->bodyParts.size(), 5u) << "copied from the last part, which is alive";
}

TEST_F(GorpTest, AnOversizedChainAtStartIsCutToTheLimitWithOneErrorLine) {
    LogCapture log;
    Gorp_Player* g = head({0, 5, 0}, false);
    g->beginSize = 5000000;
    frames(1);
    // The limit applies to the whole list, with the head counted in.
    EXPECT_EQ(int(g->bodyParts.size()), Gorp_Player::kMaxBeginSize);
    EXPECT_EQ(log.count(LogLevel::Error, "Gorp_Player.beginSize"), 1);
}

} // namespace

namespace {

// The parts hang under the head, yet a head moving on carries none of them along:
// each part trails its leader, the gaps grow from the back and nobody rides on the head.
TEST_F(GorpTest, AHeadMovingOnLeavesItsChainTrailingBehindIt) {
    Gorp_Player* g = head({0, 5, 0}, false);
    g->beginSize = 4;
    // The head moves 0.2 a frame. A part keeps pace once 4 / 60 x gap x gap / 0.3 equals that, at
    // a gap of about 0.95 before its step and 0.75 after it, which lies between the bounds of 0.5
    // and 2 checked below.
    g->minDistance = 0.3f;
    g->speed = 4;
    frames(1);
    ASSERT_EQ(g->bodyParts.size(), 4u);
    g->rb->setVelocity({0, 0, 12}); // forward at a runner's speed, without gravity or taps
    frames(90);
    // In 1.5 seconds at speed 12 the head covers about 18, so 15 leaves room for a little damping.
    const float z = g->transform().position().z;
    EXPECT_GT(z, 15);
    for (size_t i = 1; i < g->bodyParts.size(); ++i) {
        const Vec3 at = g->bodyParts[i]->position(), leader = g->bodyParts[i - 1]->position();
        EXPECT_LT(at.z, leader.z - 0.5f) << "part " << i << " trails its leader";
        EXPECT_LT(Vec3::distance(at, leader), 2.0f) << "part " << i << " keeps up";
        EXPECT_EQ(g->bodyParts[i]->parent(), &g->transform()) << "and stays the head's child";
    }
}

} // namespace
