// The clips shipped in data/audio: one for every sound the game names, each
// loadable, audible and not clipped, and each what the generator makes today.
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/TestClips.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace sb {
namespace {

const std::filesystem::path kAudioDir = std::filesystem::path(SB_SOURCE_DIR) / "data/audio";

const char* const kGameClips[] = {
    "splash.wav",
    "ripple.wav",
    "dip_out.wav",
    "steam.wav",
    "steam_puff.wav",
    "can_shake.wav",
    "can_spray.wav",
    "stamp.wav",
    "level_complete.wav",
    "star.wav",
    "star_burst.wav",
    "counter_cash.wav",
    "counter_percentage.wav",
    "cheer.wav",
    "confetti.wav",
    "sold.wav",
    "customer.wav",
    "boom.wav",
    "bomb_pick.wav",
    "gem.wav",
    "crunch.wav",
    "poof.wav",
    "bonk.wav",
    "switch_click.wav",
    "bulb_on.wav",
    "button_click.wav",
};

std::set<std::string> wavFilesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".wav") names.insert(entry.path().filename().string());
    return names;
}

TEST(GameClips, EveryNamedClipLoadsAndIsAudible) {
    LogCapture log;
    std::uintmax_t totalBytes = 0;
    for (const char* file : kGameClips) {
        SCOPED_TRACE(file);
        AudioClipPtr clip = AudioClip::load(kAudioDir / file, file);
        ASSERT_FALSE(clip->empty());
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GE(clip->length(), 0.05);
        EXPECT_LE(clip->length(), 2.0);
        int peak = 0;
        for (std::int16_t s : clip->samples()) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 32768 * 3 / 10);   // heard
        EXPECT_LT(peak, 32768 * 95 / 100); // with headroom: never clips
        totalBytes += std::filesystem::file_size(kAudioDir / file);
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_LT(totalBytes, 2u * 1024 * 1024);
    std::set<std::string> named(std::begin(kGameClips), std::end(kGameClips));
    EXPECT_EQ(wavFilesIn(kAudioDir), named) << "a clip in data/audio that the game does not name, or the reverse";
}

TEST(GameClips, GeneratorReproducesTheShippedFiles) {
    test::TempDir dir;
    // Appended piece by piece: GCC 12 warns falsely about chained additions on some path lengths.
    std::string command = "\"";
    command.append(SB_MAKE_SOUNDS).append("\" \"").append(dir.path().string()).append("\"");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(wavFilesIn(dir.path()), wavFilesIn(kAudioDir));
    for (const char* file : kGameClips) {
        SCOPED_TRACE(file);
        AudioClipPtr made = AudioClip::load(dir / file);
        AudioClipPtr shipped = AudioClip::load(kAudioDir / file);
        ASSERT_EQ(made->frames(), shipped->frames());
        ASSERT_EQ(made->sampleRate(), shipped->sampleRate());
        // Allow a step of rounding: another libm may differ in the last bit.
        int worst = 0;
        for (std::size_t i = 0; i < made->samples().size(); ++i)
            worst = std::max(worst, std::abs(int(made->samples()[i]) - int(shipped->samples()[i])));
        EXPECT_LE(worst, 2) << "data/audio is stale: run sb_make_sounds data/audio";
    }
}

} // namespace
} // namespace sb
