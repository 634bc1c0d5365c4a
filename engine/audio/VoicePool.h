// The voices of one audio device and the clock they keep. Each voice's play
// state is tracked here on the caller's clock, whatever the output: OpenAL (when
// there is one) makes the sound, but isPlaying comes from this clock, so a run
// with a sound card, one mixing into a buffer and one with no sound at all
// behave and trace alike. Main thread only.
//
// Floods are held back here, for every source at once: play() on a voice that
// started the same clip less than kMergeSeconds ago (a few frames) goes on with
// that start, and no clip starts more than kMaxStartsPerSecond times within
// one second of this clock, whichever voices ask. A play held back changes
// nothing that sounds; it is traced as a "play" line with "merged": true and
// "reason" ("restart" or "cap"), so the trace keeps every request.
#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sb {

class AlOutput;

// A voice slot with the generation it had when handed out; a slot reused by a
// later voice has a higher generation, so an old id never reaches the new voice.
struct VoiceId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0: no voice
};

class VoicePool {
public:
    // Without output: voices only keep time.
    VoicePool();
    explicit VoicePool(std::unique_ptr<AlOutput> output);
    ~VoicePool();
    VoicePool(const VoicePool&) = delete;
    VoicePool& operator=(const VoicePool&) = delete;

    AlOutput* output() const { return output_.get(); }

    VoiceId create(std::string name);
    // Stops the voice if it plays (traced) and frees its slot. Stale ids: no-op.
    void destroy(VoiceId id);
    bool alive(VoiceId id) const;
    std::size_t count() const { return live_; }

    // Each setter is a no-op on a stale id. Values are checked here, once, so the
    // scene components above can pass scene data straight through.
    void setClip(VoiceId id, AudioClipPtr clip);
    void setVolume(VoiceId id, float volume);
    void setPitch(VoiceId id, float pitch);
    void setLooping(VoiceId id, bool loop);
    void play(VoiceId id);
    void stop(VoiceId id);

    std::string name(VoiceId id) const;
    AudioClipPtr clip(VoiceId id) const;
    float volume(VoiceId id) const;
    float pitch(VoiceId id) const;
    bool looping(VoiceId id) const;
    bool isPlaying(VoiceId id) const;
    double time(VoiceId id) const;

    // Moves every playing voice on by `seconds` of real time times its pitch; a
    // non-looping voice that reaches the end of its clip stops (traced).
    void advance(double seconds);
    // Detaches from OpenAL before the device closes; voices keep time silently.
    void shutdownOutput();

    static constexpr double kMergeSeconds = 4.0 / 60.0;
    static constexpr int kMaxStartsPerSecond = 6;
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 8.0f;

private:
    struct Voice {
        std::string name;
        AudioClipPtr clip;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool playing = false;
        double position = 0; // seconds into the clip
        std::uint32_t generation = 0;
        bool used = false;
        unsigned alSource = 0;
    };

    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    // Ends playback and writes the stop line; `reason` tells why it stopped.
    void halt(Voice& v, const char* reason, bool naturalEnd = false);
    void trace(const Voice& v, const char* call, const char* reason, bool merged = false) const;

    // The latest starts of one clip, oldest overwritten first.
    struct ClipStarts {
        std::string clip;
        double at[kMaxStartsPerSecond] = {};
        int next = 0, count = 0;
    };
    // Whether a start of `clip` now stays within the cap; counts it when it does.
    bool allowStart(const AudioClip& clip);

    std::unique_ptr<AlOutput> output_;
    std::vector<Voice> voices_;
    std::vector<ClipStarts> starts_;
    double clock_ = 0; // seconds advanced since the pool was made
    std::vector<std::uint32_t> freeSlots_;
    std::size_t live_ = 0;
};

} // namespace sb
