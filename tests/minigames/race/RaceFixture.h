// The shipped race level on the shipped data, with every system a player's run
// has (interface, physics, navigation), a desktop haptics library, a silent
// sound device and in-memory analytics; helpers press the interface and drag the
// finger the way a player would.
#pragma once

#include "app/GameWorld.h"
#include "engine/core/Log.h"
#include "minigames/race/Pavu_Bot.h"
#include "minigames/race/Pavu_Player.h"
#include "minigames/race/RaceAutopilot.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sbtest {

// A duck lying on the course: not ridden, not a template.
bool isFreeDuck(const sb::SceneObject& duck);

class RaceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a race scene of the shipped build list (as --scene would): Race, or
    // `level` ("Race2"). `drawn` fills the render model's frame every frame too.
    void boot(uint64_t seed = 1, const std::string& level = "Race", bool drawn = false);
    void frames(int n);
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    // Press and release on an interface element's centre ("GameRoot/UI/Canvas/...").
    void click(const std::string& path);
    // Taps the start screen and waits out the countdown.
    void startRace();

    // The finger: down at `x` (screen pixels, at 40% of the screen height), then
    // held; steerTo moves it so that the swimmer heads for world x.
    void fingerDown(float x = 540, sb::RaceAutopilot::Style style = sb::RaceAutopilot::Style::Skilled);
    void fingerUp();
    void steerTo(float worldX);

    // One frame of the player fingerDown chose (skilled: its own gaps, out of the
    // rivals' way; careful: behind the rival ahead): keeps clear of the obstacles,
    // heads for a free duck to land on when thrown off, and for the next bonus
    // platform past the line. Needs the finger held (fingerDown).
    void drive();

    // Places a racer's body (and, for a rival, its agent) at once.
    void place(sb::SceneObject& racer, sb::Vec3 position);
    // Finds the player, the interface and the rivals of the active scene again.
    void refresh();

    sb::Scene& scene() const { return *engine->activeScene(); }
    sb::SceneObject* find(const std::string& path) const { return scene().find(path); }
    bool visible(const std::string& path) const;
    // The build index of the race scene booted.
    int raceIndex() const;
    // Haptic presets played since boot, by trace name ("light_impact", ...).
    std::vector<std::string> presets() const;
    int countPreset(const std::string& name) const;
    std::vector<nlohmann::json> traceOf(const std::string& event) const;

    std::filesystem::path root, saveDir;
    std::unique_ptr<sb::GameWorld> world;
    sb::Engine* engine = nullptr; // the world's engine, once booted
    std::vector<nlohmann::json> trace;

    sb::Pavu_Player* player = nullptr;
    sb::UIController* ui = nullptr;
    std::vector<sb::Pavu_Bot*> bots;
    std::string level = "Race"; // the scene booted

private:
    std::unique_ptr<sb::RaceAutopilot> pilot_; // the finger, while it is down
};

} // namespace sbtest
