// The save writer's worker thread: commits are made durable off the main thread.
#include "engine/core/SaveWriter.h"

namespace sb {

// worker_ is the last member declared, so the mutex, conditions and queue exist before run()
// starts using them.
SaveWriter::SaveWriter() : worker_([this] { run(); }) {}

SaveWriter::~SaveWriter() {
    commit();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SaveWriter::commit() {
    if (staged_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(staged_));
    }
    staged_.clear();
    wake_.notify_one();
}

void SaveWriter::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !writing_ && queue_.empty(); });
}

void SaveWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        // The stop flag counts only once the queue is empty, so batches committed before shutdown
        // are still written.
        if (queue_.empty()) {
            if (stop_) return;
            continue;
        }
        std::vector<Job> batch = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        // Unlocked during the disk work, so commit() does not wait for a sync; writing_ keeps
        // waitIdle() waiting meanwhile.
        lock.unlock();
        writeBatch(batch);
        lock.lock();
        writing_ = false;
        for (Job& j : batch) finished_.push_back(std::move(j));
        if (queue_.empty()) idle_.notify_all();
    }
}

} // namespace sb
