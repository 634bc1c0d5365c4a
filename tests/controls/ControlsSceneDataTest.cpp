// The controls as a level file sets them up: fields read from scene data, the
// flick bound to an operation in scene data and raised by a real press, and the
// validator's report of a joystick with nothing to move.
#include "controls/DragMouseToRotate.h"
#include "controls/GrabObjectToMove.h"
#include "controls/JoystickMovement.h"
#include "controls/JoystickMovement2D.h"

#include "app/GameApp.h"
#include "app/GameWorld.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/ScreenJoystick.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace sb;

namespace {

const std::string kFixtures = std::string(SB_SOURCE_DIR) + "/tests/controls/fixtures";

// Takes the flick's position through a scene-data binding.
class FlickProbe : public Behaviour {
public:
    std::vector<Vec3> flicks;
    void Flicked(Vec3 at) { flicks.push_back(at); }
};

} // namespace

// Scene data reaches the probe through this name, so the string has to match the operation bound
// in the fixture scene.
SB_REGISTER(FlickProbe, Behaviour) { t.op("Flicked", &FlickProbe::Flicked); }

namespace {

GameWorldOptions fixtureWorld() {
    GameWorldOptions o = GameWorldOptions::bare();
    // The press needs 3D physics to find the puck's collider, and the screen joystick needs the
    // interface.
    o.physics = o.physics2d = o.ui = true;
    o.dataDir = kFixtures;
    return o;
}

} // namespace

TEST(ControlsSceneData, FieldsAreReadAndAFlickReachesTheBoundOperation) {
    Log::setEcho(false);
    // Captured from before the world is built, so the check for zero errors at the end covers
    // loading the scene as well as running it.
    LogCapture log;
    GameWorld world(fixtureWorld());
    ASSERT_TRUE(world.engine().loadBuildList());
    ASSERT_TRUE(world.start(world.sceneIndex("Controls")));
    Scene& s = *world.scene();
    // One frame runs before the checks because some values are taken in the first frame, such as
    // initialColliderScale, which is read from the collider and not from scene data.
    world.frame();

    auto* grab = s.find("Puck")->getComponent<GrabObjectToMove>();
    EXPECT_FALSE(grab->zAxis);
    EXPECT_TRUE(grab->yAxis);
    // Compared by address: the reference in the file must resolve to this very object's transform,
    // not to an equal one.
    EXPECT_EQ(grab->target.get(), &s.find("Shadow")->transform());
    EXPECT_EQ(grab->clampXMax, 2);
    EXPECT_EQ(grab->initialColliderScale, (Vec3{1, 1, 1}));
    EXPECT_EQ(grab->flickHoldThreshold, 0.3f);
    auto* rotate = s.find("Table")->getComponent<DragMouseToRotate>();
    EXPECT_EQ(rotate->_sensitivity, 0.5f);
    EXPECT_EQ(rotate->minClamp, -30);
    EXPECT_EQ(rotate->maxClamp, 60);
    auto* turn = s.find("Holder")->getComponent<JoystickMovement>();
    EXPECT_EQ(turn->speed, 3);
    EXPECT_EQ(turn->turnRate, 0.25f);
    EXPECT_EQ(turn->joyStick.get(), s.find("Canvas/Stick")->getComponent<ScreenJoystick>());
    auto* hole = s.find("Hole")->getComponent<JoystickMovement2D>();
    EXPECT_EQ(hole->player.get(), &s.find("Blob")->transform());
    EXPECT_EQ(hole->circle.get(), &s.find("Knob")->transform());
    EXPECT_TRUE(hole->enableVisual);

    // A quick 120-pixel throw of the puck, found the way a scripted tap finds it.
    std::optional<Vec2> at = world.tapPoint("Puck");
    ASSERT_TRUE(at);
    world.pointerDown(*at);
    // Pointer events wait in a queue until a frame reads them, so the grab shows only after this
    // call.
    world.frame();
    EXPECT_TRUE(grab->isDragged);
    world.pointerMove(*at + Vec2{0, 120});
    // With the press frame this makes 4 frames of 1/60 s, about 0.067 s held, well under the
    // threshold of 0.3 s read above.
    world.frames(3);
    world.pointerUp(*at + Vec2{0, 120});
    world.frame();
    auto* probe = s.find("Probe")->getComponent<FlickProbe>();
    // Must stop the test when it fails, because flicks[0] is read next.
    ASSERT_EQ(probe->flicks.size(), 1u);
    EXPECT_NEAR(probe->flicks[0].x, 1, 1e-5f) << "the puck's own position at the press";
    EXPECT_NEAR(probe->flicks[0].y, 0, 1e-5f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(ControlsSceneData, TheValidatorReportsAJoystickWithNothingToMove) {
    Log::setEcho(false);
    SceneFileResult r = readSceneFile(nullptr, kFixtures, "scenes/NoPlayer.json", 1);
    // The list is searched instead of compared whole: the path only has to contain the field's
    // name, while the reason must match exactly.
    bool reported = false;
    for (const LoadProblem& p : r.problems)
        reported |= p.path.find("player") != std::string::npos && p.reason == "missing required reference";
    EXPECT_TRUE(reported);
    EXPECT_FALSE(r.scene) << "refused whole";
}

TEST(ControlsSceneData, TheProgramsScriptedFingerGrabsAndFlicks) {
    Log::setEcho(false);
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "sb-controls-script";
    // The directory has a fixed name, so whatever an interrupted run left there is cleared before
    // the script is written.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The puck at (1, 0, 0) is at (732, 960) on the 1080 x 1920 screen: 192 pixels a unit.
    std::ofstream(dir / "input.jsonl") << R"({"frame": 3, "type": "pointer_down", "x": 732, "y": 960})"
                                          "\n"
                                       << R"({"frame": 4, "type": "pointer_move", "x": 732, "y": 1100})"
                                          "\n"
                                       << R"({"frame": 6, "type": "pointer_up", "x": 732, "y": 1100})"
                                          "\n";
    // The stream above is a temporary that closes at the end of its statement, so the script is
    // complete on disk before the app opens it.
    GameOptions o;
    o.dataDir = kFixtures;
    o.saveDir = (dir / "save").string();
    o.headless = true;
    // The finger lifts at frame 6 after travelling 1100 - 960 = 140 pixels; the remaining frames
    // let the flick be raised and seen by the hook.
    o.frames = 10;
    o.scene = 0; // the fixture's first scene, "Controls"
    o.inputScript = (dir / "input.jsonl").string();
    GameApp app(o);
    size_t flicks = 0;
    bool grabbed = false;
    Vec3 flickedAt;
    // The hook copies what it sees into the locals above, since the checks run after app.run() has
    // returned. Being captured by reference, those locals have to outlive the run.
    app.setFrameHook([&](long long, Engine& engine) {
        Scene* s = engine.activeScene();
        // Frames without a scene, or without the probe in it, are skipped, as the lookups below
        // dereference what they find.
        if (!s || !s->find("Probe")) return;
        // Accumulated with |= because isDragged is false again once the finger lifts; the last
        // frame alone would not show the grab.
        grabbed |= s->find("Puck")->getComponent<GrabObjectToMove>()->isDragged;
        auto* probe = s->find("Probe")->getComponent<FlickProbe>();
        flicks = probe->flicks.size();
        if (flicks) flickedAt = probe->flicks[0];
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(grabbed);
    EXPECT_EQ(flicks, 1u);
    EXPECT_NEAR(flickedAt.x, 1, 1e-4f);
    fs::remove_all(dir);
}
