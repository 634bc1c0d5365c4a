#include "app/Tools.h"

#include "app/GameApp.h"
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
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sb {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<FunnelRow> readFunnel(const std::string& saveDir, int* skipped) {
    std::vector<FunnelRow> rows;
    std::map<std::string, size_t> index;
    int bad = 0;
    for (const char* name : {"analytics_queue.1.jsonl", "analytics_queue.jsonl"}) {
        std::ifstream in(fs::path(saveDir) / name);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            json j = json::parse(line, nullptr, false);
            if (j.is_discarded() || !j.is_object()) {
                ++bad;
                continue;
            }
            if (j.value("call", "") != "progression") continue;
            if (!j.contains("name") || !j["name"].is_string() || !j.contains("status") || !j["status"].is_string()) {
                ++bad;
                continue;
            }
            std::string level = j["name"].get<std::string>(), status = j["status"].get<std::string>();
            auto [it, added] = index.emplace(level, rows.size());
            if (added) rows.push_back({level});
            FunnelRow& r = rows[it->second];
            if (status == "start") ++r.starts;
            else if (status == "complete") ++r.completes;
            else if (status == "fail") ++r.fails;
            else ++bad;
        }
    }
    if (skipped) *skipped = bad;
    return rows;
}

int runReport(const std::string& saveDir, const std::string& plotPath, std::ostream& out) {
    if (!fs::exists(fs::path(saveDir) / "analytics_queue.jsonl") &&
        !fs::exists(fs::path(saveDir) / "analytics_queue.1.jsonl")) {
        out << "no analytics queue in " << saveDir << "\n";
        return 1;
    }
    int skipped = 0;
    std::vector<FunnelRow> rows = readFunnel(saveDir, &skipped);
    char line[256];
    std::snprintf(line, sizeof line, "%-24s %7s %9s %6s %10s %18s\n", "level", "starts", "completes", "fails",
                  "completion", "retries/completion");
    out << line;
    json data = json::array();
    for (const FunnelRow& r : rows) {
        std::snprintf(line, sizeof line, "%-24s %7d %9d %6d %9.0f%% %18.2f\n", r.level.substr(0, 24).c_str(), r.starts,
                      r.completes, r.fails, 100.0 * r.completionRate(), r.retriesPerCompletion());
        out << line;
        data.push_back({{"level", r.level}, {"starts", r.starts}, {"completes", r.completes}, {"fails", r.fails}});
    }
    if (rows.empty()) out << "(no level was started)\n";
    if (skipped) out << skipped << " unreadable lines skipped\n";
    if (plotPath.empty()) return 0;
    if (!drawPlot("funnel", data, plotPath)) {
        out << "could not write the plot " << plotPath << "\n";
        return 1;
    }
    out << "plot: " << plotPath << "\n";
    return 0;
}

MotorWaveform lowerToMotor(const AhapPattern& p) {
    constexpr double kStep = 0.01;      // seconds: a motor cannot follow finer changes
    constexpr double kTransient = 0.02; // a tap is a 20 ms pulse
    double end = p.duration() + kTransient;
    MotorWaveform w;
    int steps = int(std::ceil(end / kStep - 1e-6));
    for (int i = 0; i < steps; ++i) {
        double t = i * kStep;
        float level = 0;
        for (const AhapEvent& e : p.events) {
            if (e.type == AhapEventType::Transient && t > e.time - 1e-6 && t < e.time + kTransient - 1e-6)
                level = std::max(level, p.playedIntensity(e));
            if (e.type == AhapEventType::Continuous && t > e.time - 1e-6 && t < e.time + e.duration - 1e-6)
                level = std::max(level, std::clamp(e.intensity * p.intensityScaleAt(t), 0.0f, 1.0f));
        }
        int amp = int(std::lround(level * 255.0f));
        if (!w.amplitudes.empty() && w.amplitudes.back() == amp) w.timingsMs.back() += int(kStep * 1000);
        else {
            w.amplitudes.push_back(amp);
            w.timingsMs.push_back(int(kStep * 1000));
        }
    }
    return w;
}

int runHapticsPlot(const std::string& ahapPath, const std::string& plotPath, std::ostream& out) {
    std::ifstream in(ahapPath, std::ios::binary);
    if (!in) {
        out << ahapPath << ": cannot be read\n";
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    Log::setEcho(false);
    std::optional<AhapPattern> p = parseAhap(ahapPath, text, &error);
    if (!p) {
        out << ahapPath << ": refused: " << error << "\n";
        return 1;
    }
    MotorWaveform w = lowerToMotor(*p);
    int transients = 0;
    json events = json::array();
    for (const AhapEvent& e : p->events) {
        transients += e.type == AhapEventType::Transient;
        json ev = {{"time", e.time},
                   {"type", ahapEventTypeName(e.type)},
                   {"duration", e.duration},
                   {"intensity", p->playedIntensity(e)},
                   {"sharpness", p->playedSharpness(e)}};
        // A continuous event feels as the controls shape it while it lasts.
        if (e.type == AhapEventType::Continuous) {
            json samples = json::array();
            int n = std::max(2, int(std::ceil(e.duration / 0.01)) + 1);
            for (int i = 0; i < n; ++i) {
                double t = e.time + e.duration * i / (n - 1);
                samples.push_back({t, std::clamp(e.intensity * p->intensityScaleAt(t), 0.0f, 1.0f),
                                   std::clamp(e.sharpness + p->sharpnessOffsetAt(t), 0.0f, 1.0f)});
            }
            ev["samples"] = samples;
        }
        events.push_back(ev);
    }
    out << ahapPath << ": " << p->events.size() << " events (" << transients << " transient, "
        << p->events.size() - size_t(transients) << " continuous), " << p->curves.size() << " curves, "
        << p->parameters.size() << " parameters, " << p->duration() << " s";
    if (p->ignoredEntries) out << ", " << p->ignoredEntries << " entries not played";
    out << "\nvibration motor: " << w.timingsMs.size() << " segments\n  timings (ms):";
    for (int t : w.timingsMs) out << " " << t;
    out << "\n  amplitudes:  ";
    for (int a : w.amplitudes) out << " " << a;
    out << "\n";
    json data = {{"name", fs::path(ahapPath).filename().string()},
                 {"duration", p->duration()},
                 {"events", events},
                 {"timings", w.timingsMs},
                 {"amplitudes", w.amplitudes}};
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
    fs::path tmp = fs::temp_directory_path(ec) / ("snackbox_plot_" + std::to_string(getpid()) + ".json");
    {
        std::ofstream f(tmp);
        f << data.dump();
        if (!f) return false;
    }
    fs::remove(plotPath, ec);
    // The system's Python has the system's matplotlib; another one first on PATH may not.
    std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    std::vector<std::string> args = {python, script, kind, tmp.string(), plotPath};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    fs::remove(tmp, ec);
    return status == 0 && fs::exists(plotPath) && fs::file_size(plotPath, ec) > 0;
}

} // namespace sb
