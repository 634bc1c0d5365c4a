#include "behaviours/LevelCounter.h"

#include "behaviours/LevelOutcome.h"
#include "behaviours/LevelText.h"
#include "engine/ui/UiText.h"

#include <climits>

namespace sb {

SB_REGISTER(LevelCounter, Behaviour) {
    t.field("target", &LevelCounter::target, "the count at which onReached is raised")
        .field("count", &LevelCounter::count, "the count at the start")
        .field("label", &LevelCounter::label, "shows the count (optional)")
        .field("format", &LevelCounter::format, "label text; \"{}\" becomes the number shown")
        .field("showRemaining", &LevelCounter::showRemaining, "show target - count instead of the count")
        .field("onReached", &LevelCounter::onReached, "raised once, when the count first reaches the target")
        .field("onChanged", &LevelCounter::onChanged, "raised with the new count after every change")
        .op("Increment", &LevelCounter::Increment)
        .op("Decrement", &LevelCounter::Decrement)
        .op("Add", &LevelCounter::Add)
        // A count that starts at its target never reaches it: counting moves it away.
        .check([](const LevelCounter& c) {
            return c.target == c.count ? "target equals the starting count, so onReached is never raised" : "";
        });
}

void LevelCounter::onCreate() { show(); }

void LevelCounter::Increment() { Add(1); }

void LevelCounter::Decrement() { Add(-1); }

void LevelCounter::Add(int amount) {
    // Once the level is decided its counters stand still, so the panels show what decided it.
    if (LevelOutcome* o = LevelOutcome::of(scene()); o && o->decided) return;
    const int before = count;
    long long next = (long long)count + amount;
    count = int(next > INT_MAX ? INT_MAX : next < INT_MIN ? INT_MIN : next);
    show();
    onChanged.invoke(count);
    // Reached when the count gets to the target from either side (counting down to
    // a target below the start works like counting up); moving away from it is not.
    const bool atTarget = (before < target && count >= target) || (before > target && count <= target) ||
                          (before == target && amount == 0);
    if (!reached && atTarget) {
        reached = true;
        onReached.invoke();
    }
}

void LevelCounter::show() {
    if (UiText* t = label.get()) {
        long long shown = showRemaining ? (long long)target - count : count;
        t->text = formatCount(format, int(shown > INT_MAX ? INT_MAX : shown < INT_MIN ? INT_MIN : shown));
    }
}

} // namespace sb
