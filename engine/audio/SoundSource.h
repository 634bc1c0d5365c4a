// A sound source on a scene object: clip, volume, pitch, looping, play, stop,
// is playing. It plays through the engine's AudioDevice service; every start and
// stop is traced. Without a device it stays silent and never plays.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Behaviour.h"

namespace sb {

class SoundSource : public Behaviour {
public:
    SoundClip clip;           // what play() plays
    float volume = 1;         // 0..1
    float pitch = 1;          // playback speed, > 0
    bool loop = false;        // start again at the end
    bool playOnAwake = false; // play when enabled

    void onEnable() override;
    void onDisable() override;

    void play();
    void stop();
    bool isPlaying() const;
    void setClip(const SoundClip& c);
    void setVolume(float v);
    void setPitch(float p);
    void setLoop(bool on);

private:
    AudioSource* source();
    AudioSource source_;
};

} // namespace sb
