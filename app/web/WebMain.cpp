// The game in the browser: SDL2 on the page's canvas (WebGL 2), the data packed
// at /data, the save folder at /save on IndexedDB (the page mounts and reads it
// before main runs, see tools/web/shell/game.js), and one frame per animation
// frame through emscripten's main loop: the loop never sleeps, the browser paces it.
//
// The page passes the arguments: --screen WxH (the canvas's size in device
// pixels, the drawing buffer's own), --input FILE (scripted input, as the desktop
// program's, stepped 1/60 s a frame like its headless runs), --frames N (stop
// after N frames), --trace FILE, --seed N and --scene INDEX (start there instead
// of the loader). The smoke test reads the race's state through sb_race_state()
// and the preferences as the game holds them through sb_prefs_state().
//
// The haptics library's motor is the page's vibration (navigator.vibrate).
#include "app/GameApp.h"
#include "app/RaceState.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/haptics/web/VibrationMotor.h"
#include "engine/render_gl/GlContext.h"
#include "engine/render_gl/web/CanvasWindow.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::unique_ptr<sb::GameApp> app;
bool fixedStep = false; // scripted runs step 1/60 s a frame, as the desktop's headless runs
double lastFrameMs = 0;
double stepMsMean = 0;     // the game's own time per frame, smoothed over about a hundred frames
long long frameLimit = -1; // --frames: stop there, as the desktop's headless runs do
long long framesRun = 0;
bool ended = false;

void frame() {
    const double now = emscripten_get_now();
    const double seconds = fixedStep || lastFrameMs <= 0 ? 1.0 / 60 : (now - lastFrameMs) / 1000.0;
    lastFrameMs = now;
    app->advance(seconds);
    const double spent = emscripten_get_now() - now;
    stepMsMean = stepMsMean > 0 ? stepMsMean + (spent - stepMsMean) * 0.01 : spent;
    if (++framesRun == frameLimit) {
        emscripten_cancel_main_loop();
        app->end();
        ended = true;
    }
}

bool parseSize(std::string_view text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto [e1, c1] = std::from_chars(text.data(), text.data() + x, w);
    auto [e2, c2] = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    return c1 == std::errc() && c2 == std::errc() && e1 == text.data() + x && e2 == text.data() + text.size() &&
           w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

} // namespace

// The race as the smoke test sees it (see app/RaceState.h), with "ended" once a
// run given --frames has stopped.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sb_race_state() {
    static std::string text;
    nlohmann::json j = app ? sb::raceState(app->engine()) : nlohmann::json::object();
    j["ended"] = ended;
    text = j.dump();
    return text.c_str();
}

// The preferences as the game holds them now (what its next save makes durable).
extern "C" EMSCRIPTEN_KEEPALIVE const char* sb_prefs_state() {
    static std::string text;
    nlohmann::json j = nlohmann::json::object();
    if (app)
        for (const auto& [key, value] : app->engine().prefs().values()) j[key] = value;
    text = j.dump();
    return text.c_str();
}

// Milliseconds the game's frame takes in the browser (engine, drawing, sound).
extern "C" EMSCRIPTEN_KEEPALIVE double sb_frame_ms() { return stepMsMean; }

int main(int argc, char** argv) {
    sb::GameOptions opt;
    opt.dataDir = "/data";
    opt.saveDir = "/save";
    opt.screenWidth = 720;
    opt.screenHeight = 1280;
    sb::Log::setEchoLevel(sb::LogLevel::Info);
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view key = argv[i], value = argv[i + 1];
        if (key == "--screen" && !parseSize(value, opt.screenWidth, opt.screenHeight))
            sb::Log::error("--screen expects WxH, got \"" + std::string(value) + "\"");
        else if (key == "--input") {
            opt.inputScript = value;
            fixedStep = true;
        } else if (key == "--trace") opt.tracePath = value;
        else if (key == "--frames") std::from_chars(value.data(), value.data() + value.size(), frameLimit);
        else if (key == "--seed") std::from_chars(value.data(), value.data() + value.size(), opt.seed);
        else if (key == "--scene") std::from_chars(value.data(), value.data() + value.size(), opt.scene);
    }
    app = std::make_unique<sb::GameApp>(opt);
    if (!app->begin()) {
        sb::Log::error("the game could not start");
        return 1;
    }
    if (sb::GlContext* gl = app->world().gl()) sb::fitWindowToPixelRatio(*gl);
    app->world().haptics().setMotor(sb::browserVibrationMotor());
    // 0: at the browser's own rate (requestAnimationFrame); main returns, the page goes on.
    emscripten_set_main_loop(frame, 0, false);
    // A scripted run keeps its own clock, so it need not wait for the screen: its
    // frames follow one another as fast as they run.
    if (fixedStep) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    return 0;
}
