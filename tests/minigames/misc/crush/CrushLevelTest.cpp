// The shipped Crush level, played from its start screen through the interface
// and the finger: a run that breaks every snack to dust and wins, one that
// runs out of time, and the weight that knocks the onlookers over.
#include "tests/support/LevelFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/RigidBody3D.h"
#include "minigames/misc/crush/Jolvex_Piece.h"
#include "minigames/misc/crush/Jolvex_Press.h"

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
    void playUntilDecided(double limitSeconds) {
        const Vec2 centre = screenPointOf("Table");
        float sweep = 260;
        for (int i = 0; i < int(limitSeconds) * 2 && !levelCompleteShown() && !gameOverShown(); ++i) {
            if (press()->phase == Jolvex_Press::Phase::Ready) tap("Press");
            frames(20);
            drag({centre.x - sweep, centre.y - 500}, {centre.x + sweep, centre.y - 500}, 8);
            sweep = -sweep;
        }
        seconds(1);
    }
};

TEST_F(CrushLevel, EverySnackCrushedToDustWinsAndTheMoneyIsSaved) {
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(boot("Crush"));
    EXPECT_EQ(piecesLeft(), 4);
    startLevel();
    const int before = money();
    playUntilDecided(38);
    ASSERT_TRUE(levelCompleteShown()) << piecesLeft() << " pieces left";
    EXPECT_FALSE(gameOverShown());
    EXPECT_EQ(piecesLeft(), 0);
    EXPECT_GE(countSound("audio/crunch.wav"), 10); // a crunch on every break
    EXPECT_GE(countSound("audio/poof.wav"), 2);    // and the dust puffs
    EXPECT_GE(countPreset("heavy_impact"), 4);     // the press's blows
    EXPECT_EQ(countPreset("success"), 1);
    seconds(3); // the money counts up
    EXPECT_EQ(money(), before + 120);
    // "Next" saves it and moves on (the controller read above goes with the scene).
    click(kCanvas + "LevelCompleteStarsPanel/NextButton");
    frames(5);
    int saved = -1;
    for (const auto& p : traceOf("prefs"))
        if (p.value("key", "") == "currentMoney") saved = p.value("value", -1);
    EXPECT_EQ(saved, before + 120);
    for (const auto& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(CrushLevel, TheClockRunningOutLosesTheLevel) {
    ASSERT_NO_FATAL_FAILURE(boot("Crush"));
    startLevel();
    tap("Press"); // one blow, then the player walks away
    seconds(42);
    EXPECT_TRUE(gameOverShown());
    EXPECT_FALSE(levelCompleteShown());
    EXPECT_GT(piecesLeft(), 0);
    EXPECT_EQ(countPreset("failure"), 1);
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
