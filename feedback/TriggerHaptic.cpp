/*
 * Looks up the scene's GameManager and passes the preset to the haptics service unless vibration
 * is off there.
 */
#include "feedback/TriggerHaptic.h"

#include "core/GameManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/haptics/Haptics.h"

namespace sb {

SB_REGISTER(TriggerHaptic, Behaviour) { t.op("triggerHaptic", &TriggerHaptic::triggerHaptic); }

void TriggerHaptic::triggerHaptic(HapticPreset type) {
    const GameManager* m = scene().findObjectOfType<GameManager>();
    // Looked up on each call, so a changed switch applies at once; a scene without a manager
    // counts as switched on.
    if (m && !m->canVibrate) {
        if (Trace::enabled())
            Trace::emit("haptic", {{"call", "preset"}, {"preset", hapticPresetName(type)}, {"suppressed", true}});
        return;
    }
    if (Haptics* h = engine().service<Haptics>()) h->playPreset(type);
}

} // namespace sb
