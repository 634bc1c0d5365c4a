/*
 * Holds a sound as interleaved 16-bit samples, mono or stereo, taken from memory or decoded from a
 * file with libsndfile. load never returns null: on failure it logs the reason and returns a clip
 * with a name but no samples, so callers need no separate error path. Files with more than two
 * channels are averaged down to mono, and the public constructor checks the result once more.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

#include <sndfile.h>

#include <algorithm>

namespace sb {

namespace {

void logBad(const std::string& path, const std::string& reason) {
    Log::error("audio: cannot load clip '" + path + "': " + reason);
}

// Closes the libsndfile handle on every way out of load().
struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

} // namespace

AudioClip::AudioClip(std::string name) : name_(std::move(name)) {}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)) {
    // The channel test comes first, so the remainder and division never see 0. Five samples in
    // stereo, for example, are refused because the last frame would be half missing. A refused
    // clip keeps only its name.
    const bool consistent = sampleRate > 0 && (channels == 1 || channels == 2) &&
                            samples.size() % std::size_t(channels) == 0 &&
                            std::int64_t(samples.size() / std::size_t(channels)) <= kMaxFrames;
    if (!consistent) {
        Log::error("audio: clip '" + name_ + "' has inconsistent data (rate " + std::to_string(sampleRate) +
                   ", channels " + std::to_string(channels) + ", samples " + std::to_string(samples.size()) +
                   "); it plays nothing");
        return;
    }
    sampleRate_ = sampleRate;
    channels_ = channels;
    frames_ = std::int64_t(samples.size()) / channels;
    samples_ = std::move(samples);
}

std::shared_ptr<const AudioClip> AudioClip::load(const std::filesystem::path& path, std::string name) {
    // Messages name the clip as the caller knows it, so a log (and the trace that
    // records it) reads the same wherever the data folder lies.
    if (name.empty()) name = path.string();
    const std::string& shown = name;
    auto empty = std::make_shared<const AudioClip>(name);

    // With an error code the check does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        logBad(shown, "no such file");
        return empty;
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.string().c_str(), SFM_READ, &info));
    if (!file) {
        // There is no handle after a failed open, so the null form is asked for the error.
        logBad(shown, sf_strerror(nullptr));
        return empty;
    }
    if (info.samplerate <= 0 || info.channels <= 0) {
        logBad(shown, "no sample rate or channels in the header");
        return empty;
    }
    // Turns away an overlong file before memory is reserved for it. The loop checks again, because
    // the header's count may be too low.
    if (info.frames > kMaxFrames) {
        logBad(shown, "longer than " + std::to_string(kMaxFrames) + " frames");
        return empty;
    }
    // Float files hold values past full scale now and then; scale them instead of
    // letting the conversion to 16 bits wrap.
    sf_command(file.get(), SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);

    // Read in blocks rather than trusting the header's frame count: a truncated
    // file claims more than it has.
    const int inChannels = info.channels;
    const int outChannels = inChannels <= 2 ? inChannels : 1;
    std::vector<std::int16_t> block(std::size_t(4096) * std::size_t(inChannels));
    std::vector<std::int16_t> samples;
    // Only a size hint: a negative count from the header becomes 0, and the vector still grows as
    // needed.
    samples.reserve(std::size_t(std::max<sf_count_t>(info.frames, 0)) * std::size_t(outChannels));
    std::int64_t frames = 0;
    for (;;) {
        // Counts frames, not samples, which is why the block has room for 4096 times the channel
        // count.
        const sf_count_t got = sf_readf_short(file.get(), block.data(), 4096);
        if (got <= 0) break;
        if (frames + got > kMaxFrames) {
            logBad(shown, "longer than " + std::to_string(kMaxFrames) + " frames");
            return empty;
        }
        if (inChannels <= 2) {
            samples.insert(samples.end(), block.begin(), block.begin() + got * inChannels);
        } else {
            for (sf_count_t f = 0; f < got; ++f) {
                // Summed as int because 16 bits would overflow: four channels at 30000 add up to
                // 120000, and the average, 30000, fits again.
                int sum = 0;
                for (int c = 0; c < inChannels; ++c) sum += block[std::size_t(f * inChannels + c)];
                samples.push_back(std::int16_t(sum / inChannels));
            }
        }
        frames += got;
    }
    // A read returns nothing both at the end of the file and on an error, so the two are told
    // apart here.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        logBad(shown, sf_strerror(file.get()));
        return empty;
    }
    if (frames == 0) {
        logBad(shown, "no sound data");
        return empty;
    }
    // A short file still plays what was read; this only warns.
    if (info.frames > 0 && frames < info.frames) {
        Log::warning("audio: clip '" + shown + "' is truncated: read " + std::to_string(frames) + " of " +
                     std::to_string(info.frames) + " frames");
    }
    if (inChannels > 2) {
        Log::warning("audio: clip '" + shown + "' has " + std::to_string(inChannels) + " channels; mixed down to mono");
    }
    return std::make_shared<const AudioClip>(name, info.samplerate, outChannels, std::move(samples));
}

} // namespace sb
