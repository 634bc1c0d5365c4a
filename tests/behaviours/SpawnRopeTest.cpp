// Building a rope of linked parts: count, heights and names, how the parts hang
// on each other, freezing the ends, clearing it, and requests that cannot be met.
#include "behaviours/SpawnRope.h"

#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BallJoint3D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sb;

namespace {

constexpr double kStep = 0.02; // a frame of this length runs exactly one physics step

// The constructor wires a spawner that is ready to build: `part` is the template to copy, `holder`
// receives the parts, and the spawner's own position sets where they go. Each test then changes
// fields and either calls Spawn() or raises the `spawn` flag and runs a step. `engine` and
// `physics` refer into `world`, so they have to be declared after it.
class RopeTest : public ::testing::Test {
protected:
    RopeTest() {
        Log::setEcho(false);
        scene = &engine.startEmptyScene("Rope");
        holder = scene->createObject("RopeHolder");
        part = makeTemplate(true, true);
        spawner = scene->createObject("Spawner");
        rope = spawner->addComponent<SpawnRope>();
        rope->partPrefab = part;
        rope->parentObject = holder;
    }

    // A part template as a level ships it: tagged "Rope", a small ball with a body and a joint.
    SceneObject* makeTemplate(bool body, bool joint) {
        std::vector<std::unique_ptr<SceneObject>> tree;
        tree.push_back(std::make_unique<SceneObject>("RopePart"));
        SceneObject& o = *tree.back();
        // Reset finds parts by this tag, so a template without it would give ropes that can't be
        // cleared.
        o.tag = "Rope";
        if (body) o.addComponent<RigidBody3D>()->mass = 0.2f;
        o.addComponent<SphereShape>()->radius = 0.05f;
        if (joint) o.addComponent<BallJoint3D>();
        return scene->adoptTemplate(std::move(tree));
    }
    // Parts are looked up by their number among the holder's children, counting from 1. Null means
    // that there is no such part.
    SceneObject* partNamed(int n) const {
        SceneTransform* t = holder->transform().find(std::to_string(n));
        return t ? &t->object() : nullptr;
    }
    // Null both for a missing part and for a part without a body, so tests that need the part
    // assert it first.
    RigidBody3D* bodyOf(int n) const { return partNamed(n) ? partNamed(n)->getComponent<RigidBody3D>() : nullptr; }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kStep);
    }

    LogCapture log;
    GameWorld world{GameWorldOptions::physicsOnly()};
    Engine& engine = world.engine();
    PhysicsWorld& physics = *world.physics();
    Scene* scene = nullptr;
    SceneObject* holder = nullptr;
    SceneObject* part = nullptr;
    SceneObject* spawner = nullptr;
    SpawnRope* rope = nullptr;
};

} // namespace

// The count is length / partDistance with the fraction dropped: 1 / 0.21 = 4.76 gives 4 parts.
// Part k sits at height k × partDistance × the spawner's y: at y = 2, part 3 is at 3 × 0.21 × 2 =
// 1.26. A spawner below zero therefore builds downwards, and x and z are taken over as they are.
TEST_F(RopeTest, PartsAreCountedPlacedAndNamedAsTheRulesSay) {
    const struct {
        const char* what;
        int length;
        float partDistance;
        Vec3 at;
        std::vector<float> heights; // of parts "1", "2", ...
    } cases[] = {
        {"defaults at (0, 2, 0)", 1, 0.21f, {0, 2, 0}, {0.42f, 0.84f, 1.26f, 1.68f}},
        {"the height is a product, not a difference", 2, 0.5f, {1, 1, 3}, {0.5f, 1, 1.5f, 2}},
        {"the count is truncated", 1, 0.3f, {0, -1, 0}, {-0.3f, -0.6f, -0.9f}},
        {"length 0 makes no part", 0, 0.21f, {0, 2, 0}, {}},
        {"a negative length makes no part", -3, 0.21f, {0, 2, 0}, {}},
        {"a part longer than the rope", 1, 1.5f, {0, 2, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spawner->transform().setPosition(c.at);
        rope->length = c.length;
        rope->partDistance = c.partDistance;
        // Called directly, not through the flag, so the parts are checked exactly as placed,
        // before a physics step can move them.
        rope->Spawn();
        ASSERT_EQ(holder->transform().childCount(), int(c.heights.size()));
        for (int k = 1; k <= int(c.heights.size()); ++k) {
            SceneObject* p = partNamed(k);
            ASSERT_TRUE(p) << "part " << k;
            EXPECT_EQ(holder->transform().child(k - 1), &p->transform()) << "made in order";
            const Vec3 pos = p->transform().position();
            EXPECT_NEAR(pos.x, c.at.x, 1e-5f);
            EXPECT_NEAR(pos.y, c.heights[size_t(k - 1)], 1e-5f);
            EXPECT_NEAR(pos.z, c.at.z, 1e-5f);
            EXPECT_NEAR(p->transform().up().y, -1, 1e-5f) << "turned upside down";
            auto* joint = p->getComponent<BallJoint3D>();
            if (k == 1) {
                // Removing the joint waits for the end of the frame, so until then it has to be
                // disabled. The check after the next step finds it gone.
                EXPECT_FALSE(joint->enabled()) << "the first part hangs on nothing";
            } else {
                EXPECT_EQ(joint->connectedBody.get(), bodyOf(k - 1)) << "part " << k << " hangs on the one before";
            }
        }
        steps(1);
        if (!c.heights.empty()) {
            EXPECT_EQ(partNamed(1)->getComponent<BallJoint3D>(), nullptr) << "removed";
        }
        // Cleared by hand, with a step to carry out the destroys, because the next row counts the
        // holder's children and its names start again at "1".
        for (SceneTransform* t : holder->transform().children()) scene->destroy(&t->object());
        steps(1);
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(RopeTest, FrozenEndsHoldTheirPlaceWhileTheRestHangs) {
    spawner->transform().setPosition({0, 10, 0}); // parts at 2.1, 4.2, 6.3, 8.4
    rope->snapLast = true;
    rope->spawn = true;
    // The flag is served during this frame, so one step is enough for the parts to exist.
    steps(1);
    ASSERT_EQ(holder->transform().childCount(), 4);
    EXPECT_EQ(bodyOf(4)->constraints(), FreezeAll);
    EXPECT_EQ(bodyOf(1)->constraints(), FreezeNone);
    steps(100);
    // 100 steps are two seconds, long enough for a last part that wasn't frozen to drop far out of
    // the tolerance.
    EXPECT_NEAR(partNamed(4)->transform().position().y, 8.4f, 1e-4f) << "the last part holds the rope";
    // The first part swings below the others but stays on the rope: not fallen away.
    const float first = partNamed(1)->transform().position().y;
    // Part 1 is three links of 2.1 below part 4, so a taut rope puts it at 8.4 - 6.3 = 2.1. The
    // 0.2 allows for some stretch in the joints; a part that had come loose would be far lower.
    EXPECT_GT(first, 8.4f - 3 * 2.1f - 0.2f);
    EXPECT_LT(first, 8.4f);

    // snapFirt: the first part holds; without it nothing does, and the rope drops.
    for (bool snapFirst : {true, false}) {
        SCOPED_TRACE(snapFirst);
        // Reset and spawn together replace the rope from the round before, so each round starts
        // from fresh parts at their built heights.
        rope->reset = true;
        rope->spawn = true;
        rope->snapFirt = snapFirst;
        rope->snapLast = false;
        steps(1);
        ASSERT_EQ(holder->transform().childCount(), 4);
        steps(50);
        const float y = partNamed(1)->transform().position().y;
        if (snapFirst) {
            EXPECT_NEAR(y, 2.1f, 1e-4f);
        } else {
            // 50 steps are one second, in which a free fall at 9.8 covers about 4.9, so a drop of
            // 2 tells falling from sagging without relying on an exact value.
            EXPECT_LT(y, 2.1f - 2);
        }
    }
}

TEST_F(RopeTest, ResetClearsEveryRopePartAndASpawnInTheSameFrameCountsFromOne) {
    // Tagged like a part but not a child of the holder: reset goes by the tag through the scene
    // and not by the holder's children.
    SceneObject* strayRope = scene->createObject("Stray");
    strayRope->tag = "Rope";
    rope->spawn = true;
    steps(1);
    ASSERT_EQ(holder->transform().childCount(), 4);
    rope->reset = true;
    // With both flags up, the clearing has to come before the building and must not catch the new
    // parts. The other order would leave an empty holder.
    rope->spawn = true;
    steps(1);
    EXPECT_FALSE(rope->reset);
    EXPECT_FALSE(rope->spawn);
    EXPECT_EQ(scene->find("Stray"), nullptr);
    ASSERT_EQ(holder->transform().childCount(), 4) << "the old parts are gone, the new ones stay";
    for (int k = 1; k <= 4; ++k) {
        ASSERT_TRUE(partNamed(k));
        if (k > 1) {
            // Old and new parts have the same names, so the link is checked against the new body:
            // a joint tied to a part of the cleared rope would fail here.
            EXPECT_EQ(partNamed(k)->getComponent<BallJoint3D>()->connectedBody.get(), bodyOf(k - 1));
        }
    }
    rope->reset = true;
    steps(1);
    EXPECT_EQ(holder->transform().childCount(), 0);
    // The bodies have to leave the physics world too, not just the scene. One left behind could
    // still take part in collisions unseen.
    EXPECT_EQ(physics.bodyCount(), 0);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(RopeTest, ARequestThatCannotBeMetBuildsNothingWithOneErrorLine) {
    // Each row breaks a single thing and leaves the rest valid, so the field named in the error
    // can be put down to that one change. The tiny part distance is positive but asks for 1 /
    // 1e-6, a million parts.
    SceneObject* noJoint = makeTemplate(true, false);
    SceneObject* noBody = makeTemplate(false, true);
    const struct {
        const char* what;
        float partDistance;
        bool withTemplate;
        SceneObject* otherTemplate;
        bool withParent;
        const char* field;
    } cases[] = {
        {"part distance 0", 0, true, nullptr, true, "SpawnRope.partDistance"},
        {"negative part distance", -0.21f, true, nullptr, true, "SpawnRope.partDistance"},
        {"part distance not a number", NAN, true, nullptr, true, "SpawnRope.partDistance"},
        {"a part distance that gives too many parts", 1e-6f, true, nullptr, true, "SpawnRope.partDistance"},
        {"no template", 0.21f, false, nullptr, true, "SpawnRope.partPrefab"},
        {"a template without a joint", 0.21f, true, noJoint, true, "SpawnRope.partPrefab"},
        {"a template without a body", 0.21f, true, noBody, true, "SpawnRope.partPrefab"},
        {"no parent", 0.21f, true, nullptr, false, "SpawnRope.parentObject"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, so that the count of one error below belongs to this row alone.
        log.clear();
        rope->partDistance = c.partDistance;
        // Null when the row has no template, otherwise the faulty one if the row names it, and the
        // good one in the remaining rows.
        rope->partPrefab = c.withTemplate ? (c.otherTemplate ? c.otherTemplate : part) : nullptr;
        rope->parentObject = c.withParent ? holder : nullptr;
        rope->spawn = true;
        // The first step serves the request; the other two would show a flag that stayed up, as a
        // second error line.
        steps(3);
        EXPECT_EQ(holder->transform().childCount(), 0);
        EXPECT_FALSE(rope->spawn) << "the request is served, and not again";
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        // Together with the total of one above, this shows that the single error is the one naming
        // the expected field.
        EXPECT_EQ(log.count(LogLevel::Error, c.field), 1);
    }
}

TEST(RopeSceneData, ARopeRequestedInSceneDataIsBuiltOnTheFirstFrame) {
    Log::setEcho(false);
    LogCapture log;
    GameWorldOptions options = GameWorldOptions::physicsOnly();
    options.dataDir = std::string(SB_SOURCE_DIR) + "/tests/behaviours/fixtures";
    GameWorld world(options);
    Engine& engine = world.engine();
    engine.setBuildList({{"scenes/Rope.json", "Rope"}});
    ASSERT_TRUE(engine.startScene(0));
    // Nothing in the test raises the flag: the request comes from the scene file, and one frame
    // must be enough to serve it.
    engine.frame(0.02);
    SceneObject* holder = engine.activeScene()->find("RopeHolder");
    ASSERT_TRUE(holder);
    ASSERT_EQ(holder->transform().childCount(), 4); // 1 / 0.25
    SceneObject* last = &holder->transform().child(3)->object();
    EXPECT_EQ(last->name, "4");
    EXPECT_EQ(last->tag, "Rope");
    // Height is the spawner's y × part distance × number: 5 × 0.25 × 4 = 5. The division 1 / 0.25
    // is exact, so dropping the fraction can't lose a part here.
    EXPECT_NEAR(last->transform().position().y, 5 * 0.25f * 4, 1e-4f);
    EXPECT_EQ(last->getComponent<RigidBody3D>()->constraints(), FreezeAll);
    // Two seconds of physics: the frozen last part must still be at its built height of 5.
    for (int i = 0; i < 100; ++i) engine.frame(0.02);
    EXPECT_NEAR(last->transform().position().y, 5, 1e-4f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}
