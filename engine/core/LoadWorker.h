// Work done beside the frames: the steps of a background scene load. On the
// desktop they run in order on a thread of their own (LoadWorkerThread.cpp); the
// browser has no threads, so there one step runs at each frame boundary on the
// page's thread (web/LoadWorkerSlices.cpp), and the loading bar still moves.
#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace sb {

// Whether this build runs work on threads of its own (the browser build does not).
constexpr bool kHasThreads = SB_HAS_THREADS;

class LoadWorker {
public:
    using Step = std::function<void()>;

    LoadWorker() = default;
    ~LoadWorker() { finish(); }
    LoadWorker(const LoadWorker&) = delete;
    LoadWorker& operator=(const LoadWorker&) = delete;

    // Starts the steps; one worker runs one list.
    void start(std::vector<Step> steps);
    // At a frame boundary: the browser runs the next step; a thread needs nothing.
    void advance();
    // Runs, or waits for, whatever is left.
    void finish();
    // Started and not yet finished with.
    bool running() const;

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::thread thread_;
};

} // namespace sb
