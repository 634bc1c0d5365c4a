// A lights level running on the whole engine: the shipped game root on a copy
// of the data folder, the interface and physics systems (so presses reach the
// switches' colliders), a desktop haptics library whose record shows every
// preset, and a silent sound device. Boards are either written here from a few
// bulbs and switches, or the shipped levels.
#pragma once

#include "app/GameWorld.h"
#include "core/GameController.h"
#include "engine/core/Log.h"
#include "engine/render/MaterialRef.h"
#include "minigames/lights/Kexo_LevelController.h"
#include "minigames/lights/Kexo_Light.h"
#include "minigames/lights/Kexo_Switch.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sbtest {

// Scene objects of a small board. Ids: the caller's; the game root is id 1.
nlohmann::json controllerObject(int id, int confettiId, const nlohmann::json& wallColors = nlohmann::json::array());
nlohmann::json confettiObject(int id);
// A bulb wired to `switchIds` (repeat an id to list it twice), with its glass renderer as child "Glass".
nlohmann::json bulbObject(int id, const std::string& name, const std::vector<int>& switchIds, bool isOn);
// A switch at column `column` with a box collider, a lever child "Lever" and cable material Cable<cable>.
nlohmann::json switchObject(int id, const std::string& name, int column, int cable);

class LightsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a level made of the game root (start screen hidden), a camera and
    // `objects`, listed in that order unless `controllerFirst` puts objects[0] first.
    // The build list holds the loader and this level twice.
    void bootBoard(const nlohmann::json& objects, bool controllerFirst = true);
    // Starts the shipped level at `scenePath` with the shipped build list.
    void bootShipped(const std::string& scenePath);
    // Sets the saved progress before a boot.
    void saveProgress(int progressedLevels);

    void frames(int n);
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    // Presses the pointer on the projected centre of the object's collider, releases it a frame later.
    void tap(sb::SceneObject& object);
    void tap(const std::string& path);
    // Presses and releases the pointer on an interface element's centre.
    void click(const std::string& path);

    sb::SceneObject* find(const std::string& path) const;
    bool visible(const std::string& path) const;
    sb::Kexo_Switch* switchNamed(const std::string& name) const;
    sb::Kexo_Light* bulbNamed(const std::string& name) const;
    float cableStrength(const sb::Kexo_Switch& s) const;
    int presets(sb::HapticPreset p) const;
    int presetsTotal() const;
    int filledStars() const;

    std::filesystem::path root, dataDir, saveDir;
    std::unique_ptr<sb::GameWorld> world;
    sb::Engine* engine = nullptr; // the world's engine, while a level runs
    sb::Kexo_LevelController* controller = nullptr;
    sb::UIController* ui = nullptr;
    sb::GameController* gc = nullptr;
    int savedProgress = -1;

private:
    void stop();
    static void require(bool ok, const std::string& what);
    void start(const std::string& buildJson, const std::string& scenePath);
};

} // namespace sbtest
