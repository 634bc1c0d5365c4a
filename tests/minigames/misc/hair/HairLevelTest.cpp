// Hair: played from the start screen through the interface and the finger. The
// wig is grown by a drag, the DIP control starts the dip stage, and the head is
// dragged down into the dye; the band decides.
#include "tests/support/LevelFixture.h"

#include "controls/DragMouseToMove.h"
#include "engine/physics/ClothSim.h"
#include "minigames/misc/hair/Quil_HairController.h"

namespace {

using sb::Vec2;

struct HairLevel : sbtest::LevelFixture {
    sb::Quil_HairController* hair() const { return scene().findObjectOfType<sb::Quil_HairController>(); }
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

    // The wig stage: the drag sets the length, 620 of 960 pixels.
    drag({540, 520}, {540, 1140});
    ASSERT_TRUE(hair());
    EXPECT_NEAR(hair()->offsetMousePos, 620.0f / 960.0f, 1e-3f);
    EXPECT_TRUE(hair()->wigStage);
    const float strandLength = find("Head/HairHolder/Wig/Strand1")->transform().localScale().y;
    EXPECT_GT(strandLength, 1.4f);

    // The touch control starts the dip stage; the length stays.
    click("HUD/DipButton");
    EXPECT_TRUE(hair()->dipStage);
    EXPECT_NEAR(hair()->offsetMousePos, 620.0f / 960.0f, 1e-3f);
    EXPECT_TRUE(find("Head")->getComponent<sb::DragMouseToMove>()->enabled());
    EXPECT_TRUE(find("Head/HairHolder/Wig/Strand1")->getComponent<sb::ClothSim>()->enabled());
    EXPECT_FLOAT_EQ(find("Head/HairHolder")->transform().localPosition().y, 0.45f);
    frames(10);
    EXPECT_FALSE(visible("HUD/DipButton") && find("HUD/DipButton")->transform().localScale().x > 0);

    // Down into the dye.
    const float headStart = find("Head")->transform().position().y;
    drag({540, 1100}, {540, 250}, 40, 40);
    EXPECT_LT(find("Head")->transform().position().y, headStart - 1.5f);
    EXPECT_EQ(countSound("audio/ripple.wav"), 1);
    EXPECT_EQ(traceOf("haptic").empty(), false);
    seconds(3);
    EXPECT_TRUE(levelCompleteShown());
    EXPECT_FALSE(gameOverShown());
    EXPECT_GE(countPreset("success"), 1);
    EXPECT_EQ(countSound("audio/level_complete.wav"), 1);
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

TEST_F(HairLevel, TheClockRunningOutLoses) {
    boot("Hair");
    startLevel();
    seconds(61);
    EXPECT_TRUE(gameOverShown());
}

} // namespace
