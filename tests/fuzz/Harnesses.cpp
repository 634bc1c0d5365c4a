#include "tests/fuzz/Harnesses.h"

#include "app/ScriptedInput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SaveWriter.h"
#include "engine/core/SceneLoader.h"
#include "engine/haptics/AhapPattern.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace sbfuzz {

namespace {

// Readers log every refusal; at fuzzing rates the echo would be most of the work.
[[maybe_unused]] const bool kQuiet = [] {
    sb::Log::setEcho(false);
    return true;
}();

// One private folder per process, with the shipped prefabs and assets in it so
// that references from a scene reach real files. In memory where the machine has
// a RAM folder: the queue harness writes and syncs a file on every run.
struct WorkDir {
    fs::path dir;
    WorkDir() {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir = base / ("sb-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(dir, ec);
        fs::create_directories(dir / "scenes");
        const char* src = std::getenv("SB_FUZZ_DATA");
        fs::path shipped = src ? fs::path(src) : fs::path(SB_SOURCE_DIR) / "data";
        for (const char* sub : {"prefabs", "assets", "haptics", "audio"})
            fs::copy(shipped / sub, dir / sub, fs::copy_options::recursive, ec);
    }
    ~WorkDir() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const fs::path& workDir() {
    static const WorkDir work;
    return work.dir;
}

std::string_view textOf(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

void writeFile(const fs::path& p, const uint8_t* data, size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// A fault a harness finds in the game's behaviour (not a crash) still stops the run.
void require(bool ok, const char* what) {
    if (!ok) throw std::logic_error(what);
}

} // namespace

int sceneFile(const uint8_t* data, size_t size) {
    sb::SceneFileResult r = sb::readSceneText(nullptr, workDir().string(), "scenes/f.json", textOf(data, size), 1);
    require(bool(r.scene) == r.problems.empty(), "a scene is refused exactly when it has problems");
    return 0;
}

int assetFile(const uint8_t* data, size_t size) {
    std::string error;
    auto asset = sb::readAssetText(workDir().string(), "assets/fuzz.json", textOf(data, size), nullptr, error);
    require(bool(asset) || !error.empty(), "a refused asset says why");
    return 0;
}

int preferences(const uint8_t* data, size_t size) {
    std::map<std::string, int> values;
    std::string reason;
    bool oldForm = false;
    bool ok = sb::PreferencesStore::decode(std::string(textOf(data, size)), values, reason, oldForm);
    require(ok || values.empty(), "a refused save yields nothing");
    if (ok) {
        // What was read survives a round trip through the checked form.
        std::map<std::string, int> again;
        require(sb::PreferencesStore::decode(sb::PreferencesStore::encode(values), again, reason, oldForm) &&
                    again == values,
                "a save reads back as written");
    }
    return 0;
}

int ahap(const uint8_t* data, size_t size) {
    std::string error;
    auto p = sb::parseAhap("fuzz.ahap", textOf(data, size), &error);
    require(p.has_value() || !error.empty(), "a refused pattern says why");
    return 0;
}

int scriptedInput(const uint8_t* data, size_t size) {
    sb::ScriptedInput script;
    script.setClickLocator([](sb::Engine&, const std::string&) { return std::optional<sb::Vec2>(sb::Vec2{10, 10}); });
    script.setTapLocator([](sb::Engine&, const std::string&) { return std::optional<sb::Vec2>(); });
    if (!script.loadText(std::string(textOf(data, size)), "input.jsonl")) return 0;
    // One engine for the whole run (making one starts a save writer): a fresh scene each time.
    static sb::Engine engine;
    engine.startEmptyScene();
    for (long long frame = 0; frame < 8 && !script.done(frame); ++frame) {
        script.feed(engine, frame);
        engine.frame(1.0 / 60);
    }
    return 0;
}

int analyticsQueue(const uint8_t* data, size_t size) {
    const fs::path file = workDir() / "analytics_queue.jsonl";
    writeFile(file, data, size);
    const std::string line = "{\"call\":\"initialise\"}\n";
    require(sb::SaveWriter::appendDurably(file.string(), line), "an append to a regular file goes through");
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The old whole lines stay as they were, the torn end is gone, the new line is last.
    require(all.size() >= line.size() && all.compare(all.size() - line.size(), line.size(), line) == 0,
            "the new line ends the queue");
    std::string kept = all.substr(0, all.size() - line.size());
    require(kept.empty() || (kept.back() == '\n' && kept.size() <= size &&
                             std::equal(kept.begin(), kept.end(), reinterpret_cast<const char*>(data))),
            "only a torn last line is cut");
    return 0;
}

const std::vector<Harness>& harnesses() {
    static const std::vector<Harness> all = {
        {"scene", sceneFile}, {"asset", assetFile},     {"prefs", preferences},
        {"ahap", ahap},       {"input", scriptedInput}, {"queue", analyticsQueue},
    };
    return all;
}

} // namespace sbfuzz
