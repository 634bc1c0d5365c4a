// The one writer of everything the game saves (preferences, the analytics queue).
// The main thread stages writes during a frame; the engine commits them at the
// end of the frame, and a worker thread makes them durable in the order staged:
// a replaced file is written new, flushed, renamed over the old one and its
// folder flushed; appended lines are written and flushed. No file sync runs on
// the main thread. What a commit brings is written as one batch: a file replaced
// twice in it is written once, with the last contents.
//
// Completion callbacks run on the main thread, from dispatchFinished(), so that
// the owners can trace a save as durable ("prefs_saved") once it is.
//
// The browser build has no worker (SaveWriterThread.cpp is replaced by
// web/SaveWriterWeb.cpp): a commit is written at once into the page's file
// system, and its writes count as durable when the flush to the browser's
// persistent storage that follows it has finished.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sb {

class SaveWriter {
public:
    using Done = std::function<void(bool ok)>;

    SaveWriter();
    // Writes what is staged or queued, then stops the worker.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Stages a durable replacement of `path` by `contents`; with `copyPath`, the
    // same contents then replace that file too (a second good copy).
    void replaceFile(std::string path, std::string contents, std::string copyPath = "", Done done = nullptr);
    // Stages `text` appended to `path` (created if missing). A torn last line
    // left by a crash or a full disk is cut off first.
    void appendToFile(std::string path, std::string text, Done done = nullptr);
    // Stages a durable rename of `from` to `to` (replacing it); a missing `from` is no failure.
    void renameFile(std::string from, std::string to, Done done = nullptr);
    // Hands what was staged to the worker. The engine calls it at the end of every frame.
    void commit();
    // Blocks until everything committed is durable (or has failed).
    void waitIdle();
    // Runs the callbacks of the writes finished since the last call (main thread).
    void dispatchFinished();
    bool busy() const;
    // The browser build: the flush to persistent storage that the last batch
    // waited for has ended (`ok` false when it failed).
    void persisted(bool ok);

    // The durable forms themselves, for callers with no writer.
    static bool replaceDurably(const std::string& path, const std::string& contents);
    static bool appendDurably(const std::string& path, const std::string& text);
    static bool renameDurably(const std::string& from, const std::string& to);

private:
    enum class Kind { Replace, Append, Rename };
    struct Job {
        Kind kind = Kind::Replace;
        std::string path, contents, copyPath; // a rename's target is `copyPath`
        Done done;
        bool ok = true;
    };
    void run();
    static void writeBatch(std::vector<Job>& batch);

    std::vector<Job> staged_; // main thread only
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::vector<Job>> queue_;
    std::vector<Job> finished_;
    std::vector<Job> persisting_; // the browser: written, waiting for the flush
    bool writing_ = false;
    bool stop_ = false;
    std::thread worker_;
};

} // namespace sb
