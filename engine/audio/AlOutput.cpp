/*
 * Plays clips through OpenAL, on a system device or by mixing into a caller's buffer with the
 * loopback extension. The open functions pass their device to init, and from then on the
 * destructor closes it. A voice is an OpenAL source id, where 0 means none could be made and the
 * voice calls do nothing. Each clip is uploaded once and its buffer shared by all voices that use
 * it. The current context is process-wide, so the calls select their own before touching sources
 * or buffers.
 */
#include "engine/audio/AlOutput.h"

#include "engine/core/Log.h"

namespace sb {

std::unique_ptr<AlOutput> AlOutput::openSystem(const std::string& deviceName) {
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) {
        Log::warning("audio: no sound device" + (deviceName.empty() ? std::string() : " '" + deviceName + "'") +
                     " could be opened; sound is silent");
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used. If init fails, destroying
    // `out` closes the device.
    std::unique_ptr<AlOutput> out(new AlOutput());
    if (!out->init(device, false, 0)) return nullptr;
    return out;
}

std::unique_ptr<AlOutput> AlOutput::openLoopback(int sampleRate) {
    // Looked up at run time: an OpenAL without the extension still links.
    auto openFn =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supportedFn = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto renderFn = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    // All three functions are needed: one opens the device, one checks the format and one mixes.
    if (!openFn || !supportedFn || !renderFn) {
        Log::warning("audio: the OpenAL library cannot mix into a buffer; sound is silent");
        return nullptr;
    }
    ALCdevice* device = openFn(nullptr);
    if (!device) {
        Log::warning("audio: the loopback mixer could not be opened; sound is silent");
        return nullptr;
    }
    if (!supportedFn(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        Log::warning("audio: the loopback mixer does not support " + std::to_string(sampleRate) +
                     " Hz stereo float; sound is silent");
        // No AlOutput owns the device yet, so it has to be closed by hand here.
        alcCloseDevice(device);
        return nullptr;
    }
    std::unique_ptr<AlOutput> out(new AlOutput());
    out->render_ = renderFn;
    if (!out->init(device, true, sampleRate)) return nullptr;
    return out;
}

bool AlOutput::init(ALCdevice* device, bool loopback, int sampleRate) {
    device_ = device;
    loopback_ = loopback;
    // HRTF off: the game's sounds are 2D, and the plain stereo mix is the same on
    // every machine.
    const ALCint loopbackAttrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                    ALC_STEREO_SOFT,
                                    ALC_FORMAT_TYPE_SOFT,
                                    ALC_FLOAT_SOFT,
                                    ALC_FREQUENCY,
                                    sampleRate,
                                    ALC_HRTF_SOFT,
                                    ALC_FALSE,
                                    0};
    const ALCint systemAttrs[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
    // A loopback device has no hardware format to follow, so it is told channels, sample type and
    // rate. A system device is left to pick its own rate.
    context_ = alcCreateContext(device, loopback ? loopbackAttrs : systemAttrs);
    if (!context_) {
        Log::warning("audio: the sound device refused a context; sound is silent");
        return false; // the destructor closes the device
    }
    alcMakeContextCurrent(context_);
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    // The device may run at a different rate than requested, so its own answer wins; the requested
    // rate serves only when the query yields nothing.
    sampleRate_ = rate > 0 ? rate : sampleRate;
    return true;
}

// The order matters: buffers can be deleted only while their context is current, the context must
// stop being current before it is destroyed, and the device closes last. Also handles an init that
// got no context.
AlOutput::~AlOutput() {
    if (context_) {
        makeCurrent();
        for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
        buffers_.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
}

void AlOutput::makeCurrent() const {
    // Tests run more than one device in a process; the current context is global.
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

unsigned AlOutput::createVoice() {
    makeCurrent();
    // Clears any earlier error, so the check below sees only the result of alGenSources.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) {
        if (!warnedNoSources_) Log::warning("audio: out of OpenAL sources; further sources only keep time");
        warnedNoSources_ = true;
        return 0;
    }
    // Listener-relative at the listener: every game sound is centred.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    return source;
}

void AlOutput::destroyVoice(unsigned voice) {
    if (!voice) return;
    makeCurrent();
    alSourceStop(voice);
    // Detaches the buffer so that the source no longer keeps it in use.
    alSourcei(voice, AL_BUFFER, 0);
    alDeleteSources(1, &voice);
}

// Uploads the clip on first use and then reuses the buffer. A null or empty clip attaches buffer
// 0, which plays nothing.
void AlOutput::setClip(unsigned voice, const AudioClipPtr& clip) {
    if (!voice) return;
    makeCurrent();
    ALuint id = 0;
    if (clip && !clip->empty()) {
        auto it = buffers_.find(clip.get());
        if (it == buffers_.end()) {
            alGetError();
            alGenBuffers(1, &id);
            const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            // OpenAL wants the size in bytes: 1000 stereo frames are 2000 samples, so 4000 bytes.
            const auto bytes = ALsizei(clip->samples().size() * sizeof(std::int16_t));
            alBufferData(id, format, clip->samples().data(), bytes, clip->sampleRate());
            if (alGetError() != AL_NO_ERROR) {
                Log::error("audio: OpenAL refused the data of clip '" + clip->name() + "'; it plays silent");
                alDeleteBuffers(1, &id);
                id = 0;
            }
            // The entry holds the clip as well as the id, so the clip stays alive and its address,
            // the key, cannot come to mean another clip. A refused clip is stored with id 0, so it
            // is not uploaded and logged again on each attach.
            it = buffers_.emplace(clip.get(), Buffer{clip, id}).first;
        }
        id = it->second.id;
    }
    // OpenAL rejects a new buffer on a playing source, so the stop comes first.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, ALint(id));
}

void AlOutput::setGain(unsigned voice, float gain) {
    if (!voice) return;
    makeCurrent();
    alSourcef(voice, AL_GAIN, gain);
}

void AlOutput::setPitch(unsigned voice, float pitch) {
    if (!voice) return;
    makeCurrent();
    alSourcef(voice, AL_PITCH, pitch);
}

void AlOutput::setLooping(unsigned voice, bool loop) {
    if (!voice) return;
    makeCurrent();
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AlOutput::play(unsigned voice) {
    if (!voice) return;
    makeCurrent();
    alSourcePlay(voice);
}

void AlOutput::stop(unsigned voice) {
    if (!voice) return;
    makeCurrent();
    alSourceStop(voice);
}

bool AlOutput::sourcePlaying(unsigned voice) {
    if (!voice) return false;
    makeCurrent();
    // Starts as stopped, so a failed query counts as not playing. A paused source does too.
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void AlOutput::releaseUnusedBuffers() {
    makeCurrent();
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        // The map's own reference is the last one: no voice has the clip attached.
        if (it->second.clip.use_count() == 1) {
            if (it->second.id) alDeleteBuffers(1, &it->second.id);
            // Erasing gives the next iterator, so only the other branch advances. Entries with id
            // 0 go as well, and such a clip would be uploaded afresh if used again.
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

void AlOutput::render(float* out, int frames) {
    // render_ is set only by openLoopback; on a system device this returns with `out` untouched.
    if (!render_ || frames <= 0) return;
    makeCurrent();
    render_(device_, out, frames);
}

} // namespace sb
