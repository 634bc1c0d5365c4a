// A collectable gem. Collect (bound in scene data, e.g. to a trigger zone) shows
// `collectFX` where the gem was for 2 s and removes the gem. SetVisible hides the
// gem in the first levels (a current level of 4 or less).
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class Moxa_Gem : public Behaviour {
public:
    static constexpr float kEffectSeconds = 2; // how long the collect effect stays
    static constexpr int kHiddenUpToLevel = 4; // SetVisible hides gems up to this level

    Ref<SceneObject> collectFX; // effect template shown where the gem is collected

    void Collect();
    void SetVisible();

private:
    bool collected_ = false;
};

} // namespace sb
