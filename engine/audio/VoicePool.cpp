#include "engine/audio/VoicePool.h"

#include "engine/audio/AlOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <cmath>

namespace sb {

namespace {

// Traces carry settings rounded to six decimals: 0.3f reads as 0.3, not
// 0.30000001192092896.
double rounded(float v) { return std::round(double(v) * 1e6) / 1e6; }

// A clip this close to its end counts as ended; absorbs the rounding of summed
// frame times so a clip of exactly N frames' length ends on frame N.
constexpr double kEndSlack = 1e-9;

} // namespace

VoicePool::VoicePool() = default;

VoicePool::VoicePool(std::unique_ptr<AlOutput> output) : output_(std::move(output)) {}

VoicePool::~VoicePool() { shutdownOutput(); }

void VoicePool::shutdownOutput() {
    if (!output_) return;
    for (Voice& v : voices_) {
        if (v.used && v.alSource) output_->destroyVoice(v.alSource);
        v.alSource = 0;
    }
    output_.reset();
}

VoicePool::Voice* VoicePool::find(VoiceId id) {
    if (id.generation == 0 || id.index >= voices_.size()) return nullptr;
    Voice& v = voices_[id.index];
    return v.used && v.generation == id.generation ? &v : nullptr;
}

const VoicePool::Voice* VoicePool::find(VoiceId id) const { return const_cast<VoicePool*>(this)->find(id); }

bool VoicePool::alive(VoiceId id) const { return find(id) != nullptr; }

VoiceId VoicePool::create(std::string name) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = std::uint32_t(voices_.size());
        voices_.emplace_back();
    }
    Voice& v = voices_[index];
    const std::uint32_t generation = v.generation + 1;
    v = Voice{};
    v.name = std::move(name);
    v.generation = generation;
    v.used = true;
    if (output_) v.alSource = output_->createVoice();
    ++live_;
    return {index, generation};
}

void VoicePool::destroy(VoiceId id) {
    Voice* v = find(id);
    if (!v) return;
    if (v->playing) halt(*v, "destroy");
    if (output_) output_->destroyVoice(v->alSource);
    const std::uint32_t generation = v->generation;
    *v = Voice{};
    v->generation = generation; // kept so the next voice in this slot gets a new one
    freeSlots_.push_back(id.index);
    --live_;
}

void VoicePool::setClip(VoiceId id, AudioClipPtr clip) {
    Voice* v = find(id);
    if (!v) return;
    // The clip it already has: nothing to change, and a play that follows can
    // merge with the start under way.
    if (v->clip && v->clip == clip) return;
    // OpenAL cannot swap the buffer under a playing source, and a new clip
    // starting half-way through would be wrong anyway.
    if (v->playing) halt(*v, "clip");
    v->clip = std::move(clip);
    v->position = 0;
    if (output_) output_->setClip(v->alSource, v->clip);
}

void VoicePool::setVolume(VoiceId id, float volume) {
    Voice* v = find(id);
    if (!v) return;
    if (std::isnan(volume)) {
        Log::warning("audio: source '" + v->name + "' refused volume NaN; keeps " + std::to_string(v->volume));
        return;
    }
    if (volume < 0.0f || volume > 1.0f) {
        const float clamped = volume < 0.0f ? 0.0f : 1.0f;
        Log::warning("audio: source '" + v->name + "' volume " + std::to_string(volume) + " is outside 0..1; uses " +
                     std::to_string(clamped));
        volume = clamped;
    }
    v->volume = volume;
    if (output_) output_->setGain(v->alSource, volume);
}

void VoicePool::setPitch(VoiceId id, float pitch) {
    Voice* v = find(id);
    if (!v) return;
    if (!std::isfinite(pitch) || pitch <= 0.0f) {
        Log::warning("audio: source '" + v->name + "' refused pitch " + std::to_string(pitch) +
                     " (must be above 0); keeps " + std::to_string(v->pitch));
        return;
    }
    if (pitch < kMinPitch || pitch > kMaxPitch) {
        const float clamped = pitch < kMinPitch ? kMinPitch : kMaxPitch;
        Log::warning("audio: source '" + v->name + "' pitch " + std::to_string(pitch) + " is outside " +
                     std::to_string(kMinPitch) + ".." + std::to_string(kMaxPitch) + "; uses " +
                     std::to_string(clamped));
        pitch = clamped;
    }
    v->pitch = pitch;
    if (output_) output_->setPitch(v->alSource, pitch);
}

void VoicePool::setLooping(VoiceId id, bool loop) {
    Voice* v = find(id);
    if (!v) return;
    v->loop = loop;
    if (output_) output_->setLooping(v->alSource, loop);
}

bool VoicePool::allowStart(const AudioClip& clip) {
    ClipStarts* entry = nullptr;
    for (ClipStarts& c : starts_)
        if (c.clip == clip.name()) entry = &c;
    if (!entry) {
        entry = &starts_.emplace_back();
        entry->clip = clip.name();
    }
    // The ring holds the latest starts; when full, its oldest decides.
    if (entry->count == kMaxStartsPerSecond && clock_ - entry->at[entry->next] < 1.0 - 1e-9) return false;
    entry->at[entry->next] = clock_;
    entry->next = (entry->next + 1) % kMaxStartsPerSecond;
    if (entry->count < kMaxStartsPerSecond) ++entry->count;
    return true;
}

void VoicePool::play(VoiceId id) {
    Voice* v = find(id);
    if (!v) return;
    const bool audible = v->clip && !v->clip->empty();
    if (audible && v->playing && v->position / double(v->pitch) < kMergeSeconds) {
        trace(*v, "play", "restart", true);
        return;
    }
    if (audible && !allowStart(*v->clip)) {
        trace(*v, "play", "cap", true);
        return;
    }
    // Playing again restarts from the top; the stop line keeps plays and stops paired.
    if (v->playing) halt(*v, "restart");
    v->position = 0;
    v->playing = true;
    trace(*v, "play", nullptr);
    if (!v->clip || v->clip->empty()) {
        // Nothing to hear: a missing clip was logged when it was loaded.
        halt(*v, "empty");
        return;
    }
    if (output_) output_->play(v->alSource);
}

void VoicePool::stop(VoiceId id) {
    Voice* v = find(id);
    if (!v || !v->playing) return;
    halt(*v, "stop");
}

void VoicePool::halt(Voice& v, const char* reason, bool naturalEnd) {
    v.playing = false;
    v.position = 0;
    // A clip that ran out is left to OpenAL to finish: a sound card plays a few
    // milliseconds behind this clock, and cutting it here would clip the tail.
    if (output_ && !naturalEnd) output_->stop(v.alSource);
    trace(v, "stop", reason);
}

void VoicePool::trace(const Voice& v, const char* call, const char* reason, bool merged) const {
    if (!Trace::enabled()) return;
    nlohmann::json fields = {{"call", call},
                             {"source", v.name},
                             {"clip", v.clip ? v.clip->name() : std::string()},
                             {"volume", rounded(v.volume)},
                             {"pitch", rounded(v.pitch)},
                             {"loop", v.loop}};
    if (reason) fields["reason"] = reason;
    if (merged) fields["merged"] = true;
    Trace::emit("sound", fields);
}

void VoicePool::advance(double seconds) {
    clock_ += seconds;
    for (Voice& v : voices_) {
        if (!v.used || !v.playing) continue;
        const double length = v.clip ? v.clip->length() : 0.0;
        v.position += seconds * double(v.pitch);
        if (v.position + kEndSlack < length) continue;
        if (v.loop && length > 0) {
            v.position = std::fmod(v.position, length);
        } else {
            halt(v, "end", true);
        }
    }
}

std::string VoicePool::name(VoiceId id) const {
    const Voice* v = find(id);
    return v ? v->name : std::string();
}

AudioClipPtr VoicePool::clip(VoiceId id) const {
    const Voice* v = find(id);
    return v ? v->clip : nullptr;
}

float VoicePool::volume(VoiceId id) const {
    const Voice* v = find(id);
    return v ? v->volume : 1.0f;
}

float VoicePool::pitch(VoiceId id) const {
    const Voice* v = find(id);
    return v ? v->pitch : 1.0f;
}

bool VoicePool::looping(VoiceId id) const {
    const Voice* v = find(id);
    return v && v->loop;
}

bool VoicePool::isPlaying(VoiceId id) const {
    const Voice* v = find(id);
    return v && v->playing;
}

double VoicePool::time(VoiceId id) const {
    const Voice* v = find(id);
    return v ? v->position : 0.0;
}

} // namespace sb
