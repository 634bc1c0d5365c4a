// Grab to move under a finger pressed on the object's own collider, through the
// engine's input and pointer path, with real physics for bodies.
#include "controls/GrabObjectToMove.h"

#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"
#include "tests/controls/ControlsWorld.h"

#include <optional>
#include <vector>

using namespace sb;
using namespace sbtest;

namespace {

// Every object made by grabbed() reports its flicks into the one list here, so a test that makes
// several in turn has to clear it between them.
class Grab : public ControlsWorld {
protected:
    // A unit box with the behaviour; a body when asked.
    GrabObjectToMove* grabbed(Vec3 at, bool withBody = false, const std::string& name = "Grabbed") {
        GrabObjectToMove* g = nullptr;
        // The lambda may write to the local g because make() runs it before returning.
        make(name, at, [&](SceneObject& o) {
            if (withBody) o.addComponent<RigidBody3D>()->useGravity = false;
            o.addComponent<BoxShape>();
            g = o.addComponent<GrabObjectToMove>();
        });
        g->onFlick.addListener([this](Vec3 p) { flicks.push_back(p); });
        return g;
    }
    // Press on the object, move by `travel` pixels, hold until `heldFrames` frames
    // have passed since the press, release.
    void grabAndThrow(GrabObjectToMove* g, Vec2 travel, int heldFrames) {
        // Where the program's scripted "tap" would put the finger on this object.
        std::optional<Vec2> at = world.tapPoint(g->object().path());
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(at);
        press(*at);
        frames(1);
        moveTo(finger + travel);
        // The press frame above already counts as held, hence the - 1: 12 held frames are 1 + 11,
        // or 12 / 60 = 0.2 s. The frame after the release adds no time.
        frames(heldFrames - 1);
        release();
        frames(1);
    }
    static Vec3 pos(const GrabObjectToMove* g) { return g->transform().position(); }

    std::vector<Vec3> flicks;
};

} // namespace

TEST_F(Grab, FlickLimitsAreInclusiveAndALongHoldIsNeverAFlick) {
    const struct {
        const char* name;
        int heldFrames; // of 1/60 s
        Vec2 travel;
        bool flick;
        float sensitivity = 1;
    } cases[] = {
        {"exactly 0.2 s and exactly 150 px", 12, {90, 120}, true},
        {"one frame too long", 13, {90, 120}, false},
        {"just short of 150 px", 12, {149.9f, 0}, false},
        {"quick and far", 2, {0, -600}, true},
        {"long and very far", 40, {2000, 0}, false},
        // The travel is the finger's on the screen: the sensitivity scales where the
        // object goes, not the start of the flick.
        {"a short throw at sensitivity 2", 2, {20, 0}, false, 2},
        {"just short of 150 px at sensitivity 0.5", 12, {149.9f, 0}, false, 0.5f},
        {"exactly 150 px at sensitivity 0.5", 12, {90, 120}, true, 0.5f},
    };
    for (const auto& c : cases) {
        GrabObjectToMove* g = grabbed({0, 0, 0});
        g->sensitivity = c.sensitivity;
        frames(1);
        flicks.clear();
        grabAndThrow(g, c.travel, c.heldFrames);
        EXPECT_EQ(flicks.size(), c.flick ? 1u : 0u) << c.name;
        EXPECT_FALSE(g->isDragged) << c.name;
        EXPECT_EQ(g->touchDuration, 0) << c.name;
        EXPECT_EQ(g->mouseStartPos, Vec3::zero()) << c.name;
        scene->destroy(&g->object());
        frames(1);
    }
}

TEST_F(Grab, TheFlickCarriesThePositionAtThePressNotWhereItWasLetGo) {
    GrabObjectToMove* g = grabbed({1, 0.5f, 0});
    frames(1);
    // 384 pixels in 5 frames, about 0.083 s, pass the distance limit within the time limit. The
    // object ends at 1 + 2 = 3 while the flick still reports 1.
    grabAndThrow(g, {2 * kPixelsPerUnit, 0}, 5);
    ASSERT_EQ(flicks.size(), 1u);
    EXPECT_NEAR(flicks[0].x, 1, 1e-5f);
    EXPECT_NEAR(flicks[0].y, 0.5f, 1e-5f);
    EXPECT_NEAR(pos(g).x, 3, 1e-3f) << "it followed the finger two units right";
    EXPECT_NEAR(pos(g).y, 0.5f, 1e-5f) << "Y does not follow by default";
}

TEST_F(Grab, TheSensitivityScalesHowFarTheObjectGoes) {
    for (float sensitivity : {0.5f, 2.0f}) {
        GrabObjectToMove* g = grabbed({0, 0, 0});
        g->sensitivity = sensitivity;
        frames(1);
        grabAndThrow(g, {kPixelsPerUnit, 0}, 30); // a slow unit of finger: no flick
        EXPECT_NEAR(pos(g).x, sensitivity, 1e-3f) << "at sensitivity " << sensitivity;
        EXPECT_TRUE(flicks.empty());
        scene->destroy(&g->object());
        frames(1);
    }
}

TEST_F(Grab, WithNoAxisItStaysButHeldTimeAndTravelStillMakeAFlick) {
    GrabObjectToMove* g = grabbed({0, 0, 0});
    // Y is off by default, so switching these two off leaves no axis to follow.
    g->xAxis = g->zAxis = false;
    frames(1);
    press(screenOf({0, 0, 0}));
    frames(1);
    moveTo(finger + Vec2{300, 0});
    frames(3);
    EXPECT_EQ(pos(g), Vec3::zero());
    // The press frame and the three after it, 4 / 60 s.
    EXPECT_NEAR(g->touchDuration, 4.0f / 60, 1e-6f);
    // The two mouse positions are in screen pixels, not world units, like the flick's distance
    // limit.
    EXPECT_NEAR(g->mouseCurPos.x - g->mouseStartPos.x, 300, 1e-4f);
    release();
    frames(1);
    EXPECT_EQ(flicks.size(), 1u);
}

TEST_F(Grab, APressOffTheColliderGrabsNothing) {
    GrabObjectToMove* g = grabbed({0, 0, 0});
    frames(1);
    press(screenOf({3, 0, 0}));
    frames(1);
    // The finger slides from 3 units away onto the box, but only a press that begins on the
    // collider grabs. Had it grabbed, 576 pixels in 6 frames would have been a flick.
    moveTo(finger + Vec2{-3 * kPixelsPerUnit, 0});
    frames(5);
    EXPECT_FALSE(g->isDragged);
    EXPECT_EQ(pos(g), Vec3::zero());
    release();
    frames(1);
    EXPECT_TRUE(flicks.empty());
}

TEST_F(Grab, ATransformTargetMovesEveryFrameABodyEveryStepBothWithinBounds) {
    // Apart in Y (which does not follow), so that the two never meet at the bound.
    GrabObjectToMove* plain = grabbed({-2, 3, 0}, false, "Plain");
    GrabObjectToMove* heavy = grabbed({2, -3, 0}, true, "Heavy");
    for (GrabObjectToMove* g : {plain, heavy}) {
        g->clampXPos = true;
        g->clampXMin = -3;
        g->clampXMax = 3;
    }
    frames(1);
    auto* body = heavy->object().getComponent<RigidBody3D>();
    ASSERT_EQ(heavy->rb.get(), body);
    ASSERT_FALSE(plain->rb);

    for (GrabObjectToMove* g : {plain, heavy}) {
        const float startX = pos(g).x;
        press(screenOf(pos(g)));
        steps(1);
        ASSERT_TRUE(g->isDragged) << g->object().name;
        if (g == heavy) body->setVelocity({0, 0, 1.5f});
        // A frame too short for a physics step: only the transform target follows.
        moveTo(finger + Vec2{kPixelsPerUnit / 2, 0});
        world.frame(0.005);
        // The plain object goes from -2 to -1.5 in this frame, while the body waits at 2 until the
        // next step takes it to 2.5.
        EXPECT_NEAR(pos(g).x, g == plain ? startX + 0.5f : startX, 1e-4f) << g->object().name;
        steps(1);
        EXPECT_NEAR(pos(g).x, startX + 0.5f, 1e-4f) << g->object().name;
        // Far to the right: held at the bound after every step and frame.
        moveTo(finger + Vec2{10 * kPixelsPerUnit, 0});
        for (int i = 0; i < 5; ++i) {
            steps(1);
            EXPECT_NEAR(pos(g).x, 3, 1e-5f) << g->object().name << " step " << i;
        }
        release();
        steps(1);
    }
    // The velocity outlives the release too, unlike with DragMouseToMove, whose release sets the
    // body's linear velocity to zero.
    EXPECT_NEAR(body->velocity().z, 1.5f, 1e-3f) << "the body is placed, not pushed: its velocity is its own";
}

// The puck goes to 0 + 1 = 1, not 5 + 1 = 6, because its own starting X plays no part. It has no
// collider; the handle's box is what the finger presses.
TEST_F(Grab, AnotherTargetTravelsAsFarAsTheFingerFromTheOwnPress) {
    SceneObject* puck = make("Puck", {5, 1, 0}, [](SceneObject&) {});
    GrabObjectToMove* handle = nullptr;
    make("Handle", {0, 0, 0}, [&](SceneObject& o) {
        o.addComponent<BoxShape>();
        handle = o.addComponent<GrabObjectToMove>();
        handle->target = &puck->transform();
    });
    frames(1);
    press(screenOf({0, 0, 0}));
    frames(1);
    moveTo(finger + Vec2{kPixelsPerUnit, 0});
    frames(2);
    // The offset is taken from the own object: the target lands at the handle's press
    // position plus one unit on the axes that follow (X and Z), keeping its own Y.
    EXPECT_NEAR(puck->transform().position().x, 1, 1e-4f);
    EXPECT_NEAR(puck->transform().position().y, 1, 1e-6f);
    EXPECT_NEAR(puck->transform().position().z, 0, 1e-4f);
    EXPECT_EQ(handle->transform().position(), Vec3::zero());
    release();
    frames(1);
}

TEST_F(Grab, TheColliderHasTheDragSizeExactlyWhileHeld) {
    GrabObjectToMove* g = grabbed({0, 0, 0}, true);
    g->scaleColliderOnDrag = true;
    g->onDragColliderScale = {3, 1, 3};
    g->onFlick.removeAllListeners(); // a flick nobody listens to: the release still happens
    auto* box = g->object().getComponent<BoxShape>();
    // Set before the first frame, in which the behaviour records the size it will later restore.
    box->size = {1, 2, 1};
    frames(1);
    EXPECT_EQ(g->initialColliderScale, (Vec3{1, 2, 1}));
    EXPECT_EQ(g->col.get(), box);

    press(screenOf({0, 0, 0}));
    frames(1);
    // The drag scale replaces the size and does not multiply it: multiplied, {1, 2, 1} would have
    // become {3, 2, 3}.
    EXPECT_EQ(box->size, (Vec3{3, 1, 3})) << "from the press";
    RaycastHit hit;
    // A ray at X 1.2 misses the original box, which reaches 0.5, and hits the enlarged one, which
    // reaches 1.5.
    EXPECT_TRUE(physics.raycast({1.2f, 0, -5}, {0, 0, 1}, hit)) << "the world sees the larger box";
    moveTo(finger + Vec2{400, 0});
    frames(2);
    EXPECT_EQ(box->size, (Vec3{3, 1, 3}));
    release();
    frames(1);
    EXPECT_EQ(box->size, (Vec3{1, 2, 1})) << "back at the release";
    EXPECT_FALSE(g->isDragged);
}

TEST_F(Grab, SwitchedOffWhileHeldTheHoldEndsWithoutAFlick) {
    GrabObjectToMove* g = grabbed({0, 0, 0});
    g->scaleColliderOnDrag = true;
    g->onDragColliderScale = {2, 2, 2};
    frames(1);
    press(screenOf({0, 0, 0}));
    frames(1);
    moveTo(finger + Vec2{500, 0});
    frames(1);
    // Switching off ends the hold at once, so the flag and the collider size are checked without
    // running a frame.
    g->setEnabled(false);
    EXPECT_FALSE(g->isDragged);
    EXPECT_EQ(g->object().getComponent<BoxShape>()->size, (Vec3{1, 1, 1}));
    release();
    frames(1);
    g->setEnabled(true);
    moveTo(finger + Vec2{500, 0});
    // 500 pixels in 2 held frames would have been a flick, and a hold that survived would follow
    // this second move. Neither may happen after switching back on.
    frames(3);
    EXPECT_TRUE(flicks.empty());
    EXPECT_NEAR(pos(g).x, 500 / kPixelsPerUnit, 1e-3f) << "where it was left";
}

TEST_F(Grab, EnlargingWithoutABoxIsOneErrorLineAndTheGrabStillWorks) {
    GrabObjectToMove* g = nullptr;
    make("Ball", {0, 0, 0}, [&](SceneObject& o) {
        o.addComponent<SphereShape>();
        g = o.addComponent<GrabObjectToMove>();
        g->scaleColliderOnDrag = true;
        g->onDragColliderScale = {3, 3, 3};
    });
    frames(1);
    // Two complete grabs of one unit each, from 0 to 1 to 2, so an error logged for each grab
    // would be counted twice.
    for (int i = 0; i < 2; ++i) {
        press(screenOf(pos(g)));
        frames(1);
        EXPECT_TRUE(g->isDragged);
        moveTo(finger + Vec2{kPixelsPerUnit, 0});
        frames(2);
        release();
        frames(1);
    }
    EXPECT_NEAR(pos(g).x, 2, 1e-3f);
    EXPECT_EQ(log.count(LogLevel::Error, "GrabObjectToMove.col"), 1);
}
