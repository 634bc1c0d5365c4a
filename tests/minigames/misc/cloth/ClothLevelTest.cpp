// Cloth: played from the start screen through the interface and the finger. For
// each stage the player turns the mannequin (press on it and drag) until the
// stage's mark faces the camera, then puts the tool on the mark.
#include "tests/support/LevelFixture.h"

#include "behaviours/LevelCounter.h"
#include "engine/physics/ClothSim.h"

#include <algorithm>
#include <cmath>

namespace {

using sb::Vec2;
using sb::Vec3;

struct ClothLevel : sbtest::LevelFixture {
    sb::ClothSim* cloth() const { return find("Workshop/Mannequin/Dress")->getComponent<sb::ClothSim>(); }
    int steps() const { return find("Progress")->getComponent<sb::LevelCounter>()->count; }
    std::string mark(int k) const { return "Workshop/Mannequin/Marks/Mark" + std::to_string(k); }
    // Degrees the mark is turned away from the camera about the mannequin's axis.
    float markAngle(int k) const {
        Vec3 axis = find("Workshop/Mannequin")->transform().position();
        Vec3 m = find(mark(k))->transform().position() - axis;
        return std::atan2(m.x, -m.z) * sb::kRadToDeg;
    }
    // Presses the mannequin beside its axis and drags sideways until mark k faces the camera.
    void turnToFront(int k) {
        const Vec2 grab = screenPointOf("Workshop/Mannequin") + Vec2{0, 420};
        for (int attempt = 0; attempt < 4 && std::fabs(markAngle(k)) > 15; ++attempt) {
            // A drag of dx pixels turns it by -0.4 dx degrees, which turns the mark towards the camera by 0.4 dx.
            const float dx = std::clamp(-markAngle(k) / 0.4f, -430.0f, 430.0f);
            drag(grab, grab + Vec2{dx, 0}, 20, 2);
            frames(10);
        }
    }
    // Brings the tool from the tray onto mark k.
    void touchMark(int k) {
        fingerDown({980, 250});
        const Vec2 target = screenPointOf(mark(k));
        for (int i = 1; i <= 15; ++i) fingerMove(Vec2{980, 250} + (target - Vec2{980, 250}) * (float(i) / 15));
        frames(5);
        fingerUp();
        frames(5);
    }
    void doStage(int k) {
        turnToFront(k);
        if (steps() < k) touchMark(k);
    }
    // World distance from mark k to the nearest bit of the dress.
    float markToDress(int k) const {
        const sb::SceneTransform& dress = find("Workshop/Mannequin/Dress")->transform();
        const Vec3 m = find(mark(k))->transform().position();
        float best = 1e9f;
        for (Vec3 p : cloth()->particlePositions()) best = std::min(best, Vec3::distance(dress.transformPoint(p), m));
        return best;
    }
};

struct ClothCase {
    const char* scene;
    int seconds; // the clock
};
const ClothCase kLevels[] = {{"Cloth", 60}, {"Cloth2", 45}};
struct ClothLevels : ClothLevel, ::testing::WithParamInterface<ClothCase> {};

// Both levels: the mark that comes out after the dress is blown loose sits on
// it, the five stages win in the time a player needs, and the clock running out
// loses with a sound.
TEST_P(ClothLevels, TheLastMarkSitsOnTheLooseDressAndTheStagesWinInTime) {
    const ClothCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(boot(c.scene));
    startLevel();
    const double from = engine->time().time;
    for (int k = 1; k <= 5; ++k) {
        frames(90); // the dress settles into its new hang
        // Blown loose, the dress hangs closer in; the last mark sits on it there.
        if (k == 5) {
            EXPECT_LT(markToDress(k), 0.35f) << "mark 5 floats beside the dress";
        }
        doStage(k);
        ASSERT_EQ(steps(), k);
    }
    seconds(3);
    EXPECT_TRUE(levelCompleteShown());
    const double took = engine->time().time - from;
    // Every stage sounds: the scissors snip, the other four tools spray.
    EXPECT_EQ(countSound("audio/switch_click.wav"), 1);
    EXPECT_EQ(countSound("audio/can_spray.wav"), 4);
    EXPECT_GE(took, 15);
    EXPECT_LE(took, c.seconds);
}

TEST_P(ClothLevels, TheClockRunningOutLosesWithASound) {
    const ClothCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(boot(c.scene));
    startLevel();
    doStage(1);
    seconds(c.seconds + 1);
    EXPECT_TRUE(gameOverShown());
    EXPECT_FALSE(levelCompleteShown());
    EXPECT_EQ(countSound("audio/dip_out.wav"), 1);
    EXPECT_GE(countPreset("failure"), 1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ClothLevels, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<ClothCase>& i) { return std::string(i.param.scene); });

TEST_F(ClothLevel, TheFiveStagesInOrderWin) {
    boot("Cloth");
    const int moneyBefore = money();
    startLevel();
    ASSERT_EQ(cloth()->particleCount(), 1040);
    EXPECT_GT(find(mark(1))->transform().position().y, 0) << "only the first mark is out";
    EXPECT_LT(find(mark(2))->transform().position().y, -10);

    doStage(1); // cut: floppy, moved fully by the mannequin
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(cloth()->bendingStiffness, 0);
    EXPECT_EQ(cloth()->worldVelocityScale, 1);
    EXPECT_GT(find(mark(2))->transform().position().y, 0) << "the next mark comes out";
    EXPECT_LT(find(mark(1))->transform().position().y, -10);

    doStage(2); // fabric: windy
    ASSERT_EQ(steps(), 2);
    EXPECT_EQ(cloth()->randomAcceleration, (Vec3{0, 0, 10}));

    doStage(3); // the hem starched, batch by batch
    ASSERT_EQ(steps(), 3);
    frames(60);
    const auto& p = cloth()->particlePositions();
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i].y < 0.5f) {
            EXPECT_EQ(cloth()->coefficients()[i].maxDistance, 0) << i;
        }

    doStage(4); // shaken loose from the shoulders
    ASSERT_EQ(steps(), 4);
    frames(60);
    EXPECT_EQ(cloth()->randomAcceleration, (Vec3{20, 20, 20}));
    int pinned = 0;
    for (const auto& c : cloth()->coefficients()) pinned += c.maxDistance == 0;
    EXPECT_EQ(pinned, 40) << "the top ring only";

    doStage(5); // starched all over: 15 more pinned each frame
    ASSERT_EQ(steps(), 5);
    frames(2);
    pinned = 0;
    for (const auto& c : cloth()->coefficients()) pinned += c.maxDistance == 0;
    EXPECT_GT(pinned, 40);
    EXPECT_LT(pinned, 1040);
    EXPECT_FALSE(levelCompleteShown()) << "the panel waits for the stiffening to show";
    seconds(3);
    for (const auto& c : cloth()->coefficients()) EXPECT_EQ(c.maxDistance, 0);
    EXPECT_TRUE(levelCompleteShown());
    EXPECT_EQ(countSound("audio/can_spray.wav"), 4);
    EXPECT_GE(countPreset("rigid_impact"), 1);
    EXPECT_GE(countPreset("success"), 1);
    seconds(3);
    EXPECT_GT(money(), moneyBefore);
    click("GameRoot/UI/Canvas/LevelCompleteStarsPanel/NextButton");
}

} // namespace
