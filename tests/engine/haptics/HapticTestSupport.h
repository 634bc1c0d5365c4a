// Shared by the haptics tests: a trace recorder and file reading.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sb::test {

// Collects the "haptic" trace lines emitted while it lives, without the
// frame/time/event stamp so tests compare only the call's own fields.
class HapticTraceRecorder {
public:
    HapticTraceRecorder() { Trace::setObserver(&HapticTraceRecorder::observe, this); }
    ~HapticTraceRecorder() { Trace::setObserver(nullptr, nullptr); }
    HapticTraceRecorder(const HapticTraceRecorder&) = delete;
    HapticTraceRecorder& operator=(const HapticTraceRecorder&) = delete;

    std::vector<nlohmann::json> lines;

    // Lines that are played pattern events.
    std::vector<nlohmann::json> played() const {
        std::vector<nlohmann::json> out;
        for (const auto& l : lines)
            if (l.contains("played")) out.push_back(l);
        return out;
    }

private:
    static void observe(void* user, const nlohmann::json& line) {
        if (line.value("event", "") != "haptic") return;
        nlohmann::json fields = line;
        fields.erase("frame");
        fields.erase("time");
        fields.erase("event");
        static_cast<HapticTraceRecorder*>(user)->lines.push_back(std::move(fields));
    }
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Root of the source tree, where data/ lives.
inline std::string sourceDir() {
#ifdef SB_SOURCE_DIR
    return SB_SOURCE_DIR;
#else
    return ".";
#endif
}

} // namespace sb::test
