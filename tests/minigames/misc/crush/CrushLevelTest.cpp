// The shipped Crush level, played from its start screen through the interface
// and the finger: a run that breaks every snack to dust and wins, one that
// runs out of time, and the weight that knocks the onlookers over.
#include "tests/support/LevelFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/RigidBody3D.h"
#include "minigames/misc/crush/Jolvex_Piece.h"
#include "minigames/misc/crush/Jolvex_Press.h"

#include <cmath>

using namespace sb;

namespace {

const std::string kCanvas = "GameRoot/UI/Canvas/";

struct CrushLevel : sbtest::LevelFixture {
    int piecesLeft() const { return int(scene().findObjectsOfType<Jolvex_Piece>().size()); }
    Jolvex_Press* press() const { return find("Press")->getComponent<Jolvex_Press>(); }
    bool knockedOver(const std::string& onlooker) const {
        const RigidBody3D* body = find(onlooker)->getComponent<RigidBody3D>();
        return body && !body->isKinematic;
    }
    // A careful player: taps the press whenever it is back up, and between
    // drops sweeps the tray one way and the other, so that what lies beside
    // the press comes under it.
    // Returns the seconds of play until the panel showed.
    double playUntilDecided(double limitSeconds, float sweep = 260, int pause = 20) {
        const Vec2 centre = screenPointOf("Table");
        const double from = engine->time().time;
        double decided = -1;
        for (int i = 0; i < int(limitSeconds) * 2 && decided < 0; ++i) {
            if (press()->phase == Jolvex_Press::Phase::Ready) tap("Press");
            frames(pause);
            drag({centre.x - sweep, centre.y - 500}, {centre.x + sweep, centre.y - 500}, 8);
            sweep = -sweep;
            if (levelCompleteShown() || gameOverShown()) decided = engine->time().time - from;
        }
        seconds(1);
        return decided;
    }
};

struct CrushCase {
    const char* scene;
    int pieces;  // snacks at the start
    int seconds; // the clock
    int money;   // what a win pays
};
const CrushCase kLevels[] = {{"Crush", 5, 45, 120}, {"Crush2", 8, 60, 150}};

struct CrushLevels : CrushLevel, ::testing::WithParamInterface<CrushCase> {};

TEST_P(CrushLevels, EverySnackCrushedToDustWinsAndTheMoneyIsSaved) {
    const CrushCase& c = GetParam();
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(boot(c.scene));
    EXPECT_EQ(piecesLeft(), c.pieces);
    EXPECT_TRUE(visible("Hint/Text")) << "the player is told that turning the tray frees what is stuck";
    startLevel();
    const int before = money();
    const double took = playUntilDecided(c.seconds - 2);
    ASSERT_TRUE(levelCompleteShown()) << piecesLeft() << " pieces left";
    EXPECT_GT(took, 3) << "over before it began";
    EXPECT_FALSE(gameOverShown());
    EXPECT_EQ(piecesLeft(), 0);
    EXPECT_GE(countSound("audio/crunch.wav"), 10); // a crunch on every break
    EXPECT_GE(countSound("audio/poof.wav"), 2);    // and the dust puffs
    EXPECT_GE(countPreset("heavy_impact"), 4);     // the press's blows
    EXPECT_GE(countSound("audio/stamp.wav"), 1);   // and its thump on every drop, with a haptic
    EXPECT_GE(countPreset("light_impact"), countSound("audio/stamp.wav"));
    EXPECT_EQ(countPreset("success"), 1);
    EXPECT_EQ(countSound("audio/level_complete.wav"), 1);
    seconds(3); // the money counts up
    EXPECT_EQ(money(), before + c.money);
    // "Next" saves it and moves on (the controller read above goes with the scene).
    click(kCanvas + "LevelCompleteStarsPanel/NextButton");
    frames(5);
    int saved = -1;
    for (const auto& p : traceOf("prefs"))
        if (p.value("key", "") == "currentMoney") saved = p.value("value", -1);
    EXPECT_EQ(saved, before + c.money);
    for (const auto& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_P(CrushLevels, TheClockRunningOutLosesTheLevelWithASound) {
    const CrushCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(boot(c.scene));
    startLevel();
    tap("Press"); // one blow, then the player walks away
    seconds(c.seconds + 2);
    EXPECT_TRUE(gameOverShown());
    EXPECT_FALSE(levelCompleteShown());
    EXPECT_GT(piecesLeft(), 0);
    EXPECT_EQ(countPreset("failure"), 1);
    EXPECT_EQ(countSound("audio/dip_out.wav"), 1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, CrushLevels, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<CrushCase>& i) { return std::string(i.param.scene); });

// More than one way wins the first level: wider sweeps of the tray, or taps a little slower.
TEST_F(CrushLevel, PlayersOfOtherHabitsWinToo) {
    const struct {
        float sweep;
        int pause;
    } ways[] = {{420, 20}, {340, 20}, {260, 25}};
    for (const auto& way : ways) {
        ASSERT_NO_FATAL_FAILURE(boot("Crush"));
        startLevel();
        const double took = playUntilDecided(43, way.sweep, way.pause);
        EXPECT_TRUE(levelCompleteShown())
            << way.sweep << " px, " << way.pause << " frames: " << piecesLeft() << " left";
        EXPECT_GT(took, 3) << way.sweep;
        world.reset();
    }
}

// Pieces lying under the press do not survive it: with taps only, whatever is
// left at the end lies outside the press's square.
TEST_F(CrushLevel, WhatLiesUnderThePressIsCrushedByTapsAlone) {
    ASSERT_NO_FATAL_FAILURE(boot("Crush"));
    startLevel();
    for (int i = 0; i < 40; ++i) {
        if (press()->phase == Jolvex_Press::Phase::Ready) tap("Press");
        frames(15);
    }
    const Vec3 at = find("Press")->transform().position();
    const float half = find("Press")->transform().localScale().x / 2;
    for (Jolvex_Piece* p : scene().findObjectsOfType<Jolvex_Piece>()) {
        const Vec3 q = p->transform().position();
        EXPECT_FALSE(std::fabs(q.x - at.x) < half - 0.2f && std::fabs(q.z - at.z) < half - 0.2f)
            << p->object().name << " at " << q.x << ", " << q.y << ", " << q.z << " outlived the press";
    }
}

TEST_F(CrushLevel, ThePressSetsTheWeightSwingingIntoTheOnlookers) {
    ASSERT_NO_FATAL_FAILURE(boot("Crush"));
    startLevel();
    seconds(1);
    for (const char* who : {"Onlooker1", "Onlooker2", "Onlooker3"}) EXPECT_FALSE(knockedOver(who)) << who;
    tap("Press");
    seconds(4);
    int down = 0;
    for (const char* who : {"Onlooker1", "Onlooker2", "Onlooker3"}) down += knockedOver(who);
    EXPECT_GE(down, 1);
    EXPECT_EQ(countSound("audio/bonk.wav"), down);
    EXPECT_GE(countPreset("medium_impact"), down);
}

TEST_F(CrushLevel, TurningTheTrayStaysWithinItsBand) {
    ASSERT_NO_FATAL_FAILURE(boot("Crush"));
    startLevel();
    const Vec2 centre = screenPointOf("Table");
    drag({centre.x - 400, centre.y - 500}, {centre.x + 500, centre.y - 500}, 20);
    float y = find("Table")->transform().eulerAngles().y;
    if (y > 180) y -= 360;
    EXPECT_NEAR(std::abs(y), 80, 0.5f);
}

} // namespace
