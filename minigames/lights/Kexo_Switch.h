// One lever switch of the lights puzzle. A press of the pointer on its collider
// (while the level is in play) raises onToggleSwitch, which flips the wired
// bulbs, schedules the level check and moves every other lever; then this
// lever flips. Its cable glows while all of its bulbs are lit, as counted from
// their on/off announcements.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

#include <vector>

namespace sb {

class Kexo_LevelController;
class Kexo_Light;
class MaterialRef;
class Yarb_HapticManager;

class Kexo_Switch : public Behaviour {
public:
    // Cable "_EmissionStrength" while live; dark is 0.
    static constexpr float kLiveCableStrength = 5;
    // Lit bulbs are counted up to this many.
    static constexpr int kMaxCountedLights = 10;

    // Scene data, in registration order.
    EventList onToggleSwitch;                     // raised on a tap; scene-data listeners run first
    Ref<SceneTransform> switchMesh;               // the lever that moves
    Ref<MaterialRef> cableMat;                    // the cable; "_EmissionStrength" shows it live
    bool isOn = false;                            // lever state
    std::vector<Ref<Kexo_Light>> connectedLights; // wired bulbs; each appends itself at start-up
    std::vector<Ref<Kexo_Switch>> switches;       // every active switch, found on the first frame
    int lightsOn = 0;                             // lit wired bulbs as announced, held within 0..10

    // Run-time state (not scene data).
    Ref<Kexo_LevelController> levelController; // found by type on creation; its hasStarted gates taps
    Ref<Yarb_HapticManager> haptic;            // found by type on creation
    Vec3 startSwitchPos;                       // lever's local position on the first frame: the "off" place

private:
    bool toggling_ = false; // inside ToggleButton: a listener tapping this switch again is refused

public:
    // Finds the level controller and the haptic manager.
    void onCreate() override;
    // Finds every switch, follows the others' taps, remembers the lever's
    // "off" place, shows the lever (one haptic preset) and darkens an off cable.
    void onStart() override;
    // A press on this switch's collider: ToggleButton, unless the level is over.
    void onPointerDown() override;

    // Wires `light` to this switch: appends it and counts its announcements.
    void AddLightConnection(Kexo_Light* light);
    // A wired bulb was shown on (true) or off (false): updates the count, then
    // re-reads it at the end of the frame.
    void UpdateLights(bool lit);
    // The tap: raise onToggleSwitch, flip isOn, show the lever.
    void ToggleButton();
    // Shows the lever as isOn says (cable, rotation, position) and plays one
    // haptic preset: rigid impact when on, light impact when off.
    void UpdateSwitch();
    // At the end of the frame: cable dark when no bulb is lit, live when all are.
    Task _CheckLights();

private:
    void setCable(float strength);
    void playPreset(bool on);
};

} // namespace sb
