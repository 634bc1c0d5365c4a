// Sound cues of the race: plays one of its clips through the scene's audio
// manager (so the sound switch is honoured) when an animation event or an event
// binding calls PlayCue, or when its object is switched on. Put it next to an
// AnimController and call PlayCue from the clips' events.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Behaviour.h"

#include <vector>

namespace sb {

class Yarb_AudioManager;

class Pavu_SoundCue : public Behaviour {
public:
    // Scene data, in registration order.
    std::vector<SoundClip> clips; // the cues, by index
    float volume = 1;             // 0..1, handed to the audio manager
    int playOnEnable = -1;        // cue played whenever the object is switched on; -1 for none

    // Run-time state (not scene data).
    Ref<Yarb_AudioManager> audio; // found by type on creation

    // Creation: finds the audio manager.
    void onCreate() override;
    // Enable: plays playOnEnable, if set.
    void onEnable() override;

    // Plays cue `index`; an index out of range is reported once and ignored.
    void PlayCue(int index);
};

} // namespace sb
