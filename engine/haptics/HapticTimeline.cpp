/*
 * Keeps a list of started patterns, each with its own elapsed time and the index of its next
 * event. Both start and advance hand due events to the sink through playDue, then ask finished
 * whether the pattern stays in the list.
 */
#include "engine/haptics/HapticTimeline.h"

#include <cmath>
#include <utility>

namespace sb {

namespace {
// Frame steps such as 1/60 s do not add up to 0.5 exactly; without this slack
// an event at 0.5 s would wait one frame longer than it should.
constexpr double kTimeSlack = 1e-9;
} // namespace

HapticTimeline::HapticTimeline() { playing_.reserve(kMaxPlaying); }

void HapticTimeline::playDue(Playback& p, const Sink& sink) {
    const auto& events = p.pattern.events;
    // Relies on the events being sorted by time: the loop stops at the first one not yet due.
    while (p.next < events.size() && events[p.next].time <= p.elapsed + kTimeSlack) {
        const AhapEvent& e = events[p.next++];
        PlayedHapticEvent played;
        played.pattern = p.name;
        played.type = e.type;
        played.at = e.time;
        played.intensity = p.pattern.playedIntensity(e);
        played.sharpness = p.pattern.playedSharpness(e);
        played.duration = e.duration;
        sink(played);
    }
}

bool HapticTimeline::finished(const Playback& p) {
    // Both conditions are needed: a continuous event at 0 lasting 2 s is handed out at once, yet
    // its pattern stays until 2 s have elapsed.
    return p.next >= p.pattern.events.size() && p.elapsed + kTimeSlack >= p.end;
}

bool HapticTimeline::start(std::string name, AhapPattern pattern, const Sink& sink) {
    Playback p;
    p.name = std::move(name);
    p.end = pattern.duration();
    p.pattern = std::move(pattern);
    playDue(p, sink);
    // Comes before the limit check, so a pattern that is over at once pushes out no older one.
    if (finished(p)) return false;
    bool dropped = false;
    if (playing_.size() >= kMaxPlaying) {
        playing_.erase(playing_.begin());
        dropped = true;
    }
    playing_.push_back(std::move(p));
    return dropped;
}

void HapticTimeline::advance(double seconds, const Sink& sink) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    for (Playback& p : playing_) {
        p.elapsed += seconds;
        playDue(p, sink);
    }
    std::erase_if(playing_, [](const Playback& p) { return finished(p); });
}

void HapticTimeline::stopAll() { playing_.clear(); }

bool HapticTimeline::isPlaying(std::string_view name) const {
    for (const Playback& p : playing_)
        if (p.name == name) return true;
    return false;
}

} // namespace sb
