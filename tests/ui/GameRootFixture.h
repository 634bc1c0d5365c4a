// A scene holding the shipped game root (interface, managers) on a copy of the
// data folder, in a world with the interface system (physics, navigation and
// drawing off unless a test switches them on in `options` before booting), a
// desktop haptics library unless `options` pick another platform, and a silent
// sound device, for tests of the interface, feedback and level glue behaviours.
#pragma once

#include "app/GameWorld.h"
#include "core/GameController.h"
#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "feedback/Yarb_AudioManager.h"
#include "feedback/Yarb_HapticManager.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace sbtest {

class GameRootFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Boots the level scene (index 1) with the game root; `sceneExtra` adds objects to it.
    void boot(const std::string& sceneExtra = "");
    void frames(int n);
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    // Presses and releases the pointer on an interface element's centre.
    void click(const std::string& path);
    sb::SceneObject* find(const std::string& path) const;
    bool visible(const std::string& path) const;

    std::filesystem::path root, dataDir, saveDir;
    sb::GameWorldOptions options; // change before boot; boot fills in the data and save folders
    std::unique_ptr<sb::GameWorld> world;
    sb::Engine* engine = nullptr;   // the world's engine, once booted
    sb::Haptics* haptics = nullptr; // the world's haptics library, once booted
    sb::UIController* ui = nullptr;
    sb::GameManager* gm = nullptr;
    sb::GameController* gc = nullptr;
    std::vector<nlohmann::json> trace;
};

} // namespace sbtest
