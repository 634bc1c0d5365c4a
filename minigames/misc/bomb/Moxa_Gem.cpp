/*
 * Replaces a collected gem with a timed copy of its effect, and hides gems by the level that the
 * shared GameController reports. Both methods are registered as ops, and a missing reference is
 * reported as a field error.
 */
#include "minigames/misc/bomb/Moxa_Gem.h"

#include "core/GameController.h"
#include "engine/core/Scene.h"

namespace sb {

SB_REGISTER(Moxa_Gem, Behaviour) {
    t.field("collectFX", &Moxa_Gem::collectFX, "effect template shown where the gem is collected")
        .op("Collect", &Moxa_Gem::Collect)
        .op("SetVisible", &Moxa_Gem::SetVisible);
}

void Moxa_Gem::Collect() {
    // Two listeners in one frame (two limbs through the gem) collect it once.
    if (collected_) return;
    collected_ = true;
    if (collectFX) {
        SceneObject* fx = scene().instantiate(*collectFX);
        fx->transform().setPositionAndRotation(transform().position(), Quat::identity());
        // The copy has its own delayed destroy, so it outlasts the gem removed below.
        scene().destroy(fx, kEffectSeconds);
    } else {
        fieldError("collectFX", "is not set; the gem vanishes without an effect");
    }
    scene().destroy(&object());
}

void Moxa_Gem::SetVisible() {
    GameController* gc = GameController::Instance.get();
    if (!gc) {
        fieldError("GameController", "no GameController in play; the gem stays as it is");
        return;
    }
    // Level 4 still hides the gem, while level 5 leaves its active state untouched.
    if (gc->currentLevel <= kHiddenUpToLevel) object().setActive(false);
}

} // namespace sb
