/*
 * Turns each analytics call into a JSON event, remembers it in a short history and appends it as
 * one line to the queue file. The public calls all go through append(), which stamps the line,
 * rotates a full file and hands the text to the save writer, or writes it directly without one.
 * Either way the result ends in written(), which traces a success and queues a failed line again.
 */
#include "engine/platform/Analytics.h"

#include "engine/core/Log.h"
#include "engine/core/SaveWriter.h"
#include "engine/core/Trace.h"

#include <chrono>
#include <filesystem>

namespace sb {

namespace fs = std::filesystem;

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

void Analytics::open(const std::string& saveDir, const std::string& session, SaveWriter* writer) {
    session_ = session;
    writer_ = writer;
    path_.clear();
    queueSize_ = 0;
    if (saveDir.empty()) return;
    std::error_code ec;
    fs::create_directories(saveDir, ec);
    path_ = (fs::path(saveDir) / "analytics_queue.jsonl").string();
    // Counts what earlier runs left in the file, so the cap holds across runs.
    if (fs::is_regular_file(path_, ec)) queueSize_ = (long long)fs::file_size(path_, ec);
}

void Analytics::written(bool ok, const std::string& text, const nlohmann::json& event) {
    if (ok) {
        if (writeFailed_) Log::info("analytics: the queue file " + path_ + " is written again");
        writeFailed_ = false;
        Trace::emit("analytics", event);
        return;
    }
    // writeFailed_ limits the log to one error when a failure starts and one info line when it
    // ends.
    if (!writeFailed_) Log::error("analytics: could not append to " + path_ + "; trying again with the next events");
    writeFailed_ = true;
    // Tried again with the next frame's lines; what a long failure would pile up is capped like the file.
    if (writer_ && (long long)text.size() < kQueueCap)
        writer_->appendToFile(path_, text, [this, text, event](bool again) { written(again, text, event); });
}

void Analytics::append(nlohmann::json event) {
    if (sent_.size() >= kHistory) sent_.pop_front();
    // The history and the trace get the bare event; time and session go only into the file's line.
    sent_.push_back(event);
    if (path_.empty()) {
        Trace::emit("analytics", event);
        return;
    }
    nlohmann::json line = event;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    line["time"] = double(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) / 1000.0;
    line["session"] = session_;
    std::string text = line.dump() + "\n";
    // With 262100 bytes queued, a 60-byte line would pass the cap of 262144, so the file is
    // rotated first and the count restarts at 60. Cutting 6 characters removes ".jsonl" from the
    // path.
    if (queueSize_ + (long long)text.size() > kQueueCap) {
        // Full: the older half of the record goes, the newer half stays as the rotated file.
        if (writer_) writer_->renameFile(path_, path_.substr(0, path_.size() - 6) + ".1.jsonl");
        else SaveWriter::renameDurably(path_, path_.substr(0, path_.size() - 6) + ".1.jsonl");
        queueSize_ = 0;
    }
    // Counted when handed over, so further lines in the same frame already see it.
    queueSize_ += (long long)text.size();
    if (writer_) {
        writer_->appendToFile(path_, text, [this, text, event](bool ok) { written(ok, text, event); });
        return;
    }
    written(SaveWriter::appendDurably(path_, text), text, event);
}

void Analytics::initialise() { append({{"call", "initialise"}}); }

void Analytics::setCustomDimension01(const std::string& value) {
    append({{"call", "custom_dimension"}, {"value", value}});
}

void Analytics::progressionEvent(ProgressionStatus status, const std::string& name) {
    append({{"call", "progression"}, {"status", progressionStatusName(status)}, {"name", name}});
}

} // namespace sb
