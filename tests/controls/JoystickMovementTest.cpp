// The two joysticks: the screen joystick turning its object (with real 2D
// physics for a body), and the virtual joystick made where the finger goes down.
// The finger goes through the engine's input path.
#include "controls/JoystickMovement.h"
#include "controls/JoystickMovement2D.h"

#include "engine/physics2d/RigidBody2D.h"
#include "engine/render/RendererRef.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScreenJoystick.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "tests/controls/ControlsWorld.h"

#include <cmath>

using namespace sb;
using namespace sbtest;

namespace {

// Angles compared on the circle.
float circleGap(float a, float b) {
    // Equal directions can be written differently: 270 and -90 differ by 360, and the remainder
    // makes that 0. Gaps over 180 are measured the other way round, so 350 and 0 are 10 apart.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180 ? 360 - d : d;
}

class Stick : public ControlsWorld {
protected:
    void SetUp() override {
        ControlsWorld::SetUp();
        SceneObject* canvas = scene->createObject("Canvas");
        canvas->addComponent<Canvas>();
        // Its area: centred on (300, 300) screen pixels, radius 100.
        SceneObject* area = scene->createObject("Stick", &canvas->transform());
        auto* rect = area->addComponent<UiRect>();
        rect->anchorLowerLeft = rect->anchorUpperRight = {0, 0};
        rect->offset = {300, 300};
        rect->size = {200, 200};
        area->addComponent<UiImage>();
        stick = area->addComponent<ScreenJoystick>();
    }
    JoystickMovement* turner(float startZ, bool withBody = false) {
        JoystickMovement* j = nullptr;
        make("Turner", {0, 0, 0}, [&](SceneObject& o) {
            o.transform().setEulerAngles({0, 0, startZ});
            if (withBody) o.addComponent<RigidBody2D>()->bodyType = BodyType2D::Kinematic;
            j = o.addComponent<JoystickMovement>();
        });
        return j;
    }
    // Presses in the stick's area and pushes it by `offset` pixels (radius 100).
    void push(Vec2 offset) {
        press(stickCentre);
        frames(1);
        moveTo(stickCentre + offset);
    }
    static float z(const JoystickMovement* j) { return j->transform().eulerAngles().z; }

    const Vec2 stickCentre{300, 300};
    ScreenJoystick* stick = nullptr;
};

} // namespace

TEST_F(Stick, TheObjectComesToFaceThePush) {
    // The angle counts from up, positive to the left, so it is -atan2(h, v). Right is -atan2(1, 0)
    // = -90, and down-left is -atan2(-0.5, -0.5) = 135.
    const struct {
        const char* name;
        Vec2 offset;
        float want; // degrees about Z
    } cases[] = {
        {"up", {0, 100}, 0},           {"right", {100, 0}, -90},    {"left", {-100, 0}, 90},
        {"down", {0, -100}, 180},      {"up-right", {70, 70}, -45}, {"down-left", {-50, -50}, 135},
        {"past the rim", {0, 900}, 0},
    };
    for (const auto& c : cases) {
        // Starts at 30 degrees, which is none of the wanted angles, so each case has to turn, even
        // the one that ends at 0.
        JoystickMovement* j = turner(30);
        j->turnRate = 0.1f;
        frames(1);
        push(c.offset);
        steps(100);
        EXPECT_LT(circleGap(z(j), c.want), 0.01f) << c.name << ": " << z(j);
        release();
        frames(1);
        scene->destroy(&j->object());
        frames(1);
    }
}

TEST_F(Stick, TheTurnTakesTheShorterWayThroughOneEighty) {
    JoystickMovement* j = turner(170);
    frames(1);
    // A push whose angle faces -170: atan2(h, v) = 170 degrees.
    // Pressed right there, so that the stick reads the push from the first step.
    const float a = 170 * kDegToRad;
    // Sine goes to X and cosine to Y because the angle counts from up: 170 degrees gives about
    // (17, -98), nearly straight down and a little to the right.
    press(stickCentre + Vec2{100 * std::sin(a), 100 * std::cos(a)});
    float last = z(j);
    for (int i = 0; i < 200; ++i) {
        steps(1);
        const float now = z(j);
        // 170 -> 180 -> 190 (= -170): never down through 0.
        const float unwrapped = now < 90 ? now + 360 : now;
        // Adding 360 to readings under 90 turns -170 into 190, so the whole way is one rising
        // range from 170 to 190 with no break at 180.
        ASSERT_GE(unwrapped, 170 - 1e-3f) << "step " << i;
        ASSERT_LE(unwrapped, 190 + 1e-3f) << "step " << i;
        // Each step must also be no lower than the one before, so swinging back within the range
        // fails too. The previous angle is unwrapped in the same way.
        ASSERT_GE(unwrapped, (last < 90 ? last + 360 : last) - 1e-3f) << "step " << i;
        last = now;
    }
    EXPECT_LT(circleGap(z(j), -170), 0.05f);
}

TEST_F(Stick, AHeldPointerWithACentredStickTurnsBackUpright) {
    JoystickMovement* j = turner(60);
    j->turnRate = 0.1f;
    frames(1);
    // The stick covers 200 to 400 pixels on both axes. A pointer held anywhere on the screen
    // counts as pressed, and a centred stick asks for angle 0.
    press({800, 1500}); // off the stick: pressed, but the stick reads (0, 0)
    steps(100);
    EXPECT_TRUE(j->isPressed);
    EXPECT_LT(circleGap(z(j), 0), 0.01f);
}

// Turned away from the stick (the gravity level's holder, whose markers point down
// its back): a push faces the opposite way, a centred stick still stands it upright.
TEST_F(Stick, AnOffsetTurnsThePushedObjectButACentredStickStandsItUpright) {
    const struct {
        const char* name;
        Vec2 press; // where the finger goes down, relative to the stick's centre
        Vec2 offset;
        float want;
    } cases[] = {
        {"right", {0, 0}, {100, 0}, 90},
        {"up", {0, 0}, {0, 100}, 180},
        {"down-left", {0, 0}, {-50, -50}, -45},
        {"off the stick", {500, 1200}, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        JoystickMovement* j = turner(30);
        j->turnRate = 0.1f;
        j->angleOffset = 180;
        frames(1);
        press(stickCentre + c.press);
        frames(1);
        if (c.offset.x != 0 || c.offset.y != 0) moveTo(stickCentre + c.offset);
        steps(100);
        EXPECT_LT(circleGap(z(j), c.want), 0.01f) << c.name << ": " << z(j);
        release();
        frames(1);
        scene->destroy(&j->object());
        frames(1);
    }
}

TEST_F(Stick, ReleaseStopsTheTurnWhereItIsAndTheBody) {
    JoystickMovement* j = turner(0, true);
    j->speed = 4;
    frames(1);
    auto* body = j->object().getComponent<RigidBody2D>();
    ASSERT_EQ(j->rb.get(), body);
    push({100, 0});
    steps(10);
    EXPECT_NEAR(body->velocity().x, 4, 1e-4f) << "full deflection right, times speed";
    EXPECT_NEAR(body->velocity().y, 0, 1e-4f);
    release();
    steps(1); // this frame's step still turns: the release is taken in the per-frame call after it
    EXPECT_FALSE(j->isPressed);
    // Both gaps below must be over 5 degrees. If the turn had already finished, an unchanged angle
    // after 30 more steps would not prove that the release stopped it.
    const float midTurn = z(j);
    ASSERT_GT(circleGap(midTurn, 0), 5.0f);
    ASSERT_GT(circleGap(midTurn, -90), 5.0f) << "still on its way";
    EXPECT_EQ(body->velocity(), (Vec2{0, 0}));
    const Vec2 stopped = body->position();
    // A turn still running would go on towards -90, and a stick still being read would pull the
    // object back to 0.
    steps(30);
    EXPECT_NEAR(z(j), midTurn, 1e-4f) << "no turn back to 0: the stick is not read while up";
    EXPECT_EQ(body->position(), stopped);
}

TEST_F(Stick, WithoutAScreenJoystickOneErrorLineAndNoTurn) {
    // Removed before the turner is made, so that its search for a joystick finds none.
    scene->destroy(&stick->object());
    frames(1);
    JoystickMovement* j = turner(40);
    frames(1);
    press(kCentre);
    steps(20);
    // Still 40 after 20 steps of holding: a missing stick is not treated as a centred one, which
    // would turn the object back to 0.
    EXPECT_NEAR(z(j), 40, 1e-4f);
    EXPECT_EQ(log.count(LogLevel::Error, "JoystickMovement.joyStick"), 1);
}

namespace {

// Builds the virtual joystick with a player to move and a ring and knob to show. The player is a
// separate object from the one that carries the behaviour.
class Virtual : public ControlsWorld {
protected:
    JoystickMovement2D* joystick(bool visual) {
        player = make("Player", {0, 0, 0}, [](SceneObject&) {});
        auto ringOrKnob = [this](const char* name) {
            // The odd place and the disabled renderer make interference visible: a ring or knob
            // that is moved or switched on no longer matches this state.
            return make(name, {7, 7, 3}, [](SceneObject& o) { o.addComponent<RendererRef>()->setEnabled(false); });
        };
        knob = ringOrKnob("Knob");
        ring = ringOrKnob("Ring");
        JoystickMovement2D* j = nullptr;
        make("Joystick", {0, 0, 0}, [&](SceneObject& o) {
            j = o.addComponent<JoystickMovement2D>();
            j->player = &player->transform();
            j->enableVisual = visual;
            j->circle = &knob->transform();
            j->outerCircle = &ring->transform();
        });
        return j;
    }
    // Puts the finger down at `at`, moves it by `offset` pixels, then runs `n`
    // physics steps of motion; returns how far the player went.
    Vec3 drag(Vec2 at, Vec2 offset, int n) {
        press(at);
        steps(1);
        moveTo(at + offset);
        steps(1); // this step still used the press point
        // Measured only after the press and the move have been taken in, so the result covers
        // exactly n steps at a steady offset.
        const Vec3 from = player->transform().position();
        steps(n);
        return player->transform().position() - from;
    }
    static bool shown(SceneObject* o) { return o->getComponent<RendererRef>()->enabled(); }

    SceneObject* player = nullptr;
    SceneObject* knob = nullptr;
    SceneObject* ring = nullptr;
};

} // namespace

TEST_F(Virtual, SpeedGrowsWithTheOffsetUpToOneUnit) {
    const struct {
        float units; // finger offset from the centre, to the right
        float speedFraction;
    } cases[] = {{0.5f, 0.5f}, {1, 1}, {3, 1}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        JoystickMovement2D* j = joystick(false);
        j->speed = 5;
        frames(1);
        const Vec3 moved = drag(kCentre, {c.units * kPixelsPerUnit, 0}, 10);
        // Speed x fraction x time: half a unit of offset gives 5 x 0.5 x 0.2 s = 0.5, one unit
        // gives 1, and three units also give 1 because of the cap.
        EXPECT_NEAR(moved.x, 5 * c.speedFraction * 0.02f * 10, 1e-4f) << c.units;
        EXPECT_NEAR(moved.y, 0, 1e-5f) << c.units;
        release();
        steps(1);
        for (SceneObject* o : {player, knob, ring, &j->object()}) scene->destroy(o);
        steps(1);
    }
}

TEST_F(Virtual, ARotatedPlayerMovesAlongItsOwnAxes) {
    JoystickMovement2D* j = joystick(false);
    j->speed = 1;
    player->transform().setEulerAngles({0, 0, 90});
    frames(1);
    // A push to the right drives the player along its own X axis. At 90 degrees about Z that is
    // world Y, and 1 x 0.02 x 10 = 0.2.
    const Vec3 moved = drag(kCentre, {kPixelsPerUnit, 0}, 10); // finger to the right
    EXPECT_NEAR(moved.x, 0, 1e-5f);
    EXPECT_NEAR(moved.y, 0.2f, 1e-4f) << "its own X is world Y";
}

TEST_F(Virtual, RingAndKnobAppearUnderTheFingerAndGoWhenItLifts) {
    joystick(true);
    frames(1);
    const Vec2 at = kCentre + Vec2{-192, 384}; // world (-1, 2) on Z = 0
    press(at);
    steps(1);
    EXPECT_TRUE(shown(knob) && shown(ring));
    EXPECT_NEAR(ring->transform().position().x, -1, 1e-4f);
    EXPECT_NEAR(ring->transform().position().y, 2, 1e-4f);
    // The ring was made at Z 3, so the press has to set its depth as well as its place in the
    // plane.
    EXPECT_NEAR(ring->transform().position().z, 0, 1e-6f);
    // Three units away: the knob stops at the rim, one unit from the ring.
    moveTo(at + Vec2{0, -3 * kPixelsPerUnit});
    // Two steps, because the first one after a move still works from the previous finger position.
    // The finger asks for Y 2 - 3 = -1, and the rim limits the knob to 2 - 1 = 1.
    steps(2);
    EXPECT_NEAR(knob->transform().position().x, -1, 1e-4f);
    EXPECT_NEAR(knob->transform().position().y, 1, 1e-4f);
    EXPECT_NEAR(ring->transform().position().y, 2, 1e-4f) << "the ring stays where the press put it";
    release();
    steps(1);
    EXPECT_TRUE(shown(knob)) << "the release is taken after this frame's step";
    steps(1);
    EXPECT_FALSE(shown(knob) || shown(ring));
}

TEST_F(Virtual, UnderAPerspectiveCameraOffTheAxisTheRingIsStillUnderTheFinger) {
    camera->orthographic = false;
    // Off the axis and in perspective, a screen point maps to a different X and Y at each depth,
    // so a ring placed for the wrong depth would miss Z 0 or the finger.
    camera->transform().setPosition({2, 1, -10});
    joystick(true);
    frames(1);
    const Vec2 at{700, 1300};
    press(at);
    steps(1);
    // Every point on the finger's ray projects back to the same pixel, so this comparison needs
    // the check on Z below to pin down the position.
    const Vec2 seen = screenOf(ring->transform().position());
    EXPECT_NEAR(seen.x, at.x, 0.01f);
    EXPECT_NEAR(seen.y, at.y, 0.01f);
    EXPECT_NEAR(ring->transform().position().z, 0, 1e-6f);
    // And the player moves the way the finger goes.
    moveTo(at + Vec2{-50, 0});
    steps(3);
    EXPECT_LT(player->transform().position().x, -0.01f);
    EXPECT_NEAR(player->transform().position().y, 0, 1e-5f);
}

TEST_F(Virtual, BoundsHoldThePlayerOnlyWhenTheLevelAsksForThem) {
    const struct {
        bool clamp;
        Vec3 lo, hi;
        float expectedX; // after 2 s of full deflection to the right, at 1 unit/s
        int errors;
    } cases[] = {
        {false, {-1, -1, -1}, {1, 1, 1}, 2, 0},   // off by default: it goes on
        {true, {-1, -1, -1}, {1, 1, 1}, 1, 0},    // held on the right edge
        {true, {-1, -1, -1}, {2.5f, 1, 1}, 2, 0}, // inside: not held
        {true, {3, -1, -1}, {1, 1, 1}, 2, 1},     // a box inside out holds nothing, said once
    };
    for (const auto& c : cases) {
        LogCapture log;
        JoystickMovement2D* j = joystick(false);
        j->speed = 1;
        j->clampToBounds = c.clamp;
        j->boundsMin = c.lo;
        j->boundsMax = c.hi;
        frames(1);
        drag(kCentre, {3 * kPixelsPerUnit, 0}, 100);
        EXPECT_NEAR(player->transform().position().x, c.expectedX, 0.03f) << c.clamp << " " << c.hi.x;
        EXPECT_NEAR(player->transform().position().y, 0, 1e-5f);
        EXPECT_EQ(log.count(LogLevel::Error, "JoystickMovement2D.boundsMin"), c.errors);
        // Held against a bound it stands still, and its transform says so.
        player->transform().changed = false;
        steps(1);
        EXPECT_EQ(player->transform().changed, !(c.clamp && c.expectedX == 1)) << c.clamp << " " << c.hi.x;
        release();
        steps(1);
        for (SceneObject* o : {player, knob, ring, &j->object()}) scene->destroy(o);
        steps(1);
    }
}

TEST_F(Virtual, WithTheVisualOffRingAndKnobAreNeverTouched) {
    joystick(false);
    // One renderer is on and the other off, so that both a wrong hide and a wrong show would be
    // noticed after the release.
    knob->getComponent<RendererRef>()->setEnabled(true);
    frames(1);
    drag(kCentre, {100, 50}, 5);
    release();
    steps(3);
    EXPECT_TRUE(shown(knob));
    EXPECT_FALSE(shown(ring));
    EXPECT_EQ(knob->transform().position(), (Vec3{7, 7, 3}));
    EXPECT_EQ(ring->transform().position(), (Vec3{7, 7, 3}));
}

TEST_F(Virtual, MissingPlayerOrRendererIsOneErrorLineEach) {
    JoystickMovement2D* j = joystick(true);
    // Only the behaviour's reference is cleared. The fixture's own player pointer stays valid, and
    // drag() still reads its position.
    j->player = nullptr;
    scene->destroy(knob->getComponent<RendererRef>());
    frames(2);
    // Two separate holds of several steps each, so an error logged per step or per press would
    // give a count above 1.
    for (int i = 0; i < 2; ++i) {
        drag(kCentre, {100, 0}, 3);
        release();
        steps(2);
    }
    EXPECT_EQ(log.count(LogLevel::Error, "JoystickMovement2D.player"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "JoystickMovement2D.circle"), 1);
    EXPECT_FALSE(shown(ring)) << "the ring still works";
}
