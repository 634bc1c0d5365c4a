// The game's sound output and the clock of its sources. Opening never fails: when
// the requested output cannot be had, the device runs silent, and its sources
// still play, stop and end on time, so the game behaves and traces the same with
// or without a sound card. Main thread only.
#pragma once

#include "engine/audio/AudioSource.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sb {

class VoicePool;

enum class AudioOutput {
    System,   // the platform's sound device, playing in real time
    Loopback, // OpenAL Soft mixes into our own buffer on each update(): headless runs and tests
    Silent,   // no OpenAL at all; sources only keep time
};

const char* audioOutputName(AudioOutput output);

// How to open a device. The defaults suit a windowed run; headless runs and
// tests ask for Loopback.
struct AudioDeviceDef {
    AudioOutput output = AudioOutput::System;
    std::string deviceName; // System: an OpenAL device name; empty is the default device
    int sampleRate = 48000; // Loopback: mix rate in Hz (48000 makes a 1/60 s frame 800 samples)
};

class AudioDevice {
public:
    // Opens the output `def` asks for. System or Loopback falling through to
    // Silent logs one warning line; nothing here throws or aborts.
    explicit AudioDevice(const AudioDeviceDef& def = {});
    // The output with every other setting at its default.
    explicit AudioDevice(AudioOutput output);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // What actually opened.
    AudioOutput output() const { return output_; }
    // Mix rate of the output in Hz; 0 when silent.
    int sampleRate() const;

    // A new stopped source with volume 1, pitch 1, no looping and no clip.
    // `name` is what the trace shows as "source" (the scene object's path, say).
    AudioSource createSource(std::string name);
    std::size_t sourceCount() const;

    // Call once a frame with the unscaled frame time: sound runs in real time,
    // not game time (slow motion does not slow it; a paused game does not pause it).
    // Ends non-looping sources whose clip has run out. Loopback: mixes exactly
    // `seconds` of sound first (fractions of a sample carry over). Negative or
    // non-finite times are refused with a warning.
    void update(double seconds);

    // Loopback: the largest absolute sample of the last update()'s mix; 0 otherwise.
    float lastPeak() const { return lastPeak_; }
    // Loopback: stereo frames mixed since opening.
    std::int64_t renderedFrames() const { return renderedFrames_; }
    // Loopback: from now on also writes the mix to a 16-bit stereo WAV file at
    // `path`, so a headless run can be listened to. False (with an error line)
    // when the file cannot be created or the device is not a loopback one.
    bool startCapture(const std::filesystem::path& path);
    void stopCapture();

    // Frees OpenAL buffers of clips no source and no cache holds any more. Cheap;
    // call on a scene change.
    void releaseUnusedClips();
    // OpenAL buffers held, one per clip set on a source since it was last freed.
    std::size_t clipBufferCount() const;

private:
    void mix(int frames);

    AudioOutput output_ = AudioOutput::Silent;
    std::shared_ptr<VoicePool> pool_;
    std::vector<float> mixBuffer_;
    double pendingFrames_ = 0;
    float lastPeak_ = 0;
    std::int64_t renderedFrames_ = 0;
    struct Capture;
    std::unique_ptr<Capture> capture_;
};

} // namespace sb
