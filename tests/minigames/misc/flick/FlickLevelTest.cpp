// Flick: played from the start screen through the interface and the finger. The
// player slides the blockers out of the way, then flicks the ball up the screen
// into the goal; another player flicks every ball into the side wall.
#include "tests/support/LevelFixture.h"

#include "behaviours/LevelCounter.h"
#include "behaviours/LevelOutcome.h"
#include "engine/core/Scene.h"
#include "engine/physics/RigidBody3D.h"
#include "minigames/misc/flick/Fubo_Launcher.h"
#include "minigames/misc/flick/Fubo_Player.h"

#include <cstdio>
#include <cstdlib>

using namespace sb;

namespace {

struct FlickLevel : sbtest::LevelFixture {
    void bootFlick() {
        boot("Flick");
        ball = scene().findObjectOfType<Fubo_Player>();
        launcher = scene().findObjectOfType<Fubo_Launcher>();
        outcome = scene().findObjectOfType<LevelOutcome>();
        ASSERT_TRUE(ball && launcher && outcome);
        flicks = find("Flicks")->getComponent<LevelCounter>();
        goals = find("Goals")->getComponent<LevelCounter>();
        ASSERT_TRUE(flicks && goals);
    }
    // A quick stroke from the ball `travel` pixels long: a flick.
    void flickBall(Vec2 travel) {
        const Vec2 at = screenPointOf("Ball");
        recordedDrag(at, at + travel, 4, 1);
    }
    // A slow drag of a blocker by `pixels` to the side.
    void slideBlocker(const std::string& name, float pixels) {
        const Vec2 at = screenPointOf(name);
        recordedDrag(at, at + Vec2{pixels, 0}, 30, 5);
    }
    // LevelFixture::drag, written to SB_FLICK_SCRIPT (when set) as a script for
    // `snackbox --input` (pictures of the level in play).
    void recordedDrag(Vec2 from, Vec2 to, int steps, int holdFrames) {
        if (const char* path = std::getenv("SB_FLICK_SCRIPT")) {
            if (!script) script = std::fopen(path, "w");
            long long f = engine->time().frameCount + 1;
            auto line = [&](const char* type, Vec2 p) {
                if (script)
                    std::fprintf(script, "{\"frame\": %lld, \"type\": \"%s\", \"x\": %.1f, \"y\": %.1f}\n", f++, type,
                                 p.x, p.y);
            };
            line("pointer_down", from);
            for (int i = 1; i <= steps; ++i) line("pointer_move", from + (to - from) * (float(i) / float(steps)));
            f += holdFrames;
            line("pointer_up", to);
        }
        drag(from, to, steps, holdFrames);
    }
    void start() {
        if (const char* path = std::getenv("SB_FLICK_SCRIPT")) {
            script = std::fopen(path, "w");
            if (script)
                std::fprintf(script,
                             "{\"frame\": %lld, \"type\": \"click\", \"target\": \"GameRoot/UI/Canvas/StartPanel\"}\n",
                             engine->time().frameCount + 1);
        }
        startLevel();
    }
    void TearDown() override {
        if (script) std::fclose(script);
        LevelFixture::TearDown();
    }
    std::FILE* script = nullptr;
    float ballZ() const { return ball->transform().position().z; }

    Fubo_Player* ball = nullptr;
    Fubo_Launcher* launcher = nullptr;
    LevelOutcome* outcome = nullptr;
    LevelCounter* flicks = nullptr;
    LevelCounter* goals = nullptr;
};

TEST_F(FlickLevel, SlidingTheBlockersAsideAndFlickingStraightScoresThreeAndWins) {
    bootFlick();
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/StartPanel"));
    start();
    const int moneyBefore = money();
    // Straight at the blocker first: it bounces back, and a ball in play cannot be grabbed.
    flickBall({0, 320});
    seconds(0.4);
    flickBall({0, 320});
    EXPECT_EQ(launcher->launches, 1) << "the ball in play is not on its tee";
    seconds(3);
    EXPECT_EQ(goals->count, 0);
    slideBlocker("BlockerNear", 420);
    slideBlocker("BlockerFar", -420);
    for (int shot = 0; shot < 3; ++shot) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        flickBall({0, 320});
        EXPECT_EQ(launcher->launches, shot + 2);
        EXPECT_GT(ball->rb->velocity().z, 8) << "sent up the pitch";
        seconds(2.5);
        EXPECT_EQ(goals->count, shot + 1);
        EXPECT_LT(ballZ(), 2) << "back on its tee for the next flick";
    }
    EXPECT_TRUE(outcome->won);
    EXPECT_EQ(flicks->count, 1);
    seconds(3);
    EXPECT_TRUE(levelCompleteShown());
    EXPECT_EQ(money(), moneyBefore + 120);
    EXPECT_EQ(countPreset("medium_impact"), 4) << "a thump for every flick";
    EXPECT_EQ(countPreset("heavy_impact"), 3) << "and for every goal";
    EXPECT_EQ(countSound("audio/steam_puff.wav"), 4);
    EXPECT_GE(countSound("audio/stamp.wav"), 1) << "the knock on the blocker";
    EXPECT_EQ(countSound("audio/cheer.wav"), 3);
    EXPECT_EQ(countPreset("success"), 1);
    // "next" moves on to the next level (and its own game controller): read the balance first.
    const int balance = money();
    click("GameRoot/UI/Canvas/LevelCompleteStarsPanel/NextButton");
    frames(3);
    EXPECT_EQ(engine->prefs().getInt("currentMoney", 0), balance) << "next saves the award";
}

TEST_F(FlickLevel, FlickingEveryBallIntoTheWallRunsOutOfFlicksAndLoses) {
    bootFlick();
    startLevel();
    for (int shot = 0; shot < 5; ++shot) {
        flickBall({-320, 40});
        EXPECT_LT(ball->rb->velocity().x, -8) << "sent to the left";
        seconds(3.2);
    }
    EXPECT_EQ(flicks->count, 0);
    EXPECT_EQ(goals->count, 0);
    EXPECT_GE(countPreset("light_impact"), 5) << "a knock for every bump into the wall";
    EXPECT_GE(countSound("audio/stamp.wav"), 5);
    seconds(4.5);
    EXPECT_TRUE(outcome->decided);
    EXPECT_FALSE(outcome->won);
    EXPECT_TRUE(gameOverShown());
    EXPECT_EQ(countPreset("failure"), 1);
}

TEST_F(FlickLevel, ASlowDragOnlyMovesTheBallAboutItsTee) {
    bootFlick();
    startLevel();
    const Vec2 at = screenPointOf("Ball");
    drag(at, at + Vec2{0, 900}, 40, 10);
    EXPECT_EQ(launcher->launches, 0) << "not a flick";
    EXPECT_LE(ballZ(), 1.2f + 1e-3f) << "held within the tee";
    EXPECT_EQ(flicks->count, 5);
}

} // namespace
