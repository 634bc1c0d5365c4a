// The answer of the interface's buttons: a click sound and the lightest haptic
// (the selection tick phones give a control) the moment a finger comes down on
// one, so a press is heard and felt in its own frame, before the release that
// completes the click. Bound to the buttons'
// press events in scene data. Each half follows its switch of the scene's
// GameManager: the sound needs the sound switch, the haptic the vibration
// switch. The click has its own source, so it never cuts off a reward sound.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Behaviour.h"
#include "engine/haptics/HapticPreset.h"

namespace sb {

class GameManager;
class SoundSource;

class ButtonFeedback : public Behaviour {
public:
    Ref<SoundSource> source;                       // plays the click
    SoundClip clickClip;                           // the click
    float volume = 0.6f;                           // of the click, 0..1
    HapticPreset preset = HapticPreset::Selection; // felt on a press

    // Run-time state (not scene data).
    Ref<GameManager> manager; // on this object or its nearest ancestor, found on creation

    void onCreate() override;

    // A button was pressed: the click and the haptic, each under its switch.
    void Click();
};

} // namespace sb
