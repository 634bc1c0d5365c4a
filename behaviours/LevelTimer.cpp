/*
 * Counts down in game time while running is set: StartTimer refills remaining, onUpdate drains it,
 * and show rewrites the label only when the whole second changes. onCreate ties the start to the
 * start screen, and onStart fetches the outcome that can halt the countdown.
 */
#include "behaviours/LevelTimer.h"

#include "behaviours/LevelOutcome.h"
#include "behaviours/LevelText.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UiText.h"
#include "ui/UIController.h"

#include <cmath>

namespace sb {

SB_REGISTER(LevelTimer, Behaviour) {
    t.field("duration", &LevelTimer::duration, above(0), "game seconds from the start to onElapsed")
        .field("startOnPlay", &LevelTimer::startOnPlay, "start when the start screen is dismissed")
        .field("label", &LevelTimer::label, "shows the seconds left (optional)")
        .field("format", &LevelTimer::format, "label text; \"{}\" becomes the whole seconds left")
        .field("onElapsed", &LevelTimer::onElapsed, "raised once, when the time is up")
        .op("StartTimer", &LevelTimer::StartTimer)
        .op("StopTimer", &LevelTimer::StopTimer);
}

void LevelTimer::onCreate() {
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (!(duration > 0)) {
        fieldError("duration", "must be above 0; the timer runs out at once when started");
        duration = 0;
    }
    remaining = duration;
    show();
    if (!startOnPlay) return;
    if (UIController* u = scene().findObjectOfType<UIController>(true)) {
        // The listener sits in another object's event and may outlive this timer, so it holds a
        // Ref and checks it.
        Ref<LevelTimer> self(this);
        u->onStartScreenDisabled.addListener([self] {
            if (LevelTimer* t = self.get()) t->StartTimer();
        });
    } else {
        fieldError("startOnPlay", "the scene has no UIController to start with; call StartTimer instead");
    }
}

void LevelTimer::StartTimer() {
    remaining = duration;
    running = true;
    show();
}

void LevelTimer::StopTimer() { running = false; }

void LevelTimer::onStart() { outcome_ = LevelOutcome::of(scene()); }

void LevelTimer::onUpdate() {
    if (!running) return;
    if (LevelOutcome* o = outcome_.get(); o && o->decided) {
        running = false;
        return;
    }
    remaining -= time().deltaTime;
    if (remaining <= 0) {
        remaining = 0;
        // Cleared before the event goes out, so a listener that calls StartTimer keeps its new
        // countdown.
        running = false;
        show();
        onElapsed.invoke();
        return;
    }
    show();
}

void LevelTimer::show() {
    // Rounds up: 0.2 seconds left still shows 1, and 0 shows only when the time is up.
    int secs = int(std::ceil(remaining));
    if (secs == shownSeconds_) return;
    shownSeconds_ = secs;
    if (UiText* t = label.get()) t->text = formatCount(format, secs);
}

} // namespace sb
