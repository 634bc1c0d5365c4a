// Writes what a scripted player did in an end-to-end test as the program's
// input script (JSON lines with the frame each event is fed in), so the same
// play can be run by `snackbox --input` for screenshots. Only when the
// environment variable `name` holds a file path; otherwise it records nothing.
#pragma once

#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace sbtest {

class InputScript {
public:
    explicit InputScript(const char* name) : path_(std::getenv(name) ? std::getenv(name) : "") {}
    ~InputScript() {
        if (path_.empty() || lines_.empty()) return; // fixtures of other tests leave the file alone
        std::ofstream out(path_);
        for (const nlohmann::json& l : lines_) out << l.dump() << "\n";
    }
    // The program numbers its frames from 1 and feeds a line before the frame of
    // its number: an event queued now is taken by frame frameCount + 1.
    void pointer(sb::Engine& e, const char* type, sb::Vec2 p) {
        if (!path_.empty())
            lines_.push_back({{"frame", e.time().frameCount + 1}, {"type", type}, {"x", p.x}, {"y", p.y}});
    }
    void click(sb::Engine& e, const std::string& target) {
        if (!path_.empty())
            lines_.push_back({{"frame", e.time().frameCount + 1}, {"type", "click"}, {"target", target}});
    }

private:
    std::string path_;
    std::vector<nlohmann::json> lines_;
};

} // namespace sbtest
