/*
 * Passes log lines to stderr and to registered sinks, with one mutex guarding the sink list and
 * echo settings for all threads. While a LogHold lives, lines from its thread go into its buffer
 * instead, and a LogCapture is a sink that stores what it receives for counting.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace sb {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;
};
// Built on first use, so logging works even during static initialisation of other files.
LogState& state() {
    static LogState s;
    return s;
}
// The innermost hold on this thread; holds nest through outer_, so they must end in reverse order
// of creation.
thread_local LogHold* held = nullptr;
} // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text) {
    if (held) {
        held->add(level, text);
        return;
    }
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.echo && int(level) >= int(s.echoLevel))
        std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), int(text.size()), text.data());
    // Sinks run with the mutex held, so a sink must not call back into Log.
    for (auto& [id, sink] : s.sinks) sink(level, text);
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

void Log::setEcho(bool on) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

void Log::setEchoLevel(LogLevel least) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.echoLevel = least;
}

bool Log::echo() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.echo;
}

LogHold::LogHold() : outer_(held) { held = this; }

LogHold::~LogHold() {
    // Unhooks first: otherwise write would add the lines to this dying hold. With a nested hold
    // they move to the outer one.
    held = outer_;
    for (const LogCapture::Line& l : lines_) Log::write(l.level, l.text);
}

LogCapture::LogCapture() {
    id_ = Log::addSink([this](LogLevel l, std::string_view t) { lines_.push_back({l, std::string(t)}); });
}
LogCapture::~LogCapture() { Log::removeSink(id_); }

int LogCapture::count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines_) n += l.level == level;
    return n;
}

int LogCapture::count(LogLevel level, std::string_view needle) const {
    int n = 0;
    for (auto& l : lines_) n += l.level == level && l.text.find(needle) != std::string::npos;
    return n;
}

} // namespace sb
