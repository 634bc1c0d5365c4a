/*
 * Lowers the shared time scale and raises it again frame by frame. After DoSlowMotion alone the
 * climb begins with the next update; ActivateSlowMo holds the low scale until DeactivateSlowMo
 * lets it climb.
 */
#include "core/TimeManagerScript.h"

#include "engine/core/Engine.h"

namespace sb {

SB_REGISTER(TimeManagerScript, Behaviour) {
    t.field("slowdownFactor", &TimeManagerScript::slowdownFactor, "time scale during slow motion")
        .field("slowdownLength", &TimeManagerScript::slowdownLength, above(0), "real seconds to climb from 0 back to 1")
        .op("DoSlowMotion", &TimeManagerScript::DoSlowMotion)
        .op("ActivateSlowMo", &TimeManagerScript::ActivateSlowMo)
        .op("DeactivateSlowMo", &TimeManagerScript::DeactivateSlowMo);
}

void TimeManagerScript::onStart() { time().fixedDeltaTime = 0.02f; }

void TimeManagerScript::onUpdate() {
    Time& t = time();
    if (activeSlowMo || t.timeScale == 1.0f) return;
    if (!(slowdownLength > 0)) {
        // A zero or negative length would freeze or corrupt the time scale: recover at once.
        fieldErrorOnce("slowdownLength", "must be greater than 0; normal speed is restored at once");
        t.timeScale = 1;
        return;
    }
    // Unscaled time is needed because scaled time would shrink with the very value being raised.
    // With a length of 2, each real second adds 0.5, so climbing from 0.05 to 1 takes about 1.9
    // seconds.
    t.timeScale = clampf(t.timeScale + (1.0f / slowdownLength) * t.unscaledDeltaTime, 0, 1);
}

void TimeManagerScript::DoSlowMotion() {
    Time& t = time();
    t.timeScale = clampf(slowdownFactor, 0, 1);
    t.fixedDeltaTime = t.timeScale * 0.02f;
}

void TimeManagerScript::ActivateSlowMo() {
    DoSlowMotion();
    activeSlowMo = true;
}

void TimeManagerScript::DeactivateSlowMo() { activeSlowMo = false; }

} // namespace sb
