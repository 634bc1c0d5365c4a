// The library's own clock for patterns: each started pattern plays its events
// when its time reaches them, stepped by real time (a device plays a pattern at
// its own pace, whatever the game's time scale).
#pragma once

#include "engine/haptics/AhapPattern.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

// One event of a playing pattern whose time has come.
struct PlayedHapticEvent {
    std::string_view pattern; // name the pattern was started with
    AhapEventType type = AhapEventType::Transient;
    double at = 0;       // the event's time within its pattern, seconds
    float intensity = 0; // with the pattern's controls applied, 0..1
    float sharpness = 0; // with the pattern's controls applied, 0..1
    double duration = 0; // continuous events only
};

class HapticTimeline {
public:
    // More than this many patterns at once is a runaway caller, not a feel.
    static constexpr std::size_t kMaxPlaying = 32;
    // Called once per played event, in order. The name it carries is valid
    // only during the call. It must not start or stop patterns.
    using Sink = std::function<void(const PlayedHapticEvent&)>;

    HapticTimeline();

    // Starts `pattern` at its time 0 and plays its events at time 0 through
    // `sink` before returning. A pattern with nothing left after that is not
    // kept. When kMaxPlaying patterns already play, the oldest is dropped
    // first and the call returns true.
    bool start(std::string name, AhapPattern pattern, const Sink& sink);

    // Moves every playing pattern `seconds` on (negative or non-finite steps
    // count as 0) and plays each event whose time is reached, pattern by
    // pattern in start order, each pattern's events in time order. A pattern
    // ends once its last event has played and its duration has passed.
    void advance(double seconds, const Sink& sink);

    // Ends every pattern; nothing more of them plays.
    void stopAll();

    std::size_t playingCount() const { return playing_.size(); }
    bool isPlaying(std::string_view name) const;

private:
    struct Playback {
        std::string name;
        AhapPattern pattern;
        double elapsed = 0;
        double end = 0;
        std::size_t next = 0; // index of the first event not yet played
    };
    static void playDue(Playback& p, const Sink& sink);
    static bool finished(const Playback& p);

    std::vector<Playback> playing_;
};

} // namespace sb
