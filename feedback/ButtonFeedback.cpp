/*
 * Answers a button press with a click sound and a haptic, each behind its own flag on the
 * GameManager found at creation.
 */
#include "feedback/ButtonFeedback.h"

#include "core/GameManager.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/haptics/Haptics.h"

namespace sb {

SB_REGISTER(ButtonFeedback, Behaviour) {
    t.field("source", &ButtonFeedback::source, "plays the click")
        .field("clickClip", &ButtonFeedback::clickClip, "the click")
        .field("volume", &ButtonFeedback::volume, between(0, 1), "of the click")
        .field("preset", &ButtonFeedback::preset, "haptic felt on a press")
        .op("Click", &ButtonFeedback::Click);
}

void ButtonFeedback::onCreate() { manager = object().getComponentInParent<GameManager>(); }

void ButtonFeedback::Click() {
    const GameManager* m = manager.get();
    if (!m) {
        // With no manager there are no flags to ask, so neither half plays.
        fieldErrorOnce("manager", "no GameManager on this object or above it");
        return;
    }
    if (m->canSFX) {
        if (SoundSource* s = source.get()) {
            s->setClip(clickClip);
            s->setVolume(volume);
            s->play();
        } else {
            // Reports without returning, so a missing source costs only the sound and the haptic
            // below still plays.
            fieldErrorOnce("source", "no sound source is set");
        }
    }
    // Without a Haptics service this half is skipped silently.
    if (m->canVibrate)
        if (Haptics* h = engine().service<Haptics>()) h->playPreset(preset);
}

} // namespace sb
