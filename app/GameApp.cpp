#include "app/GameApp.h"

#include "app/RaceState.h"
#include "core/DontDestroy.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/render_gl/GlContext.h"
#include "engine/render_gl/SdlInput.h"
#include "engine/ui/UiDump.h"
#include "engine/ui/UiSystem.h"
#include "ui/ShowFPS.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace sb {

namespace fs = std::filesystem;

std::string defaultSaveDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "snackbox").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share/snackbox").string();
    return "save";
}

std::string defaultDataDir() {
    if (fs::exists("data/build.json")) return "data";
    // Installed: <prefix>/bin/snackbox with its data in <prefix>/share/snackbox/data.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed = exe.parent_path().parent_path() / "share/snackbox/data";
        if (fs::exists(installed / "build.json")) return installed.string();
    }
    return (fs::path(SB_SOURCE_DIR) / "data").string();
}

std::string saveFolderProblem(const std::string& saveDir) {
    std::error_code ec;
    fs::create_directories(saveDir, ec);
    if (ec) return ec.message();
    if (!fs::is_directory(saveDir, ec)) return "it is not a folder";
    // Writable is what matters, and only trying says so (permissions, a read-only mount, ...).
    fs::path probe = fs::path(saveDir) / (".snackbox-probe-" + std::to_string(::getpid()));
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) return std::string(std::strerror(errno));
    std::fclose(f);
    fs::remove(probe, ec);
    return "";
}

GameApp::GameApp(GameOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() {
    world_.reset();
    Trace::close();
}

bool GameApp::begin() {
    if (options_.dataDir.empty()) options_.dataDir = defaultDataDir();
    if (options_.saveDir.empty()) options_.saveDir = defaultSaveDir();
    if (!options_.tracePath.empty() && !Trace::open(options_.tracePath)) {
        Log::error("cannot write the trace file " + options_.tracePath);
        return false;
    }
    // Found out now, not after a whole run whose progress and queue went nowhere.
    if (std::string why = saveFolderProblem(options_.saveDir); !why.empty()) {
        Log::error("cannot use the save folder " + options_.saveDir + ": " + why);
        return false;
    }
    GameWorldOptions w;
    w.dataDir = options_.dataDir;
    w.saveDir = options_.saveDir;
    w.seed = options_.seed;
    w.screenWidth = options_.screenWidth;
    w.screenHeight = options_.screenHeight;
    w.platform = options_.platform;
    // Headless runs draw only when a picture is asked for.
    w.drawing = !options_.headless             ? Drawing::Window
                : options_.screenshots.empty() ? Drawing::None
                                               : Drawing::Offscreen;
    w.offscreenWithoutWindow = !options_.screenshots.empty();
    // A dump reads the interface's draw list, which a run that draws nothing would not build.
    w.fillWithoutDrawing = !options_.uiDumps.empty();
    w.sound = options_.headless ? AudioOutput::Loopback : AudioOutput::System;
    w.analyticsQueue = true;
    // The session names this run in the analytics queue; seeded runs stay reproducible.
    w.analyticsSession = "session-" + std::to_string(options_.seed) + "-" +
                         std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    world_ = std::make_unique<GameWorld>(std::move(w));
    if (!world_->drawingReady()) return false;
    if (!options_.headless && !world_->window()) options_.headless = true; // no window could be opened

    script_.setClickLocator([this](Engine&, const std::string& path) { return world_->clickPoint(path); });
    script_.setTapLocator([this](Engine&, const std::string& path) { return world_->tapPoint(path); });
    if (!options_.inputScript.empty() && !script_.load(options_.inputScript)) {
        if (script_.malformed()) exitCode_ = 2;
        return false;
    }

    Engine& e = world_->engine();
    if (!e.loadBuildList()) return false;
    int first = options_.scene >= 0 ? options_.scene : 0;
    if (first >= e.sceneCount()) {
        Log::error("--scene " + std::to_string(first) + " is not in the build list");
        return false;
    }
    if (!e.startScene(first)) {
        // Starting another scene instead would hide the fault from whoever asked for this one.
        Log::error("--scene " + std::to_string(first) + " cannot be started: " + e.lastLoadError());
        return false;
    }
    if (options_.showFps) {
        // On an object of its own that every later level keeps, the first being the loader's.
        SceneObject* readout = e.activeScene()->createObject("FrameTime");
        readout->addComponent<DontDestroy>();
        readout->addComponent<ShowFPS>();
    }
    return true;
}

void GameApp::step(long long frame, double realSeconds) {
    Engine& e = world_->engine();
    if (SdlInput* window = world_->window()) {
        SdlInput::WindowEvents ev = window->pump(e.input());
        if (ev.quit) e.requestQuit();
        if (ev.focusChanged) e.applicationPause(!ev.focused);
    }
    script_.feed(e, frame);
    if (hook_) hook_(frame, e);
    world_->frame(realSeconds);
    for (auto& shot : options_.screenshots) {
        if (shot.frame != frame) continue;
        if (world_->screenshot(shot.path)) ++shotsTaken_;
        else Log::error("screenshot " + shot.path + " could not be written");
    }
    for (auto& dump : options_.uiDumps) {
        if (dump.frame != frame) continue;
        if (world_->ui() && writeUiDump(*world_->ui(), frame, dump.path)) ++dumpsTaken_;
        else Log::error("ui dump " + dump.path + " could not be written");
    }
    if (world_->window()) world_->gl()->present();
}

void GameApp::advance(double realSeconds) { step(++frame_, realSeconds); }

int GameApp::run() {
    if (!begin()) return exitCode_;
    using clock = std::chrono::steady_clock;
    if (options_.headless && options_.frames < 0) {
        // Headless with no frame count: long enough for every picture, and at least
        // ten seconds of play.
        long long lastFrame = 600;
        for (auto& s : options_.screenshots) lastFrame = std::max(lastFrame, s.frame);
        for (auto& s : options_.uiDumps) lastFrame = std::max(lastFrame, s.frame);
        options_.frames = lastFrame;
    }
    auto frameStart = clock::now();
    while (options_.frames < 0 || frame_ < options_.frames) {
        if (world_->engine().quitRequested()) break;
        double dt = 1.0 / 60.0;
        if (!options_.headless) {
            // The window's loop is capped to the frame-rate target: sleep off what is left.
            int target = world_->engine().time().targetFrameRate;
            double spent = std::chrono::duration<double>(clock::now() - frameStart).count();
            if (target > 0 && spent < 1.0 / target)
                std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / target - spent));
            auto now = clock::now();
            dt = std::chrono::duration<double>(now - frameStart).count();
            frameStart = now;
        }
        advance(dt);
    }
    return end();
}

int GameApp::end() {
    Trace::emit("run_ended", raceState(world_->engine()));
    if (options_.headless) {
        Scene* s = world_->engine().activeScene();
        // A trace on the standard output is read by a program: the summary goes beside it.
        std::fprintf(Trace::toStandardOutput() ? stderr : stdout,
                     "snackbox: %lld frames headless, ending in scene %d \"%s\"; save folder %s\n",
                     (long long)world_->engine().time().frameCount, s ? s->buildIndex() : -1,
                     s ? s->name().c_str() : "", options_.saveDir.c_str());
    }
    // A level that could not be loaded is a failed run, even though the loading
    // screen offered the player a way on.
    if (!world_->engine().brokenScenes().empty()) {
        Log::error("a scene of the build list could not be loaded: " + world_->engine().lastLoadError());
        return 1;
    }
    // A picture that was asked for and not written is a failed run, whatever the reason.
    if (shotsTaken_ < options_.screenshots.size()) {
        Log::error(std::to_string(options_.screenshots.size() - shotsTaken_) + " of " +
                   std::to_string(options_.screenshots.size()) + " screenshots were not written");
        return 1;
    }
    if (dumpsTaken_ < options_.uiDumps.size()) {
        Log::error(std::to_string(options_.uiDumps.size() - dumpsTaken_) + " of " +
                   std::to_string(options_.uiDumps.size()) + " ui dumps were not written");
        return 1;
    }
    // A script that did not run as written did not test what it was meant to.
    if (script_.problems() > 0) {
        Log::error("input script " + options_.inputScript + ": " + std::to_string(script_.problems()) +
                   (script_.problems() == 1 ? " line" : " lines") + " could not run (see above)");
        return 1;
    }
    return 0;
}

} // namespace sb
