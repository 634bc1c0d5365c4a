// Plays a haptic preset directly, without the manager; bound to interface or
// animation events in scene data. Like every haptic of the game it is silent
// while the scene's vibration switch is off (traced as suppressed).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/haptics/HapticPreset.h"

namespace sb {

class TriggerHaptic : public Behaviour {
public:
    void triggerHaptic(HapticPreset type);
};

} // namespace sb
