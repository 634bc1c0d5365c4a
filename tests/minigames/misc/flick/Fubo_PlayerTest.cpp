// The drag-and-flick player and the launcher that the flick drives, under a finger
// pressed on the object's own collider, with real physics for bodies.
#include "minigames/misc/flick/Fubo_Launcher.h"
#include "minigames/misc/flick/Fubo_Player.h"

#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"
#include "tests/controls/ControlsWorld.h"

#include <optional>
#include <vector>

using namespace sb;
using namespace sbtest;

namespace {

// Drives a simulated finger over an object that carries Fubo_Player and checks when a stroke
// counts as a flick, how the object follows, and how its constraint flags are swapped and
// restored. A test makes a player, runs a frame in which it notes its flags, then presses, moves
// and releases; a flick arrives in `flicks` with the position at the press. In the launcher test
// the same event also calls Launch, which turns the ball's displacement into a velocity.
class Flick : public ControlsWorld {
protected:
    // A unit box with the player on it; a body (no gravity) with `flags` when asked.
    Fubo_Player* player(Vec3 at, bool withBody = true, uint8_t flags = FreezeNone) {
        Fubo_Player* f = nullptr;
        make("Ball", at, [&](SceneObject& o) {
            if (withBody) {
                auto* body = o.addComponent<RigidBody3D>();
                body->useGravity = false;
                body->constraintFlags = BodyConstraints(flags);
            }
            o.addComponent<BoxShape>();
            f = o.addComponent<Fubo_Player>();
        });
        f->onFlick.addListener([this](Vec3 p) { flicks.push_back(p); });
        return f;
    }
    void pressOn(const Fubo_Player* f) {
        std::optional<Vec2> at = world.tapPoint(f->object().path());
        ASSERT_TRUE(at);
        press(*at);
        frames(1);
    }
    // Press, move by `travel` pixels, hold until `heldFrames` frames have passed since the press, release.
    void flick(const Fubo_Player* f, Vec2 travel, int heldFrames) {
        pressOn(f);
        moveTo(finger + travel);
        // pressOn has already run the first held frame, so heldFrames - 1 are left: 12 means 1 +
        // 11 frames, or 0.2 s at 1/60 s each.
        frames(heldFrames - 1);
        release();
        frames(1);
    }
    static RigidBody3D& body(const Fubo_Player* f) { return *f->object().getComponent<RigidBody3D>(); }

    std::vector<Vec3> flicks;
};

} // namespace

TEST_F(Flick, TheFlickLimitsAreInclusiveAndALongHoldIsNeverAFlick) {
    // A travel of {90, 120} has a length of exactly 150 pixels, as 3-4-5 triangles do. With 12
    // frames it lies on both limits at once; 13 frames last about 0.217 s.
    const struct {
        const char* name;
        int heldFrames; // of 1/60 s
        Vec2 travel;
        bool flick;
    } cases[] = {
        {"exactly 0.2 s and exactly 150 px", 12, {90, 120}, true},
        {"one frame too long", 13, {90, 120}, false},
        {"just short of 150 px", 12, {149.9f, 0}, false},
        {"long and very far", 40, {2000, 0}, false},
    };
    for (const auto& c : cases) {
        Fubo_Player* f = player({0, 0, 0});
        frames(1);
        flicks.clear();
        flick(f, c.travel, c.heldFrames);
        EXPECT_EQ(flicks.size(), c.flick ? 1u : 0u) << c.name;
        EXPECT_FALSE(f->isDragged) << c.name;
        EXPECT_EQ(f->touchDuration, 0) << c.name;
        scene->destroy(&f->object());
        frames(1);
    }
}

TEST_F(Flick, HeldTheObjectIsSquaredUpAndCannotTurnAndItsOwnFlagsComeBackOnRelease) {
    Fubo_Player* f = player({0, 0, 0}, true, FreezePositionY);
    f->object().transform().setLocalEulerAngles({0, 30, 20});
    frames(1);
    EXPECT_EQ(f->rbConstraints, FreezePositionY);
    // Someone else changes the flags during the level; the first frame's are what come back.
    body(f).setConstraints(FreezeAll);
    pressOn(f);
    EXPECT_TRUE(f->isDragged);
    EXPECT_LT(Quat::angle(f->transform().localRotation(), Quat::identity()), 0.01f) << "squared up at the press";
    // The press works from the flags noted in the first frame, not from the FreezeAll set since:
    // FreezePositionY is kept and rotation is added. Built on the current flags, X and Z would be
    // frozen too and the object could not follow the finger.
    EXPECT_EQ(body(f).constraints(), FreezePositionY | FreezeRotation);
    body(f).setAngularVelocity({0, 5, 3});
    steps(10);
    EXPECT_LT(Quat::angle(body(f).rotation(), Quat::identity()), 0.01f) << "held, it does not turn";
    release();
    frames(1);
    EXPECT_EQ(body(f).constraints(), FreezePositionY);
    body(f).setAngularVelocity({0, 5, 0});
    steps(10);
    EXPECT_GT(Quat::angle(body(f).rotation(), Quat::identity()), 10) << "free to turn again";
}

TEST_F(Flick, WithNoAxisItStaysButHeldTimeAndTravelStillMakeAFlick) {
    Fubo_Player* f = player({0, 0, 0});
    // With both axes off the drag moves nothing, so a flick here can only be judged by the
    // finger's own travel: 300 px within 4 frames passes.
    f->xAxis = f->zAxis = false;
    frames(1);
    pressOn(f);
    moveTo(finger + Vec2{300, 0});
    frames(3);
    EXPECT_TRUE(Vec3::approx(body(f).position(), Vec3::zero()));
    // One frame from pressOn plus the three above, each of 1/60 s.
    EXPECT_NEAR(f->touchDuration, 4.0f / 60, 1e-6f);
    EXPECT_NEAR(f->mouseCurPos.x - f->mouseStartPos.x, 300, 1e-4f);
    release();
    frames(1);
    ASSERT_EQ(flicks.size(), 1u);
    EXPECT_TRUE(Vec3::approx(flicks[0], Vec3::zero())) << "announced with the position at the press";
}

TEST_F(Flick, ABodyIsMovedEveryPhysicsStepATransformEveryFrame) {
    struct Case {
        bool withBody;
    };
    for (Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.withBody ? "body" : "transform");
        Fubo_Player* f = player({0, 0, 0}, c.withBody);
        f->clampXPos = true;
        f->clampXMin = -1;
        f->clampXMax = 1.5f;
        frames(1);
        pressOn(f);
        moveTo(finger + Vec2{kPixelsPerUnit, 0});
        if (c.withBody) {
            // The frame is shorter than a physics step, so the finger has moved but the body has
            // not. Without a body, the same short frame is enough to move the transform.
            world.frame(0.005); // no physics step falls in this frame
            EXPECT_NEAR(f->transform().position().x, 0, 1e-4f) << "a body waits for the step";
            steps(1);
        } else {
            world.frame(0.005);
        }
        EXPECT_NEAR(f->transform().position().x, 1, 1e-3f);
        // The finger is now four units from the press, and clampXMax holds the object at 1.5.
        moveTo(finger + Vec2{3 * kPixelsPerUnit, 0});
        steps(2);
        EXPECT_NEAR(f->transform().position().x, 1.5f, 1e-4f) << "held within the bound";
        release();
        frames(1);
        scene->destroy(&f->object());
        frames(1);
    }
}

TEST_F(Flick, SwitchedOffWhileHeldTheFlagsAreStillPutBack) {
    Fubo_Player* f = player({0, 0, 0}, true, FreezePositionZ);
    frames(1);
    pressOn(f);
    ASSERT_EQ(body(f).constraints(), FreezePositionZ | FreezeRotation);
    // No frame runs between this call and the checks, so disabling has to end the drag and restore
    // the flags itself, without waiting for the release.
    f->setEnabled(false);
    EXPECT_FALSE(f->isDragged);
    EXPECT_EQ(body(f).constraints(), FreezePositionZ);
}

// The launcher bound to the flick: the direction runs from the position at the press
// to where the ball is at the release, flattened onto the ground.
TEST_F(Flick, TheLauncherSendsTheBallAlongTheFlickAndPutsItBackOnItsTee) {
    Fubo_Player* f = player({0, 0, 0});
    Fubo_Launcher* launcher = nullptr;
    make("Launcher", {}, [&](SceneObject& o) {
        launcher = o.addComponent<Fubo_Launcher>();
        launcher->ball = &body(f);
        launcher->power = 10;
        launcher->lift = 2;
        launcher->returnDelay = 0.5f;
    });
    int launched = 0;
    launcher->onLaunched.addListener([&] { ++launched; });
    f->onFlick.addListener([launcher](Vec3 start) { launcher->Launch(start); });
    frames(1);
    // The ball ends at x = 1 with y unchanged, so its direction is (1, 0, 0); power 10 along it
    // and lift 2 give the velocity (10, 2, 0).
    flick(f, {kPixelsPerUnit, kPixelsPerUnit}, 4); // one unit right, one up (Y does not follow)
    ASSERT_EQ(launched, 1);
    const Vec3 v = body(f).velocity();
    EXPECT_NEAR(v.x, 10, 1e-3f) << "along +X, the way the ball was dragged";
    EXPECT_NEAR(v.z, 0, 1e-3f);
    EXPECT_NEAR(v.y, 2, 1e-3f) << "the lift, not the finger's upward travel";
    // These ten steps fall within the 0.5 s return delay, so the ball is still on its way; the
    // twenty after them go past it.
    steps(10);
    EXPECT_GT(body(f).position().x, 2);
    steps(20);
    EXPECT_TRUE(Vec3::approx(body(f).position(), Vec3::zero())) << "back on the tee after the delay";
    EXPECT_TRUE(Vec3::approx(body(f).velocity(), Vec3::zero()));
    // A flick that ends where it began goes straight ahead.
    launcher->Launch(body(f).position());
    // Start and present position were the same, which leaves no direction, so +Z at full power is
    // used instead.
    EXPECT_NEAR(body(f).velocity().z, 10, 1e-3f);
    EXPECT_EQ(launcher->launches, 2);
}

TEST_F(Flick, ALauncherWithoutABallLaunchesNothingWithOneErrorLine) {
    Fubo_Launcher* launcher = nullptr;
    make("Launcher", {}, [&](SceneObject& o) { launcher = o.addComponent<Fubo_Launcher>(); });
    int launched = 0;
    launcher->onLaunched.addListener([&] { ++launched; });
    frames(1);
    launcher->Launch({});
    launcher->Launch({});
    // Three refused calls, two launches and a return, share one error line.
    launcher->ReturnBall(0);
    EXPECT_EQ(launched, 0);
    EXPECT_EQ(log.count(LogLevel::Error, "Fubo_Launcher.ball"), 1);
}
