// The engine log. Every diagnostic line of the game goes through here, never
// straight to stdout; sinks (stderr, the trace, tests) receive each line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    // Thread-safe: the background scene loader logs from its worker.
    static void write(LogLevel level, std::string_view text);

    // Returns an id for removeSink. Sinks are called in the order added.
    static int addSink(Sink sink);
    static void removeSink(int id);
    // Whether lines are echoed to stderr (on by default; tests turn it off).
    static void setEcho(bool on);
    // The least level echoed to stderr (sinks and the trace still see every line).
    static void setEchoLevel(LogLevel least);
    static bool echo();
};

// Collects log lines while it lives; for tests and the validator.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    int count(LogLevel level) const;
    // Number of lines at `level` containing `needle`.
    int count(LogLevel level, std::string_view needle) const;
    void clear() { lines_.clear(); }

private:
    int id_;
    std::vector<Line> lines_;
};

// Keeps the lines logged on this thread while it lives, instead of writing
// them: work done on a worker hands its lines to the main thread, which writes
// them in frame order (so traces stay the same from run to run).
class LogHold {
public:
    LogHold();
    ~LogHold(); // lines not taken are written then
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

    std::vector<LogCapture::Line> take() { return std::move(lines_); }
    void add(LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); }

private:
    LogHold* outer_;
    std::vector<LogCapture::Line> lines_;
};

} // namespace sb
