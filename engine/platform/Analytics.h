// The analytics client: initialise, progression events (start, complete, fail)
// with a name, and custom dimension 01. Every call is appended to a queue file
// in the save folder (JSON lines with time and session) through the engine's
// save writer, which makes the lines of a frame durable off the main thread;
// the trace shows each call once its line is on disk.
//
// The queue file is the record: it is capped at kQueueCap bytes (256 KiB) and
// then rotated to `analytics_queue.1.jsonl`, so the oldest events are dropped and
// the queue never fills the disk. A torn last line (a crash or a full disk in the
// middle of a write) is cut off before the next line is appended. A failing write
// is reported once per episode, and its lines are tried again with the next
// frame's. In memory the client keeps only the last kHistory calls.
#pragma once

#include <nlohmann/json.hpp>

#include <deque>
#include <string>

namespace sb {

class SaveWriter;

enum class ProgressionStatus { Start, Complete, Fail };
const char* progressionStatusName(ProgressionStatus s);

class Analytics {
public:
    static constexpr long long kQueueCap = 256 * 1024;
    static constexpr size_t kHistory = 256;

    // Appends to `<saveDir>/analytics_queue.jsonl` through `writer` (written at
    // once without one); "" keeps events in memory only.
    void open(const std::string& saveDir, const std::string& session, SaveWriter* writer = nullptr);
    void initialise();
    void setCustomDimension01(const std::string& value);
    void progressionEvent(ProgressionStatus status, const std::string& name);
    // The last calls of this run, oldest first (at most kHistory).
    const std::deque<nlohmann::json>& sent() const { return sent_; }
    std::string queuePath() const { return path_; }

private:
    void append(nlohmann::json event);
    void written(bool ok, const std::string& text, const nlohmann::json& event);

    std::string path_;
    std::string session_;
    SaveWriter* writer_ = nullptr;
    long long queueSize_ = 0; // bytes in the queue file, as far as this run knows
    bool writeFailed_ = false;
    std::deque<nlohmann::json> sent_;
};

} // namespace sb
