/*
 * Completes initialisation at the end of the frame that asked for it and counts app activations.
 */
#include "engine/platform/SocialPlatform.h"

#include "engine/core/Trace.h"

namespace sb {

void SocialPlatform::init(std::function<void()> onInitialized) {
    Trace::emit("social", {{"call", "init"}});
    if (onInitialized) callbacks_.push_back(std::move(onInitialized));
    initializing_ = true;
}

void SocialPlatform::activateApp() {
    ++activations_;
    Trace::emit("social", {{"call", "activate_app"}});
}

void SocialPlatform::frameEnd() {
    if (!initializing_) return;
    initializing_ = false;
    initialized_ = true;
    std::vector<std::function<void()>> run;
    // Emptied before running, so a callback that calls init() queues its own callback for the next
    // frame end.
    run.swap(callbacks_);
    for (auto& cb : run) cb();
}

} // namespace sb
