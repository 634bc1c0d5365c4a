// Blast: the shipped level played from the start screen through the interface and
// the finger, as a player would: take a bomb from the button, steer it over the
// roof while watching where it is, let go.
#include "tests/support/LevelFixture.h"

#include "behaviours/LevelCounter.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/ui/UiText.h"
#include "engine/ragdoll/RagdollBlender.h"
#include "minigames/misc/bomb/Moxa_Player.h"
#include "minigames/misc/bomb/Moxa_Ragdoll.h"

#include <cstdio>
#include <vector>

using namespace sb;

namespace {

const std::string kButton = "LevelCanvas/BombButton";
const std::string kNext = "GameRoot/UI/Canvas/LevelCompleteStarsPanel/NextButton";

struct BlastLevel : sbtest::LevelFixture {
    Vec2 screenOf(Vec3 world) const {
        Vec3 p = ViewCamera::main(scene())->worldToScreen(world);
        return {p.x, p.y};
    }
    Moxa_Player* liveBomb() const {
        for (Moxa_Player* b : scene().findObjectsOfType<Moxa_Player>())
            if (!b->object().isBeingDestroyed()) return b;
        return nullptr;
    }
    // Presses the bomb button, steers the bomb that comes out until it is over
    // `target` on the roof (looking at where it is each frame), and lets go.
    void throwBomb(Vec3 target) {
        auto press = world->clickPoint(kButton);
        ASSERT_TRUE(press) << "the bomb button is not shown";
        Vec2 finger = *press;
        fingerDown(finger);
        Moxa_Player* bomb = liveBomb();
        ASSERT_TRUE(bomb) << "the button gave no bomb";
        for (int i = 0; i < 60; ++i) {
            Vec2 error = screenOf(target) - screenOf(bomb->transform().position());
            finger = finger + error * 0.35f;
            fingerMove(finger);
        }
        EXPECT_LT(Vec3::distance(bomb->transform().position(), target), 0.15f) << "the bomb follows the finger";
        lastRelease = bomb->transform().position();
        fingerUp();
    }
    int knockedOff() const { return scene().find("KnockedOff")->getComponent<LevelCounter>()->count; }
    std::vector<Moxa_Ragdoll*> characters() const { return scene().findObjectsOfType<Moxa_Ragdoll>(); }
    Vec3 lastRelease;
};

TEST_F(BlastLevel, ThreeWellPlacedBombsKnockEveryoneOffTheRoofAndWin) {
    LogCapture log;
    boot("Blast");
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/StartPanel"));
    startLevel();
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/HUD"));
    const int moneyBefore = money();
    ASSERT_EQ(characters().size(), 5u);

    throwBomb({-1.3f, 0, 1.2f}); // between the two on the left
    EXPECT_FALSE(liveBomb()) << "the bomb went off on release";
    seconds(3);
    EXPECT_EQ(knockedOff(), 2);
    throwBomb({1.65f, 0, 0.95f}); // between the two on the right
    seconds(3);
    EXPECT_EQ(knockedOff(), 4);
    throwBomb({0.3f, 0, -1.45f}); // behind the one at the front
    seconds(3);
    EXPECT_EQ(knockedOff(), 5);
    seconds(3);
    EXPECT_TRUE(levelCompleteShown());
    EXPECT_FALSE(gameOverShown());

    // Everyone who fell got up again where they landed, on the street.
    for (Moxa_Ragdoll* c : characters()) {
        EXPECT_FALSE(c->isRagged) << c->object().name;
        auto* body = c->object().getComponent<RagdollBlender>();
        EXPECT_FALSE(body->isBlending());
        EXPECT_LT(body->part(0)->transform().position().y, -2) << c->object().name << " is down on the street";
    }
    EXPECT_EQ(scene().find("GameRoot/UI/Canvas/HUD/Counter")->getComponent<UiText>()->text, "KNOCKED 5 / 5");
    EXPECT_EQ(scene().find("LevelCanvas/BombButton/Count")->getComponent<UiText>()->text, "x0");
    // The gems on their way were collected, each with its sparkle.
    EXPECT_EQ(scene().find("GameRoot/UI/Canvas/HUD/Counter2")->getComponent<UiText>()->text, "GEMS 3");
    EXPECT_FALSE(find("Gem1") || find("Gem2") || find("Gem3"));
    EXPECT_EQ(countSound("audio/gem.wav"), 3);
    EXPECT_EQ(countPreset("light_impact"), 3);

    // Feedback: a press haptic and sound per bomb, a heavy blast per bomb, the win.
    EXPECT_EQ(countPreset("medium_impact"), 3);
    EXPECT_EQ(countPreset("heavy_impact"), 3);
    EXPECT_EQ(countPreset("success"), 1);
    EXPECT_EQ(countSound("audio/bomb_pick.wav"), 3);
    EXPECT_EQ(countSound("audio/boom.wav"), 3);
    EXPECT_EQ(countSound("audio/level_complete.wav"), 1);

    seconds(3); // the money counts up
    EXPECT_EQ(money(), moneyBefore + 150);
    click(kNext);
    frames(5);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(BlastLevel, BombsSpentWhereNobodyStandsLoseTheLevel) {
    LogCapture log;
    boot("Blast");
    startLevel();
    const int moneyBefore = money();
    for (Vec3 spot : {Vec3{-3.6f, 0, -3.6f}, Vec3{3.6f, 0, -3.1f}, Vec3{3.6f, 0, -3.6f}}) {
        throwBomb(spot);
        seconds(1);
    }
    EXPECT_EQ(knockedOff(), 0);
    for (Moxa_Ragdoll* c : characters()) EXPECT_FALSE(c->isRagged) << c->object().name << " was out of reach";
    EXPECT_EQ(countSound("audio/boom.wav"), 3) << "every bomb still went off";
    // Out of bombs: the button gives no more.
    auto press = world->clickPoint(kButton);
    ASSERT_TRUE(press);
    fingerDown(*press);
    EXPECT_FALSE(liveBomb());
    fingerUp();
    EXPECT_FALSE(gameOverShown()) << "a moment to see the last blast";
    seconds(4);
    EXPECT_FALSE(gameOverShown()) << "the last bomb's ragdolls get their time to fall";
    seconds(4);
    EXPECT_TRUE(gameOverShown());
    EXPECT_FALSE(levelCompleteShown());
    EXPECT_EQ(countPreset("failure"), 1);
    EXPECT_EQ(money(), moneyBefore);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

} // namespace
