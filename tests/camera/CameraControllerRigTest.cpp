// Framing a group of targets: where the rig heads, how wide the view must be,
// the start placement, and the rig that has nothing to frame with.
#include "camera/CameraControllerRig.h"
#include "camera/Waypoints.h"

#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"

#include <gtest/gtest.h>

using namespace sb;

namespace {

// Checks CameraControllerRig in two ways: engine steps let its smoothed motion run towards a goal,
// while direct calls to FindAveragePosition, FindRequiredSize and SetStartPositionAndSize give
// exact numbers to compare. The fixture owns a bare world with an empty scene, where rig() builds
// an inactive rig and target() places the objects to frame. Targets and offsets are filled in
// before the rig is switched on. Where the size is asked for directly, the average is found first,
// because distances are measured from that averaged position. The last test builds its own world
// and reads the same fields from scene data.
constexpr double kStep = 0.02; // a frame of this length runs exactly one physics step

void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class RigTest : public ::testing::Test {
protected:
    // The world is built in the initializer list, so a derived fixture has to hand its options in
    // here; changing them in its own constructor body would come too late. The engine reference is
    // bound before this body runs.
    explicit RigTest(GameWorldOptions options = GameWorldOptions::bare()) : world(options) {
        Log::setEcho(false);
        scene = &engine.startEmptyScene("Rig");
    }
    // A rig with its camera on a child, as a level builds it; made inactive so
    // that its fields can be set before its creation call.
    CameraControllerRig* rig(Vec3 at = {}, bool withCamera = true) {
        SceneObject* o = scene->createObject("CameraRig");
        o->setActive(false);
        o->transform().setPosition(at);
        // Without a camera the fixture's camera pointer stays null, so a test that passes false
        // must not read it.
        if (withCamera) {
            SceneObject* c = scene->createObject("Main Camera", &o->transform());
            camera = c->addComponent<ViewCamera>();
            camera->isMain = true;
        }
        return o->addComponent<CameraControllerRig>();
    }
    SceneObject* target(const std::string& name, Vec3 at) {
        SceneObject* t = scene->createObject(name);
        t->transform().setPosition(at);
        return t;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kStep);
    }

    // Members are constructed in this order: the capture is there before the world starts up, and
    // world must come before engine, which is a reference into it.
    LogCapture log;
    GameWorld world;
    Engine& engine = world.engine();
    Scene* scene = nullptr;
    ViewCamera* camera = nullptr;
};

} // namespace

TEST_F(RigTest, WithNoActiveTargetItHeadsForTheOffsetsAndTheMinimumSize) {
    CameraControllerRig* r = rig({5, 5, 5});
    SceneObject* off = target("Off", {40, 0, 0});
    off->setActive(false);
    r->targets = {off};
    r->playerStartCamOffsetX = 1;
    r->playerStartCamOffsetY = 8;
    r->playerStartCamOffsetZ = 12;
    r->object().setActive(true);
    steps(1);
    const Vec3 first = r->transform().position();
    // The rig starts at y 5 and heads for 8, so anything still below 8 after one step shows that
    // it did not jump.
    EXPECT_LT(first.y, 5 + 3) << "smoothed: one step covers only part of the way";
    steps(300);
    // With nothing counted, the average is the origin and the goal is the offsets alone. Z is
    // subtracted, so an offset of 12 ends at -12. 300 steps are 6 seconds, enough for the
    // smoothing to settle.
    expectNear(r->transform().position(), {1, 8, -12});
    // The field of view is 60 plus the size, and the size is the larger of 4 and the minimum: 60 +
    // 6.5.
    EXPECT_NEAR(camera->fieldOfView, 66.5f, 1e-2f) << "0 + 4 is below the minimum of 6.5";
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(RigTest, OnlyTheTargetsOwnFlagDecidesWhetherItCounts) {
    CameraControllerRig* r = rig();
    SceneObject* a = target("A", {-4, 0, 0});
    SceneObject* b = target("B", {4, 0, 0});
    SceneObject* hidden = target("Hidden", {20, 0, 0});
    hidden->setActive(false);
    SceneObject* holder = target("Holder", {});
    holder->setActive(false);
    // The child's own flag stays on although its parent is off, so it counts, while "Hidden" with
    // its own flag off does not. If the parent mattered, the average height would be 0 instead of
    // 3.
    SceneObject* child = scene->createObject("UnderHiddenParent", &holder->transform());
    child->transform().setPosition({0, 9, 0});
    r->targets = {a, b, hidden, child};
    r->object().setActive(true);
    // At aspect 2 the 4 units sideways count as 2, which leaves the child's vertical distance as
    // the largest.
    camera->aspect = 2;
    r->FindAveragePosition();
    expectNear(r->desiredPosition, {0, 3, 0}); // (-4 + 4 + 0) / 3, (0 + 0 + 9) / 3
    // The child stands 6 above the average: the largest distance, plus the margin.
    EXPECT_NEAR(r->FindRequiredSize(), 6 + 4, 1e-4f);
    // A target destroyed since is left out like an inactive one.
    scene->destroy(child);
    steps(1);
    // Two targets remain: (-4 + 4) / 2 = 0, both at height 0. The average is computed from the
    // targets, so it does not matter that the step above also moved the rig.
    r->FindAveragePosition();
    expectNear(r->desiredPosition, {0, 0, 0});
}

// Each row expects max(vertical, sideways / aspect) + 4, with distances taken from the offset
// average. Targets at -20 and 20 are 20 from it: 20 / 2 = 10 at aspect 2, but 20 / 0.5 = 40 in
// portrait. Rolling the rig by 90 degrees makes the same spread vertical, so it counts in full as
// 20.
TEST_F(RigTest, RequiredSizeIsTheLargerOfTheVerticalAndAspectScaledHorizontalDistance) {
    const struct {
        const char* what;
        Vec3 a, b;      // two targets
        Vec3 offset;    // playerStartCamOffsetX, Y, Z
        float aspect;   // camera width / height
        float rigRollZ; // rig turned about world Z, degrees
        float expected;
    } cases[] = {
        {"10 apart sideways, twice as wide", {-5, 0, 0}, {5, 0, 0}, {}, 2, 0, 2.5f + 4},
        {"5 apart vertically, the same size", {0, -2.5f, 0}, {0, 2.5f, 0}, {}, 2, 0, 2.5f + 4},
        {"far sideways, twice as wide", {-20, 0, 0}, {20, 0, 0}, {}, 2, 0, 10 + 4},
        {"far vertically", {0, -10, 0}, {0, 10, 0}, {}, 2, 0, 10 + 4},
        {"same sideways spread, portrait", {-20, 0, 0}, {20, 0, 0}, {}, 0.5f, 0, 40 + 4},
        {"depth does not count", {0, 0, -30}, {0, 0, 30}, {}, 1, 0, 4},
        {"one target, vertical offset", {0, 0, 0}, {0, 0, 0}, {0, 9, 0}, 1, 0, 9 + 4},
        {"one target, sideways offset", {0, 0, 0}, {0, 0, 0}, {12, 0, 0}, 2, 0, 6 + 4},
        {"one target, Z offset alone", {0, 0, 0}, {0, 0, 0}, {0, 0, 25}, 1, 0, 4},
        {"measured in the rig's own frame", {-20, 0, 0}, {20, 0, 0}, {}, 2, 90, 20 + 4},
    };
    CameraControllerRig* r = rig();
    SceneObject* a = target("A", {});
    SceneObject* b = target("B", {});
    // Rows described as one target put both objects on the same point, which leaves the average
    // where a single target would have it.
    r->targets = {a, b};
    r->minZoomSize = 0; // the minimum would hide the small cases
    r->object().setActive(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a->transform().setPosition(c.a);
        b->transform().setPosition(c.b);
        r->playerStartCamOffsetX = c.offset.x;
        r->playerStartCamOffsetY = c.offset.y;
        r->playerStartCamOffsetZ = c.offset.z;
        camera->aspect = c.aspect;
        r->transform().setEulerAngles({0, 0, c.rigRollZ});
        // No engine frame runs in this loop, so the average must be refreshed by hand before the
        // size; otherwise the distances would be measured from the previous row's centre.
        r->FindAveragePosition();
        EXPECT_NEAR(r->FindRequiredSize(), c.expected, 1e-3f);
    }
}

TEST_F(RigTest, TheFieldOfViewSettlesAtSixtyPlusTheSizeOneDegreePerUnit) {
    CameraControllerRig* r = rig({0, 0, -10});
    SceneObject* a = target("A", {0, -5, 0});
    SceneObject* b = target("B", {0, 5, 0});
    r->targets = {a, b};
    r->object().setActive(true);
    camera->aspect = 1;
    steps(200);
    // Both targets are 5 from the average at the origin. With the margin that is 9, above the
    // minimum of 6.5, so the minimum plays no part here.
    EXPECT_NEAR(camera->fieldOfView, 60 + 5 + 4, 0.01f);
    // Depth is followed as well: the rig started at z -10 and ends on the average, with no Z
    // offset set to hold it back.
    expectNear(r->transform().position(), {0, 0, 0}, 1e-3f);
    b->transform().setPosition({0, 8, 0}); // the average moves up 1.5, the farthest is 6.5 from it
    a->transform().setPosition({0, -5, 0});
    steps(200);
    EXPECT_NEAR(camera->fieldOfView, 60 + 6.5f + 4, 0.01f);
}

TEST_F(RigTest, AVeryWideGroupNeverTurnsThePictureInsideOut) {
    CameraControllerRig* r = rig();
    r->targets = {target("A", {0, -300, 0}), target("B", {0, 300, 0})};
    r->dampTime = 0.05f;
    r->object().setActive(true);
    steps(200);
    // Unlimited, the formula would give 60 + 300 + 4 = 364 degrees. The lower bound of 170 below
    // shows that the view did widen up to near the cap and was not simply left alone.
    EXPECT_LE(camera->fieldOfView, CameraControllerRig::kMaxFieldOfView);
    EXPECT_GT(camera->fieldOfView, 170);
}

TEST_F(RigTest, StartPlacementIsImmediateAndAppliesTheYAndZOffsetsTwice) {
    CameraControllerRig* r = rig({50, 50, 50});
    r->targets = {target("A", {2, 0, 10}), target("B", {6, 0, 10})};
    r->playerStartCamOffsetX = 1;
    r->playerStartCamOffsetY = 3;
    r->playerStartCamOffsetZ = 7;
    r->object().setActive(true);
    camera->aspect = 1;
    // No step has run, so the position and view checked below come from this call alone, without
    // smoothing.
    r->SetStartPositionAndSize();
    // Average (4, 0, 10) + (1, 3, -7) = (5, 3, 3); then Y and Z once more, X not.
    expectNear(r->desiredPosition, {5, 3, 3});
    // The second offset goes to the rig and not to desiredPosition: 3 + 3 = 6 and 3 - 7 = -4. The
    // size is still measured from (5, 3, 3); from the final place the targets would be 6 below and
    // the view 70 instead of 67.
    expectNear(r->transform().position(), {5, 6, -4});
    // Required size: the offsets put the targets 3 below and 1 or 3 beside the centre.
    EXPECT_NEAR(camera->fieldOfView, 60 + 3 + 4, 1e-3f);
    EXPECT_EQ(camera->aspect, 1) << "the aspect ratio is the screen's business";
}

TEST_F(RigTest, ARigWithoutACameraStaysWhereItIsWithOneErrorLine) {
    CameraControllerRig* r = rig({1, 2, 3}, false);
    r->targets = {target("A", {10, 0, 0})};
    r->object().setActive(true);
    steps(20);
    // The stepped path and the direct call both meet the missing camera, yet together they may log
    // just one line.
    r->SetStartPositionAndSize();
    expectNear(r->transform().position(), {1, 2, 3});
    EXPECT_EQ(log.count(LogLevel::Error, "CameraControllerRig.m_Camera"), 1);
}

TEST_F(RigTest, TheCameraMayBeTheRigsOwnOrTheFirstActiveOneBelow) {
    CameraControllerRig* r = rig({}, false);
    // The inactive camera is created first, so a search that ignored the active state would return
    // this one.
    SceneObject* off = scene->createObject("OffCamera", &r->transform());
    off->setActive(false);
    off->addComponent<ViewCamera>();
    SceneObject* on = scene->createObject("OnCamera", &r->transform());
    ViewCamera* below = on->addComponent<ViewCamera>();
    // The camera is looked up during activation: m_Camera is read right after, with no frame in
    // between.
    r->object().setActive(true);
    EXPECT_EQ(r->m_Camera.get(), below);
}

namespace {
// A screen of zero width: the camera's aspect ratio that follows it is 0.
class FlatScreenRigTest : public RigTest {
protected:
    // Static because it is called to produce the base class's constructor argument, before any
    // part of this object exists.
    static GameWorldOptions flat() {
        GameWorldOptions o = GameWorldOptions::bare();
        o.screenWidth = 0;
        return o;
    }
    FlatScreenRigTest() : RigTest(flat()) {}
};
} // namespace

TEST_F(FlatScreenRigTest, AZeroAspectRatioLeavesRigAndCameraAloneWithOneErrorLine) {
    CameraControllerRig* r = rig({1, 2, 3});
    r->targets = {target("A", {-9, 0, 0}), target("B", {9, 0, 0})};
    r->object().setActive(true);
    // Guards the premise of the test: the sideways distance of 9 would be divided by this 0, and
    // the result would reach the field of view.
    ASSERT_EQ(camera->aspectRatio(), 0);
    steps(30);
    r->SetStartPositionAndSize();
    expectNear(r->transform().position(), {1, 2, 3});
    EXPECT_EQ(camera->fieldOfView, 60);
    EXPECT_TRUE(std::isfinite(camera->fieldOfView));
    EXPECT_EQ(log.count(LogLevel::Error, "aspect ratio"), 1);
    // A usable aspect later on brings the framing back.
    camera->aspect = 1;
    steps(100);
    EXPECT_NEAR(r->transform().position().y, 0, 0.05f);
    // The goal is now 60 + 9 + 4 = 73. The bound is looser, since the smoothing may still be on
    // its way after 2 seconds.
    EXPECT_GT(camera->fieldOfView, 60 + 9);
}

TEST(CameraSceneData, TheRigAndTheWalkerReadTheirFieldsFromSceneData) {
    Log::setEcho(false);
    LogCapture log;
    GameWorldOptions options = GameWorldOptions::bare();
    // Must be set before the world is constructed from the options. The source directory prefix
    // makes the fixture path independent of the working directory.
    options.dataDir = std::string(SB_SOURCE_DIR) + "/tests/camera/fixtures";
    GameWorld world(options);
    Engine& engine = world.engine();
    engine.setBuildList({{"scenes/Framing.json", "Framing"}});
    // Stops the test on failure, because the next lines dereference the active scene and the
    // objects found in it.
    ASSERT_TRUE(engine.startScene(0));
    Scene& s = *engine.activeScene();
    auto* rig = s.find("CameraRig")->getComponent<CameraControllerRig>();
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->dampTime, 0.1f);
    EXPECT_EQ(rig->screenEdgeBuffer, 2);
    EXPECT_EQ(rig->minZoomSize, 3);
    ASSERT_EQ(rig->targets.size(), 2u);
    EXPECT_EQ(rig->targets[1].get(), s.find("Right"));
    EXPECT_EQ(rig->m_Camera.get(), s.find("CameraRig/Main Camera")->getComponent<ViewCamera>());
    auto* walker = s.find("Walker")->getComponent<Waypoints>();
    ASSERT_TRUE(walker);
    EXPECT_EQ(walker->waypoints, (std::vector<Vec3>{{0, 0, 2}, {3, 0, 2}}));
    EXPECT_EQ(walker->speed, 2.5f);
    EXPECT_TRUE(walker->canMove);
    EXPECT_TRUE(walker->isBridge);
    EXPECT_EQ(walker->endPoint.get(), &s.find("Right")->transform());
    EXPECT_EQ(walker->WPradius, 1);
    EXPECT_EQ(walker->spread, 5);
    // 100 frames are 2 seconds: many times the dampTime of 0.1 for the rig, and 5 units of path
    // for the walker at speed 2.5.
    for (int i = 0; i < 100; ++i) engine.frame(0.02);
    expectNear(rig->transform().position(), {0, 4, -10}, 0.01f);
    // The targets stand 6 to either side of their average. The added 2 is screenEdgeBuffer from
    // the file, in place of the margin of 4 in the tests above.
    EXPECT_NEAR(rig->FindRequiredSize(),
                6 / s.find("CameraRig/Main Camera")->getComponent<ViewCamera>()->aspectRatio() + 2, 1e-3f);
    EXPECT_FALSE(walker->canMove) << "walked to its end";
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}
