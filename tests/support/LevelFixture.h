// End-to-end tests of a shipped level: the shipped data folder and build list,
// the whole game world (interface, 3D and 2D physics, navigation, a desktop
// haptics library, a silent sound device, in-memory analytics) on a fresh save
// folder, and helpers that press the interface and move the finger the way a
// player would. Every trace line of the run is kept for the checks.
#pragma once

#include "app/GameWorld.h"
#include "tests/support/InputScript.h"
#include "core/GameController.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sbtest {

// The names of the levels of the shipped build list, in its order (the loader left out).
std::vector<std::string> shippedLevelNames();

class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the shipped level `scenes/<name>.json` (as --scene would); ends the
    // test as failed when it is not in the build list or does not load.
    void boot(const std::string& name, uint64_t seed = 1);
    void frames(int n) { world->frames(n); }
    void seconds(double s) { world->seconds(s); }

    // Press and release on an interface element ("GameRoot/UI/Canvas/StartPanel").
    void click(const std::string& path);
    // Press and release on a scene object's collider, as projected by the main camera.
    void tap(const std::string& path);
    // Dismisses the start screen, as the first tap of a level does.
    void startLevel() { click("GameRoot/UI/Canvas/StartPanel"); }
    // The finger, in screen pixels (x right, y up from the bottom-left corner).
    void fingerDown(sb::Vec2 p);
    void fingerMove(sb::Vec2 p);
    void fingerUp();
    // Down at `from`, moved in `steps` frames to `to`, held `holdFrames`, released.
    void drag(sb::Vec2 from, sb::Vec2 to, int steps = 20, int holdFrames = 1);
    // The screen point of a scene object's world position (the main camera's view).
    sb::Vec2 screenPointOf(const std::string& path) const;

    sb::Scene& scene() const { return *world->scene(); }
    sb::SceneObject* find(const std::string& path) const { return scene().find(path); }
    bool visible(const std::string& path) const;
    bool levelCompleteShown() const;
    bool gameOverShown() const;
    // The balance the active scene's game controller holds (the level's, or the next one's after "next").
    int money() const;

    // Haptic presets that reached the haptics library, by trace name ("success", ...).
    std::vector<std::string> presets() const;
    int countPreset(const std::string& name) const;
    // Sound clips started ("audio/cheer.wav", ...).
    int countSound(const std::string& clip) const;
    std::vector<nlohmann::json> traceOf(const std::string& event) const;

    std::filesystem::path root, saveDir;
    std::filesystem::path dataDir; // the data folder boot reads; empty: the shipped one
    std::unique_ptr<sb::GameWorld> world;
    sb::Engine* engine = nullptr; // the world's engine, once booted
    // The booted level's interface and game controller; empty once "next" has replaced the level.
    sb::Ref<sb::UIController> ui;
    sb::Ref<sb::GameController> gc;
    std::vector<nlohmann::json> trace;

private:
    // Presses and releases at `p`, as GameWorld::click and tap do, written to the script.
    bool pressAndRelease(std::optional<sb::Vec2> p);
    void record(const char* type, sb::Vec2 p);

    sb::Vec2 finger_;
    // With SB_LEVEL_SCRIPT set, the finger and the clicks of the last booted level
    // are written there as a script for `snackbox --input` (pictures of the level
    // in play); run one test with --gtest_filter.
    std::optional<InputScript> script_;
};

} // namespace sbtest
