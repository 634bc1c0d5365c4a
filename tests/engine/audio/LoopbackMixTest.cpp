// What OpenAL Soft actually mixes on the loopback output: the sound is there
// while a source plays, follows volume and pitch, and is gone once it stops.
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/TestClips.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

namespace sb {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kSilence = 1e-4f;

class LoopbackMix : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(device.output(), AudioOutput::Loopback); }

    // Peak of the mix over `seconds`, in frame steps.
    float peakOver(double seconds) {
        float peak = 0;
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            device.update(kFrame);
            peak = std::max(peak, device.lastPeak());
        }
        return peak;
    }

    AudioDevice device{AudioOutput::Loopback};
};

// Reads the left channel of a captured stereo file.
std::vector<float> readLeft(const std::filesystem::path& file, int& rate) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.string().c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> frames(std::size_t(info.frames) * std::size_t(info.channels));
    sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    rate = info.samplerate;
    std::vector<float> left;
    for (std::size_t i = 0; i < frames.size(); i += std::size_t(info.channels)) left.push_back(frames[i]);
    return left;
}

TEST_F(LoopbackMix, SoundIsHeardOnlyWhilePlaying) {
    AudioSource s = device.createSource("effects");
    s.setClip(test::toneClip("tone", 0.25));
    EXPECT_LT(peakOver(0.1), kSilence);
    s.play();
    EXPECT_GT(peakOver(0.2), 0.1f);
    // The clip ends during the next frame; from the one after on, silence.
    device.update(kFrame * 4);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_LT(peakOver(0.1), kSilence);

    s.play();
    device.update(kFrame);
    s.stop();
    device.update(kFrame);
    EXPECT_LT(peakOver(0.1), kSilence);
}

TEST_F(LoopbackMix, VolumeScalesTheMix) {
    AudioSource s = device.createSource("effects");
    s.setClip(test::toneClip("tone", 2.0));
    s.setLooping(true);
    s.play();
    const float full = peakOver(0.2);
    s.setVolume(0.5f);
    device.update(kFrame); // let the gain change settle
    const float half = peakOver(0.2);
    s.setVolume(0.0f);
    device.update(kFrame);
    const float none = peakOver(0.2);
    ASSERT_GT(full, 0.1f);
    EXPECT_NEAR(half / full, 0.5f, 0.05f);
    EXPECT_LT(none, kSilence);
}

TEST_F(LoopbackMix, PitchTwoSoundsAnOctaveUpForHalfTheTime) {
    test::TempDir dir;
    ASSERT_TRUE(device.startCapture(dir / "mix.wav"));
    AudioSource s = device.createSource("gameplay");
    s.setClip(test::toneClip("tone", 0.5, 22050, 440.0));
    s.setPitch(2.0f);
    s.play();
    for (int frame = 0; frame < 45; ++frame) device.update(kFrame);
    device.stopCapture();

    int rate = 0;
    const std::vector<float> left = readLeft(dir / "mix.wav", rate);
    ASSERT_EQ(rate, device.sampleRate());
    ASSERT_EQ(left.size(), std::size_t(45 * rate / 60));
    std::size_t lastLoud = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::fabs(left[i]) > 0.01f) lastLoud = i;
    EXPECT_NEAR(double(lastLoud) / rate, 0.25, 0.003);
    // Count rising zero crossings over the first 0.2 s: 880 Hz gives about 176.
    int crossings = 0;
    for (std::size_t i = 1; i < std::size_t(0.2 * rate); ++i) crossings += left[i - 1] < 0 && left[i] >= 0;
    EXPECT_NEAR(crossings, 176, 3);
}

TEST_F(LoopbackMix, MixesExactlyTheTimeGivenCarryingFractions) {
    // Steps of 1/7000 s are 6.86 frames each at 48 kHz: the fractions must add
    // up rather than be dropped.
    for (int i = 0; i < 7000; ++i) device.update(1.0 / 7000.0);
    EXPECT_NEAR(double(device.renderedFrames()), 48000.0, 1.0);
}

TEST_F(LoopbackMix, TwoDevicesMixIndependently) {
    AudioDevice other{AudioOutput::Loopback};
    AudioSource s = device.createSource("effects");
    AudioSource quiet = other.createSource("effects");
    s.setClip(test::toneClip("tone", 1.0));
    quiet.setClip(test::toneClip("tone", 1.0));
    s.play();
    device.update(kFrame);
    other.update(kFrame);
    EXPECT_GT(device.lastPeak(), 0.1f);
    EXPECT_LT(other.lastPeak(), kSilence);
}

TEST_F(LoopbackMix, LongUpdatesMixInBlocks) {
    AudioSource s = device.createSource("gameplay");
    s.setClip(test::toneClip("tone", 0.3));
    s.setLooping(true);
    s.play();
    device.update(2.0); // far more than one mixing block
    EXPECT_EQ(device.renderedFrames(), 96000);
    EXPECT_GT(device.lastPeak(), 0.1f);
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(LoopbackMix, BuffersOfDroppedClipsAreFreed) {
    AudioSource s = device.createSource("effects");
    AudioClipPtr first = test::toneClip("a", 0.1);
    AudioClipPtr kept = test::toneClip("b", 0.1);
    s.setClip(first);
    s.setClip(first); // the same clip shares its buffer
    EXPECT_EQ(device.clipBufferCount(), 1u);
    s.setClip(kept);
    EXPECT_EQ(device.clipBufferCount(), 2u);
    device.releaseUnusedClips();
    EXPECT_EQ(device.clipBufferCount(), 2u); // "a" is still held here
    first.reset();
    device.releaseUnusedClips();
    EXPECT_EQ(device.clipBufferCount(), 1u);
    // The source's clip survives and still sounds.
    s.play();
    device.update(kFrame);
    EXPECT_GT(device.lastPeak(), 0.1f);
}

TEST(AudioCapture, NeedsALoopbackOutput) {
    test::TempDir dir;
    LogCapture log;
    AudioDevice silent{AudioOutput::Silent};
    EXPECT_FALSE(silent.startCapture(dir / "mix.wav"));
    AudioDevice loopback{AudioOutput::Loopback};
    EXPECT_FALSE(loopback.startCapture(dir / "no/such/folder/mix.wav"));
    EXPECT_EQ(log.count(LogLevel::Error, "capture"), 2);
}

} // namespace
} // namespace sb
