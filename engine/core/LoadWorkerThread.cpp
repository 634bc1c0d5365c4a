/*
 * Runs the steps in order on one thread, which start() launches and finish() joins; steps_ and
 * next_ belong to that thread in between.
 */
#include "engine/core/LoadWorker.h"

namespace sb {

void LoadWorker::start(std::vector<Step> steps) {
    // Assigning over a joinable std::thread would terminate the program.
    finish();
    steps_ = std::move(steps);
    next_ = 0;
    thread_ = std::thread([this] {
        for (; next_ < steps_.size(); ++next_) steps_[next_]();
    });
}

void LoadWorker::advance() {}

void LoadWorker::finish() {
    if (thread_.joinable()) thread_.join();
}

// Stays true after the last step has run, until finish() joins the thread.
bool LoadWorker::running() const { return thread_.joinable(); }

} // namespace sb
