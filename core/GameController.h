// The spine of the game: owns the player's progress (level number, progress
// count, money), loads and saves it, picks the next scene and loads it in the
// background while the level is played, switches to it on "next", reloads the
// level on a restart, and reports every level start, completion and failure.
#pragma once

#include "core/FloatVariable.h"
#include "core/LevelScreen.h"
#include "engine/core/Engine.h"
#include "engine/core/EventList.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace sb {

class GameManager;

class GameController : public Behaviour {
public:
    enum class ReplayStates { Loop = 0, Random = 1 };

    // Scene data, in registration order.
    ReplayStates replayState = ReplayStates::Loop; // replay rule after the last level
    int currentLevel = 1;                          // level number shown as "LEVEL n"
    int progressedLevels = 1;                      // progress count: next-level rule and analytics names
    int currentMoney = 0;                          // money balance
    Vec3 gravity{0, -10, 0};                       // global gravity set on the first frame unless zero
    bool hasStarted = false;                       // kept in the scene data; nothing reads it
    Ref<FloatVariable> timeElapsed;                // shared asset the frame time is added to (required)

    // Run-time state (not scene data).
    // The controller created last; never cleared.
    static Ref<GameController> Instance;
    Ref<GameManager> manager;  // on this object or its nearest ancestor, found on creation
    Ref<LevelScreen> ui;       // the interface (the UIController), found by type on creation
    SceneLoadHandle nextLevel; // the background load of the next scene
    EventList onDataLoaded;    // raised once the saved data is loaded

private:
    std::function<void()> socialCallback_;

public:
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onApplicationPause(bool paused) override;

    void OnNextButton();
    void RestartLevel();
    void IncrementMoney(int income);

    // Internal steps, public for tests.
    void LoadPlayerData();
    void LoadLevelData();
    int GetNextLevelToLoad();
    void CallRestart();
    void LoadNextLevel();
    void SaveGameData();

private:
    Task LoadAsyncScene();
    void applySwitch(const char* key, bool GameManager::*flag, bool sfx);
};

// Every key the game keeps in the preferences store, and the counters that every
// save of a player holds (written on the first run): an old flat save without one
// of them, or with another key, is damaged.
inline const std::vector<std::string> kSaveKeys{"currentLevel", "progressedLevels", "currentMoney", "canSFX",
                                                "canVibrate",   "LastScene",        "PreviousScene"};
inline const std::vector<std::string> kSaveCounterKeys{"currentLevel", "progressedLevels", "currentMoney"};

// The scene index stored under `key`: `whenMissing` without the key, and 1 (with one
// warning) when the stored value is not a level of the build list.
int storedLevelIndex(Engine& engine, const char* key, int whenMissing);

inline const std::array<const char*, 2>& enumNames(GameController::ReplayStates) {
    static const std::array<const char*, 2> names{"Loop", "Random"};
    return names;
}

} // namespace sb
