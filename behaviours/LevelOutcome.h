// Decides a level in scene data: events of the level (a trigger, a counter, a
// timer, a fall) are bound to Win or Lose. The first call decides; later ones are
// ignored, so a timer running out after the win changes nothing.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/haptics/HapticPreset.h"

namespace sb {

class GameController;
class UIController;
class Yarb_AudioManager;
class Yarb_HapticManager;

class LevelOutcome : public Behaviour {
public:
    int money = 100;              // awarded on a win: in the balance at once, then counted up on the money panel
    bool starsPanel = true;       // win shows the stars panel (else the score panel)
    int stars = 3;                // stars revealed on a win, 0..3
    float winDelay = 0.5f;        // game seconds from the win to its panel
    float loseDelay = 0.7f;       // game seconds from the loss to its panel (a beat to see it)
    int cashIcons = 6;            // flying cash icons on a win
    Vec3 cashFrom{0.5f, 0.5f, 0}; // where the icons fly from, fractions of the screen (x, y)
    Vec3 cashTo{0.84f, 0.92f, 0}; // where they fly without a money counter, fractions of the screen
    HapticPreset winPreset = HapticPreset::Success;  // played at the win
    HapticPreset losePreset = HapticPreset::Failure; // played at the loss
    SoundClip winSound;                              // played at the win
    SoundClip loseSound;                             // played at the loss
    float volume = 1;                                // of both sounds, 0..1
    EventList onWin;                                 // raised at the win, before its panel
    EventList onLose;                                // raised at the loss, before its panel

    // Run-time state.
    bool decided = false; // Win or Lose has been called
    bool won = false;     // the decision was a win
    double startTime = 0; // game time at creation, for the level's time in the trace

    void onCreate() override;

    // The level is won: the award goes into the balance, haptic and sound now; then
    // the level-complete panel, the money counter over it counting the award up, and
    // the cash flying to it. A "next" tapped at any moment after the win saves the award.
    void Win();
    // The level is lost: haptic and sound now, then the game-over panel.
    void Lose();
    // Adds `amount` (may be negative; the award stays zero or more) to what a win
    // awards, for levels whose award grows as they are played (pickups, gems).
    // Ignored once the level is decided.
    void AddMoney(int amount);

    // The outcome of the active scene, if it has one (other glue stops once it is decided).
    static LevelOutcome* of(Scene& scene);

private:
    Task showWin();
    Task showLoss();
    void feedback(HapticPreset preset, const SoundClip& clip);
    void traceOutcome(const char* event) const;

    Ref<GameController> gc_;
    Ref<UIController> ui_;
    Ref<Yarb_HapticManager> haptics_;
    Ref<Yarb_AudioManager> audio_;
};

} // namespace sb
