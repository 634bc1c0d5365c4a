#include "behaviours/LevelCounter.h"

#include "behaviours/LevelOutcome.h"
#include "behaviours/LevelText.h"
#include "engine/ui/UiText.h"

#include <climits>

namespace sb {

SB_REGISTER(LevelCounter, Behaviour) {
    t.field("target", &LevelCounter::target)
        .field("count", &LevelCounter::count)
        .field("label", &LevelCounter::label)
        .field("format", &LevelCounter::format)
        .field("showRemaining", &LevelCounter::showRemaining)
        .field("onReached", &LevelCounter::onReached)
        .field("onChanged", &LevelCounter::onChanged)
        .op("Increment", &LevelCounter::Increment)
        .op("Decrement", &LevelCounter::Decrement)
        .op("Add", &LevelCounter::Add);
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
