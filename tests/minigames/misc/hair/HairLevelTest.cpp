// Hair: played from the start screen through the interface and the finger. The
// wig is grown by a drag, the DIP control starts the dip stage, and the head is
// dragged down into the dye; the band decides, and a wig in the band is won once
// it has soaked in the dye.
#include "tests/support/LevelFixture.h"
#include "tests/support/FrameWorkReport.h"

#include "behaviours/LevelTimer.h"
#include "controls/DragMouseToMove.h"
#include "engine/physics/ClothSim.h"
#include "engine/ui/UiText.h"
#include "minigames/misc/hair/Quil_HairController.h"

#include <vector>

namespace {

using sb::Vec2;

struct HairLevel : sbtest::LevelFixture {
    sb::Quil_HairController* hair() const { return scene().findObjectOfType<sb::Quil_HairController>(); }
    sb::LevelTimer* soak() const { return find("Soak")->getComponent<sb::LevelTimer>(); }
    std::string soakText() const { return find("GameRoot/UI/Canvas/HUD/Counter")->getComponent<sb::UiText>()->text; }
    // Grows the wig by dragging `pixels` upwards, then presses DIP and dips the head.
    void growAndDip(float pixels) {
        startLevel();
        drag({540, 520}, {540, 520 + pixels});
        frames(10);
        click("HUD/DipButton");
        frames(10);
        drag({540, 1100}, {540, 250}, 40, 40);
        seconds(3);
    }
};

TEST_F(HairLevel, GrownIntoTheBandAndDippedWins) {
    boot("Hair");
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/StartPanel"));
    const int moneyBefore = money();
    startLevel();
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/HUD"));

    // The wig stage: the drag sets the length, 280 of 960 pixels.
    drag({540, 520}, {540, 800});
    ASSERT_TRUE(hair());
    EXPECT_NEAR(hair()->offsetMousePos, 280.0f / 960.0f, 1e-3f);
    EXPECT_TRUE(hair()->wigStage);
    const float strandLength = find("Head/HairHolder/Wig/Strand1")->transform().localScale().y;
    EXPECT_GT(strandLength, 1.4f);

    // The touch control starts the dip stage; the length stays.
    click("HUD/DipButton");
    EXPECT_TRUE(hair()->dipStage);
    EXPECT_NEAR(hair()->offsetMousePos, 280.0f / 960.0f, 1e-3f);
    EXPECT_TRUE(find("Head")->getComponent<sb::DragMouseToMove>()->enabled());
    EXPECT_TRUE(find("Head/HairHolder/Wig/Strand1")->getComponent<sb::ClothSim>()->enabled());
    EXPECT_FLOAT_EQ(find("Head/HairHolder")->transform().localPosition().y, 0.45f);
    frames(10);
    EXPECT_FALSE(visible("HUD/DipButton") && find("HUD/DipButton")->transform().localScale().x > 0);

    // Down into the dye, and held there while the colour takes.
    const float headStart = find("Head")->transform().position().y;
    drag({540, 1100}, {540, 250}, 40, 40);
    EXPECT_LT(find("Head")->transform().position().y, headStart - 1.5f);
    EXPECT_EQ(countSound("audio/ripple.wav"), 1);
    EXPECT_EQ(traceOf("haptic").empty(), false);
    EXPECT_TRUE(soak()->running);
    seconds(3);
    EXPECT_FALSE(levelCompleteShown()) << "not before the soak is over";
    EXPECT_NE(soakText().find("soaking"), std::string::npos) << soakText();
    seconds(soak()->duration);
    EXPECT_TRUE(levelCompleteShown());
    EXPECT_FALSE(gameOverShown());
    EXPECT_GE(countPreset("success"), 1);
    EXPECT_EQ(countSound("audio/level_complete.wav"), 1);
    // The hints are put away: nothing of them under the panel's title.
    for (const char* hint : {"HUD/HintWig", "HUD/HintDip", "HUD/DipButton"})
        EXPECT_EQ(find(hint)->transform().localScale().x, 0) << hint;
    // The wig was dyed and swings as cloth.
    for (sb::Vec3 p : find("Head/HairHolder/Wig/Strand1")->getComponent<sb::ClothSim>()->particlePositions())
        EXPECT_TRUE(p.isFinite());

    seconds(3);
    const int won = money();
    EXPECT_GT(won, moneyBefore);
    click("GameRoot/UI/Canvas/LevelCompleteStarsPanel/NextButton");
    frames(5);
    EXPECT_EQ(engine->prefs().getInt("currentMoney"), won); // saved on "next"
}

// The hair keeps up with the finger, and ticks as it grows.
TEST_F(HairLevel, GrowingFollowsTheFingerWithATickForEveryTenth) {
    boot("Hair");
    startLevel();
    const sb::Vec2 tipBefore = screenPointOf("Head/HairHolder/TipMarker");
    const int ticksBefore = countSound("audio/counter_percentage.wav");
    drag({540, 520}, {540, 920}); // 400 pixels
    const sb::Vec2 tipAfter = screenPointOf("Head/HairHolder/TipMarker");
    EXPECT_GT(tipBefore.y - tipAfter.y, 150) << "the tips went down as the finger went up";
    EXPECT_GE(countSound("audio/counter_percentage.wav") - ticksBefore, 8);
    EXPECT_GE(countPreset("selection"), 8);
}

// Both levels, and more than one way to play them: the length can be set by a
// drag up, down or sideways, or by a second try that starts again from nothing.
struct HairCase {
    const char* scene;
    float bandMiddle; // of the wanted lengths, as a share of the full length
    int seconds;      // the clock
    int soak;         // seconds in the dye that win
};
const HairCase kLevels[] = {{"Hair", 0.65f, 60, 14}, {"Hair2", 0.79f, 50, 16}};
struct HairLevels : HairLevel, ::testing::WithParamInterface<HairCase> {};

TEST_P(HairLevels, EveryWayOfDraggingIntoTheBandWinsAndOutOfItLoses) {
    const HairCase& c = GetParam();
    const float full = 0.45f * 960; // pixels of drag that grow the wig to its full length
    const float want = c.bandMiddle * full;
    const struct {
        const char* name;
        std::vector<sb::Vec2> drags; // finger travel of each press in turn; the last decides
        bool wins;
    } ways[] = {
        {"up", {{0, want}}, true},
        {"down", {{0, -want}}, true},
        {"sideways", {{-want, 0}}, true},
        {"too long, then again", {{0, full}, {0, want}}, true},
        {"too short", {{0, 0.3f * full}}, false},
        {"too long", {{0, full}}, false},
    };
    for (const auto& way : ways) {
        ASSERT_NO_FATAL_FAILURE(boot(c.scene));
        EXPECT_EQ(soak()->duration, c.soak);
        startLevel();
        const double from = engine->time().time;
        for (sb::Vec2 d : way.drags) drag({540, 960}, sb::Vec2{540, 960} + d);
        frames(10);
        click("HUD/DipButton");
        frames(10);
        drag({540, 1100}, {540, 250}, 40, 40);
        for (int f = 0; f < (c.soak + 3) * 60 && !levelCompleteShown() && !gameOverShown(); ++f) frames(1);
        if (way.wins) {
            const double took = engine->time().time - from;
            EXPECT_GE(took, 15) << c.scene << ": " << way.name;
            EXPECT_LE(took, 60) << c.scene << ": " << way.name;
        }
        EXPECT_EQ(levelCompleteShown(), way.wins) << c.scene << ": " << way.name;
        EXPECT_EQ(gameOverShown(), !way.wins) << c.scene << ": " << way.name;
        EXPECT_EQ(countSound("audio/ripple.wav"), 1) << way.name;
        EXPECT_EQ(countSound(way.wins ? "audio/level_complete.wav" : "audio/dip_out.wav"), 1) << way.name;
        sbtest::reportFrameWork(*world); // each level played counts in the frame report
        world.reset();
        trace.clear();
    }
}

// Lifted out of the dye before the colour has taken, the soak stops; the next dip
// into the band starts it again from the beginning and wins. Left out, the clock
// runs out and the level is lost.
TEST_P(HairLevels, LiftedOutEarlyTheSoakStartsAgainAtTheNextDip) {
    const HairCase& c = GetParam();
    for (const bool dipsAgain : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(boot(c.scene));
        startLevel();
        drag({540, 960}, {540, 960 + c.bandMiddle * 0.45f * 960});
        frames(10);
        click("HUD/DipButton");
        frames(10);
        drag({540, 1100}, {540, 250}, 40, 40);
        seconds(c.soak / 2.0);
        drag({540, 250}, {540, 1100}, 40, 40); // up, out of the dye
        seconds(1);
        EXPECT_FALSE(soak()->running) << "lifted out, the soak stops";
        if (dipsAgain) {
            drag({540, 1100}, {540, 250}, 40, 40);
            seconds(c.soak - 2);
            EXPECT_FALSE(levelCompleteShown()) << "the soak started again from the beginning";
            seconds(4);
            EXPECT_TRUE(levelCompleteShown());
            EXPECT_EQ(countSound("audio/ripple.wav"), 2) << "each dip splashes";
        } else {
            seconds(c.seconds);
            EXPECT_TRUE(gameOverShown());
            EXPECT_FALSE(levelCompleteShown());
        }
        world.reset();
        trace.clear();
    }
}

TEST_P(HairLevels, TheClockRunningOutLoses) {
    const HairCase& c = GetParam();
    boot(c.scene);
    startLevel();
    seconds(c.seconds - 1);
    EXPECT_FALSE(gameOverShown());
    seconds(2);
    EXPECT_TRUE(gameOverShown());
    EXPECT_EQ(countSound("audio/dip_out.wav"), 1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, HairLevels, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<HairCase>& i) { return std::string(i.param.scene); });

TEST_F(HairLevel, DippedTooLongLoses) {
    boot("Hair");
    const int moneyBefore = money();
    growAndDip(900);
    EXPECT_TRUE(gameOverShown());
    EXPECT_FALSE(levelCompleteShown());
    EXPECT_EQ(money(), moneyBefore);
    EXPECT_GE(countPreset("failure"), 1);
}

TEST_F(HairLevel, SpaceStartsTheDipStageAsTheControlDoes) {
    boot("Hair");
    startLevel();
    drag({540, 520}, {540, 700});
    engine->input().queueKey("Space", true);
    frames(1);
    engine->input().queueKey("Space", false);
    frames(1);
    EXPECT_TRUE(hair()->dipStage);
    EXPECT_NEAR(hair()->offsetMousePos, 180.0f / 960.0f, 1e-3f);
}

} // namespace
