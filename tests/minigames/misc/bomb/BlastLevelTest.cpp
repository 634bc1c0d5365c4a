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

#include <cmath>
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
        frames(1);
        // The bomb comes out within reach of the finger that pressed the button: right
        // under it at first, a little further up once the camera has widened to keep
        // the characters thrown into the street in view.
        const float reach = (screenOf(bomb->transform().position()) - finger).length();
        EXPECT_LT(reach, bombsThrown == 0 ? 160 : 400) << "bomb " << bombsThrown;
        ++bombsThrown;
        for (int i = 0; i < 60; ++i) {
            Vec2 error = screenOf(target) - screenOf(bomb->transform().position());
            finger = finger + error * 0.35f;
            fingerMove(finger);
        }
        EXPECT_LT(Vec3::distance(bomb->transform().position(), target), 0.15f) << "the bomb follows the finger";
        lastRelease = bomb->transform().position();
        fingerUp();
    }
    // A point on the roof's top, from the roof's centre.
    Vec3 onRoof(float x, float z) const { return {x, 0, find("Roof")->transform().position().z + z}; }
    int knockedOff() const { return scene().find("KnockedOff")->getComponent<LevelCounter>()->count; }
    std::vector<Moxa_Ragdoll*> characters() const { return scene().findObjectsOfType<Moxa_Ragdoll>(); }
    Vec3 lastRelease;
    int bombsThrown = 0;
};

// Where a character's hips are, and whether it still stands on the roof.
Vec3 hips(Moxa_Ragdoll* c) { return c->object().getComponent<RagdollBlender>()->part(0)->transform().position(); }

struct BlastCase {
    const char* scene;
    const char* order; // which pair the player goes for first
    bool frontFirst;
    int characters, bombs;
};

struct BlastLevels : BlastLevel, ::testing::WithParamInterface<BlastCase> {
    // The two characters still on the roof that stand closest together, nearest
    // the front (or the back) of the roof first; a lone one when none is left to pair.
    Vec3 nextTarget(bool frontFirst) const {
        std::vector<Vec3> up;
        for (Moxa_Ragdoll* c : characters())
            if (hips(c).y > -0.3f) up.push_back({hips(c).x, 0, hips(c).z});
        // A lone one is blasted from the roof's middle side, out over the nearest edge.
        auto lone = [&](Vec3 at) {
            const Vec3 roof = find("Roof")->transform().position();
            Vec3 in{roof.x - at.x, 0, roof.z - at.z};
            if (std::fabs(in.x) > std::fabs(in.z)) in = {in.x > 0 ? 1.0f : -1.0f, 0, 0};
            else in = {0, 0, in.z > 0 ? 1.0f : -1.0f};
            return at + in * 1.2f;
        };
        if (up.empty()) return find("Roof")->transform().position();
        if (up.size() == 1) return lone(up[0]);
        float best = 1e9f;
        Vec3 target;
        for (size_t a = 0; a < up.size(); ++a)
            for (size_t b = a + 1; b < up.size(); ++b) {
                const float gap = Vec3::distance(up[a], up[b]);
                if (gap > 2.6f) continue;
                const Vec3 mid = (up[a] + up[b]) * 0.5f;
                const float score = (frontFirst ? mid.z : -mid.z) + gap * 0.1f;
                if (score < best) best = score, target = mid;
            }
        if (best == 1e9f) return lone(up[0]);
        return target;
    }
};

// The skilled player: every bomb between two characters, then the lone one;
// both orders win, in 15 to 60 seconds.
TEST_P(BlastLevels, BombsBetweenPairsKnockEveryoneOffTheRoofAndWin) {
    const BlastCase& c = GetParam();
    LogCapture log;
    boot(c.scene);
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/StartPanel"));
    startLevel();
    const double start = engine->time().time;
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/HUD"));
    const int moneyBefore = money();
    ASSERT_EQ(int(characters().size()), c.characters);
    int thrown = 0;
    for (; thrown < c.bombs && knockedOff() < c.characters; ++thrown) {
        const Vec3 t = nextTarget(c.frontFirst);
        throwBomb(t);
        EXPECT_FALSE(liveBomb()) << "the bomb went off on release";
        seconds(3);
    }
    EXPECT_EQ(knockedOff(), c.characters) << "after " << thrown << " bombs";
    seconds(3);
    EXPECT_TRUE(levelCompleteShown());
    EXPECT_FALSE(gameOverShown());
    const double played = engine->time().time - start;
    EXPECT_GE(played, 15);
    EXPECT_LE(played, 60);

    // Everyone who fell got up again where they landed, on the street or a hedge (the
    // last one thrown may still be tumbling for a few seconds).
    auto anyRagged = [&] {
        for (Moxa_Ragdoll* r : characters())
            if (r->isRagged) return true;
        return false;
    };
    for (int f = 0; f < 6 * 60 && anyRagged(); ++f) frames(1);
    const Vec3 roof = find("Roof")->transform().position();
    for (Moxa_Ragdoll* r : characters()) {
        EXPECT_FALSE(r->isRagged) << r->object().name;
        const Vec3 h = hips(r);
        EXPECT_TRUE(h.y < -1 || std::fabs(h.x - roof.x) > 4 || std::fabs(h.z - roof.z) > 4)
            << r->object().name << " is off the roof";
    }
    // Feedback: a press haptic and sound per bomb, a heavy blast per bomb, a knock
    // for every character off the roof, the win.
    EXPECT_EQ(countPreset("medium_impact"), thrown);
    EXPECT_EQ(countPreset("heavy_impact"), thrown);
    EXPECT_EQ(countPreset("rigid_impact"), c.characters);
    EXPECT_EQ(countSound("audio/bonk.wav"), c.characters);
    EXPECT_EQ(countPreset("success"), 1);
    EXPECT_EQ(countSound("audio/bomb_pick.wav"), thrown);
    EXPECT_EQ(countSound("audio/boom.wav"), thrown);
    EXPECT_EQ(countSound("audio/level_complete.wav"), 1);

    seconds(3); // the money counts up
    EXPECT_EQ(money(), moneyBefore + 150);
    click(kNext);
    frames(5);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, BlastLevels,
                         ::testing::Values(BlastCase{"Blast", "FrontFirst", true, 7, 4},
                                           BlastCase{"Blast", "BackFirst", false, 7, 4},
                                           BlastCase{"Blast2", "FrontFirst", true, 9, 6},
                                           BlastCase{"Blast2", "BackFirst", false, 9, 6}),
                         [](const auto& info) { return std::string(info.param.scene) + info.param.order; });

TEST_F(BlastLevel, BombsSpentWhereNobodyStandsLoseTheLevel) {
    LogCapture log;
    boot("Blast");
    startLevel();
    const int moneyBefore = money();
    // Three corners where nobody stands, then over the street in front of the roof.
    for (Vec2 spot : {Vec2{-3.6f, -3.6f}, Vec2{3.6f, -3.1f}, Vec2{3.6f, -3.6f}, Vec2{0, -6}}) {
        throwBomb(onRoof(spot.x, spot.y));
        seconds(1);
    }
    EXPECT_EQ(knockedOff(), 0);
    for (Moxa_Ragdoll* c : characters()) EXPECT_FALSE(c->isRagged) << c->object().name << " was out of reach";
    EXPECT_EQ(countSound("audio/boom.wav"), 4) << "every bomb still went off";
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
