/*
 * Checks that sound files become 16-bit clips in memory, and that a load which fails still gives a
 * usable, empty clip instead of null. Tests write their files into a temporary folder, start
 * capturing the log, load, and then compare both the clip and the messages. Two parameterised
 * suites cover good formats and bad input; the rest deal with cut-off files, loud float samples,
 * inconsistent sample data and the cache that shares clips by path.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipCache.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/TestClips.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace sb {
namespace {

using test::TempDir;
using namespace std::string_literals;

// One file to write and what loading it should give. The rate and length must survive unchanged;
// only the channel count may differ.
struct FormatCase {
    const char* label;
    const char* file;
    int format;
    int rate;
    int channels;
    double seconds;
    int loadedChannels; // more than two are mixed down to mono
};

class ClipFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ClipFormats, LoadsLengthRateAndChannels) {
    const FormatCase& c = GetParam();
    TempDir dir;
    test::writeTone(dir / c.file, c.format, c.rate, c.channels, c.seconds);
    // Capturing starts after the file is written, so the counts below cover the load alone.
    LogCapture log;
    AudioClipPtr clip = AudioClip::load(dir / c.file, "clip");
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->empty());
    EXPECT_EQ(clip->name(), "clip");
    EXPECT_EQ(clip->sampleRate(), c.rate);
    EXPECT_EQ(clip->channels(), c.loadedChannels);
    // Two milliseconds is about 44 frames at 22050 Hz, which leaves room for small differences in
    // decoded length.
    EXPECT_NEAR(clip->length(), c.seconds, 0.002);
    // Samples are counted per channel and frames are not: 0.25 s of stereo at 48000 Hz is 12000
    // frames but 24000 samples.
    EXPECT_EQ(clip->samples().size(), std::size_t(clip->frames() * clip->channels()));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    // Mixing down loses the channel layout, so it is reported, once. Of the cases below only the
    // four-channel file does this.
    EXPECT_EQ(log.count(LogLevel::Warning, "mixed down"), c.channels > 2 ? 1 : 0);
    // The tone survived decoding: not all zero.
    int16_t peak = 0;
    for (int16_t s : clip->samples()) peak = std::max<int16_t>(peak, std::int16_t(std::abs(s)));
    EXPECT_GT(peak, 8000);
}

INSTANTIATE_TEST_SUITE_P(
    Audio, ClipFormats,
    ::testing::Values(FormatCase{"WavMono16", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 0.5, 1},
                      FormatCase{"WavStereoFloat", "b.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 0.25, 2},
                      FormatCase{"OggVorbis", "c.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, 1.0, 1},
                      FormatCase{"OggStereo", "d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2, 0.3, 2},
                      FormatCase{"Flac", "e.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 32000, 1, 0.2, 1},
                      FormatCase{"WavQuad", "f.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 4, 0.1, 1}),
    [](const auto& info) { return std::string(info.param.label); });

// The kind says what stands at the path: nothing, a file with the given bytes, or a folder. The
// bytes matter only for the Bytes kind.
struct BadCase {
    enum Kind { Missing, Bytes, Directory };
    const char* label;
    const char* file;
    Kind kind;
    std::string bytes = {};
};

class BadClips : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadClips, LogOneErrorAndGiveAnEmptyClip) {
    const BadCase& c = GetParam();
    TempDir dir;
    if (c.kind == BadCase::Directory) std::filesystem::create_directories(dir / c.file);
    if (c.kind == BadCase::Bytes) test::writeBytes(dir / c.file, c.bytes);
    LogCapture log;
    AudioClipPtr clip = AudioClip::load(dir / c.file, std::string("audio/") + c.file);
    // Callers can use the result without a null check; empty() is what tells a failed load apart.
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->empty());
    EXPECT_EQ(clip->length(), 0.0);
    EXPECT_TRUE(clip->samples().empty());
    EXPECT_EQ(clip->name(), std::string("audio/") + c.file);
    // One line in total, of any level, so a failure may not add warnings beside its error. The
    // next check makes sure that this line is the error and quotes the clip's name.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count(LogLevel::Error, std::string("'audio/") + c.file + "'"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Audio, BadClips,
    ::testing::Values(BadCase{"Missing", "missing.wav", BadCase::Missing},
                      BadCase{"EmptyFile", "empty.wav", BadCase::Bytes, ""},
                      BadCase{"NotSound", "text.ogg", BadCase::Bytes,
                              "this is not a sound file at all, just some text\n"},
                      BadCase{"BrokenRiffHeader", "broken.wav", BadCase::Bytes,
                              "RIFF\x10\x00\x00\x00WAVEfmt \xff\xff\xff\xff garbage"s},
                      // A valid 22050 Hz mono header whose data chunk never comes.
                      BadCase{"HeaderWithoutData", "nodata.wav", BadCase::Bytes,
                              "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00"
                              "\x44\xac\x00\x00\x02\x00\x10\x00"s},
                      BadCase{"Directory", "folder.wav", BadCase::Directory}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AudioClip, TruncatedFilePlaysWhatItHas) {
    TempDir dir;
    test::writeTone(dir / "full.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 1.0);
    std::ifstream in(dir / "full.wav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // At 16-bit mono, 22050 bytes are 11025 frames, or half a second at 22050 Hz. The header still
    // promises the full second, so the length has to come from what could be read.
    test::writeBytes(dir / "cut.wav", bytes.substr(0, 44 + 22050)); // header plus half a second
    LogCapture log;
    AudioClipPtr clip = AudioClip::load(dir / "cut.wav");
    EXPECT_FALSE(clip->empty());
    EXPECT_NEAR(clip->length(), 0.5, 0.001);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(AudioClip, FloatPastFullScaleIsScaledNotWrapped) {
    // Float WAVs may go past 1.0; converting those to 16 bits must not wrap a
    // loud positive peak into a negative one (a harsh click).
    TempDir dir;
    // The peak is 1.8 times full scale. A tone of 441 Hz has exactly 50 samples per cycle at this
    // rate, so the expected wave is easy to recompute below.
    test::writeTone(dir / "hot.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, 0.05, 441.0, 1.8f);
    AudioClipPtr clip = AudioClip::load(dir / "hot.wav");
    ASSERT_FALSE(clip->empty());
    int wrong = 0;
    for (std::size_t i = 0; i < clip->samples().size(); ++i) {
        const double expected = std::sin(2.0 * 3.14159265358979 * 441.0 * double(i) / 22050);
        // Only the sign is compared, since the level may be scaled down. Samples near a zero
        // crossing are skipped because rounding could make their sign meaningless.
        if (std::fabs(expected) > 0.2 && (expected > 0) != (clip->samples()[i] > 0)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(AudioClip, InconsistentDataGivesAnEmptyClip) {
    LogCapture log;
    // Three samples cannot be split into stereo frames of two.
    AudioClip oddStereo("odd", 22050, 2, std::vector<std::int16_t>(3, 100));
    // Without a rate the length in seconds has no meaning.
    AudioClip noRate("rate", 0, 1, std::vector<std::int16_t>(10, 100));
    AudioClip good("good", 22050, 2, std::vector<std::int16_t>(4, 100));
    EXPECT_TRUE(oddStereo.empty());
    EXPECT_TRUE(noRate.empty());
    // Four samples over two channels make two frames.
    EXPECT_EQ(good.frames(), 2);
    EXPECT_NEAR(good.length(), 2.0 / 22050, 1e-12);
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}

TEST(AudioClipCache, SharesOneClipPerPathAndLogsABadOneOnce) {
    TempDir dir;
    std::filesystem::create_directories(dir / "audio");
    test::writeTone(dir / "audio/pop.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 0.1);
    AudioClipCache cache(dir.path());
    LogCapture log;

    AudioClipPtr a = cache.get("audio/pop.wav");
    // The same pointer, not just equal contents: the second request must not load again.
    EXPECT_EQ(cache.get("audio/pop.wav"), a);
    EXPECT_FALSE(a->empty());
    // Named as asked for, not by where the data folder happens to be.
    EXPECT_EQ(a->name(), "audio/pop.wav");

    AudioClipPtr bad = cache.get("audio/nope.wav");
    AudioClipPtr again = cache.get("audio/nope.wav");
    EXPECT_TRUE(bad->empty());
    // The empty clip is cached as well. That keeps a sound requested over and over from reading
    // the disk and logging the same error each time.
    EXPECT_EQ(again, bad);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    // The message uses the path as asked for, without the folder of this machine.
    EXPECT_EQ(log.count(LogLevel::Error, dir.path().string()), 0);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(cache.contains("audio/nope.wav"));

    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_FALSE(a->empty()); // holders keep their copy
    // The old clip is still held by a, so its address cannot be reused and a different pointer
    // proves a new load.
    EXPECT_NE(cache.get("audio/pop.wav"), a);
}

} // namespace
} // namespace sb
