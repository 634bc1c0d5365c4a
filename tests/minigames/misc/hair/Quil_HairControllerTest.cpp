// The hair controller on a small head with two strands, under a finger moved by
// hand: the length from the drag, the held animation, and the dip stage.
#include "minigames/misc/hair/Quil_HairController.h"

#include "app/GameWorld.h"
#include "controls/DragMouseToMove.h"
#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/ClothSim.h"

#include <gtest/gtest.h>

using namespace sb;

namespace {

// The tests boot the Wig scene, queue pointer and key events, run frames and read back the
// controller's length, the animation's time and the strand's scale. Each test calls start() first,
// because it fills the pointers that the helpers use and lets a test choose its screen height. The
// pointer helpers queue one event and run one frame, so the controller has reacted by the time
// they return. The log capture lives beside the world, so error lines can be counted as part of
// the result.
class HairTest : public ::testing::Test {
protected:
    void start(int screenHeight = 1920) {
        Log::setEcho(false);
        GameWorldOptions o = GameWorldOptions::physicsOnly();
        o.dataDir = std::string(SB_SOURCE_DIR) + "/tests/minigames/misc/hair/fixtures";
        // The drag length is measured against half of this height, so the expected numbers in the
        // tests hold only for the height given here.
        o.screenHeight = screenHeight;
        world = std::make_unique<GameWorld>(o);
        engine = &world->engine();
        engine->setBuildList({{"scenes/Wig.json", "Wig"}});
        ASSERT_TRUE(engine->startScene(0));
        Scene& s = *engine->activeScene();
        hair = s.find("Head")->getComponent<Quil_HairController>();
        anim = s.find("Head/HairHolder")->getComponent<AnimController>();
        strand = s.find("Head/HairHolder/Strand1");
        // The first frame poses the strand, so strandScale() gives the rest value of 0.2 before
        // there is any input.
        frames(1);
    }
    void TearDown() override {
        // The world goes first, so whatever it logs while closing is still kept off the console.
        world.reset();
        Log::setEcho(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0 / 60);
    }
    void press(Vec2 at) {
        engine->input().queuePointer(true, at);
        frames(1);
    }
    void moveTo(Vec2 at) {
        engine->input().queuePointerMove(at);
        frames(1);
    }
    void release(Vec2 at) {
        engine->input().queuePointer(false, at);
        frames(1);
    }
    // The held animation drives this y scale from 0.2 at length 0 to 1 at length 1. The strand
    // pointer is fetched once in start(), so this must not be called after a test has destroyed
    // the strand.
    float strandScale() const { return strand->transform().localScale().y; }

    LogCapture log;
    std::unique_ptr<GameWorld> world;
    Engine* engine = nullptr;
    Quil_HairController* hair = nullptr;
    AnimController* anim = nullptr;
    SceneObject* strand = nullptr;
};

TEST_F(HairTest, TheLengthIsTheStraightDragDistanceOverHalfTheScreenHeight) {
    start();
    EXPECT_EQ(hair->offsetMousePos, 0);
    EXPECT_FLOAT_EQ(strandScale(), 0.2f) << "no drag: the shortest hair";
    const Vec2 from{540, 400};
    struct Case {
        Vec2 by;
        float length;
    } cases[] = {
        {{0, 0}, 0},         {{0, 480}, 0.5f}, {{480, 0}, 0.5f}, // sideways counts as much as up
        {{-288, 384}, 0.5f}, {{0, 960}, 1},    {{300, 1400}, 1},
    };
    // The distance is the straight line between press and pointer, limited to 1. For (-288, 384)
    // it is 480 pixels, and 480 / 960 gives 0.5; (300, 1400) is about 1432 pixels long, which
    // would give 1.49 and ends at 1.
    for (const Case& c : cases) {
        press(from);
        moveTo(from + c.by);
        EXPECT_FLOAT_EQ(hair->offsetMousePos, c.length) << c.by.x << ", " << c.by.y;
        EXPECT_FLOAT_EQ(anim->normalisedTime(), c.length);
        EXPECT_NEAR(strandScale(), 0.2f + 0.8f * c.length, 1e-5f);
        release(from + c.by);
    }
}

TEST_F(HairTest, AnOddScreenHeightDropsTheHalfPixel) {
    // Divided by 960.5, a drag of 960 pixels would give 0.9995 and miss the exact comparison with
    // 1 below.
    start(1921); // half of it counts as 960
    press({100, 100});
    moveTo({100, 1060});
    EXPECT_EQ(hair->offsetMousePos, 1);
}

TEST_F(HairTest, ReleasingKeepsTheLengthAndANewPressStartsFromZero) {
    start();
    press({540, 300});
    moveTo({540, 780});
    release({540, 780});
    frames(5);
    EXPECT_FLOAT_EQ(hair->offsetMousePos, 0.5f);
    EXPECT_NEAR(strandScale(), 0.6f, 1e-5f);

    // The new press is far from the old release point, so a length still measured from the first
    // press could not come out as 0.
    press({100, 1500});
    EXPECT_EQ(hair->offsetMousePos, 0) << "the length follows the new drag, not the old length";
    // This drag goes down the screen by 96 pixels, and 96 / 960 is 0.1: the direction does not
    // make the length negative.
    moveTo({100, 1404});
    EXPECT_FLOAT_EQ(hair->offsetMousePos, 0.1f);
}

TEST_F(HairTest, DippingLiftsTheHairFreesTheStrandsAndHandsTheHeadToTheDragForGood) {
    start();
    Scene& s = *engine->activeScene();
    auto* drag = s.find("Head")->getComponent<DragMouseToMove>();
    ClothSim* cloth1 = strand->getComponent<ClothSim>();
    ClothSim* cloth2 = s.find("Head/HairHolder/Strand2")->getComponent<ClothSim>();
    // Both checks make sure the parts start switched off, so finding them enabled later proves
    // that dipping did it.
    ASSERT_FALSE(drag->enabled());
    ASSERT_FALSE(cloth1->enabled());
    press({540, 300});
    moveTo({540, 1020});
    release({540, 1020});
    // The drag of 720 pixels gives 0.75 here, and a strand scale of 0.8. Neither end of the range
    // would show as clearly that the pose is kept.
    const float length = hair->offsetMousePos;

    engine->input().queueKey("Space", true);
    frames(1);
    engine->input().queueKey("Space", false);
    EXPECT_FALSE(hair->wigStage);
    EXPECT_TRUE(hair->dipStage);
    EXPECT_FALSE(anim->enabled());
    EXPECT_EQ(s.find("Head/HairHolder")->transform().localPosition(), (Vec3{0, 0.45f, 0}));
    EXPECT_TRUE(cloth1->enabled());
    EXPECT_TRUE(cloth2->enabled());
    EXPECT_TRUE(drag->enabled());
    const float heldScale = strandScale();
    EXPECT_NEAR(heldScale, 0.2f + 0.8f * length, 1e-5f) << "the hair keeps the pose it had";

    // The pointer now drags the head; the length and the animation stay as they were.
    const Vec3 headAt = s.find("Head")->transform().position();
    // This is the same kind of press that reset the length to 0 in the wig stage; in the dip stage
    // it must leave it alone.
    press({540, 960});
    moveTo({740, 700});
    frames(20);
    EXPECT_EQ(hair->offsetMousePos, length);
    EXPECT_EQ(strandScale(), heldScale);
    EXPECT_GT(Vec3::distance(s.find("Head")->transform().position(), headAt), 0.5f);
    release({740, 700});
    // The strands swing as cloth: their free tips have moved, their roots have not.
    const auto& p = cloth1->particlePositions();
    // The first particle is the free tip and the last one the fixed root. Both are compared with
    // the rest positions in the mesh under the same index.
    EXPECT_NE(p.front(), cloth1->mesh().positions.front());
    EXPECT_EQ(p.back(), cloth1->mesh().positions[p.size() - 1]);
    // A NaN compares unequal to everything, so the check on the tip alone would also pass for a
    // cloth that had blown up.
    for (Vec3 q : p) EXPECT_TRUE(q.isFinite());

    // No way back: another Space or a second call changes nothing.
    hair->StartDipping();
    engine->input().queueKey("Space", true);
    frames(1);
    EXPECT_FALSE(hair->wigStage);
    EXPECT_TRUE(hair->dipStage);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(HairTest, MissingPartsMakeTheirStepDoNothingWithOneLine) {
    start();
    Scene& s = *engine->activeScene();
    // No animation, no drag, a strand gone and one without cloth.
    s.destroy(anim);
    s.destroy(s.find("Head")->getComponent<DragMouseToMove>());
    s.destroy(s.find("Head/HairHolder/Strand1"));
    s.destroy(s.find("Head/HairHolder/Strand2")->getComponent<ClothSim>());
    frames(1);
    press({540, 300});
    moveTo({540, 780});
    frames(10);
    EXPECT_FLOAT_EQ(hair->offsetMousePos, 0.5f);
    // The missing animation is met on many frames but logged once, and the length is still
    // computed from the drag.
    EXPECT_EQ(log.count(LogLevel::Error, "Quil_HairController.anim"), 1);
    hair->StartDipping();
    EXPECT_TRUE(hair->dipStage);
    // Each strand gets its own line, and a bad entry does not end the step: entry 1 and the drag
    // script are still reached after entry 0.
    EXPECT_EQ(log.count(LogLevel::Error, "Quil_HairController.hair: entry 0 is missing"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Quil_HairController.hair: entry 1 has no ClothSim"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Quil_HairController.dragScript"), 1);
}

} // namespace

namespace {

// This test does without the fixture, since start() demands a scene that loads. Here the load
// itself must fail, before any frame runs or dipping is asked for.
TEST(HairSceneData, AStrandWithoutClothIsReportedWhenTheSceneLoads) {
    sb::LogCapture log;
    sb::Log::setEcho(false);
    sb::GameWorldOptions o = sb::GameWorldOptions::physicsOnly();
    o.dataDir = std::string(SB_SOURCE_DIR) + "/tests/minigames/misc/hair/fixtures";
    sb::GameWorld world(o);
    world.engine().setBuildList({{"scenes/BadWig.json", "BadWig"}});
    EXPECT_FALSE(world.engine().startScene(0));
    EXPECT_EQ(log.count(sb::LogLevel::Error, "hair entry 0 has no ClothSim"), 1);
    sb::Log::setEcho(true);
}

} // namespace
