#include "app/Validate.h"

#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sb {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

void printWarnings(const LogCapture& logs, std::ostream& out) {
    for (auto& line : logs.lines())
        if (line.level == LogLevel::Warning) out << "warning: " << line.text << "\n";
}

// The data folder a file lies in: the nearest folder above it holding a build list.
std::string dataDirAbove(const fs::path& file) {
    std::error_code ec;
    fs::path at = fs::weakly_canonical(file, ec);
    if (ec) return "";
    for (fs::path dir = at.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_regular_file(dir / "build.json", ec)) return dir.string();
        if (dir == dir.root_path()) break;
    }
    return "";
}

} // namespace

int runValidate(const std::string& dataDir, std::ostream& out) {
    Log::setEcho(false);
    LogCapture logs; // the loader's warnings are worth a look too, though they refuse nothing
    // The loader's own checks, the lights boards' included: what it reports, the game refuses.
    std::vector<LoadProblem> problems = validateData(dataDir);
    printWarnings(logs, out);
    for (auto& p : problems) out << describe(p) << "\n";
    if (problems.empty()) out << "all scenes of " << dataDir << "/build.json are valid\n";
    return problems.empty() ? 0 : 1;
}

int runValidateFile(const std::string& file, const std::string& dataDir, std::ostream& out) {
    Log::setEcho(false);
    std::error_code ec;
    // A regular file within the loader's size limit: a pipe or a device would never end.
    if (!fs::is_regular_file(file, ec)) {
        out << file << ": not a regular file\n";
        return 1;
    }
    if (fs::file_size(file, ec) > kMaxDataFileBytes || ec) {
        out << file << ": larger than 16 MiB\n";
        return 1;
    }
    std::string dir = !dataDir.empty() ? dataDir : dataDirAbove(file);
    if (dir.empty()) dir = defaultDataDir();
    // Inside the data folder the file is named as the build list and references
    // name it, so a prefab's own problems and the scene's line up.
    std::string name = file;
    fs::path rel = fs::weakly_canonical(file, ec).lexically_relative(fs::weakly_canonical(dir, ec));
    if (!ec && !rel.empty() && *rel.begin() != "..") name = rel.generic_string();
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    if (!in && !in.eof()) {
        out << file << ": cannot be read\n";
        return 1;
    }
    LogCapture logs;
    std::vector<LoadProblem> problems;
    std::string error;
    json doc = parseDataJson(name, text, error);
    if (doc.is_discarded()) {
        problems.push_back({name, "", error});
    } else if (doc.is_object() && doc.contains("type")) {
        if (!readAssetText(dir, name, text, nullptr, error)) problems.push_back({name, "", error});
    } else {
        problems = readSceneText(nullptr, dir, name, text, -1).problems;
    }
    printWarnings(logs, out);
    for (auto& p : problems) out << describe(p) << "\n";
    if (problems.empty()) out << name << " is valid\n";
    return problems.empty() ? 0 : 1;
}

} // namespace sb
