// The run trace: JSON lines with "frame", "time" (game time) and "event", plus
// event fields. Same build, data, seed and input give the same trace.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <string_view>

namespace sb {

class Trace {
public:
    // Opens the trace file; an empty path disables tracing.
    static bool open(const std::string& path);
    static void close();
    static bool enabled();
    // The engine sets the frame number and game time stamped on each line.
    static void setClock(long long frame, double gameTime);
    // Writes one line: {"frame":..,"time":..,"event":event, ...fields}.
    static void emit(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());
    // Tests may observe lines without a file.
    using Observer = void (*)(void* user, const nlohmann::json& line);
    static void setObserver(Observer fn, void* user);
};

} // namespace sb
