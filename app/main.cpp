// snackbox: runs the game (in a window when there is a display, or headless),
// and the developer commands `validate`, `lights-check`, `schema`, `report` and
// `haptics-plot`.
//
// Exit codes: 0 the run or command went through, 1 the game or a command failed
// (a scene that cannot load, a screenshot that could not be written, problems
// found), 2 the command line is wrong.
#include "app/GameApp.h"
#include "app/Report.h"
#include "app/Schema.h"
#include "app/Tools.h"
#include "app/Validate.h"
#include "engine/core/Log.h"
#include "minigames/lights/LightsBoard.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string_view>

namespace {

// Shown below the options in the help text. The raw string keeps its line breaks and column
// spacing as typed. The line types listed here are those ScriptedInput::loadText accepts, so a new
// type needs an entry here too.
constexpr const char* kFooter = R"(Scripted input (--input): JSON lines, each with "frame" and "type":
  {"frame": 10, "type": "pointer_down", "x": 540, "y": 900}   pointer_move, pointer_up alike (pixels, y up)
  {"frame": 20, "type": "key_down", "key": "F1"}               key_up alike
  {"frame": 30, "type": "click", "target": "GameRoot/UI/Canvas/StartPanel"}   an interface element
  {"frame": 40, "type": "tap", "target": "Board/Switches/Switch1"}            a scene object's collider
  {"frame": 50, "type": "axis", "name": "Horizontal", "value": 1}
  {"frame": 60, "type": "focus_lost"}                          focus_gained alike (game time stands still)
Development keys: F1 restarts the level, F2 passes it; Q, Space and V where a level uses them.
Exit codes: 0 ran, 1 the game or a command failed, 2 usage.)";

// A whole number made of digits only, within [lo, hi]; false for anything else.
bool wholeNumber(std::string_view text, long long lo, long long hi, long long& out) {
    // The largest long long, 9223372036854775807, has 19 digits, so longer text is refused before
    // parsing. Leading zeros count towards that length.
    if (text.empty() || text.size() > 19) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end test refuses trailing characters: "12a" parses as 12 but stops before the "a".
    // from_chars accepts a minus sign, so "-0" would pass a range from 0 without the sign test.
    // `out` may already hold the parsed number when the range refuses it, so callers use it only
    // after true.
    return ec == std::errc() && end == text.data() + text.size() && text[0] != '-' && text[0] != '+' && out >= lo &&
           out <= hi;
}

// A command-line check that takes whole numbers in [lo, hi] only, and says so
// in words (CLI11's own range checks show the type's bounds, or wrap "-1").
CLI::Validator wholeIn(long long lo, long long hi, const std::string& example) {
    // The lambda captures by value because CLI11 keeps and calls it during the parse, long after
    // this function's parameters are gone.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            long long v = 0;
            // For a CLI11 validator an empty string means accepted, and other text is the error
            // message. The text is taken by reference but left unchanged, so the option converts
            // what the user typed.
            if (wholeNumber(text, lo, hi, v)) return "";
            return "expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + " (e.g. " +
                   example + "), got \"" + text.substr(0, 40) + "\"";
        },
        "INT");
}

// Returns the exit code so that a caller can report and leave in one statement. The code is
// nonzero, which is also how main sees that frameAndFile refused an entry.
int usage(const std::string& what) {
    std::cerr << "snackbox: " << what << "\n";
    return 2;
}

} // namespace

// Declares all options first, parses once, then runs the chosen subcommand and returns its exit
// code. Only without a subcommand does it go on to check the game's own options (screenshots,
// dumps, screen size) and start the game.
int main(int argc, char** argv) {
    sb::GameOptions opt;
    CLI::App cli{"snackbox: short levels, one small game each"};
    cli.set_version_flag("--version", std::string("snackbox ") + SB_VERSION);
    cli.footer(kFooter);
    // Makes the help show each option's starting value. It must come before the options and
    // subcommands are added, because they take over these defaults on creation. Options whose
    // starting value would mislead or say nothing blank it with default_str("").
    cli.option_defaults()->always_capture_default();
    cli.add_flag("--headless", opt.headless, "Run without a window or sound device");
    cli.add_flag("--fps", opt.showFps, "Show the frame time and rate over every level (development)");
    cli.add_option("--data", opt.dataDir,
                   "Data folder (build.json, scenes, prefabs, ...); default: ./data or the installed data");
    cli.add_option("--save", opt.saveDir,
                   "Save folder for preferences and the analytics queue; default: ~/.local/share/snackbox");
    // The upper limit, 2^40, is the same one frameAndFile uses for the frames of screenshots and
    // dumps.
    cli.add_option("--frames", opt.frames,
                   "Stop after this many frames (headless default: 600, or the last screenshot)")
        ->check(CLI::Range(1LL, 1LL << 40))
        ->default_str("");
    cli.add_option("--input", opt.inputScript, "Scripted input (JSON lines, see below)")->check(CLI::ExistingFile);
    cli.add_option("--trace", opt.tracePath,
                   "Write a trace of the run (JSON lines, see docs/trace.md); \"-\" for the standard output");
    // Kept as raw text during the parse: an entry may name a frame after --frames, and the two can
    // come in either order on the command line. frameAndFile checks them once both are known.
    std::vector<std::string> shots;
    cli.add_option("--screenshot", shots, "FRAME:FILE, a PNG of that frame (repeatable)");
    std::vector<std::string> dumps;
    cli.add_option("--ui-dump", dumps, "FRAME:FILE, the interface as drawn at that frame, JSON (repeatable)");
    cli.add_option("--seed", opt.seed, "Seed of the random numbers")
        ->check(wholeIn(0, std::numeric_limits<long long>::max(), "42"));
    cli.add_option("--scene", opt.scene, "Start at this build index instead of the loader")
        ->check(wholeIn(0, 9999, "3"))
        ->default_str("");
    // Also the size used when --screen is not given; it goes through the same check as a typed
    // one.
    std::string screen = "1080x1920";
    cli.add_option("--screen", screen, "Screen size WxH in pixels");
    cli.add_option("--platform", opt.platform, "What platform queries answer")
        ->check(CLI::IsMember({"ios", "android", "desktop"}));
    std::string logLevel = "warning";
    cli.add_option("--log-level", logLevel, "Least level of the log lines shown (the trace has them all)")
        ->check(CLI::IsMember({"error", "warning", "info"}));

    std::string validateData, validateFile;
    CLI::App* validate = cli.add_subcommand(
        "validate", "Check every scene of the build list, or one scene, prefab or asset file, and report each problem");
    // A missing path is a usage error, exit code 2. A folder passes this check and is refused by
    // runValidateFile, with exit code 1.
    validate->add_option("FILE", validateFile, "Check this file alone (it need not be in the build list)")
        ->check(CLI::ExistingPath)
        ->default_str("");
    validate->add_option("--data", validateData, "Data folder; with FILE, default: the one the file lies in")
        ->default_str("");

    std::string lightsData;
    CLI::App* lights = cli.add_subcommand("lights-check", "Solve every lights board of the build list");
    lights->add_option("--data", lightsData, "Data folder")->default_str("");

    std::string schemaJson, schemaMarkdown, schemaGuide;
    CLI::App* schema = cli.add_subcommand(
        "schema", "Write the JSON Schema of scene, prefab and asset files (to stdout without options)");
    schema->add_option("--json", schemaJson, "Write the schema to this file")->default_str("");
    schema->add_option("--markdown", schemaMarkdown, "Write the Markdown field reference to this file")
        ->default_str("");

    schema->add_option("--guide", schemaGuide, "Fill the field tables of this Markdown guide in place")
        ->default_str("");

    sb::ReportOptions reportOpt;
    // Set before --plot is added, so the help shows funnel.png as the default. An empty value
    // given by the user replaces it.
    reportOpt.plotPath = "funnel.png";
    bool reportSql = false;
    CLI::App* report = cli.add_subcommand(
        "report", "The level funnel of players' analytics queues: players who started and finished each level, "
                  "drop-off, retries, time");
    report->add_option("--save", reportOpt.saveDirs,
                       "A player's save folder (repeatable); default: ~/.local/share/snackbox without --players");
    report->add_option("--players", reportOpt.folders,
                       "A folder of players' queues, one per install: save folders or NAME.jsonl files (repeatable)");
    report->add_option("--plot", reportOpt.plotPath, "Write the funnel plot here (.png or .svg; \"\" for none)");
    report->add_option("--csv", reportOpt.csvPath, "Write the figures per level as CSV")->default_str("");
    report->add_option("--json", reportOpt.jsonPath, "Write the figures per level as JSON")->default_str("");
    report->add_flag("--sql", reportSql, "Print the table and the query the figures come from, and stop");

    std::string ahapFile, hapticsPlot;
    CLI::App* haptics = cli.add_subcommand(
        "haptics-plot", "Check a haptic pattern as the game does and plot it, with its vibration-motor waveform");
    haptics->add_option("FILE", ahapFile, "The .ahap pattern")->required()->check(CLI::ExistingFile);
    haptics
        ->add_option("--plot", hapticsPlot,
                     "Write the plot here (.png or .svg); default: the pattern's name with .png, here")
        ->default_str("");

    // The three help and version exceptions derive from ParseError in CLI11, so they have to be
    // caught first. cli.exit prints their text and returns 0 for them. For a real parse error its
    // return value is one of CLI11's own codes, which is dropped in favour of 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return 2;
    }
    // The option's check lets only three names through, so the last branch can only mean "info".
    sb::Log::setEchoLevel(logLevel == "error"     ? sb::LogLevel::Error
                          : logLevel == "warning" ? sb::LogLevel::Warning
                                                  : sb::LogLevel::Info);

    // The data folder is passed on even when empty: runValidateFile then looks for a build.json
    // above the file and falls back to the default folder only if there is none. Filling in the
    // default here would skip that search.
    if (*validate && !validateFile.empty()) return sb::runValidateFile(validateFile, validateData, std::cout);
    if (*validate) return sb::runValidate(validateData.empty() ? sb::defaultDataDir() : validateData, std::cout);
    if (*schema) return sb::runSchema(schemaJson, schemaMarkdown, schemaGuide, std::cout);
    if (*report) {
        // Answered before any save folder is chosen, so --sql prints its text without reading a
        // queue.
        if (reportSql) {
            std::cout << sb::reportTableSql() << "\n" << sb::reportFunnelSql();
            return 0;
        }
        // The player's own save folder stands in only when neither --save nor --players was given.
        // Adding it beside --players would mix this machine's queue into the report.
        if (reportOpt.saveDirs.empty() && reportOpt.folders.empty()) reportOpt.saveDirs.push_back(sb::defaultSaveDir());
        return sb::runReport(reportOpt, std::cout);
    }
    if (*haptics) {
        // Only the file name is kept, so the plot lands in the current folder and not beside the
        // pattern: "data/haptics/win.ahap" gives "win.png".
        if (hapticsPlot.empty())
            hapticsPlot = std::filesystem::path(ahapFile).filename().replace_extension(".png").string();
        return sb::runHapticsPlot(ahapFile, hapticsPlot, std::cout);
    }
    if (*lights) return sb::runLightsCheck(lightsData.empty() ? sb::defaultDataDir() : lightsData, std::cout);

    // FRAME:FILE of --screenshot and --ui-dump.
    auto frameAndFile = [&](const char* option, const std::string& s, std::vector<sb::GameOptions::Shot>& out) {
        // Splits at the first colon, so the file name may hold more of them: "600:out:1.png" is
        // frame 600 and the file "out:1.png". A name with nothing after the colon, as in "600:",
        // is refused.
        const size_t colon = s.find(':');
        long long frame = 0;
        if (colon == std::string::npos || colon + 1 >= s.size() ||
            !wholeNumber(std::string_view(s).substr(0, colon), 1, 1LL << 40, frame))
            return usage(std::string(option) + " expects FRAME:FILE with a frame from 1, got \"" + s.substr(0, 80) +
                         "\"");
        // A run that ends before the frame would never write the file, so this is refused up
        // front. With --frames 100, frame 100 is accepted and 101 is not.
        if (opt.frames > 0 && frame > opt.frames)
            return usage(std::string(option) + " " + s.substr(0, 80) + " is after the last frame (--frames " +
                         std::to_string(opt.frames) + ")");
        out.push_back({frame, s.substr(colon + 1)});
        return 0;
    };
    for (const std::string& s : shots)
        if (int rc = frameAndFile("--screenshot", s, opt.screenshots)) return rc;
    for (const std::string& s : dumps)
        if (int rc = frameAndFile("--ui-dump", s, opt.uiDumps)) return rc;
    {
        // Splits at the first x of either case. A second one, as in "1080x1920x2", ends up in the
        // height, where wholeNumber refuses it.
        const size_t x = screen.find_first_of("xX");
        long long w = 0, h = 0;
        const bool ok = x != std::string::npos && wholeNumber(std::string_view(screen).substr(0, x), 16, 8192, w) &&
                        wholeNumber(std::string_view(screen).substr(x + 1), 16, 8192, h);
        if (!ok)
            return usage("--screen expects WxH from 16x16 to 8192x8192, e.g. 1080x1920; got \"" + screen.substr(0, 40) +
                         "\"");
        // The conversion cannot lose anything, as both numbers are at most 8192 by now.
        opt.screenWidth = int(w);
        opt.screenHeight = int(h);
    }
    // Without a display the game runs headless rather than failing to open a window.
    if (!opt.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        // Goes to the error stream so that a trace written to the standard output with "--trace -"
        // stays pure JSON lines.
        std::cerr << "no display found: running headless\n";
        opt.headless = true;
    }
    sb::GameApp app(opt);
    return app.run();
}
