/*
 * Turns events into JSON lines for a file or the standard output, and hands the same lines to an
 * observer if one is set. One static state holds the sink, the clock and the observer. Opening
 * also hooks the log, so log messages pass through emit as events until close unhooks them.
 */
#include "engine/core/Trace.h"

#include "engine/core/Log.h"

#include <mutex>

namespace sb {

namespace {
struct TraceState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool standardOutput = false;
    long long frame = 0;
    double time = 0;
    Trace::Observer observer = nullptr;
    void* user = nullptr;
    int logSink = 0;
};
TraceState& state() {
    static TraceState s;
    return s;
}
} // namespace

bool Trace::open(const std::string& path) {
    close();
    if (path.empty()) return true;
    TraceState& s = state();
    {
        // The lock ends with this block because emit below takes the same non-recursive mutex.
        std::lock_guard lock(s.mutex);
        s.standardOutput = path == "-";
        s.file = s.standardOutput ? stdout : std::fopen(path.c_str(), "w");
        if (!s.file) return false;
    }
    setClock(0, 0);
    emit("trace_started", {{"format", kFormat}});
    s.logSink = Log::addSink([](LogLevel level, std::string_view text) {
        emit("log", {{"level", logLevelName(level)}, {"text", std::string(text)}});
    });
    return true;
}

void Trace::close() {
    TraceState& s = state();
    // A zero id means no sink is registered, so closing twice or before any open does no harm.
    if (s.logSink) Log::removeSink(s.logSink);
    s.logSink = 0;
    std::lock_guard lock(s.mutex);
    if (s.file && !s.standardOutput) std::fclose(s.file);
    else if (s.file) std::fflush(s.file);
    s.file = nullptr;
    s.standardOutput = false;
}

bool Trace::toStandardOutput() { return state().standardOutput && state().file; }

bool Trace::enabled() {
    TraceState& s = state();
    return s.file != nullptr || s.observer != nullptr;
}

void Trace::setClock(long long frame, double gameTime) {
    TraceState& s = state();
    s.frame = frame;
    s.time = gameTime;
}

void Trace::emit(std::string_view event, const nlohmann::json& fields) {
    TraceState& s = state();
    if (!s.file && !s.observer) return;
    std::lock_guard lock(s.mutex);
    nlohmann::ordered_json line;
    line["frame"] = s.frame;
    // Rounded to microseconds: 1.23456789 is written as 1.234568.
    line["time"] = std::round(s.time * 1e6) / 1e6;
    line["event"] = std::string(event);
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    if (s.file) {
        std::string text = line.dump();
        std::fputs(text.c_str(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);
    }
    // The observer runs with the mutex held, so it must not call emit, close or setObserver.
    if (s.observer) s.observer(s.user, nlohmann::json(line));
}

void Trace::setObserver(Observer fn, void* user) {
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    s.observer = fn;
    s.user = user;
}

} // namespace sb
