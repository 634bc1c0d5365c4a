// The run trace: JSON lines with "frame", "time" (game time) and "event", plus
// event fields. Same build, data, seed and input give the same trace. Every
// event and field is listed in docs/trace.md; the first line of a file,
// `trace_started`, carries `format`, which changes whenever an event or field is
// renamed or changes its meaning (adding one does not change it).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <string_view>

namespace sb {

class Trace {
public:
    static constexpr int kFormat = 1;

    // Opens the trace file ("-" is the standard output) and writes its
    // `trace_started` line; an empty path disables tracing.
    static bool open(const std::string& path);
    // True while the trace goes to the standard output, which then carries nothing else.
    static bool toStandardOutput();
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
