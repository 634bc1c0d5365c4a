// The game program: builds the engine with its back ends and platform clients,
// then runs the frame loop in a window or headless.
#pragma once

#include "app/GameWorld.h"
#include "app/ScriptedInput.h"
#include "engine/core/Engine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sb {

struct GameOptions {
    std::string dataDir;     // "" picks ./data, else the data folder of the source tree
    std::string saveDir;     // "" picks the per-user folder
    bool headless = false;   // no window and no sound device
    long long frames = -1;   // stop after this many frames (-1: run until closed)
    std::string inputScript; // scripted input (JSON lines)
    std::string tracePath;   // trace output (JSON lines)
    struct Shot {
        long long frame;
        std::string path;
    };
    std::vector<Shot> screenshots;
    std::vector<Shot> uiDumps; // JSON of the interface as drawn at that frame
    uint64_t seed = 1;
    int scene = -1; // start here instead of the loader
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::string platform = "desktop";
    bool showFps = false; // a frame-time readout over every level (development)
};

std::string defaultSaveDir();
std::string defaultDataDir();
// Why the save folder cannot be used (made if missing, then written to); "" when it can.
std::string saveFolderProblem(const std::string& saveDir);

class GameApp {
public:
    explicit GameApp(GameOptions options);
    ~GameApp();
    // Sets everything up and runs; returns the process exit code.
    int run();
    // The same in parts, for a loop that is not ours (the browser calls one frame
    // at a time): set up (false: the reason is logged), one frame of
    // `realSeconds`, and the run's exit code.
    bool begin();
    void advance(double realSeconds);
    int end();

    Engine& engine() { return world_->engine(); }
    GameWorld& world() { return *world_; }
    // Called before each frame with its number (developer tools drive the game with it).
    void setFrameHook(std::function<void(long long frame, Engine& engine)> hook) { hook_ = std::move(hook); }

private:
    void step(long long frame, double realSeconds);

    GameOptions options_;
    std::unique_ptr<GameWorld> world_;
    ScriptedInput script_;
    std::function<void(long long, Engine&)> hook_;
    size_t shotsTaken_ = 0;
    size_t dumpsTaken_ = 0;
    long long frame_ = 0; // frames advanced
    int exitCode_ = 1;    // of a run that could not begin: 2 for an input script that is no script
};

} // namespace sb
