#include "app/Tools.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

namespace sb {

int runValidate(const std::string& dataDir, std::ostream& out) {
    Log::setEcho(false);
    LogCapture logs; // the loader's warnings are worth a look too, though they refuse nothing
    std::vector<LoadProblem> problems = validateData(dataDir);
    for (auto& line : logs.lines())
        if (line.level == LogLevel::Warning) out << "warning: " << line.text << "\n";
    for (auto& p : problems) out << describe(p) << "\n";
    if (problems.empty()) out << "all scenes of " << dataDir << "/build.json are valid\n";
    return problems.empty() ? 0 : 1;
}

} // namespace sb
