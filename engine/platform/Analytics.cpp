#include "engine/platform/Analytics.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace sb {

const char* progressionStatusName(ProgressionStatus s) {
    switch (s) {
    case ProgressionStatus::Start:
        return "start";
    case ProgressionStatus::Complete:
        return "complete";
    case ProgressionStatus::Fail:
        return "fail";
    }
    return "start";
}

Analytics::~Analytics() {
    if (file_) std::fclose(file_);
}

void Analytics::open(const std::string& saveDir, const std::string& session) {
    session_ = session;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_.clear();
    if (saveDir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(saveDir, ec);
    path_ = (std::filesystem::path(saveDir) / "analytics_queue.jsonl").string();
    file_ = std::fopen(path_.c_str(), "a");
    if (!file_) Log::error("analytics: cannot open the queue file " + path_ + "; events stay in memory");
}

void Analytics::append(nlohmann::json event) {
    Trace::emit("analytics", event);
    if (file_) {
        nlohmann::json line = event;
        auto now = std::chrono::system_clock::now().time_since_epoch();
        line["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() / 1000.0;
        line["session"] = session_;
        std::string text = line.dump() + "\n";
        // Queued events survive a crash: write, flush and sync each line.
        if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0)
            Log::error("analytics: could not append to " + path_);
        else ::fsync(fileno(file_));
    }
    sent_.push_back(std::move(event));
}

void Analytics::initialise() { append({{"call", "initialise"}}); }

void Analytics::setCustomDimension01(const std::string& value) {
    append({{"call", "custom_dimension"}, {"value", value}});
}

void Analytics::progressionEvent(ProgressionStatus status, const std::string& name) {
    append({{"call", "progression"}, {"status", progressionStatusName(status)}, {"name", name}});
}

} // namespace sb
