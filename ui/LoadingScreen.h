// The loader scene's loading screen: a bar that follows the background load of
// the last level, and the reason when a scene could not be loaded.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class UiImage;
class UiText;

class LoadingScreen : public Behaviour {
public:
    // Scene data, in registration order.
    Ref<UiImage> fill;   // fill amount follows the load (0.9 counts as full)
    Ref<UiText> label;   // "LOADING", with dots that move
    Ref<UiText> message; // why the last scene load was refused, if one was

private:
    // Run-time state (not scene data).
    float shown_ = 0;

public:
    void onUpdate() override;
};

} // namespace sb
