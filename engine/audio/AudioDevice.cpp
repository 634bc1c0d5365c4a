/*
 * Opens one output, hands it to a voice pool and drives both from update(). In loopback an update
 * first renders the elapsed time in blocks, measuring the peak and feeding a running capture, and
 * then advances the pool's clock, which ends voices that have run out. With a system or silent
 * output only the clock step runs. The pool owns the output, so the methods here borrow it through
 * pool_->output(), which is null when the device is silent.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/AlOutput.h"
#include "engine/audio/VoicePool.h"
#include "engine/core/Log.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace sb {

namespace {

// Mix in blocks of this many frames; a long update (a hitch, a test jumping
// ahead) loops over blocks instead of growing the buffer.
constexpr int kMixBlock = 4096;

} // namespace

// Owns the open sound file. Closing it completes the WAV header, so the file is finished only once
// the capture is reset.
struct AudioDevice::Capture {
    SNDFILE* file = nullptr;
    ~Capture() {
        if (file) sf_close(file);
    }
};

const char* audioOutputName(AudioOutput output) {
    switch (output) {
    case AudioOutput::System:
        return "system";
    case AudioOutput::Loopback:
        return "loopback";
    case AudioOutput::Silent:
        return "silent";
    }
    return "silent";
}

AudioDevice::AudioDevice(const AudioDeviceDef& def) {
    std::unique_ptr<AlOutput> out;
    if (def.output == AudioOutput::System) {
        out = AlOutput::openSystem(def.deviceName);
    } else if (def.output == AudioOutput::Loopback) {
        if (def.sampleRate < 8000 || def.sampleRate > 192000) {
            Log::warning("audio: loopback rate " + std::to_string(def.sampleRate) +
                         " Hz is outside 8000..192000; sound is silent");
        } else {
            out = AlOutput::openLoopback(def.sampleRate);
        }
    }
    output_ = out ? def.output : AudioOutput::Silent;
    // Two floats per stereo frame, 8192 in all. This has to come before the next line, which moves
    // `out` away.
    if (out && out->loopback()) mixBuffer_.resize(std::size_t(kMixBlock) * 2);
    pool_ = std::make_shared<VoicePool>(std::move(out));
    Log::info(std::string("audio: output ") + audioOutputName(output_));
}

AudioDevice::AudioDevice(AudioOutput output)
    : AudioDevice([output] {
          AudioDeviceDef def;
          def.output = output;
          return def;
      }()) {}

AudioDevice::~AudioDevice() {
    stopCapture();
    // Sources that outlive the device find its pool gone and do nothing.
    pool_->shutdownOutput();
}

int AudioDevice::sampleRate() const {
    const AlOutput* out = pool_->output();
    return out ? out->sampleRate() : 0;
}

AudioSource AudioDevice::createSource(std::string name) { return AudioSource(pool_, pool_->create(std::move(name))); }

std::size_t AudioDevice::sourceCount() const { return pool_->count(); }

void AudioDevice::update(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::warning("audio: update refused a time step of " + std::to_string(seconds) + " s");
        return;
    }
    // A refused step returns before this and so leaves the previous peak standing.
    lastPeak_ = 0;
    AlOutput* out = pool_->output();
    if (out && out->loopback()) {
        // The fraction is carried over so rounding never drifts: at 22050 Hz a 1/60 s step is
        // 367.5 frames, so one update mixes 367 and the next 368.
        pendingFrames_ += seconds * out->sampleRate();
        const double whole = std::floor(pendingFrames_);
        pendingFrames_ -= whole;
        // 10000 frames are mixed as 4096, 4096 and 1808.
        for (auto left = std::int64_t(whole); left > 0;) {
            const int frames = int(std::min<std::int64_t>(left, kMixBlock));
            mix(frames);
            left -= frames;
        }
    }
    // Runs for every kind of output, since the pool's clock and not the output decides when a clip
    // has ended.
    pool_->advance(seconds);
}

void AudioDevice::mix(int frames) {
    pool_->output()->render(mixBuffer_.data(), frames);
    const auto count = std::size_t(frames) * 2;
    for (std::size_t i = 0; i < count; ++i) lastPeak_ = std::max(lastPeak_, std::fabs(mixBuffer_[i]));
    renderedFrames_ += frames;
    // Counts frames, not samples, so `frames` is passed here rather than `count`.
    if (capture_) sf_writef_float(capture_->file, mixBuffer_.data(), frames);
}

bool AudioDevice::startCapture(const std::filesystem::path& path) {
    // Ends an earlier capture even if the new one then fails, and closes its file before the same
    // path could be opened again.
    stopCapture();
    const AlOutput* out = pool_->output();
    if (!out || !out->loopback()) {
        Log::error("audio: cannot capture '" + path.string() + "': the output is " + audioOutputName(output_) +
                   ", not loopback");
        return false;
    }
    SF_INFO info{};
    info.samplerate = out->sampleRate();
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    if (!file) {
        // With no handle to ask, a null argument gives the error of the failed open.
        Log::error("audio: cannot capture to '" + path.string() + "': " + sf_strerror(nullptr));
        return false;
    }
    // Clip rather than wrap where several loud sources sum past full scale.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    capture_ = std::make_unique<Capture>();
    capture_->file = file;
    return true;
}

void AudioDevice::stopCapture() { capture_.reset(); }

void AudioDevice::releaseUnusedClips() {
    if (AlOutput* out = pool_->output()) out->releaseUnusedBuffers();
}

std::size_t AudioDevice::clipBufferCount() const {
    const AlOutput* out = pool_->output();
    return out ? out->bufferCount() : 0;
}

} // namespace sb
