// Counts what the level binds to it (objects swallowed, goals, bombs used) and
// raises onReached when the count reaches `target` (once). The count can show on
// a text, as it stands or as what is left to reach the target.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

#include <string>

namespace sb {

class UiText;

class LevelCounter : public Behaviour {
public:
    int target = 1;             // the count at which onReached is raised
    int count = 0;              // the count at the start
    Ref<UiText> label;          // shows the count (optional)
    std::string format = "{}";  // label text; "{}" becomes the number shown
    bool showRemaining = false; // show target - count instead of the count
    EventList onReached;        // raised once, when the count first reaches the target
    Event<int> onChanged;       // raised with the new count after every change

    // Run-time state.
    bool reached = false;

    void onCreate() override;

    // Adds one to the count.
    void Increment();
    // Takes one from the count.
    void Decrement();
    // Adds `amount` (may be negative) to the count.
    void Add(int amount);

private:
    void show();
};

} // namespace sb
