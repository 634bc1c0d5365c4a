/*
 * Moves one lever, passes its tap on and drives its cable. ToggleButton raises the event, the
 * wired bulbs flip and answer through UpdateLights while it is still being raised, and only then
 * does this lever's own isOn change. The cable is written from two sides: UpdateSwitch follows the
 * lever at once, and _CheckLights has the last word at the end of the frame when lightsOn is zero
 * or equals the number of wired bulbs.
 */
#include "minigames/lights/Kexo_Switch.h"

#include "engine/core/Scene.h"
#include "engine/render/MaterialRef.h"
#include "feedback/Yarb_HapticManager.h"
#include "minigames/lights/Kexo_LevelController.h"
#include "minigames/lights/Kexo_Light.h"

#include <algorithm>

namespace sb {

SB_REGISTER(Kexo_Switch, Behaviour) {
    t.field("onToggleSwitch", &Kexo_Switch::onToggleSwitch, "raised on a tap; scene-data listeners run first")
        .field("switchMesh", &Kexo_Switch::switchMesh, "the lever that moves")
        .field("cableMat", &Kexo_Switch::cableMat, "the cable; \"_EmissionStrength\" shows it live")
        .field("isOn", &Kexo_Switch::isOn, "lever state")
        .field("connectedLights", &Kexo_Switch::connectedLights, "wired bulbs; each appends itself at start-up")
        .field("switches", &Kexo_Switch::switches, "every active switch, found on the first frame")
        .field("lightsOn", &Kexo_Switch::lightsOn, "lit wired bulbs as announced, held within 0..10")
        .op("UpdateLights", &Kexo_Switch::UpdateLights)
        .op("ToggleButton", &Kexo_Switch::ToggleButton)
        .op("UpdateSwitch", &Kexo_Switch::UpdateSwitch);
}

void Kexo_Switch::onCreate() {
    levelController = scene().findObjectOfType<Kexo_LevelController>();
    haptic = scene().findObjectOfType<Yarb_HapticManager>();
    if (!levelController)
        fieldError("levelController",
                   "no Kexo_LevelController in the scene; taps are never refused and nothing checks the board");
}

void Kexo_Switch::onStart() {
    switches.clear();
    for (Kexo_Switch* s : scene().findObjectsOfType<Kexo_Switch>()) switches.emplace_back(s);
    Ref<Kexo_Switch> self(this);
    for (const Ref<Kexo_Switch>& other : switches) {
        // ToggleButton already calls UpdateSwitch for its own lever after flipping isOn; following
        // its own event as well would show the old state first and play an extra haptic.
        if (other.get() == this) continue;
        other->onToggleSwitch.addListener([self] {
            if (Kexo_Switch* s = self.get()) s->UpdateSwitch();
        });
    }
    // Must be read before UpdateSwitch: a lever that starts on is moved to the origin there, and
    // its "off" place would be lost.
    if (SceneTransform* lever = switchMesh.get()) startSwitchPos = lever->localPosition();
    UpdateSwitch();
    // UpdateSwitch leaves an off cable alone when lightsOn equals the number of wired bulbs, which
    // is also true at 0 and 0, before any bulb has registered. This line darkens it in that case.
    if (!isOn) setCable(0);
}

void Kexo_Switch::onPointerDown() {
    Kexo_LevelController* lc = levelController.get();
    if (lc && !lc->hasStarted) return;
    ToggleButton();
}

void Kexo_Switch::AddLightConnection(Kexo_Light* light) {
    connectedLights.emplace_back(light);
    if (!light) return;
    Ref<Kexo_Switch> self(this);
    light->onLightSwitch.addListener([self](bool lit) {
        if (Kexo_Switch* s = self.get()) s->UpdateLights(lit);
    });
}

void Kexo_Switch::UpdateLights(bool lit) {
    lightsOn = std::clamp(lightsOn + (lit ? 1 : -1), 0, kMaxCountedLights);
    // One tap can move the count through several values, such as 2, 3, 2 with three bulbs. Each
    // change starts its own check, but all of them wait and read the final count, so the cable
    // does not flash.
    startSequence(_CheckLights());
}

void Kexo_Switch::ToggleButton() {
    // A scene-data listener that taps this switch again would recurse without end.
    if (toggling_) {
        fieldErrorOnce("onToggleSwitch",
                       "a listener taps this switch again while it is being tapped; that tap is ignored");
        return;
    }
    toggling_ = true;
    onToggleSwitch.invoke();
    isOn = !isOn;
    UpdateSwitch();
    toggling_ = false;
}

void Kexo_Switch::UpdateSwitch() {
    SceneTransform* lever = switchMesh.get();
    if (!lever) fieldErrorOnce("switchMesh", "no lever is set; the switch will not move");
    if (isOn) {
        setCable(kLiveCableStrength);
        if (lever) {
            lever->setLocalEulerAngles({0, 0, 0});
            lever->setLocalPosition({0, 0, 0});
        }
    } else {
        // A tap on another switch also lands here, often without changing this switch's bulbs, so
        // no end-of-frame check would follow. Darkening the cable regardless would put out one
        // that glows because all its bulbs are lit.
        if (lightsOn != int(connectedLights.size())) setCable(0);
        if (lever) {
            lever->setLocalEulerAngles({-45, 0, 0});
            lever->setLocalPosition(startSwitchPos);
        }
    }
    playPreset(isOn);
}

Task Kexo_Switch::_CheckLights() {
    co_await WaitEndOfFrame{};
    // Zero is tested first, so a switch without bulbs (0 of 0) goes dark rather than live. With 1
    // of 3 the cable keeps what UpdateSwitch gave it.
    if (lightsOn == 0) setCable(0);
    else if (lightsOn == int(connectedLights.size())) setCable(kLiveCableStrength);
}

void Kexo_Switch::setCable(float strength) {
    if (MaterialRef* m = cableMat.get()) {
        m->setFloat("_EmissionStrength", strength);
    } else {
        fieldErrorOnce("cableMat", "no cable material is set; the cable will not glow");
    }
}

void Kexo_Switch::playPreset(bool on) {
    if (Yarb_HapticManager* h = haptic.get()) {
        h->PlayPreset(on ? HapticPreset::RigidImpact : HapticPreset::LightImpact);
    } else {
        fieldErrorOnce("haptic", "no Yarb_HapticManager in the scene; the switch plays no haptics");
    }
}

} // namespace sb
