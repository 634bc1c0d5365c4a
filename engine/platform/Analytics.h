// The analytics client: initialise, progression events (start, complete, fail)
// with a name, and custom dimension 01. Every call is appended to a queue file in
// the save folder (JSON lines with time and session), flushed at once so that a
// crash loses nothing, and traced.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace sb {

enum class ProgressionStatus { Start, Complete, Fail };
const char* progressionStatusName(ProgressionStatus s);

class Analytics {
public:
    ~Analytics();
    // Opens `<saveDir>/analytics_queue.jsonl` for appending; "" keeps events in memory only.
    void open(const std::string& saveDir, const std::string& session);
    void initialise();
    void setCustomDimension01(const std::string& value);
    void progressionEvent(ProgressionStatus status, const std::string& name);
    // What this client has sent in this run, oldest first.
    const std::vector<nlohmann::json>& sent() const { return sent_; }
    std::string queuePath() const { return path_; }

private:
    void append(nlohmann::json event);

    std::string path_;
    std::string session_;
    std::FILE* file_ = nullptr;
    std::vector<nlohmann::json> sent_;
};

} // namespace sb
