// One sound source of an audio device: a clip with volume, pitch and looping,
// started and stopped by the game. Owns its voice: destroying (or overwriting)
// the object destroys the voice. Every call is safe on a source that is empty
// (default-made, moved from, destroyed) or whose device has closed: setters do
// nothing and getters return the defaults. Main thread only.
//
// Every start and every stop writes a "sound" trace line with call ("play" or
// "stop"), source, clip, volume, pitch and loop; a stop line also says why in
// "reason": "stop" (stop() was called), "end" (a non-looping clip ran out),
// "restart" (play() while playing), "clip" (setClip() while playing), "destroy",
// or "empty" (play() with no sound data, which stops at once). A start held
// back by the device's flood limits (see VoicePool) is a "play" line with
// "merged": true and changes nothing.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/VoicePool.h"

#include <memory>
#include <string>

namespace sb {

class AudioSource {
public:
    AudioSource() = default;
    AudioSource(std::weak_ptr<VoicePool> pool, VoiceId id);
    ~AudioSource();
    AudioSource(AudioSource&& other) noexcept;
    AudioSource& operator=(AudioSource&& other) noexcept;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Whether this object still has a voice on an open device.
    bool valid() const;
    // The name given at creation; traces show it as "source".
    std::string name() const;

    // Stops the source first if it plays another clip (a stop line with reason
    // "clip"); the clip it already has changes nothing. A null or empty clip is
    // accepted and plays nothing.
    void setClip(AudioClipPtr clip);
    AudioClipPtr clip() const;
    // 0..1, applied at once, also while playing. Outside the range: clamped with a
    // warning; NaN: refused with a warning, the old value stays. Default 1.
    void setVolume(float volume);
    float volume() const;
    // Playback speed (2 plays an octave up in half the time), applied at once.
    // Not above 0 or not finite: refused with a warning, the old value stays;
    // outside VoicePool::kMinPitch..kMaxPitch: clamped with a warning. Default 1.
    void setPitch(float pitch);
    float pitch() const;
    // Default off. May change while playing; a looping source plays until stopped.
    void setLooping(bool loop);
    bool looping() const;

    // Starts the clip from its beginning; while playing, restarts it.
    void play();
    // Stops if playing; a source that is not playing is left alone (no trace line).
    void stop();
    // True from play() until stop(), or for a non-looping clip until
    // clip length / pitch seconds of device updates have passed.
    bool isPlaying() const;
    // Seconds into the clip (at the clip's own rate) of the current playback; 0
    // when not playing.
    double time() const;

    // Destroys the voice now (stopping it if it plays); the object becomes empty.
    void destroy();

private:
    std::weak_ptr<VoicePool> pool_;
    VoiceId id_;
};

} // namespace sb
