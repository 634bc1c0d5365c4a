// A scene holding the shipped game root (interface, managers) on a copy of the
// data folder, with the interface system, a desktop haptics library and a
// silent sound device, for tests of the interface and feedback behaviours.
#pragma once

#include "core/GameController.h"
#include "core/GameManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/haptics/Haptics.h"
#include "engine/platform/Analytics.h"
#include "engine/ui/UiSystem.h"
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
    std::unique_ptr<sb::Engine> engine;
    std::unique_ptr<sb::UiSystem> uiSystem;
    sb::Haptics haptics;
    std::unique_ptr<sb::AudioDevice> audio;
    sb::Analytics analytics;
    sb::UIController* ui = nullptr;
    sb::GameManager* gm = nullptr;
    sb::GameController* gc = nullptr;
    std::vector<nlohmann::json> trace;
};

} // namespace sbtest
