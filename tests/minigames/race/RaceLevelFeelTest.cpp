// The shipped race as a player feels it: the vibration switch, what happens
// under the game-over panel and the rivals after the line.
#include "RaceFixture.h"

#include "core/GameController.h"
#include "core/GameManager.h"
#include "engine/render/WorldTextRef.h"
#include "engine/ui/UiText.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/RigidBody3D.h"

#include <algorithm>

using namespace sb;

namespace sbtest {

namespace {
const char* const kCanvas = "GameRoot/UI/Canvas";
std::string panel(const char* name) { return std::string(kCanvas) + "/" + name; }
} // namespace

TEST_F(RaceFixture, WithVibrationSwitchedOffNothingReachesTheDevice) {
    boot();
    frames(1);
    click(panel("StartPanel/SettingsButton"));
    ASSERT_TRUE(visible(panel("SettingsPanel")));
    click(panel("SettingsPanel/Box/VibrationButton"));
    click(panel("SettingsPanel/Box/CloseButton"));
    auto* gm = scene().findObjectOfType<GameManager>();
    ASSERT_TRUE(gm);
    ASSERT_FALSE(gm->canVibrate);
    world->haptics().clearCalls();
    trace.clear();

    click(panel("StartPanel"));
    for (Pavu_Bot* b : bots) place(b->object(), b->transform().position() - Vec3{0, 0, 25});
    // Straight ahead: the first log knocks the duck off, then the water drowns the swimmer.
    for (int f = 0; !visible(panel("GameOverPanel")) && f < 900; ++f) frames(1);
    ASSERT_TRUE(visible(panel("GameOverPanel")));
    EXPECT_TRUE(world->haptics().calls().empty()) << "vibration is off";
    int suppressed = 0;
    for (const auto& l : traceOf("haptic")) {
        EXPECT_TRUE(l.value("suppressed", false)) << l.dump();
        suppressed += l.value("preset", "") == "failure";
    }
    EXPECT_EQ(suppressed, 1) << "QA still sees the loss's preset, marked as suppressed";
}

TEST_F(RaceFixture, ADrownedPlayerIsNeverGivenADuck) {
    boot();
    startRace();
    for (Pavu_Bot* b : bots) place(b->object(), b->transform().position() - Vec3{0, 0, 25});
    for (int f = 0; !visible(panel("GameOverPanel")) && f < 900; ++f) frames(1);
    ASSERT_TRUE(visible(panel("GameOverPanel")));
    ASSERT_FALSE(player->curDuck);
    const int rigid = countPreset("rigid_impact");
    // Every rival in turn swims through where the swimmer sank.
    const Vec3 sunk = player->transform().position();
    for (Pavu_Bot* rival : bots) {
        SceneObject* duck = rival->curDuck.get();
        for (int i = 0; i < 20; ++i) {
            place(rival->object(), {sunk.x, -1.4f, sunk.z - 1.5f + 0.15f * float(i)});
            frames(1);
        }
        EXPECT_FALSE(player->curDuck) << "the drowned swimmer takes no duck";
        if (duck) {
            EXPECT_EQ(rival->curDuck.get(), duck) << "the rival keeps its duck";
        }
    }
    EXPECT_EQ(countPreset("rigid_impact"), rigid);
    EXPECT_TRUE(visible(panel("GameOverPanel")));
    EXPECT_FALSE(visible(panel("LevelCompleteScorePanel")));
}

TEST_F(RaceFixture, AfterTheLineTheRivalsReachTheLine) {
    boot();
    frames(1);
    click(panel("StartPanel"));
    fingerDown();
    LogCapture logs;
    int f = 0;
    for (; !visible(panel("LevelCompleteScorePanel")) && !visible(panel("GameOverPanel")) && f < 60 * 60; ++f) drive();
    ASSERT_TRUE(visible(panel("LevelCompleteScorePanel")));
    fingerUp();
    // The player is far beyond the line: a rival put back now (as after a drowning
    // or a hijack) must still land where it can swim to the line.
    for (Pavu_Bot* b : bots) b->Reposition();
    const float line = player->finishLine->position().z;
    std::vector<float> best(bots.size(), -1e9f);
    for (int i = 0; i < 60 * 40; ++i) {
        frames(1);
        bool all = true;
        for (size_t b = 0; b < bots.size(); ++b) {
            best[b] = std::max(best[b], bots[b]->transform().position().z);
            all &= best[b] >= line - 1;
        }
        if (all) break;
    }
    for (size_t b = 0; b < bots.size(); ++b) EXPECT_GE(best[b], line - 1) << "rival " << b << " reaches the line";
    EXPECT_EQ(logs.count(LogLevel::Warning, "cannot be reached"), 0);
}

TEST_F(RaceFixture, TheLossHasABeatBeforeItsPanel) {
    boot();
    startRace();
    for (Pavu_Bot* b : bots) place(b->object(), b->transform().position() - Vec3{0, 0, 25});
    int sank = -1, shown = -1;
    for (int f = 0; shown < 0 && f < 900; ++f) {
        frames(1);
        if (sank < 0 && !player->object().getComponent<RigidBody3D>()) sank = f;
        if (visible(panel("GameOverPanel"))) shown = f;
    }
    ASSERT_GE(sank, 0);
    ASSERT_GE(shown, 0);
    EXPECT_NEAR(shown - sank, 42, 3) << "the splash is seen, then the panel about 0.7 s later";
    EXPECT_EQ(countPreset("failure"), 1);
}

TEST_F(RaceFixture, ASkilledRunFinishesFirstAndEarnsTheBaseTimesTheMultiplierSavedOnNext) {
    boot();
    frames(1);
    auto* gc = scene().findObjectOfType<GameController>();
    ASSERT_TRUE(gc);
    const int before = gc->currentMoney;
    click(panel("StartPanel"));
    fingerDown();
    for (int f = 0; !player->hasCrossedFinishLine && f < 60 * 60; ++f) drive();
    ASSERT_TRUE(player->hasCrossedFinishLine);
    EXPECT_EQ(player->curPosition, 1) << "a skilled run leads at the line";
    for (int f = 0; !visible(panel("LevelCompleteScorePanel")) && f < 60 * 20; ++f) drive();
    ASSERT_TRUE(visible(panel("LevelCompleteScorePanel")));
    fingerUp();
    EXPECT_EQ(ui->highScoreTxt->text, "1st");
    seconds(2.5); // the counter counts up while the cash flies
    EXPECT_EQ(player->multipler, 5);
    EXPECT_EQ(gc->currentMoney, before + player->money * 5);
    click(panel("LevelCompleteScorePanel/NextButton"));
    frames(2);
    EXPECT_EQ(engine->prefs().getInt("currentMoney"), before + 50 * 5) << "saved on next";
}

// Tagging along behind the rival ahead keeps the swimmer safe but leaves the
// fastest rivals in front: a place on the podium, not the top of it.
TEST_F(RaceFixture, ACarefulRunFinishesSecondOrThirdAndStillEarnsItsAward) {
    boot();
    frames(1);
    auto* gc = scene().findObjectOfType<GameController>();
    ASSERT_TRUE(gc);
    const int before = gc->currentMoney;
    click(panel("StartPanel"));
    fingerDown(540, RaceAutopilot::Style::Careful);
    for (int f = 0; !player->hasCrossedFinishLine && !visible(panel("GameOverPanel")) && f < 60 * 60; ++f) drive();
    ASSERT_TRUE(player->hasCrossedFinishLine) << "a careful run does not drown";
    EXPECT_GE(player->curPosition, 2) << "the fastest rival is ahead at the line";
    EXPECT_LE(player->curPosition, 3) << "and most of them behind";
    const std::string place = ui->positionText->text;
    for (int f = 0; !visible(panel("LevelCompleteScorePanel")) && f < 60 * 20; ++f) drive();
    ASSERT_TRUE(visible(panel("LevelCompleteScorePanel")));
    fingerUp();
    EXPECT_EQ(ui->highScoreTxt->text, place) << "the panel shows the place reached at the line";
    seconds(2.5);
    EXPECT_GE(player->multipler, 1);
    EXPECT_EQ(gc->currentMoney, before + player->money * player->multipler);
}

// A swimmer past the line still on a duck (over the boom in a hop, or on a duck
// taken back) bounces on no platform; the course's end takes the duck and the
// race ends in the water, instead of swimming on past the course for ever.
TEST_F(RaceFixture, ASwimmerStillOnADuckPastTheLastPlatformFinishesAllTheSame) {
    boot();
    startRace();
    place(player->object(), {0, -1.4f, 226});
    for (int f = 0; !player->hasCrossedFinishLine && f < 120; ++f) frames(1);
    ASSERT_TRUE(player->hasCrossedFinishLine);
    place(player->object(), {0, -1.4f, 242}); // past the boom, duck and all
    frames(1);
    ASSERT_TRUE(player->curDuck);
    int f = 0;
    for (; !visible(panel("LevelCompleteScorePanel")) && f < 60 * 20; ++f) frames(1);
    EXPECT_TRUE(visible(panel("LevelCompleteScorePanel"))) << "the race ends";
    EXPECT_LT(f, 60 * 12);
    EXPECT_EQ(player->multipler, 1) << "no platform pays a rider";
}

TEST_F(RaceFixture, RivalsHaveDistinctNamesAndThePlayerAMarker) {
    for (uint64_t seed : {1u, 2u, 3u, 7u, 11u}) {
        boot(seed);
        frames(1);
        std::vector<std::string> names;
        for (Pavu_Bot* b : bots) names.push_back(b->botName->text);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "seed " << seed;
        SceneObject* marker = find("Player/Marker");
        ASSERT_TRUE(marker);
        EXPECT_TRUE(marker->isVisible());
        world.reset();
    }
}

} // namespace sbtest
