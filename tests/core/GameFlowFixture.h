// A data folder with a loader and N − 1 level scenes built from the game root,
// a game world on it (game flow only, in-memory analytics), and helpers to run frames.
#pragma once

#include "app/GameWorld.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sbtest {

class GameFlowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the data folder: build.json with `sceneCount` scenes (index 0 the loader).
    // `levelExtra` is JSON inserted into every level scene's game root (e.g. field overrides).
    void writeData(int sceneCount, const std::string& gameControllerFields = "");
    void writeFile(const std::string& rel, const std::string& text);
    // Writes a save as an earlier run would have left it.
    void seedSave(const nlohmann::json& values);
    // A new engine on the data and save folders (a new process, as far as the game knows).
    sb::Engine& boot(int startScene = 0, uint64_t seed = 1);
    void frames(int n);
    // The analytics calls of this engine, as "call:status:name:value".
    std::vector<std::string> analytics() const;
    std::vector<nlohmann::json> traceOf(const std::string& event) const;
    int activeIndex() const;

    std::filesystem::path dataDir, saveDir;
    std::unique_ptr<sb::GameWorld> world;
    sb::Engine* engine = nullptr; // the world's engine, once booted
    std::vector<nlohmann::json> trace;
};

} // namespace sbtest
