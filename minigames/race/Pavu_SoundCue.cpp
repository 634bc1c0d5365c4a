/*
 * Checks a cue index and hands the matching clip, with the shared volume, to the scene's audio
 * manager. Events and onEnable both go through PlayCue, which relies on the manager that onCreate
 * looked up.
 */
#include "minigames/race/Pavu_SoundCue.h"

#include "engine/core/Scene.h"
#include "feedback/Yarb_AudioManager.h"

#include <string>

namespace sb {

SB_REGISTER(Pavu_SoundCue, Behaviour) {
    t.field("clips", &Pavu_SoundCue::clips, "the cues, by index")
        .field("volume", &Pavu_SoundCue::volume, "0..1, handed to the audio manager")
        .field("playOnEnable", &Pavu_SoundCue::playOnEnable,
               "cue played whenever the object is switched on; -1 for none")
        .op("PlayCue", &Pavu_SoundCue::PlayCue);
}

void Pavu_SoundCue::onCreate() { audio = scene().findObjectOfType<Yarb_AudioManager>(); }

void Pavu_SoundCue::onEnable() {
    if (playOnEnable >= 0) PlayCue(playOnEnable);
}

void Pavu_SoundCue::PlayCue(int index) {
    // With no clips every index fails here, 0 included, and the message reads 0..-1; the cast to
    // int keeps the comparison signed.
    if (index < 0 || index >= int(clips.size())) {
        fieldErrorOnce("clips", "cue " + std::to_string(index) + " is out of range 0.." +
                                    std::to_string(int(clips.size()) - 1) + "; nothing is played");
        return;
    }
    Yarb_AudioManager* a = audio.get();
    if (!a) {
        fieldErrorOnce("audio", "the scene has no Yarb_AudioManager; the cue is silent");
        return;
    }
    a->PlayEffect(clips[size_t(index)], volume);
}

} // namespace sb
