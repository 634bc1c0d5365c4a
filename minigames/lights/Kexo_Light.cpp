/*
 * Keeps one bulb's state and shows it on its glass. At start-up the bulb subscribes to its
 * switches and has them subscribe to it, so a tap runs from the switch's event through ToggleLight
 * to the glass, and back to the switches through onLightSwitch. Only ToggleLight changes isOn; the
 * level controller reads that flag directly, while the switches go by the announcements.
 */
#include "minigames/lights/Kexo_Light.h"

#include "engine/render/MaterialRef.h"
#include "engine/render/RendererRef.h"
#include "minigames/lights/Kexo_Switch.h"

#include <string>

namespace sb {

SB_REGISTER(Kexo_Light, Behaviour) {
    t.field("connectedSwitchs", &Kexo_Light::connectedSwitchs,
            "switches that flip this bulb; one listed twice flips it twice per tap")
        .field("isOn", &Kexo_Light::isOn, "current state; the scene gives the state at start")
        .field("bulb", &Kexo_Light::bulb, "renderer of the bulb")
        .field("materialIndex", &Kexo_Light::materialIndex, "which of the renderer's materials is the glass")
        .field("emitColor", &Kexo_Light::emitColor, "emission colour, written once at start-up")
        .field("unlitBaseColor", &Kexo_Light::unlitBaseColor, "base colour of the dark bulb")
        .field("litBaseColor", &Kexo_Light::litBaseColor, "base colour of the lit bulb")
        .field("emissionStrength", &Kexo_Light::emissionStrength, "emission strength of the lit bulb (dark: 0)")
        .field("onLightSwitch", &Kexo_Light::onLightSwitch, "raised with true / false when shown on / off")
        .op("ToggleLight", &Kexo_Light::ToggleLight)
        .op("TurnLightOn", &Kexo_Light::TurnLightOn)
        .op("TurnLightOff", &Kexo_Light::TurnLightOff)
        .op("InitializeBulb", &Kexo_Light::InitializeBulb);
}

void Kexo_Light::onCreate() {
    if (RendererRef* r = bulb.get()) {
        bulbMat = r->material(materialIndex);
        if (!bulbMat) {
            fieldError("materialIndex", "the bulb renderer has no material " + std::to_string(materialIndex) +
                                            " (it has " + std::to_string(r->materialCount()) +
                                            "); the bulb will not change colour");
        }
    } else {
        fieldError("bulb", "no renderer is set; the bulb will not change colour");
    }
    // This has to come before onStart, where AddLightConnection adds the switches' listeners to
    // the event; a later reset would drop them.
    onLightSwitch = LightSwitchEvent{};
}

void Kexo_Light::onStart() {
    Ref<Kexo_Light> self(this);
    for (size_t i = 0; i < connectedSwitchs.size(); ++i) {
        Kexo_Switch* s = connectedSwitchs[i].get();
        if (!s) {
            fieldError("connectedSwitchs", "entry " + std::to_string(i) + " names no switch; it is skipped");
            continue;
        }
        // A switch listed twice is subscribed to twice and also gets this bulb twice in its
        // connectedLights, so its count and its list grow by the same step.
        s->onToggleSwitch.addListener([self] {
            if (Kexo_Light* l = self.get()) l->ToggleLight();
        });
        s->AddLightConnection(this);
    }
    // The wiring above must be finished first, because the announcement that follows is how the
    // switches learn the start state. InitializeBulb leaves the emission strength unset and the
    // base colour dark; TurnLightOn or TurnLightOff then settles both.
    InitializeBulb();
    if (isOn) TurnLightOn();
    else TurnLightOff();
}

// Null means there is no glass to write to. Callers skip only the material then and still raise
// their event, so the puzzle can be played and won with a bulb that cannot change colour.
MaterialRef* Kexo_Light::glass() {
    MaterialRef* m = bulbMat.get();
    // Only a material that was taken and has gone since is news: a bulb that never
    // had one was reported on creation, under the field that was wrong.
    if (!m && bulbMat.wasSet())
        fieldErrorOnce("bulbMat", "the glass material is gone with its renderer; the bulb will not change colour");
    return m;
}

void Kexo_Light::ToggleLight() {
    // Flipped before the event is raised, so a listener that reads isOn sees the new state.
    isOn = !isOn;
    if (isOn) TurnLightOn();
    else TurnLightOff();
}

void Kexo_Light::TurnLightOn() {
    if (MaterialRef* m = glass()) {
        m->setFloat("_EmissionStrength", emissionStrength);
        m->setColor("_BaseColor", litBaseColor);
    }
    onLightSwitch.invoke(true);
}

void Kexo_Light::TurnLightOff() {
    if (MaterialRef* m = glass()) {
        // The emission colour stays on the material; strength 0 alone puts the glow out.
        m->setFloat("_EmissionStrength", 0);
        m->setColor("_BaseColor", unlitBaseColor);
    }
    onLightSwitch.invoke(false);
}

void Kexo_Light::InitializeBulb() {
    if (MaterialRef* m = glass()) {
        m->setColor("_EmissionColor", emitColor);
        m->setColor("_BaseColor", unlitBaseColor);
    }
}

} // namespace sb
