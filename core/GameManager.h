// The game root of every scene: holds the sound and vibration switches that the
// feedback managers consult and the bonus-level flag that picks the HUD, finds
// the interface and the feedback managers below it, and toggles and stores the switches.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class LevelScreen;
class GameController;
class Yarb_HapticManager;
class Yarb_AudioManager;

class GameManager : public Behaviour {
public:
    // Scene data, in registration order.
    bool isBonus = false;   // dismissing the start screen shows the bonus HUD
    bool canSFX = true;     // sound switch
    bool canVibrate = true; // vibration switch

    // Run-time state (not scene data).
    Ref<LevelScreen> ui;                   // the interface (the UIController), found on creation among its children
    Ref<GameController> gc;                // found by type on creation
    Ref<Yarb_HapticManager> hapticManager; // below it; the manager hands itself over on its creation
    Ref<Yarb_AudioManager> audioManager;   // below it; the manager hands itself over on its creation

    void onCreate() override;

    void ToggleSFX();
    void ToggleVibrations();

    // Child 1 of a switch button is its "off" marker, visible exactly when the switch
    // is off. Logs one line naming `field` (on `owner`) when button or marker is missing.
    static void showOffMarker(const Behaviour& owner, SceneObject* button, const char* field, bool off);
};

} // namespace sb
