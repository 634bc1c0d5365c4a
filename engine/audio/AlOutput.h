// The OpenAL Soft side of the audio device: one ALC device and context, a buffer
// per clip and a source per voice. Only VoicePool talks to it, and no public
// header of this folder includes it, so OpenAL stays inside engine/audio.
#pragma once

#include "engine/audio/AudioClip.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sb {

class AlOutput {
public:
    // The platform device named `deviceName` (empty: the default one). Null, with
    // one warning line, when none opens (no sound card, no sound server).
    static std::unique_ptr<AlOutput> openSystem(const std::string& deviceName);
    // A loopback device that mixes stereo float at `sampleRate` only when render()
    // asks, so output follows the caller's clock exactly. Null, with one warning
    // line, when the library lacks the loopback extension.
    static std::unique_ptr<AlOutput> openLoopback(int sampleRate);
    ~AlOutput();
    AlOutput(const AlOutput&) = delete;
    AlOutput& operator=(const AlOutput&) = delete;

    bool loopback() const { return loopback_; }
    int sampleRate() const { return sampleRate_; }

    // A new OpenAL source set up for 2D playback, or 0 when the library has no
    // more sources (the voice then only keeps time).
    unsigned createVoice();
    void destroyVoice(unsigned voice);
    // Attaches the clip's buffer (made on first use); the voice must be stopped.
    void setClip(unsigned voice, const AudioClipPtr& clip);
    void setGain(unsigned voice, float gain);
    void setPitch(unsigned voice, float pitch);
    void setLooping(unsigned voice, bool loop);
    // From the start of the clip, also when already playing.
    void play(unsigned voice);
    void stop(unsigned voice);
    // What OpenAL itself reports; the device's clock stays the authority.
    bool sourcePlaying(unsigned voice);
    // Deletes the buffers of clips no voice and no one else holds any more.
    void releaseUnusedBuffers();
    std::size_t bufferCount() const { return buffers_.size(); }

    // Loopback only: mixes `frames` stereo frames into `out` (2 floats a frame).
    void render(float* out, int frames);

private:
    AlOutput() = default;
    bool init(ALCdevice* device, bool loopback, int sampleRate);
    void makeCurrent() const;

    struct Buffer {
        AudioClipPtr clip;
        unsigned id = 0;
    };

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    LPALCRENDERSAMPLESSOFT render_ = nullptr; // alcRenderSamplesSOFT, loopback only
    bool loopback_ = false;
    int sampleRate_ = 0;
    bool warnedNoSources_ = false;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
};

} // namespace sb
