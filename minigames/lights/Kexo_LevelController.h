// The one controller of a lights level: finds the bulbs and switches, colours
// the walls when the saved data is loaded, checks the board 0.1 s after every
// tap and reports the win (haptic, confetti, and the scene's LevelOutcome, which
// shows level complete with three stars and awards the money; without one, the
// stars panel alone). Every tap clicks, and a tap that lights a bulb chimes.
// The level cannot be lost; after the win further taps are ignored.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Behaviour.h"

#include <vector>

namespace sb {

class GameController;
class Kexo_Light;
class Kexo_Switch;
class MaterialRef;
class UIController;
class Yarb_AudioManager;
class Yarb_HapticManager;

class Kexo_LevelController : public Behaviour {
public:
    // Game time between a tap and the look at the board.
    static constexpr float kCheckDelay = 0.1f;

    // Scene data, in registration order.
    bool hasStarted = true;            // taps are accepted while true; cleared by the win
    Ref<MaterialRef> wallMat;          // the room's walls; "_BaseColor" set on data load
    std::vector<ColorRgba> wallColors; // drawn from once every level has been passed
    ColorRgba defaultWallColor;        // wall colour until then
    Ref<SceneObject> confettiHolder;   // inactive holder of the win confetti, shown on the win
    SoundClip switchSound;             // played on every tap of a switch
    SoundClip bulbSound;               // played when a tap lights more bulbs than before

    // Run-time state (not scene data).
    Ref<UIController> ui;                   // found by type on creation; told about the win
    Ref<GameController> gc;                 // found by type on creation
    Ref<Yarb_HapticManager> haptic;         // found by type on creation
    Ref<Yarb_AudioManager> audio;           // found by type on creation
    std::vector<Ref<Kexo_Light>> lights;    // every active bulb, found on the first frame
    std::vector<Ref<Kexo_Switch>> switches; // every active switch, found on the first frame

private:
    bool won_ = false;
    int litCount_ = 0; // lit bulbs at the last look

public:
    // Finds the interface, game and haptic managers.
    void onCreate() override;
    // Follows the game controller's data load, then finds the board.
    void onStart() override;

    // Finds every active bulb and switch and follows every switch's taps.
    void GetSceneReferences();
    // Wall colour: the default until every level has been passed, then a random one of wallColors.
    void RandomizeBG();
    // A switch was tapped: click, then look at the board in kCheckDelay seconds
    // (every tap schedules its own look).
    void CheckProgress();
    // A chime when more bulbs are lit than at the last look; the win, when every bulb found is lit.
    void CheckLightsStatus();

private:
    int countLit() const;
};

} // namespace sb
