/*
 * Gives the audio tests their inputs and a place to put files, and records what the trace reports.
 * Both tone makers sample the same sine at index over rate, one writing interleaved floats through
 * libsndfile, the other filling mono 16-bit samples in memory. A SoundTrace registers its own
 * address as the trace's observer, so it must stay in place until its destructor clears the
 * observer.
 */
#include "tests/engine/audio/TestClips.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

namespace sb::test {

namespace {
// Expected error lines would clutter the test output; LogCapture still sees them.
[[maybe_unused]] const bool kQuiet = (Log::setEcho(false), true);
} // namespace

TempDir::TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no current test info, so a fixed name stands in.
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "audio";
    // Parameterized tests have slashes in their names, which would otherwise nest folders.
    for (char& c : name)
        if (c == '/') c = '_';
    // The process id separates test processes running at once. Within one test a second TempDir
    // computes the same path and empties it, so keep only one alive.
    path_ = std::filesystem::temp_directory_path() / ("sb_audio_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error_code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void writeTone(const std::filesystem::path& file, int format, int rate, int channels, double seconds, double freq,
               float amplitude) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(file.string().c_str(), SFM_WRITE, &info);
    // ASSERT_NE returns from this function only; the calling test carries on.
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    const auto frames = std::size_t(std::lround(seconds * rate));
    std::vector<float> data(frames * std::size_t(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[i * std::size_t(channels) + std::size_t(c)] =
                amplitude * float(std::sin(2.0 * 3.14159265358979 * freq * double(i) / rate));
    EXPECT_EQ(sf_writef_float(f, data.data(), sf_count_t(frames)), sf_count_t(frames));
    sf_close(f);
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

AudioClipPtr toneClip(const std::string& name, double seconds, int rate, double freq, float amplitude) {
    const auto frames = std::size_t(std::lround(seconds * rate));
    std::vector<std::int16_t> samples(frames);
    // Amplitude must stay within 1: there the peak is 32767, the largest value the sample type
    // holds.
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] =
            std::int16_t(std::lround(32767.0 * amplitude * std::sin(2.0 * 3.14159265358979 * freq * double(i) / rate)));
    return std::make_shared<const AudioClip>(name, rate, 1, std::move(samples));
}

SoundTrace::SoundTrace() { Trace::setObserver(&SoundTrace::observe, this); }
SoundTrace::~SoundTrace() { Trace::setObserver(nullptr, nullptr); }

void SoundTrace::observe(void* self, const nlohmann::json& line) {
    // A line without an "event" key reads as an empty string and is skipped.
    if (line.value("event", "") == "sound") static_cast<SoundTrace*>(self)->lines_.push_back(line);
}

} // namespace sb::test
