// Decoded sound data: a clip read once from a WAV or OGG file and shared by every
// source that plays it. A clip holds no back-end state, so it can be loaded on the
// background loader's thread and used with any device, or none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sb {

class AudioClip {
public:
    // Longest clip accepted, in sample frames (about 10 minutes at 48 kHz). A file
    // claiming more is treated as bad content rather than filling memory.
    static constexpr std::int64_t kMaxFrames = 48000LL * 600;

    // An empty clip named `name`: plays nothing and lasts 0 s.
    explicit AudioClip(std::string name = {});
    // A clip from interleaved 16-bit samples. `channels` is 1 or 2; an inconsistent
    // set (no rate, odd sample count for stereo) gives an empty clip with one error line.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);

    // Reads a WAV, OGG Vorbis or any other format libsndfile knows. Never null and
    // never throws: a missing, corrupt or oversized file logs one error line (with
    // the path and the reason) and gives an empty clip. More than two channels are
    // mixed down to mono. `name` is what traces show; empty means the path as given.
    static std::shared_ptr<const AudioClip> load(const std::filesystem::path& path, std::string name = {});

    const std::string& name() const { return name_; }
    bool empty() const { return frames_ == 0; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    std::int64_t frames() const { return frames_; }
    // Length in seconds when played at pitch 1.
    double length() const { return sampleRate_ > 0 ? double(frames_) / sampleRate_ : 0.0; }
    // Interleaved 16-bit samples, frames() * channels() of them.
    const std::vector<std::int16_t>& samples() const { return samples_; }

private:
    std::string name_;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::int64_t frames_ = 0;
    std::vector<std::int16_t> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace sb
