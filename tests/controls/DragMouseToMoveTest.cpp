// Drag to move, under a finger moved by hand, seen through an orthographic main
// camera: 192 screen pixels are one world unit at any depth.
#include "controls/DragMouseToMove.h"

#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sb;

namespace {

// The view is 2 x orthographicSize = 10 units high on a screen of 1920 pixels, and 1920 / 10 =
// 192. Changing the camera in SetUp means changing this too.
constexpr float kPixelsPerUnit = 192;
const Vec2 kCentre{540, 960};

// The finger helpers only queue events on the engine's input; a test sees their effect after the
// next call to frames(). The last position is kept in finger, so that the release happens where
// the finger is.
class DragTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        scene = &engine.startEmptyScene("Drag");
        SceneObject* cam = scene->createObject("Main Camera");
        cam->transform().setPosition({0, 0, -10});
        auto* view = cam->addComponent<ViewCamera>();
        view->isMain = true;
        view->orthographic = true;
        view->orthographicSize = 5;
    }

    DragMouseToMove* dragged(Vec3 at, bool withBody = false) {
        SceneObject* o = scene->createObject("Dragged");
        // Kept inactive while it is put together, so that the behaviour starts with the body
        // already beside it; the test with a body checks that it was found.
        o->setActive(false);
        o->transform().setPosition(at);
        if (withBody) {
            auto* body = o->addComponent<RigidBody3D>();
            body->useGravity = false;
            o->addComponent<SphereShape>();
        }
        auto* d = o->addComponent<DragMouseToMove>();
        o->setActive(true);
        return d;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    void press(Vec2 at) {
        finger = at;
        engine.input().queuePointer(true, at);
    }
    void moveTo(Vec2 at) {
        finger = at;
        engine.input().queuePointerMove(at);
    }
    void release() { engine.input().queuePointer(false, finger); }

    // Declared before the two references below, which are bound from it: members are initialised
    // in the order of declaration.
    GameWorld world{GameWorldOptions::physicsOnly()};
    Engine& engine = world.engine();
    PhysicsWorld& physics = *world.physics();
    Scene* scene = nullptr;
    Vec2 finger;
};

Vec3 pos(const DragMouseToMove* d) { return d->transform().position(); }

} // namespace

// The press at the centre lies on neither object, and neither has a collider, yet both travel with
// the finger: -2 + 1 = -1 and 2 + 1 = 3.
TEST_F(DragTest, EveryInstanceFollowsOneDragThatHitNeither) {
    DragMouseToMove* a = dragged({-2, 1, 0});
    DragMouseToMove* b = dragged({2, -1, 3});
    frames(1);
    press(kCentre);
    frames(1);
    moveTo(kCentre + Vec2{kPixelsPerUnit, kPixelsPerUnit / 2});
    frames(60);
    // X and Z follow by default; Y stays; the finger moved one unit right and half a unit up.
    EXPECT_NEAR(pos(a).x, -1, 1e-3f);
    EXPECT_NEAR(pos(b).x, 3, 1e-3f);
    EXPECT_NEAR(pos(a).y, 1, 1e-6f);
    EXPECT_NEAR(pos(b).z, 3, 1e-3f) << "the press keeps each object's own offset";
    EXPECT_TRUE(a->isDragged && b->isDragged);
}

TEST_F(DragTest, ThePressFrameDoesNotMoveEvenWithSmoothingUnderWay) {
    DragMouseToMove* d = dragged({0, 0, 0});
    d->smoothTime = 0.3f;
    frames(1);
    press(kCentre);
    frames(1);
    moveTo(kCentre + Vec2{2 * kPixelsPerUnit, 0});
    frames(5);
    release();
    frames(1);
    // Proves that smoothing still carries speed at the release. If the object were at rest,
    // standing still in the press frame below would show nothing.
    ASSERT_GT(d->velo.sqrLength(), 0.01f) << "left moving";
    const Vec3 before = pos(d);
    press(finger);
    frames(1);
    // Compared exactly, since even a small remainder of the earlier smoothing would count as
    // movement.
    EXPECT_EQ(pos(d), before);
    moveTo(finger + Vec2{10, 0});
    frames(1);
    EXPECT_NE(pos(d), before);
}

TEST_F(DragTest, EveryReleaseRaisesOnReleaseSelectedOrNotMovingOrNot) {
    // The press is read in a frame before either object exists, so neither of them sees it begin.
    press(kCentre);
    frames(1);
    // Made while the finger is already down: never selected.
    DragMouseToMove* late = dragged({0, 0, 0});
    DragMouseToMove* still = dragged({1, 0, 0});
    still->canMove = false;
    int lateCalls = 0, stillCalls = 0;
    frames(1);
    late->OnRelease.addListener([&] { ++lateCalls; });
    still->OnRelease.addListener([&] { ++stillCalls; });
    moveTo(kCentre + Vec2{100, 0});
    frames(3);
    EXPECT_NEAR(pos(still).x, 1, 1e-6f) << "canMove false holds the object";
    release();
    frames(1);
    EXPECT_EQ(lateCalls, 1);
    EXPECT_EQ(stillCalls, 1);
    EXPECT_FALSE(late->isDragged);
}

TEST_F(DragTest, ChangingSensitivityWhileHeldResetsWithoutAJump) {
    DragMouseToMove* d = dragged({0, 0, 0});
    // Without smoothing the object is where the finger puts it in each frame, so a jump could not
    // hide in a slow approach.
    d->smoothTime = 0;
    int releases = 0;
    frames(1);
    d->OnRelease.addListener([&] { ++releases; });
    press(kCentre);
    frames(1);
    moveTo(kCentre + Vec2{kPixelsPerUnit, 0});
    frames(2);
    ASSERT_NEAR(pos(d).x, 1, 1e-3f);
    // The reset frame does nothing else: this release is not handled.
    d->sensitivity = 2;
    release();
    frames(1);
    EXPECT_EQ(releases, 0);
    EXPECT_NEAR(pos(d).x, 1, 1e-3f);
    // The release fell in the reset frame and was passed over, so the flag is still set although
    // the finger is up.
    EXPECT_TRUE(d->isDragged);
    // A new press starts again from where the object stands: 1 + 0.5 unit of finger x sensitivity
    // 2 = 2.
    press(finger);
    frames(1);
    frames(1);
    EXPECT_NEAR(pos(d).x, 1, 1e-3f) << "no jump after the reset";
    moveTo(finger + Vec2{kPixelsPerUnit / 2, 0});
    frames(2);
    EXPECT_NEAR(pos(d).x, 2, 1e-3f) << "half a unit of finger at sensitivity 2";
}

TEST_F(DragTest, BoundsHoldEveryFrameAndZeroZeroLeavesAnAxisFree) {
    // Bounds of 0 and 0 together mean none, so the object reaches the finger 8 units away. A
    // single zero is still a bound: 0 to 5 stops at 5.
    const struct {
        float min, max;
        float expected;
    } cases[] = {{0, 0, 8}, {0, 5, 5}, {-1, 2, 2}};
    for (const auto& c : cases) {
        DragMouseToMove* d = dragged({0, 0, 0});
        d->xClampMin = c.min;
        d->xClampMax = c.max;
        d->yClampMin = 1; // Y does not follow, yet its bounds apply
        d->yClampMax = 2;
        frames(1);
        press(kCentre);
        frames(1);
        moveTo(kCentre + Vec2{8 * kPixelsPerUnit, 0});
        // The highest position of the whole drag is kept, so passing the bound and coming back
        // would fail as well.
        float highest = -INFINITY;
        for (int i = 0; i < 60; ++i) {
            frames(1);
            highest = std::max(highest, pos(d).x);
            // In this table a maximum of 0 occurs only in the unbounded case, which has no limit
            // to check.
            if (c.max != 0) {
                ASSERT_LE(pos(d).x, c.max) << "frame " << i;
            }
        }
        EXPECT_NEAR(highest, c.expected, 1e-3f) << c.min << ".." << c.max;
        // The object starts at Y 0, below the minimum, and is lifted to 1 although the drag does
        // not move it along Y.
        EXPECT_FLOAT_EQ(pos(d).y, 1);
        release();
        frames(1);
        scene->destroy(&d->object());
    }
}

TEST_F(DragTest, WithABodyTheDragPlacesItAndTheReleaseStopsIt) {
    DragMouseToMove* d = dragged({0, 0, 0}, true);
    frames(1);
    auto* body = d->object().getComponent<RigidBody3D>();
    ASSERT_EQ(d->rb.get(), body);
    press(kCentre);
    frames(1);
    moveTo(kCentre + Vec2{kPixelsPerUnit, 0});
    frames(30);
    EXPECT_NEAR(body->position().x, 1, 1e-2f);
    // Both velocities are set by hand just before the release, to tell apart what it clears (the
    // linear one) from what it keeps (the angular one).
    body->setVelocity({3, 0, 1});
    body->setAngularVelocity({0, 2, 0});
    release();
    frames(1);
    EXPECT_EQ(body->velocity(), Vec3::zero());
    EXPECT_NEAR(body->angularVelocity().y, 2, 0.1f) << "turning is left alone";
}

TEST_F(DragTest, SmoothingLagsByItsTimeAndZeroFollowsAtOnce) {
    // After one frame of 1/60 s a smooth time of 0 has covered the whole 1.5 units, 0.05 s only
    // part of them, and 0.3 s less than 0.1, though more than nothing.
    const struct {
        float smoothTime;
        float lo, hi; // where the first held frame leaves it, of a 1.5-unit move
    } cases[] = {{0, 1.499f, 1.501f}, {0.05f, 0.1f, 1.0f}, {0.3f, 0.0f, 0.1f}};
    for (const auto& c : cases) {
        DragMouseToMove* d = dragged({0, 0, 0});
        d->smoothTime = c.smoothTime;
        frames(1);
        press(kCentre);
        frames(1);
        moveTo(kCentre + Vec2{kPixelsPerUnit * 1.5f, 0});
        frames(1);
        EXPECT_GT(pos(d).x, c.lo) << c.smoothTime;
        EXPECT_LT(pos(d).x, c.hi) << c.smoothTime;
        // 180 frames are 3 s, ten times the longest smooth time in the table.
        frames(180);
        EXPECT_NEAR(pos(d).x, 1.5f, 1e-3f) << c.smoothTime << " settles on the finger";
        release();
        frames(1);
        // Removed, with a frame run after it, before the next case presses: each live instance
        // would follow that drag too.
        scene->destroy(&d->object());
        frames(1);
    }
}

TEST_F(DragTest, SelectObjectStartsADragForAnObjectMadeUnderTheFinger) {
    press(kCentre + Vec2{kPixelsPerUnit, 0});
    frames(1);
    DragMouseToMove* d = dragged({1, 0, 0});
    // Takes the place of the press this object never saw, so it works at once, without a frame in
    // between.
    d->SelectObject();
    EXPECT_TRUE(d->isDragged);
    // The depth from the camera at Z -10 to the object at Z 0.
    EXPECT_NEAR(d->mZCoord, 10, 1e-4f);
    moveTo(kCentre + Vec2{2 * kPixelsPerUnit, 0});
    frames(60);
    EXPECT_NEAR(pos(d).x, 2, 1e-3f);
}

// Uses its own engine instead of the fixture, whose SetUp would add a main camera. The pointer is
// held for 30 frames, so an error logged per frame would be counted many times.
TEST(DragNoCamera, WithoutAMainCameraNothingMovesAndOneLineIsLogged) {
    Log::setEcho(false);
    LogCapture logs;
    Engine engine;
    Scene& s = engine.startEmptyScene("NoCamera");
    auto* d = s.createObject("Dragged")->addComponent<DragMouseToMove>();
    engine.frame(1.0 / 60);
    engine.input().queuePointer(true, kCentre);
    engine.frame(1.0 / 60);
    engine.input().queuePointerMove(kCentre + Vec2{300, 0});
    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);
    EXPECT_EQ(d->transform().position(), Vec3::zero());
    EXPECT_EQ(logs.count(LogLevel::Error, "DragMouseToMove.mZCoord"), 1);
}
