#include "feedback/TriggerHaptic.h"

#include "engine/core/Engine.h"
#include "engine/haptics/Haptics.h"

namespace sb {

SB_REGISTER(TriggerHaptic, Behaviour) { t.op("triggerHaptic", &TriggerHaptic::triggerHaptic); }

void TriggerHaptic::triggerHaptic(HapticPreset type) {
    if (Haptics* h = engine().service<Haptics>()) h->playPreset(type);
}

} // namespace sb
