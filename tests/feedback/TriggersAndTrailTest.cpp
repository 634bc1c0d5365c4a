// Trigger-driven effects with real physics, and the slash trail's mesh.
#include "core/SlowDownTrigger.h"
#include "core/TimeManagerScript.h"
#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "feedback/PlayParticleOnTrigger.h"
#include "feedback/SlashKit.h"

#include <gtest/gtest.h>

using namespace sb;

namespace {
// A physics-only world in which tagged boxes fall through a trigger volume. `engine` refers into
// `world`, so `world` has to be declared first.
struct TriggerWorld : ::testing::Test {
    GameWorld world{GameWorldOptions::physicsOnly()};
    Engine& engine = world.engine();
    Scene* scene = nullptr;
    void SetUp() override {
        Log::setEcho(false);
        scene = &engine.startEmptyScene();
        // Fixed here so the fall times do not depend on a default: 3 units at 10 per second
        // squared take about 0.77 s.
        engine.physics().gravity = {0, -10, 0};
    }
    // A trigger volume at the origin carrying behaviour T.
    template <class T>
    T* volume() {
        SceneObject* o = scene->createObject("Volume");
        // The object is put together while inactive, so the shape is already a trigger and the
        // behaviour is attached when they come alive together.
        o->setActive(false);
        o->addComponent<BoxShape>()->isTrigger = true;
        T* t = o->addComponent<T>();
        o->setActive(true);
        return t;
    }
    // A falling box with this tag, starting above the volume.
    void drop(const std::string& tag) {
        SceneObject* o = scene->createObject("Faller");
        o->tag = tag;
        o->transform().setPosition({0, 3, 0});
        // Kept inactive until size and body are in place, so the box enters the simulation
        // complete. The tag is set before that too, because the trigger decides by it.
        o->setActive(false);
        o->addComponent<BoxShape>()->size = {0.5f, 0.5f, 0.5f};
        o->addComponent<RigidBody3D>();
        o->setActive(true);
    }
    void seconds(double s) {
        // The count is cut down to whole frames; 1.5 s gives 90, about twice what a box needs to
        // reach the volume.
        for (int i = 0; i < int(s * 60); ++i) engine.frame(1.0 / 60);
    }
};
} // namespace

TEST_F(TriggerWorld, SlowMotionStartsOnlyForTheExactTag) {
    auto* tm = scene->createObject("Time")->addComponent<TimeManagerScript>();
    // Slow motion starts switched off, so a change of time scale can only come from the trigger.
    tm->activeSlowMo = false;
    volume<SlowDownTrigger>();
    drop("target"); // differs only in letter case
    // Long enough for the first box to reach the volume, so the unchanged time scale means its tag
    // was refused and not that it had yet to arrive.
    seconds(1.5);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
    drop("Target");
    bool slowed = false;
    // Looks after each of up to 120 frames and stops at the first slow one, so the test does not
    // depend on the exact frame of contact or on how long the slowdown lasts.
    for (int i = 0; i < 120 && !slowed; ++i) {
        engine.frame(1.0 / 60);
        slowed = engine.time().timeScale < 0.2f;
    }
    EXPECT_TRUE(slowed);
}

TEST_F(TriggerWorld, ParticlesPlayWhenTheTaggedObjectEnters) {
    SceneObject* fx = scene->createObject("Fx");
    fx->setActive(false);
    auto* emitter = fx->addComponent<ParticleEmitter>();
    // Without this the emitter would already be playing, and the first check below would fail
    // whatever the trigger did.
    emitter->playOnAwake = false;
    fx->setActive(true);
    auto* trigger = volume<PlayParticleOnTrigger>();
    // Set after the volume came alive but before any frame runs, so the trigger has its emitter
    // before the first contact.
    trigger->ps = emitter;
    drop("player");
    seconds(1.5);
    EXPECT_FALSE(emitter->isPlaying());
    drop("Player");
    seconds(1.5);
    EXPECT_TRUE(emitter->isPlaying());
}

namespace {
// A slash trail under an orthographic camera, fed through the engine's input queue. Each press or
// move runs one frame, so a point's age can be counted in calls.
struct Trail : ::testing::Test {
    Engine engine;
    SlashKit* slash = nullptr;
    void SetUp() override {
        Log::setEcho(false);
        Scene& s = engine.startEmptyScene();
        SceneObject* cam = s.createObject("Camera");
        auto* c = cam->addComponent<ViewCamera>();
        c->orthographic = true;
        // Half the view height, so the view is 2 units high and 1920 pixels map to 2 units.
        c->orthographicSize = 1;
        SceneObject* o = s.createObject("Slash", &cam->transform());
        slash = o->addComponent<SlashKit>();
        // One frame lets the trail set itself up before a test reads its viewport size or presses.
        engine.frame(1.0 / 60);
    }
    void press(Vec2 p) {
        engine.input().queuePointer(true, p);
        engine.frame(1.0 / 60);
    }
    void move(Vec2 p) {
        engine.input().queuePointerMove(p);
        engine.frame(1.0 / 60);
    }
};
} // namespace

// In a strip every second triangle is turned the other way, so its last two indices are swapped:
// 1, 2, 3 becomes 1, 3, 2. Five indices give three triangles, and fewer than three give none.
TEST(SlashStrip, TrianglesKeepOneWinding) {
    EXPECT_TRUE(SlashKit::destripifyIndices({0, 1}).empty());
    EXPECT_EQ(SlashKit::destripifyIndices({0, 1, 2, 3, 4}), (std::vector<uint32_t>{0, 1, 2, 1, 3, 2, 2, 3, 4}));
}

TEST_F(Trail, OnePointIsOneVertexAndTwoPointsMakeTheCapBodyAndTip) {
    // The view is 2 units high, and the width follows from the screen's shape: 2 * 1080 / 1920 =
    // 1.125.
    EXPECT_FLOAT_EQ(slash->viewportSize.x, 2 * 1080.0f / 1920.0f);
    press({540, 960});
    ASSERT_TRUE(slash->mesh());
    EXPECT_EQ(slash->mesh()->positions.size(), 1u);
    EXPECT_EQ(slash->mesh()->triangleCount(), 0u);
    move({540, 1200}); // far more than the minimum gap
    EXPECT_EQ(slash->record.size(), 2u);
    // Two cap vertices, two for the newest point's body and one at the tip make five, which as a
    // strip form three triangles.
    EXPECT_EQ(slash->mesh()->positions.size(), 5u);
    EXPECT_EQ(slash->mesh()->subMeshes[0], (std::vector<uint32_t>{0, 1, 2, 1, 3, 2, 2, 3, 4}));
}

TEST_F(Trail, AStillFingerLeavesNoTrail) {
    press({300, 300});
    // The finger shakes by a single pixel, too little to add a new point, so the recorded one
    // keeps its first time and ages.
    for (int i = 0; i < 20; ++i) move({300.0f + float(i % 2), 300});
    // Dragged along, never renewed, so it expires; what is left is a lone point, no ribbon.
    EXPECT_LE(slash->record.size(), 1u);
    EXPECT_EQ(slash->mesh()->triangleCount(), 0u);
}

// At half its life a point's opacity is 1 - 0.5 * 0.5 = 0.75 in Square mode and 1 - 0.5 = 0.5 in
// Linear mode.
TEST_F(Trail, FadeModesShapeWidthAndOpacity) {
    struct Case {
        SlashFadeMode mode;
        float alpha;
    } cases[] = {{SlashFadeMode::Square, 0.75f}, {SlashFadeMode::Linear, 0.5f}};
    for (auto c : cases) {
        slash->fadeMode = c.mode;
        slash->maxAge = 4.0f / 60; // the oldest point is half-way through its life two frames on
        // Points and their times are kept in two lists that belong together, so both are emptied;
        // points left from the previous mode would change the vertex count.
        slash->record.clear();
        slash->timeRecord.clear();
        press({100, 100});
        move({100, 600});
        move({100, 1100}); // the first point is now 2 frames old: half its life
        const MeshData* m = slash->mesh();
        // Walk order: cap (2), the newest body (2), the middle body (2), then the tip at the oldest.
        ASSERT_EQ(m->colors.size(), 7u);
        // The tip is the last vertex and belongs to the oldest point, the one whose age is known
        // here.
        EXPECT_NEAR(m->colors.back().a, c.alpha, 0.02f);
        // Ends the stroke so that the next mode begins with a fresh press.
        engine.input().queuePointer(false, {100, 1100});
        engine.frame(1.0 / 60);
    }
}

TEST_F(Trail, HoldingTheMouseWhileTouchedRecordsNothing) {
    // The touch is only queued; `press` then runs the frame, so touch and mouse arrive together
    // and the trail has to choose between them.
    engine.input().queueTouch(0, Touch::Phase::Began, {500, 500});
    press({400, 400});
    EXPECT_TRUE(slash->record.empty());
}
