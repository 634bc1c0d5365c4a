// Helpers shared by the audio tests: a scratch folder, tone files written with
// libsndfile, in-memory clips and a recorder of "sound" trace lines.
#pragma once

#include "engine/audio/AudioClip.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace sb::test {

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes a sine tone; `format` is a libsndfile major|minor format.
void writeTone(const std::filesystem::path& file, int format, int rate, int channels, double seconds,
               double freq = 440.0, float amplitude = 0.5f);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

// An in-memory mono 16-bit sine clip.
AudioClipPtr toneClip(const std::string& name, double seconds, int rate = 22050, double freq = 440.0,
                      float amplitude = 0.5f);

// Collects the "sound" lines of the trace while it lives.
class SoundTrace {
public:
    SoundTrace();
    ~SoundTrace();
    SoundTrace(const SoundTrace&) = delete;
    SoundTrace& operator=(const SoundTrace&) = delete;
    const std::vector<nlohmann::json>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    static void observe(void* self, const nlohmann::json& line);
    std::vector<nlohmann::json> lines_;
};

} // namespace sb::test
