// The shipped Gravity level played through the interface and the finger: a tap
// on the board lowers the bridge and lifts the gate, the screen joystick turns
// the gravity holder, and the ball rolls over the bridge into the cup, or
// without the bridge down through the pit and off the board.
#include "tests/support/InputScript.h"
#include "tests/support/LevelFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics2d/Physics2DWorld.h"
#include "engine/physics2d/RigidBody2D.h"
#include "minigames/misc/gravity/Wemo_PhysicsController.h"

#include <cmath>
#include <optional>

using namespace sb;

namespace {

const std::string kJoystick = "LevelHUD/Joystick";
constexpr float kStickRadius = 190; // half the joystick's 380 canvas units, on a 1080-wide screen

struct GravityLevel : sbtest::LevelFixture {
    Vec3 gravity() const { return engine->physics().gravity; }
    Vec3 ball() const { return find("Ball")->transform().position(); }
    Vec2 stickCentre() const { return *world->clickPoint(kJoystick); }
    // Holds the stick pushed along `direction` (screen axes, length up to 1).
    void pushStick(Vec2 direction) { slide(stickCentre() + direction * kStickRadius); }
    // The finger, written to the input script as well.
    void press(Vec2 p) {
        if (script) script->pointer(*engine, "pointer_down", p);
        fingerDown(p);
        last = p;
    }
    void slide(Vec2 p) {
        if (script) script->pointer(*engine, "pointer_move", p);
        fingerMove(p);
        last = p;
    }
    void lift() {
        if (script) script->pointer(*engine, "pointer_up", last);
        fingerUp();
    }
    // The 2D and 3D worlds agree with the gravity the controller set.
    void expectWorldsAgree() {
        const Vec3 g = gravity();
        EXPECT_NEAR(g.length(), 20, 1e-3);
        const Vec2 g2 = world->physics2d()->gravity();
        EXPECT_FLOAT_EQ(g2.x, g.x);
        EXPECT_FLOAT_EQ(g2.y, g.y);
    }

    Vec2 last;
    // Dismisses the start screen, writing the play from here on as an input script
    // for the program when the environment variable `scriptName` names a file.
    void begin(const char* scriptName) {
        script.emplace(scriptName);
        script->click(*engine, "GameRoot/UI/Canvas/StartPanel");
        startLevel();
    }
    std::optional<sbtest::InputScript> script;
};

TEST_F(GravityLevel, BridgeDownAndGravityToTheCupWins) {
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(boot("Gravity"));
    begin("SB_GRAVITY_INPUT");
    seconds(1);
    const Vec3 down = gravity();
    EXPECT_NEAR(down.y, -20, 1e-3) << "the markers start upright: gravity straight down";
    EXPECT_NEAR(find("Bridge")->transform().localEulerAngles().z, 90, 1e-3) << "the start click snapped nothing";

    // A tap on the board (not on the interface) snaps the bridge down and lifts the gate.
    press(screenPointOf("Ball") + Vec2{0, 200});
    lift();
    EXPECT_NEAR(find("Bridge")->transform().localEulerAngles().z, 0, 1e-3);
    EXPECT_NEAR(find("Bridge")->transform().localPosition().x, -0.1f, 1e-4);
    EXPECT_NEAR(find("Gate")->transform().localPosition().y, 4.7f, 1e-4);
    EXPECT_NEAR(find("Worker")->transform().position().x, 2.0f, 0.1f) << "the worker comes to the bridge";
    frames(2);
    EXPECT_EQ(countSound("audio/stamp.wav"), 1) << "the bridge lands with a thud";
    EXPECT_EQ(countPreset("rigid_impact"), 1);

    // The stick points where the sky goes: pushed left and a little up, the ball falls right and down.
    const Vec2 crate = find("Crate1")->getComponent<RigidBody2D>()->position();
    press(stickCentre());
    for (int i = 0; i < 8 * 60 && !levelCompleteShown(); ++i) pushStick({-0.95f, 0.3f});
    EXPECT_GT(gravity().x, 15) << "gravity turned towards the cup";
    expectWorldsAgree();
    EXPECT_GT(find("Crate1")->getComponent<RigidBody2D>()->position().x, crate.x + 0.5f)
        << "the 2D crates slide the same way";
    lift();
    seconds(2);
    EXPECT_TRUE(levelCompleteShown()) << "ball at " << ball().x << ", " << ball().y;
    EXPECT_FALSE(gameOverShown());
    EXPECT_EQ(countSound("audio/cheer.wav"), 1);
    EXPECT_EQ(countPreset("success"), 1);
    seconds(3);
    EXPECT_EQ(money(), 150);
    seconds(6);
    EXPECT_LT(find("Worker")->transform().position().x, -0.5f) << "the worker walks over the bridge";
    for (const auto& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
}

TEST_F(GravityLevel, WithoutTheBridgeTheBallDropsThroughThePitAndLoses) {
    ASSERT_NO_FATAL_FAILURE(boot("Gravity"));
    begin("SB_GRAVITY_LOSE_INPUT");
    press(stickCentre());
    // Gravity to the right and down: the ball rolls off its shelf into the gap, the bridge still up.
    for (int i = 0; i < 4 * 60 && ball().y > -3; ++i) pushStick({-0.7f, 0.7f});
    EXPECT_LT(ball().y, -3) << "the ball fell into the gap";
    // Then to the left and down, into the pit.
    for (int i = 0; i < 6 * 60 && !gameOverShown(); ++i) pushStick({0.6f, 0.8f});
    lift();
    seconds(2);
    EXPECT_TRUE(gameOverShown()) << "ball at " << ball().x << ", " << ball().y;
    EXPECT_FALSE(levelCompleteShown());
    EXPECT_NEAR(find("Bridge")->transform().localEulerAngles().z, 90, 1e-3)
        << "presses on the stick are not taps on the board";
    EXPECT_EQ(countSound("audio/steam_puff.wav"), 1);
    EXPECT_EQ(countPreset("failure"), 1);
    EXPECT_EQ(money(), 0);
}

} // namespace
