// Flick and Flick2: played from the start screen through the interface and the
// finger. The player slides the blockers out of the way, then flicks the ball up
// the screen into the goal; after every goal the blockers are back in the way.
// Another player flicks every ball into the side wall. The flicks are touch
// strokes as a phone (or a browser at 30 fps) delivers them: the first move comes
// in the frame of the press, the last with the release.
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
    void bootFlick(const std::string& name) {
        boot(name);
        ball = scene().findObjectOfType<Fubo_Player>();
        launcher = scene().findObjectOfType<Fubo_Launcher>();
        outcome = scene().findObjectOfType<LevelOutcome>();
        ASSERT_TRUE(ball && launcher && outcome);
        flicks = find("Flicks")->getComponent<LevelCounter>();
        goals = find("Goals")->getComponent<LevelCounter>();
        ASSERT_TRUE(flicks && goals);
        blockers.clear();
        for (const char* b : {"BlockerNear", "BlockerMid", "BlockerFar"})
            if (find(b)) blockers.push_back(b);
        ASSERT_GE(blockers.size(), 2u);
    }
    // A quick stroke from the ball `travel` pixels long, in three frames: the press
    // with the first third of the travel, a move, the release with the last move.
    void flickBall(Vec2 travel) {
        const Vec2 at = screenPointOf("Ball");
        const Vec2 points[] = {at + travel * (1.0f / 3), at + travel * (2.0f / 3), at + travel};
        line("pointer_down", at, 0);
        line("pointer_move", points[0], 0);
        world->pointerDown(at);
        world->pointerMove(points[0]);
        frames(1);
        line("pointer_move", points[1], 1);
        world->pointerMove(points[1]);
        frames(1);
        line("pointer_move", points[2], 2);
        line("pointer_up", points[2], 2);
        world->pointerMove(points[2]);
        world->pointerUp(points[2]);
        frames(1);
    }
    // A slow drag of a blocker by `pixels` to the side.
    void slideBlocker(const std::string& name, float pixels) {
        const Vec2 at = screenPointOf(name);
        const Vec2 to = at + Vec2{pixels, 0};
        const int steps = 20;
        line("pointer_down", at, 0);
        for (int i = 1; i <= steps; ++i) line("pointer_move", at + (to - at) * (float(i) / float(steps)), i);
        line("pointer_up", to, steps + 2);
        drag(at, to, steps, 1);
    }
    // Written to SB_FLICK_SCRIPT (when set) as a script for `snackbox --input`
    // (pictures of the level in play); `ahead` frames from the next one.
    void line(const char* type, Vec2 p, int ahead) {
        if (!script) return;
        std::fprintf(script, "{\"frame\": %lld, \"type\": \"%s\", \"x\": %.1f, \"y\": %.1f}\n",
                     engine->time().frameCount + 1 + ahead, type, p.x, p.y);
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
        startTime = engine->time().time;
    }
    // Waits until the ball is back on its tee, at most `limit` seconds.
    void waitForTee(double limit = 5) {
        for (int f = 0; f < int(limit * 60) && !onTee(); ++f) frames(1);
    }
    bool onTee() const { return ball->enabled() && ballZ() < 1.5f && ball->rb->velocity().length() < 0.2f; }
    void TearDown() override {
        if (script) std::fclose(script);
        LevelFixture::TearDown();
    }
    float ballZ() const { return ball->transform().position().z; }
    float x(const std::string& path) const { return find(path)->transform().position().x; }
    double playTime() const { return engine->time().time - startTime; }

    std::FILE* script = nullptr;
    double startTime = 0;
    std::vector<std::string> blockers;
    Fubo_Player* ball = nullptr;
    Fubo_Launcher* launcher = nullptr;
    LevelOutcome* outcome = nullptr;
    LevelCounter* flicks = nullptr;
    LevelCounter* goals = nullptr;
};

struct LevelCase {
    const char* scene;
    int goals, flicks, money;
};

struct FlickLevels : FlickLevel, ::testing::WithParamInterface<LevelCase> {};

// The skilled player: a blind flick at the blockers first, then for every goal
// the way cleared (near blocker to the right, the next to the left, ...) and a
// straight flick; the level is won in 15 to 60 seconds.
TEST_P(FlickLevels, ClearingTheWayBeforeEveryFlickScoresEnoughAndWins) {
    const LevelCase& c = GetParam();
    bootFlick(c.scene);
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/StartPanel"));
    start();
    const int moneyBefore = money();
    // Straight at the blocker first: it bounces back, and a ball in play cannot be grabbed.
    flickBall({0, 330});
    EXPECT_EQ(launcher->launches, 1) << "a touch stroke (moves in the press's frame) launches";
    seconds(0.4);
    flickBall({0, 330});
    EXPECT_EQ(launcher->launches, 1) << "the ball in play is not on its tee";
    waitForTee();
    EXPECT_EQ(goals->count, 0);
    std::vector<float> home;
    for (const std::string& b : blockers) home.push_back(x(b));
    for (int shot = 0; shot < c.goals; ++shot) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        for (size_t b = 0; b < blockers.size(); ++b) slideBlocker(blockers[b], b % 2 == 0 ? 420.0f : -420.0f);
        flickBall({0, 330});
        EXPECT_EQ(launcher->launches, shot + 2);
        EXPECT_GT(ball->rb->velocity().z, 8) << "sent up the pitch";
        for (int f = 0; f < 4 * 60 && goals->count == shot; ++f) frames(1);
        ASSERT_EQ(goals->count, shot + 1);
        frames(2);
        for (size_t b = 0; b < blockers.size(); ++b)
            EXPECT_NEAR(x(blockers[b]), home[b], 1e-3f) << blockers[b] << " is back in the way";
        if (shot + 1 < c.goals) {
            waitForTee();
            EXPECT_TRUE(onTee()) << "back on its tee for the next flick";
        }
    }
    EXPECT_TRUE(outcome->won);
    EXPECT_GE(playTime(), 15) << "won too quickly";
    EXPECT_LE(playTime(), 60);
    EXPECT_EQ(flicks->count, c.flicks - c.goals - 1);
    seconds(3);
    EXPECT_TRUE(levelCompleteShown());
    EXPECT_EQ(money(), moneyBefore + c.money);
    EXPECT_EQ(countPreset("medium_impact"), c.goals + 1) << "a thump for every flick";
    EXPECT_EQ(countPreset("heavy_impact"), c.goals) << "and for every goal";
    EXPECT_EQ(countSound("audio/steam_puff.wav"), c.goals + 1);
    EXPECT_GE(countSound("audio/stamp.wav"), 1) << "the knock on the blocker";
    EXPECT_EQ(countSound("audio/cheer.wav"), c.goals);
    EXPECT_EQ(countPreset("success"), 1);
    // "next" moves on to the next level (and its own game controller): read the balance first.
    const int balance = money();
    click("GameRoot/UI/Canvas/LevelCompleteStarsPanel/NextButton");
    frames(3);
    EXPECT_EQ(engine->prefs().getInt("currentMoney", 0), balance) << "next saves the award";
}

TEST_P(FlickLevels, FlickingEveryBallIntoTheWallRunsOutOfFlicksAndLoses) {
    const LevelCase& c = GetParam();
    bootFlick(c.scene);
    startLevel();
    for (int shot = 0; shot < c.flicks; ++shot) {
        flickBall({-330, 40});
        EXPECT_LT(ball->rb->velocity().x, -8) << "sent to the left";
        waitForTee();
    }
    EXPECT_EQ(flicks->count, 0);
    EXPECT_EQ(goals->count, 0);
    EXPECT_GE(countPreset("light_impact"), c.flicks) << "a knock for every bump into the wall";
    EXPECT_GE(countSound("audio/stamp.wav"), c.flicks);
    seconds(4.5);
    EXPECT_TRUE(outcome->decided);
    EXPECT_FALSE(outcome->won);
    EXPECT_TRUE(gameOverShown());
    EXPECT_EQ(countPreset("failure"), 1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, FlickLevels,
                         ::testing::Values(LevelCase{"Flick", 5, 8, 120}, LevelCase{"Flick2", 6, 9, 160}),
                         [](const auto& info) { return std::string(info.param.scene); });

// More than one way scores: which way each blocker goes and where the ball is
// aimed. Each row clears the way its own way and must score with one flick.
TEST_F(FlickLevel, EveryWayOfClearingThePathScores) {
    struct Way {
        const char* scene;
        const char* name;
        std::vector<float> slides; // pixels, per blocker front to back
        Vec2 flick;
    };
    const Way ways[] = {
        {"Flick", "both to the right", {420, 420}, {0, 330}},
        {"Flick", "both to the left", {-420, -420}, {0, 330}},
        {"Flick", "near left, far right", {-420, 420}, {0, 330}},
        {"Flick", "both right, aimed a little left", {420, 420}, {-10, 330}},
        {"Flick", "both left, aimed a little right", {-420, -420}, {10, 330}},
        {"Flick2", "right, left, right", {420, -420, 420}, {0, 330}},
        {"Flick2", "all to the left", {-420, -420, -420}, {0, 330}},
        {"Flick2", "all right, aimed a little left", {420, 420, 420}, {-8, 330}},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(std::string(w.scene) + ": " + w.name);
        bootFlick(w.scene);
        startLevel();
        ASSERT_EQ(w.slides.size(), blockers.size());
        for (size_t b = 0; b < blockers.size(); ++b) slideBlocker(blockers[b], w.slides[b]);
        flickBall(w.flick);
        for (int f = 0; f < 4 * 60 && goals->count == 0; ++f) frames(1);
        EXPECT_EQ(goals->count, 1);
    }
}

TEST_F(FlickLevel, ASlowDragOnlyMovesTheBallAboutItsTee) {
    bootFlick("Flick");
    startLevel();
    const Vec2 at = screenPointOf("Ball");
    drag(at, at + Vec2{0, 900}, 40, 10);
    EXPECT_EQ(launcher->launches, 0) << "not a flick";
    EXPECT_LE(ballZ(), 1.2f + 1e-3f) << "held within the tee";
    EXPECT_EQ(flicks->count, 8);
}

} // namespace
