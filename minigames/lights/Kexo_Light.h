// One bulb of the lights puzzle: its state, its wiring (the switches that flip
// it) and its glass. The wiring lives here only: on its first frame the bulb
// subscribes itself to each of its switches and registers with them, then
// announces its start state once.
#pragma once

#include "engine/core/Behaviour.h"
#include "minigames/lights/LightSwitchEvent.h"

#include <cstdint>
#include <vector>

namespace sb {

class Kexo_Switch;
class MaterialRef;
class RendererRef;

class Kexo_Light : public Behaviour {
public:
    // Scene data, in registration order.
    std::vector<Ref<Kexo_Switch>>
        connectedSwitchs;           // switches that flip this bulb; one listed twice flips it twice per tap
    bool isOn = false;              // current state; the scene gives the state at start
    Ref<RendererRef> bulb;          // renderer of the bulb
    int materialIndex = 0;          // which of the renderer's materials is the glass
    ColorRgba emitColor;            // emission colour, written once at start-up
    ColorRgba unlitBaseColor;       // base colour of the dark bulb
    ColorRgba litBaseColor;         // base colour of the lit bulb
    float emissionStrength = 6.9f;  // emission strength of the lit bulb (dark: 0)
    LightSwitchEvent onLightSwitch; // raised with true / false when shown on / off

    // Run-time state (not scene data).
    Ref<MaterialRef> bulbMat; // this bulb's own copy of that material, taken on creation

    // Takes the bulb's own glass material and replaces onLightSwitch by a fresh,
    // empty event (scene-data listeners are dropped).
    void onCreate() override;
    // Wires itself to its switches in list order, sets up the glass and
    // announces its start state.
    void onStart() override;

    // Flips isOn and shows the new state.
    void ToggleLight();
    // Shows the lit glass and raises onLightSwitch(true); isOn is left as it is.
    void TurnLightOn();
    // Shows the dark glass and raises onLightSwitch(false); isOn is left as it is.
    void TurnLightOff();
    // Emission colour and dark base colour.
    void InitializeBulb();

private:
    MaterialRef* glass();
};

} // namespace sb
