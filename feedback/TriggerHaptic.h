// Plays a haptic preset directly, without the manager and without the vibration
// switch; bound to interface or animation events in scene data.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/haptics/HapticPreset.h"

namespace sb {

class TriggerHaptic : public Behaviour {
public:
    void triggerHaptic(HapticPreset type);
};

} // namespace sb
