// The loader scene's loading screen: a bar that follows the background load of
// the last level, and, when that level cannot be loaded, a clear message, the
// reason and a way on to the next level that loads (nothing saved is touched).
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class UiImage;
class UiText;

class LoadingScreen : public Behaviour {
public:
    // Scene data, in registration order.
    Ref<UiImage> fill;      // fill amount follows the load (0.9 counts as full)
    Ref<UiText> label;      // "LOADING", with dots that move; the failure's headline
    Ref<UiText> message;    // why the last scene load was refused, if one was
    Ref<SceneObject> wayOn; // button shown when the level cannot load; bound to LoadNextThatLoads

private:
    // Run-time state (not scene data).
    float shown_ = 0;

public:
    void onStart() override;
    void onUpdate() override;

    // Loads the first level after the refused one, in build order, that has not
    // been refused in this run; the refused level itself is kept in the save.
    void LoadNextThatLoads();

    // True once the level being loaded has been refused.
    bool loadFailed() const;
};

} // namespace sb
