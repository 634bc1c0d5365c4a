// snackbox: runs the game (in a window when there is a display, or headless),
// and the developer commands `validate` and `lights-check`.
#include "app/GameApp.h"
#include "app/Tools.h"
#include "minigames/lights/LightsBoard.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    sb::GameOptions opt;
    CLI::App cli{"snackbox: short levels, one small game each"};
    cli.add_flag("--headless", opt.headless, "Run without a window or sound device");
    cli.add_option("--data", opt.dataDir, "Data folder (build.json, scenes, prefabs, ...)");
    cli.add_option("--save", opt.saveDir, "Save folder for preferences and the analytics queue");
    cli.add_option("--frames", opt.frames, "Stop after this many frames");
    cli.add_option("--input", opt.inputScript, "Scripted input (JSON lines)");
    cli.add_option("--trace", opt.tracePath, "Write a trace of the run (JSON lines)");
    std::vector<std::string> shots;
    cli.add_option("--screenshot", shots, "FRAME:FILE, a PNG of that frame (repeatable)");
    cli.add_option("--seed", opt.seed, "Seed of the random numbers");
    cli.add_option("--scene", opt.scene, "Start at this build index instead of the loader")
        ->check(CLI::NonNegativeNumber);
    std::string screen;
    cli.add_option("--screen", screen, "Screen size WxH (default 1080x1920)");
    cli.add_option("--platform", opt.platform, "What platform queries answer: ios, android or desktop")
        ->check(CLI::IsMember({"ios", "android", "desktop"}));

    std::string validateData;
    CLI::App* validate = cli.add_subcommand("validate", "Check every scene of the build list and report each problem");
    validate->add_option("--data", validateData, "Data folder");

    std::string lightsData;
    CLI::App* lights = cli.add_subcommand("lights-check", "Solve every lights board of the build list");
    lights->add_option("--data", lightsData, "Data folder");

    CLI11_PARSE(cli, argc, argv);

    if (*validate) return sb::runValidate(validateData.empty() ? sb::defaultDataDir() : validateData, std::cout);
    if (*lights) return sb::runLightsCheck(lightsData.empty() ? sb::defaultDataDir() : lightsData, std::cout);

    for (const std::string& s : shots) {
        size_t colon = s.find(':');
        long long frame = -1;
        if (colon != std::string::npos) {
            char* end = nullptr;
            frame = std::strtoll(s.c_str(), &end, 10);
            if (end != s.c_str() + colon) frame = -1;
        }
        if (frame < 1 || colon + 1 >= s.size()) {
            std::cerr << "--screenshot expects FRAME:FILE with a frame from 1, got \"" << s << "\"\n";
            return 2;
        }
        opt.screenshots.push_back({frame, s.substr(colon + 1)});
    }
    if (!screen.empty()) {
        int w = 0, h = 0;
        char x = 0;
        if (std::sscanf(screen.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 16 || h < 16 ||
            w > 8192 || h > 8192) {
            std::cerr << "--screen expects WxH, e.g. 1080x1920\n";
            return 2;
        }
        opt.screenWidth = w;
        opt.screenHeight = h;
    }
    // Without a display the game runs headless rather than failing to open a window.
    if (!opt.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::cerr << "no display found: running headless\n";
        opt.headless = true;
    }
    sb::GameApp app(opt);
    return app.run();
}
