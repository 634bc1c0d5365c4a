#include "app/Tools.h"

#include "app/GameApp.h"
#include "app/OutsideFile.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; drawPlot passes it on so the script runs with the
// same environment.
extern char** environ;

namespace sb {

namespace fs = std::filesystem;
using nlohmann::json;

json hapticsPlotData(const AhapPattern& pattern, const MotorWaveform& motor, const std::string& name) {
    int continuous = 0;
    for (const AhapEvent& e : pattern.events) continuous += e.type == AhapEventType::Continuous;
    // The samples of all continuous events share one budget: a legal pattern of
    // thousands of long events would otherwise hand the plot millions of points.
    const int perEvent = continuous ? std::max(2, kMaxPlotSamples / continuous) : 0;
    json events = json::array();
    for (const AhapEvent& e : pattern.events) {
        json ev = {{"time", e.time},
                   {"type", ahapEventTypeName(e.type)},
                   {"duration", e.duration},
                   {"intensity", pattern.playedIntensity(e)},
                   {"sharpness", pattern.playedSharpness(e)}};
        // A continuous event feels as the controls shape it while it lasts.
        if (e.type == AhapEventType::Continuous) {
            json samples = json::array();
            int n = std::clamp(int(std::ceil(e.duration / 0.01)) + 1, 2, perEvent);
            for (int i = 0; i < n; ++i) {
                double t = e.time + e.duration * i / (n - 1);
                samples.push_back({t, std::clamp(e.intensity * pattern.intensityScaleAt(t), 0.0f, 1.0f),
                                   std::clamp(e.sharpness + pattern.sharpnessOffsetAt(t), 0.0f, 1.0f)});
            }
            ev["samples"] = samples;
        }
        events.push_back(ev);
    }
    return {{"name", name},
            {"duration", pattern.duration()},
            {"events", events},
            {"timings", motor.timingsMs},
            {"amplitudes", motor.amplitudes}};
}

int runHapticsPlot(const std::string& ahapPath, const std::string& plotPath, std::ostream& out) {
    std::string text, error;
    if (!readOutsideFile(ahapPath, AhapLimits::kMaxTextBytes, text, error)) {
        out << ahapPath << ": cannot be read: " << error << "\n";
        return 1;
    }
    Log::setEcho(false);
    std::optional<AhapPattern> p = parseAhap(ahapPath, text, &error);
    if (!p) {
        out << ahapPath << ": refused: " << error << "\n";
        return 1;
    }
    MotorWaveform w = lowerToMotor(*p);
    int transients = 0;
    for (const AhapEvent& e : p->events) transients += e.type == AhapEventType::Transient;
    out << ahapPath << ": " << p->events.size() << " events (" << transients << " transient, "
        << p->events.size() - size_t(transients) << " continuous), " << p->curves.size() << " curves, "
        << p->parameters.size() << " parameters, " << p->duration() << " s";
    if (p->ignoredEntries) out << ", " << p->ignoredEntries << " entries not played";
    out << "\nvibration motor: " << w.timingsMs.size() << " segments\n  timings (ms):";
    for (int t : w.timingsMs) out << " " << t;
    out << "\n  amplitudes:  ";
    for (int a : w.amplitudes) out << " " << a;
    out << "\n";
    json data = hapticsPlotData(*p, w, fs::path(ahapPath).filename().string());
    if (!drawPlot("haptics", data, plotPath)) {
        out << "could not write the plot " << plotPath << "\n";
        return 1;
    }
    out << "plot: " << plotPath << "\n";
    return 0;
}

namespace {
// The plotting script: installed beside the data, or in the source tree.
std::string plotScript() {
    // The copy beside the data folder wins over the one in the source tree; an empty result tells
    // drawPlot that neither exists.
    fs::path data = defaultDataDir();
    for (fs::path p :
         {data.parent_path() / "snackbox_plot.py", fs::path(SB_SOURCE_DIR) / "tools/plot/snackbox_plot.py"})
        if (fs::exists(p)) return p.string();
    return "";
}
} // namespace

bool drawPlot(const std::string& kind, const json& data, const std::string& plotPath) {
    std::string script = plotScript();
    if (script.empty()) {
        Log::error("the plotting script snackbox_plot.py is not installed");
        return false;
    }
    std::error_code ec;
    // Only a plot is replaced: whatever else stands at the path (a device, a folder) stays.
    if (fs::file_status st = fs::status(plotPath, ec); fs::exists(st) && !fs::is_regular_file(st)) {
        Log::error("the plot " + plotPath + " is not a regular file; it is left as it is");
        return false;
    }
    // The data goes through a file of our own (mkstemp), never one at a name others can guess.
    std::string dataPath = (fs::temp_directory_path(ec) / "snackbox_plot_XXXXXX.json").string();
    int fd = ::mkstemps(dataPath.data(), 5);
    if (fd < 0) return false;
    std::string text = data.dump();
    bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    // Drawn beside the plot under a name of its own and renamed over it when done,
    // so a failing plot leaves the old one, and no half-written one.
    fs::path target(plotPath);
    fs::path partial = target.parent_path() / ("." + target.stem().string() + ".partial-" + std::to_string(getpid()) +
                                               target.extension().string());
    // The system's Python has the system's matplotlib; another one first on PATH may not.
    std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    std::vector<std::string> args = {python, script, kind, dataPath, partial.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (written && posix_spawnp(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    fs::remove(dataPath, ec);
    bool drawn = status == 0 && fs::is_regular_file(partial, ec) && fs::file_size(partial, ec) > 0;
    std::error_code renamed;
    if (drawn) fs::rename(partial, target, renamed);
    if (drawn && !renamed) return true;
    fs::remove(partial, ec);
    return false;
}

} // namespace sb
