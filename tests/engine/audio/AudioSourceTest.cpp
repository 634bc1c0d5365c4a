// Play state, timing and the trace of sources, on the two outputs a machine
// without a sound card has: the loopback mixer and the silent fallback. Both
// must behave alike, so every case runs on each.
#include "engine/audio/AudioDevice.h"
#include "engine/audio/VoicePool.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "tests/engine/audio/TestClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace sb {

// Readable test names: "loopback" and "silent" rather than raw bytes.
void PrintTo(AudioOutput output, std::ostream* os) { *os << audioOutputName(output); }

namespace {

using test::TempDir;

constexpr double kFrame = 1.0 / 60.0;

class SourceTest : public ::testing::TestWithParam<AudioOutput> {
protected:
    AudioDevice device{GetParam()};

    // Updates in game-frame steps until the source stops; returns the time taken.
    static double runUntilStopped(AudioDevice& d, const AudioSource& s, double limit = 10.0) {
        double t = 0;
        // The limit keeps a source that never ends from hanging the test; the returned time is
        // then about the limit and fails the comparison. A source that is already stopped returns
        // 0.
        while (s.isPlaying() && t < limit) {
            d.update(kFrame);
            t += kFrame;
        }
        return t;
    }
};

TEST_P(SourceTest, OpensTheRequestedOutput) {
    EXPECT_EQ(device.output(), GetParam());
    // One comparison covers both outputs: the loopback mixer must report a positive rate and the
    // silent output must not.
    EXPECT_EQ(device.sampleRate() > 0, GetParam() == AudioOutput::Loopback);
}

struct TimingCase {
    double clipSeconds;
    float pitch;
    double playsFor; // clip length / pitch
};

TEST_P(SourceTest, NonLoopingClipEndsAfterLengthOverPitch) {
    const TimingCase cases[] = {{0.5, 1.0f, 0.5}, {0.5, 2.0f, 0.25}, {0.5, 0.5f, 1.0}, {0.3, 1.5f, 0.2}};
    for (const TimingCase& c : cases) {
        SCOPED_TRACE("clip " + std::to_string(c.clipSeconds) + " s at pitch " + std::to_string(c.pitch));
        AudioSource s = device.createSource("gameplay");
        s.setClip(test::toneClip("tone", c.clipSeconds));
        s.setPitch(c.pitch);
        s.play();
        EXPECT_TRUE(s.isPlaying());
        // The step ends 2 ms before the expected end and the next one 2 ms after it, which pins
        // the end to a 4 ms window. The source's time counts clip seconds, not elapsed ones: for
        // 0.5 s at pitch 2, a step of 0.248 s reads 0.496.
        device.update(c.playsFor - 0.002);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_NEAR(s.time(), (c.playsFor - 0.002) * c.pitch, 1e-9);
        device.update(0.004);
        EXPECT_FALSE(s.isPlaying());
        EXPECT_EQ(s.time(), 0.0);

        // In whole frames: it stops on the first frame that reaches the end.
        s.play();
        // The duration is rounded up to whole frames: 0.2 s is 12 frames. The small amount taken
        // off first keeps a quotient such as 12.0000001 from being rounded up to 13.
        EXPECT_NEAR(runUntilStopped(device, s), std::ceil(c.playsFor / kFrame - 1e-6) * kFrame, 1e-9);
    }
}

TEST_P(SourceTest, PitchTwoPlaysHalfTheLength) {
    AudioSource s = device.createSource("gameplay");
    s.setClip(test::toneClip("tone", 0.5));
    s.setPitch(2.0f);
    s.play();
    // 0.5 s at pitch 2: 15 frames of 1/60 s, not 30.
    for (int frame = 0; frame < 14; ++frame) {
        device.update(kFrame);
        ASSERT_TRUE(s.isPlaying()) << "stopped early on frame " << frame;
    }
    // The fifteenth frame brings the clip to 15 / 60 * 2 = 0.5 s, its exact length, so reaching
    // the end has to count as ended without going past it.
    device.update(kFrame);
    EXPECT_FALSE(s.isPlaying());
}

TEST_P(SourceTest, PitchChangeWhilePlayingChangesTheRemainingTime) {
    AudioSource s = device.createSource("gameplay");
    s.setClip(test::toneClip("tone", 1.0));
    s.play();
    device.update(0.25);
    s.setPitch(2.0f); // 0.75 s of clip left, now at double speed: 0.375 s
    // This brings the clip to 0.25 + 0.37 * 2 = 0.99 s of 1.0, still playing; the next 0.01 s adds
    // 0.02 and passes the end.
    device.update(0.37);
    EXPECT_TRUE(s.isPlaying());
    device.update(0.01);
    EXPECT_FALSE(s.isPlaying());
}

TEST_P(SourceTest, LoopingPlaysUntilStoppedAndWrapsItsTime) {
    AudioSource s = device.createSource("gameplay");
    s.setClip(test::toneClip("tone", 0.2));
    s.setLooping(true);
    s.play();
    for (int frame = 0; frame < 50; ++frame) device.update(kFrame);
    EXPECT_TRUE(s.isPlaying());
    // 50 frames are 0.8333 s, and four full passes of 0.2 s take 0.8 of that, leaving 0.0333 s
    // into the fifth. The time has to keep the remainder at each wrap, or the error would grow
    // with every pass.
    EXPECT_NEAR(s.time(), 50 * kFrame - 0.8, 1e-6); // fifth pass
    s.stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST_P(SourceTest, LoopTurnedOffEndsAtTheEndOfTheCurrentPass) {
    AudioSource s = device.createSource("gameplay");
    s.setClip(test::toneClip("tone", 0.2));
    s.setLooping(true);
    s.play();
    device.update(0.45); // third pass, 0.05 s in
    s.setLooping(false);
    // The third pass goes from 0.05 to 0.19 s, just short of its 0.2 s end, and the step after it
    // crosses that end. Turning the loop off must neither cut the pass short nor allow another.
    device.update(0.14);
    EXPECT_TRUE(s.isPlaying());
    device.update(0.02);
    EXPECT_FALSE(s.isPlaying());
}

TEST_P(SourceTest, PlayWhilePlayingRestartsFromTheTop) {
    AudioSource s = device.createSource("effects");
    s.setClip(test::toneClip("tone", 0.5));
    s.play();
    device.update(0.4);
    // The gap of 0.4 s is 24 frames, well clear of the few frames within which a repeated play is
    // merged into the running one, so this is a real restart.
    s.play();
    EXPECT_EQ(s.time(), 0.0);
    device.update(0.4);
    EXPECT_TRUE(s.isPlaying()); // 0.8 s since the first play, 0.4 since the restart
    device.update(0.11);
    EXPECT_FALSE(s.isPlaying());
}

TEST_P(SourceTest, SettingAClipWhilePlayingStops) {
    AudioSource s = device.createSource("effects");
    s.setClip(test::toneClip("a", 0.5));
    s.play();
    // A different clip stops the source and does not start by itself. Setting the clip it already
    // has does not stop it, as FloodsOfOneClipAreHeldBack relies on.
    s.setClip(test::toneClip("b", 0.5));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.clip()->name(), "b");
}

// Two ways of having no sound are covered: no clip at all, and a clip whose file could not be
// loaded. The second one also loops, so a loop over nothing must not count as playing.
TEST_P(SourceTest, ASourceWithoutSoundNeverPlays) {
    TempDir dir;
    LogCapture log;
    AudioSource none = device.createSource("none");
    AudioSource missing = device.createSource("missing");
    missing.setClip(AudioClip::load(dir / "gone.wav", "audio/gone.wav"));
    missing.setLooping(true);
    none.play();
    missing.play();
    EXPECT_FALSE(none.isPlaying());
    EXPECT_FALSE(missing.isPlaying());
    device.update(kFrame);
    EXPECT_FALSE(missing.isPlaying());
    EXPECT_EQ(log.count(LogLevel::Error), 1); // the load, not each play
}

// Two kinds of bad input are told apart. A volume outside 0 to 1, or a positive finite pitch
// outside the pool's limits, is clamped to the nearest limit. NaN, and a pitch that is zero,
// negative or infinite, is refused and the old value stays. Both kinds warn.
struct SettingCase {
    const char* label;
    bool isPitch;
    float input;
    float stored; // NaN: the previous value is kept
    bool warns;
};

TEST_P(SourceTest, VolumeAndPitchAreCheckedOnce) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const SettingCase cases[] = {
        {"volume in range", false, 0.3f, 0.3f, false},
        {"volume 0", false, 0.0f, 0.0f, false},
        {"volume below 0", false, -0.5f, 0.0f, true},
        {"volume above 1", false, 1.5f, 1.0f, true},
        {"volume NaN", false, nan, nan, true},
        {"pitch in range", true, 2.0f, 2.0f, false},
        {"pitch 0", true, 0.0f, nan, true},
        {"pitch negative", true, -1.0f, nan, true},
        {"pitch NaN", true, nan, nan, true},
        {"pitch infinite", true, inf, nan, true},
        {"pitch too high", true, 100.0f, VoicePool::kMaxPitch, true},
        {"pitch too low", true, 0.001f, VoicePool::kMinPitch, true},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.label);
        AudioSource s = device.createSource("effects");
        // The starting values differ from the default of 1, so a refused value that keeps the old
        // setting can be told from one that resets it.
        s.setVolume(0.7f);
        s.setPitch(1.25f);
        // The capture begins after the setup calls, so only the setting under test is counted.
        LogCapture log;
        if (c.isPitch) s.setPitch(c.input);
        else s.setVolume(c.input);
        const float previous = c.isPitch ? 1.25f : 0.7f;
        const float expected = std::isnan(c.stored) ? previous : c.stored;
        EXPECT_FLOAT_EQ(c.isPitch ? s.pitch() : s.volume(), expected);
        EXPECT_EQ(log.count(LogLevel::Warning, "'effects'"), c.warns ? 1 : 0);
    }
}

TEST_P(SourceTest, NewSourcesStartWithDefaults) {
    AudioSource s = device.createSource("fresh");
    EXPECT_TRUE(s.valid());
    EXPECT_EQ(s.name(), "fresh");
    EXPECT_EQ(s.clip(), nullptr);
    EXPECT_EQ(s.volume(), 1.0f);
    EXPECT_EQ(s.pitch(), 1.0f);
    EXPECT_FALSE(s.looping());
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(device.sourceCount(), 1u);
}

TEST_P(SourceTest, UpdateRefusesBadTimeSteps) {
    AudioSource s = device.createSource("gameplay");
    s.setClip(test::toneClip("tone", 0.5));
    s.play();
    LogCapture log;
    // A negative, a NaN and an infinite step are each dropped with a warning. The source's time
    // must stay at exactly 0, since a single NaN added to it would spoil each later comparison
    // with the clip's end.
    device.update(-1.0);
    device.update(std::numeric_limits<double>::quiet_NaN());
    device.update(std::numeric_limits<double>::infinity());
    EXPECT_EQ(log.count(LogLevel::Warning), 3);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0);
}

TEST_P(SourceTest, DestroyedAndMovedSourcesAreSafe) {
    AudioSource a = device.createSource("a");
    a.setClip(test::toneClip("tone", 0.5));
    a.play();
    // The move hands over the voice, so the source keeps playing under its new owner and playing
    // the old handle does nothing.
    AudioSource b = std::move(a);
    EXPECT_FALSE(a.valid()); // NOLINT(bugprone-use-after-move): moved-from must be safe
    a.play();
    EXPECT_TRUE(b.isPlaying());
    b.destroy();
    EXPECT_FALSE(b.valid());
    EXPECT_FALSE(b.isPlaying());
    b.setVolume(0.2f);
    // A handle without a voice reads the default volume of 1, not the 0.2 just set.
    EXPECT_EQ(b.volume(), 1.0f);
    EXPECT_EQ(device.sourceCount(), 0u);
    {
        AudioSource scoped = device.createSource("scoped");
        EXPECT_EQ(device.sourceCount(), 1u);
    }
    // Leaving the block destroyed the source, and that alone has to free its voice in the device.
    EXPECT_EQ(device.sourceCount(), 0u);
}

TEST_P(SourceTest, SourcesOutlivingTheirDeviceDoNothing) {
    // The device is held by pointer so that it can be destroyed while the source is still alive.
    // Each later call, and the source's own destructor at the end of the test, has to notice that
    // the device is gone.
    auto owned = std::make_unique<AudioDevice>(GetParam());
    AudioSource s = owned->createSource("late");
    s.setClip(test::toneClip("tone", 0.5));
    s.play();
    owned.reset();
    EXPECT_FALSE(s.valid());
    EXPECT_FALSE(s.isPlaying());
    s.play();
    s.stop();
    s.destroy();
}

TEST_P(SourceTest, TraceRecordsEveryStartAndStop) {
    test::SoundTrace trace;
    // The trace clock is shared by the whole program, so the test sets a known frame here and puts
    // it back to zero at the end, or later tests would inherit it.
    Trace::setClock(7, 1.5);
    AudioSource s = device.createSource("Game/Audio/effects");
    s.setClip(test::toneClip("audio/pop.wav", 0.1));
    s.setVolume(0.3f);
    s.setPitch(2.0f);

    s.play();
    ASSERT_EQ(trace.lines().size(), 1u);
    const nlohmann::json& play = trace.lines()[0];
    EXPECT_EQ(play["event"], "sound");
    EXPECT_EQ(play["frame"], 7);
    EXPECT_EQ(play["call"], "play");
    EXPECT_EQ(play["source"], "Game/Audio/effects");
    EXPECT_EQ(play["clip"], "audio/pop.wav");
    EXPECT_EQ(play["volume"], 0.3); // rounded, not 0.30000001192...
    EXPECT_EQ(play["pitch"], 2.0);
    EXPECT_EQ(play["loop"], false);
    EXPECT_FALSE(play.contains("reason"));

    s.stop();
    s.stop(); // not playing: nothing to record
    ASSERT_EQ(trace.lines().size(), 2u);
    EXPECT_EQ(trace.lines()[1]["call"], "stop");
    EXPECT_EQ(trace.lines()[1]["reason"], "stop");
    EXPECT_EQ(trace.lines()[1]["volume"], 0.3);

    // Starting again from an empty trace lets the whole sequence of calls be compared with one
    // list.
    trace.clear();
    s.play();
    device.update(0.06); // 0.1 s at pitch 2 is over
    s.play();
    s.play(); // in the same frame: one start
    s.destroy();
    std::vector<std::pair<std::string, std::string>> calls;
    for (const auto& line : trace.lines()) calls.emplace_back(line["call"], line.value("reason", ""));
    // The second play in the same frame is traced as a play with the reason "restart" and has no
    // stop before it. Destroying a source that is playing does record a stop.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"play", ""}, {"stop", "end"}, {"play", ""}, {"play", "restart"}, {"stop", "destroy"}};
    EXPECT_EQ(calls, expected);
    Trace::setClock(0, 0);
}

// A clip asked for again and again (a shower of pieces, a burst of taps) is
// held back: a restart within a few frames on one source goes on with the
// start under way, and one clip starts at most a handful of times a second
// over all sources. Held-back plays are traced, marked merged.
TEST_P(SourceTest, FloodsOfOneClipAreHeldBack) {
    test::SoundTrace trace;
    auto starts = [&] {
        int n = 0;
        // A line without the merged mark is a real start, hence the default of false. Each true
        // result adds 1 to the count.
        for (const auto& l : trace.lines()) n += l["call"] == "play" && !l.value("merged", false);
        return n;
    };
    auto merged = [&](const char* reason) {
        int n = 0;
        // The reason is read only once the line is known to be merged, as ordinary plays may have
        // no such field.
        for (const auto& l : trace.lines()) n += l.value("merged", false) && l["reason"] == reason;
        return n;
    };
    AudioClipPtr crunch = test::toneClip("audio/crunch.wav", 0.5);

    AudioSource one = device.createSource("one");
    one.setClip(crunch);
    one.play();
    device.update(kFrame);
    one.setClip(crunch); // the clip it has: no stop
    one.play();          // a frame later: merged
    EXPECT_TRUE(one.isPlaying());
    // The time has gone on by one frame instead of returning to 0, so the merged play left the
    // running start alone.
    EXPECT_NEAR(one.time(), kFrame, 1e-9);
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(merged("restart"), 1);
    for (int i = 0; i < 4; ++i) device.update(kFrame);
    one.play(); // five frames on: a real restart
    EXPECT_EQ(one.time(), 0.0);
    EXPECT_EQ(starts(), 2);
    one.stop();

    // Ten sources in one frame, then again within the second: the cap holds for the clip.
    trace.clear();
    // The cap is counted per clip, so a new clip is used here to keep the crunch starts above out
    // of the count.
    AudioClipPtr boom = test::toneClip("audio/boom.wav", 0.5);
    std::vector<AudioSource> pieces;
    for (int i = 0; i < 10; ++i) {
        pieces.push_back(device.createSource("piece" + std::to_string(i)));
        pieces.back().setClip(boom);
        pieces.back().play();
    }
    EXPECT_EQ(starts(), VoicePool::kMaxStartsPerSecond);
    EXPECT_EQ(merged("cap"), 10 - VoicePool::kMaxStartsPerSecond);
    // A play held back by the cap must leave its source silent, so the number of playing sources
    // has to match the number of starts.
    int playing = 0;
    for (const AudioSource& p : pieces) playing += p.isPlaying();
    EXPECT_EQ(playing, VoicePool::kMaxStartsPerSecond);

    // Another clip is not held back by this one.
    AudioSource other = device.createSource("other");
    other.setClip(test::toneClip("audio/gem.wav", 0.1));
    other.play();
    EXPECT_TRUE(other.isPlaying());

    // A second after the first start the clip may start again.
    for (int f = 0; f < 59; ++f) device.update(kFrame);
    trace.clear();
    // The last piece was beyond the cap in the first burst, so it was not playing and its play
    // cannot be merged as a restart.
    pieces[9].play();
    EXPECT_EQ(merged("cap"), 1);
    device.update(kFrame);
    pieces[9].play();
    EXPECT_EQ(starts(), 1);
    EXPECT_TRUE(pieces[9].isPlaying());
}

TEST_P(SourceTest, ASourceWithoutSoundTracesPlayThenStop) {
    test::SoundTrace trace;
    AudioSource s = device.createSource("gameplay");
    s.setClip(std::make_shared<const AudioClip>("audio/empty.wav"));
    s.setLooping(true);
    s.play();
    // Both lines appear within the call to play, before any update, and looping does not keep the
    // empty clip going.
    ASSERT_EQ(trace.lines().size(), 2u);
    EXPECT_EQ(trace.lines()[0]["call"], "play");
    EXPECT_EQ(trace.lines()[0]["clip"], "audio/empty.wav");
    EXPECT_EQ(trace.lines()[1]["call"], "stop");
    EXPECT_EQ(trace.lines()[1]["reason"], "empty");
}

// Runs each case of the suite once per output. Without the name function the two runs would be
// told apart by number only.
INSTANTIATE_TEST_SUITE_P(Audio, SourceTest, ::testing::Values(AudioOutput::Loopback, AudioOutput::Silent),
                         [](const auto& info) { return std::string(audioOutputName(info.param)); });

// One scripted run of two sources, returning its trace.
std::vector<nlohmann::json> scriptedRun(AudioOutput output) {
    test::SoundTrace trace;
    AudioDevice device(output);
    AudioSource effects = device.createSource("effects");
    AudioSource gameplay = device.createSource("gameplay");
    gameplay.setClip(test::toneClip("ripple", 0.3));
    gameplay.setPitch(2.0f);
    gameplay.setLooping(true);
    gameplay.play();
    for (int frame = 0; frame < 90; ++frame) {
        Trace::setClock(frame, frame * kFrame);
        if (frame % 20 == 0) {
            // The clip grows with the frame: 0.25 s at frame 0, then 0.45, 0.65, 0.85 and 1.05 s.
            // With 20 frames, or 0.33 s, between starts, the first ends by itself and the next
            // three are cut off by the following clip, so the run covers both kinds of stop.
            effects.setClip(test::toneClip("coin", 0.25 + 0.01 * frame));
            effects.play();
        }
        // A pass of 0.3 s at pitch 2 lasts 9 frames, so the loop is turned off in the middle of
        // the eighth pass and ends with it, well before the run is over.
        if (frame == 70) gameplay.setLooping(false);
        device.update(kFrame);
    }
    Trace::setClock(0, 0);
    // The lines are handed back before the sources and the device are destroyed, so stops from
    // that clean-up are not part of the result.
    return trace.lines();
}

TEST(AudioDevice, LoopbackAndSilentTraceTheSame) {
    const auto loopback = scriptedRun(AudioOutput::Loopback);
    const auto silent = scriptedRun(AudioOutput::Silent);
    // Two empty traces would also be equal, so the run must first be shown to have recorded
    // something: five coin starts, four coin stops, and the start and end of the ripple make 11.
    EXPECT_GT(loopback.size(), 10u);
    // Whole lines are compared, frame numbers included, so a stop that came one frame later on
    // either output would fail.
    EXPECT_EQ(loopback, silent);
}

TEST(AudioDevice, FallsBackToSilentWhenNoDeviceOpens) {
    LogCapture log;
    AudioDeviceDef def;
    def.deviceName = "no such sound card";
    AudioDevice device(def);
    EXPECT_EQ(device.output(), AudioOutput::Silent);
    EXPECT_EQ(log.count(LogLevel::Warning, "no such sound card"), 1);
    // Sources keep time all the same.
    AudioSource s = device.createSource("effects");
    s.setClip(test::toneClip("tone", 0.1));
    s.play();
    EXPECT_TRUE(s.isPlaying());
    device.update(0.11);
    EXPECT_FALSE(s.isPlaying());
}

TEST(AudioDevice, RefusesAnUnusableLoopbackRate) {
    LogCapture log;
    AudioDeviceDef def;
    def.output = AudioOutput::Loopback;
    // A rate the mixer cannot use leads to the silent output and a single warning, not to a device
    // that fails to open.
    def.sampleRate = 100;
    AudioDevice device(def);
    EXPECT_EQ(device.output(), AudioOutput::Silent);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

TEST(VoicePool, AStaleIdNeverReachesTheVoiceInItsSlot) {
    VoicePool pool;
    const VoiceId old = pool.create("old");
    pool.destroy(old);
    const VoiceId fresh = pool.create("fresh");
    // If the slot were not reused the checks below would prove nothing, so the test stops here in
    // that case. With equal indices, something else in the id has to tell the two voices apart.
    ASSERT_EQ(fresh.index, old.index); // the slot is reused...
    pool.setVolume(old, 0.1f);         // ...but the old id does not reach it
    pool.destroy(old);
    EXPECT_TRUE(pool.alive(fresh));
    EXPECT_FALSE(pool.alive(old));
    EXPECT_EQ(pool.volume(fresh), 1.0f);
    EXPECT_EQ(pool.name(fresh), "fresh");
    // A default id must not match a live voice, even while the pool has one.
    EXPECT_FALSE(pool.alive(VoiceId{}));
}

} // namespace
} // namespace sb
