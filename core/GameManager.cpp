/*
 * Flips the sound and vibration switches. Each toggle changes the flag, updates the button's
 * marker and stores 1 or 0 under the key that GameController::applySwitch reads on a scene's first
 * frame. GameController uses showOffMarker too, so both follow one rule for the marker.
 */
#include "core/GameManager.h"

#include "core/GameController.h"
#include "core/LevelScreen.h"
#include "engine/core/Engine.h"

namespace sb {

SB_REGISTER(GameManager, Behaviour) {
    t.field("isBonus", &GameManager::isBonus, "dismissing the start screen shows the bonus HUD")
        .field("canSFX", &GameManager::canSFX, "sound switch")
        .field("canVibrate", &GameManager::canVibrate, "vibration switch")
        .op("ToggleSFX", &GameManager::ToggleSFX)
        .op("ToggleVibrations", &GameManager::ToggleVibrations);
}

void GameManager::onCreate() {
    ui = object().getComponentInChildren<LevelScreen>();
    gc = scene().findObjectOfType<GameController>();
}

void GameManager::showOffMarker(const Behaviour& owner, SceneObject* button, const char* field, bool off) {
    SceneTransform* marker = button ? button->transform().child(1) : nullptr;
    if (marker) marker->object().setActive(off);
    else owner.fieldError(field, "the switch button or its \"off\" marker (child 1) is missing");
}

void GameManager::ToggleSFX() {
    bool old = canSFX;
    canSFX = !old;
    // The old value doubles as the marker's visibility: a switch that was on is now off, so true
    // shows the marker.
    showOffMarker(*this, ui ? ui->switchButton(true) : nullptr, "ui.sfxBtn", old);
    engine().prefs().setInt("canSFX", canSFX ? 1 : 0);
}

void GameManager::ToggleVibrations() {
    bool old = canVibrate;
    canVibrate = !old;
    showOffMarker(*this, ui ? ui->switchButton(false) : nullptr, "ui.vibrationBtn", old);
    engine().prefs().setInt("canVibrate", canVibrate ? 1 : 0);
}

} // namespace sb
