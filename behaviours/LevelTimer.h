// Counts down game time once started and raises onElapsed when it runs out (bind
// it to LevelOutcome.Lose for a level lost on time). It starts when the start
// screen is dismissed, or when StartTimer is called; it stops once the level is
// decided. The seconds left show on an optional text.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

#include <string>

namespace sb {

class LevelOutcome;
class UiText;

class LevelTimer : public Behaviour {
public:
    float duration = 30;       // game seconds from the start to onElapsed
    bool startOnPlay = true;   // start when the start screen is dismissed
    Ref<UiText> label;         // shows the seconds left (optional)
    std::string format = "{}"; // label text; "{}" becomes the whole seconds left
    EventList onElapsed;       // raised once, when the time is up

    // Run-time state.
    float remaining = 0; // game seconds left
    bool running = false;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    // Starts (or restarts) the countdown from `duration`.
    void StartTimer();
    // Stops the countdown where it is.
    void StopTimer();

private:
    void show();
    int shownSeconds_ = -1;
    Ref<LevelOutcome> outcome_; // found on the first frame, once every object exists
};

} // namespace sb
