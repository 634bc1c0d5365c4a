// The browser's load worker: no thread, one step per frame boundary.
#include "engine/core/LoadWorker.h"

namespace sb {

void LoadWorker::start(std::vector<Step> steps) {
    finish();
    steps_ = std::move(steps);
    next_ = 0;
}

void LoadWorker::advance() {
    if (next_ < steps_.size()) steps_[next_++]();
}

void LoadWorker::finish() {
    while (next_ < steps_.size()) steps_[next_++]();
}

bool LoadWorker::running() const { return next_ < steps_.size(); }

} // namespace sb
