// The shipped Gravity level played through the interface and the finger: a tap
// on the board lowers the bridge and lifts the gate, the screen joystick turns
// the gravity holder, and the ball rolls over the bridge into the cup, or
// without the bridge down through the pit and off the board.
#include "tests/support/InputScript.h"
#include "tests/support/LevelFixture.h"

#include "behaviours/LevelCounter.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics2d/Physics2DWorld.h"
#include "engine/physics2d/RigidBody2D.h"
#include "minigames/misc/gravity/Wemo_PhysicsController.h"

#include <algorithm>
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
        EXPECT_NEAR(g.length(), find("GravitySwitch")->getComponent<Wemo_PhysicsController>()->gravityForce, 1e-3);
        const Vec2 g2 = world->physics2d()->gravity();
        EXPECT_FLOAT_EQ(g2.x, g.x);
        EXPECT_FLOAT_EQ(g2.y, g.y);
    }

    // Pushes the stick towards `target` (board units; the board faces the camera, x
    // right, y up) until the ball is within `near` of it or `limit` seconds pass.
    bool steerTo(Vec2 target, float near = 0.7f, double limit = 8) {
        for (int f = 0; f < int(limit * 60); ++f) {
            const Vec3 b = ball();
            const Vec3 v = find("Ball")->getComponent<RigidBody3D>()->velocity();
            const Vec2 d{target.x - b.x, target.y - b.y};
            if (d.length() < near) return true;
            // Aimed at the point, less some of the speed the ball already has, so that
            // it slows down on the way instead of flying past.
            const Vec2 aim = d - Vec2{v.x, v.y} * 0.4f;
            pushStick(aim * (1.0f / std::max(aim.length(), 1e-3f)));
        }
        return false;
    }
    int stars() const { return find("Stars")->getComponent<LevelCounter>()->count; }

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

// The skilled player: down through the gap for the star on the ledge, across for
// the one on the step, up into the gap and to the corner over the cup, then a tap
// for the bridge and gate and down into the cup; the step first wins as well.
TEST_F(GravityLevel, TheStarsThenTheBridgeAndTheCupWin) {
    struct Way {
        const char* scene;
        const char* name;
        std::vector<Vec2> route; // a point near each star, in the order taken
        int stars;
        double timeLimit;
    };
    const Way ways[] = {
        {"Gravity",
         "ledge, step, gap, corner",
         {{-1.2f, 0.6f}, {2.0f, -1.2f}, {4.2f, -1.65f}, {-3.6f, -2.05f}, {-0.1f, 2.2f}, {0.5f, 4.4f}, {4.2f, 4.9f}},
         4,
         45},
        {"Gravity",
         "step, ledge, gap, corner",
         {{-1.2f, 0.6f},
          {-2.0f, -1.2f},
          {-3.6f, -2.05f},
          {4.2f, -1.65f},
          {0, -1.2f},
          {-0.1f, 2.2f},
          {0.5f, 4.4f},
          {4.2f, 4.9f}},
         4,
         45},
        {"Gravity2",
         "ledge, step, gap, both corners",
         {{-1.2f, 0.6f},
          {2.0f, -1.2f},
          {4.2f, -1.65f},
          {-3.6f, -2.05f},
          {-0.1f, 2.2f},
          {-1.5f, 4.6f},
          {-4.3f, 5.2f},
          {0.5f, 4.9f},
          {4.2f, 4.9f}},
         5,
         40},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(std::string(w.scene) + ": " + w.name);
        LogCapture log;
        trace.clear();
        ASSERT_NO_FATAL_FAILURE(boot(w.scene));
        begin(w.name == ways[0].name ? "SB_GRAVITY_INPUT" : "SB_GRAVITY_OTHER_INPUT");
        const double start = engine->time().time;
        seconds(1);
        EXPECT_LT(gravity().y, -10) << "the markers start upright: gravity straight down";
        EXPECT_NEAR(gravity().x, 0, 1e-3);
        const Vec2 crate = find("Crate1")->getComponent<RigidBody2D>()->position();
        press(stickCentre());
        for (const Vec2 p : w.route) EXPECT_TRUE(steerTo(p)) << "ball at " << ball().x << ", " << ball().y;
        lift();
        EXPECT_EQ(stars(), w.stars) << "every star picked up";
        EXPECT_NE(find("Crate1")->getComponent<RigidBody2D>()->position().x, crate.x) << "the 2D crates tumble too";
        expectWorldsAgree();
        // A tap on the board (not on the interface) snaps the bridge down and lifts the gate.
        press(screenPointOf("Ball") + Vec2{0, 200});
        lift();
        EXPECT_NEAR(find("Bridge")->transform().localEulerAngles().z, 0, 1e-3);
        EXPECT_NEAR(find("Gate")->transform().localPosition().y, 4.7f, 1e-4);
        EXPECT_NEAR(find("Worker")->transform().position().x, 2.0f, 0.1f) << "the worker comes to the bridge";
        seconds(1);
        EXPECT_EQ(countSound("audio/stamp.wav"), 1) << "the bridge lands with a thud";
        EXPECT_EQ(countPreset("rigid_impact"), 1);
        // The ball falls the way the stick is pushed: right and a little down, into the cup.
        press(stickCentre());
        for (int i = 0; i < 8 * 60 && !levelCompleteShown(); ++i) pushStick({0.95f, -0.3f});
        lift();
        seconds(2);
        EXPECT_TRUE(levelCompleteShown()) << "ball at " << ball().x << ", " << ball().y;
        EXPECT_FALSE(gameOverShown());
        const double played = engine->time().time - start;
        EXPECT_GE(played, 15);
        EXPECT_LE(played, w.timeLimit) << "within the level's time";
        EXPECT_EQ(countSound("audio/star.wav"), w.stars) << "every star is heard";
        EXPECT_EQ(countPreset("light_impact"), w.stars) << "and felt";
        EXPECT_EQ(countSound("audio/cheer.wav"), 1);
        EXPECT_EQ(countPreset("success"), 1);
        seconds(3);
        EXPECT_EQ(money(), 150);
        seconds(6);
        EXPECT_LT(find("Worker")->transform().position().x, -0.5f) << "the worker walks over the bridge";
        for (const auto& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
        script.reset();
    }
}

TEST_F(GravityLevel, TheCupWithoutTheStarsDoesNotWin) {
    ASSERT_NO_FATAL_FAILURE(boot("Gravity"));
    begin("SB_GRAVITY_CUP_INPUT");
    press(screenPointOf("Ball") + Vec2{0, 200});
    lift();
    press(stickCentre());
    for (int i = 0; i < 4 * 60; ++i) pushStick({0.95f, -0.3f});
    lift();
    seconds(1);
    EXPECT_NEAR(ball().x, 4.5f, 0.6f) << "the ball lies in the cup";
    EXPECT_EQ(stars(), 1) << "the cup counts while the ball is in it";
    EXPECT_FALSE(levelCompleteShown()) << "but the stars are missing";
}

TEST_F(GravityLevel, WithoutTheBridgeTheBallDropsThroughThePitAndLoses) {
    ASSERT_NO_FATAL_FAILURE(boot("Gravity"));
    begin("SB_GRAVITY_LOSE_INPUT");
    press(stickCentre());
    // Gravity to the right and down: the ball rolls off its shelf into the gap, the bridge still up.
    for (int i = 0; i < 4 * 60 && ball().y > -3; ++i) pushStick({0.7f, -0.7f});
    EXPECT_LT(ball().y, -3) << "the ball fell into the gap";
    // Then to the left and down, into the pit.
    for (int i = 0; i < 6 * 60 && !gameOverShown(); ++i) pushStick({-0.6f, -0.8f});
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
