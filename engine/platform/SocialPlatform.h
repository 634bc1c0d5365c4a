// The social-platform client: initialised query, initialise with a completion
// callback, activate app. This local client finishes initialising at the end of
// the frame in which it was asked, and runs the callback there, on the main thread.
#pragma once

#include "engine/core/Engine.h"

#include <functional>
#include <vector>

namespace sb {

class SocialPlatform : public EngineSystem {
public:
    bool isInitialized() const { return initialized_; }
    void init(std::function<void()> onInitialized);
    void activateApp();
    int activations() const { return activations_; }

    void frameEnd() override;

private:
    bool initialized_ = false;
    bool initializing_ = false;
    int activations_ = 0;
    std::vector<std::function<void()>> callbacks_;
};

} // namespace sb
