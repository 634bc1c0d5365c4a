// The player's swimmer in the duck race, and the race as a whole: counts the race
// in, starts the rivals, ranks every racer each frame by distance to the finish,
// drives the place and the progress bar on the HUD, and ends the level in a win
// (level-complete score panel with the place) or a loss (game-over panel).
// The swimmer only moves straight ahead; sideways steering, if any, is another
// behaviour's business.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/haptics/HapticPreset.h"

#include <string>
#include <vector>

namespace sb {

class UIController;
class Yarb_HapticManager;
class RigidBody3D;
class AnimController;
class LevelOutcome;
class ParticleEmitter;

class Pavu_Player : public Behaviour {
public:
    // Scene data, in registration order.
    Ref<UIController> ui;                    // found by type on creation
    bool hasStarted = false;                 // racing: gates forward motion and bounces; read by the rivals
    float speed = 10;                        // forward speed, units per second
    float jumpForce = 10;                    // upward impulse on a knock-off and on each bonus bounce
    float boostForce = 10;                   // forward impulse when a duck is taken
    Ref<SceneObject> mesh;                   // visual model; its parent sinks on a lost drowning
    Ref<ParticleEmitter> splash;             // played on a lost drowning
    Ref<ParticleEmitter> smokePuff;          // played when a duck is taken
    Ref<ParticleEmitter> hitEffect;          // played on a knock-off and on a duckless bump into a rival
    Ref<SceneObject> curDuck;                // the duck carried, or none
    std::vector<Ref<SceneTransform>> racers; // rivals first, then the player; nearest to the finish first
    EventList onRaceStart;                   // raised when the countdown ends; replaced on creation
    int money = 50;                          // won at the finish, times the bonus multiplier reached

    // Run-time state (not scene data).
    Ref<Yarb_HapticManager> haptics;   // found by type on creation
    Ref<RigidBody3D> rb;               // own body, taken on creation; destroyed on a lost drowning
    bool hasCrossedFinishLine = false; // set in the finish trigger; freezes place and progress
    Vec3 initDuckLocalPos;             // where, under the swimmer, every duck taken sits
    Ref<AnimController> anim;          // first AnimController on mesh or below, taken on creation
    Ref<SceneTransform> lastPlatform;  // where a swim after the line ends
    Ref<SceneTransform> finishLine;    // transform of the object tagged "Finish", found on creation
    int multipler = 0;                 // 0 before the line, 1 after it, then the last platform's
    int curPosition = 0;               // place (1 = first); 0 until the first ranking
    Ref<LevelOutcome> outcome;         // the scene's outcome, if any: awards the money, shows the panels

private:
    bool drowned_ = false;  // lost in the water; the race is over for good
    bool finished_ = false; // Finish ran: the result is shown

public:
    // Creation: finds its body, the interface, the haptics, the animator and the
    // finish line; starts a fresh racer list and a fresh onRaceStart.
    void onCreate() override;
    // First frame: layer 10 stops colliding with itself, the starting duck's place is
    // kept, the racers are listed and StartRace listens to the start screen.
    void onStart() override;
    // Every physics step while racing: a positional move forward at `speed`.
    void onPhysicsStep() override;
    // Every frame until the finish line: progress bar and ranking.
    void onUpdate() override;
    // Obstacles knock the duck off; a duckless bump into a rival takes its duck.
    // Neither once the race is over (drowned or finished).
    void onContactBegin(const Contact& contact) override;
    // A free duck's collider entering the swimmer, while duckless: take it.
    void onTriggerEnter(Collider3D& other) override;

    // Drowned or finished: the player's contacts change nothing any more.
    bool raceOver() const { return drowned_ || finished_; }

    // Takes `duck` (the flag does not change anything).
    void OnDuck(SceneObject* duck, bool isHiack);
    // Knocks the carried duck off; nothing without one.
    void OnObstacle();
    // Touching water without a duck: a loss before the line, a swim to the last platform after it.
    void Drown();
    // Passing the finish trigger (again on every re-entry).
    void FinishLine();
    // Landing on a bonus platform; ignored unless racing. Multiplier 5 ends the race.
    void Bounce(SceneTransform* platform, int _multipler);
    // Ends the race: level-complete score panel showing the place.
    void Finish();

    // Racer bookkeeping and the start, run by the player itself.
    void InitializeRacers();
    void SortRacers();
    void StartRace();
    // "st", "nd", "rd" for 1..3, "th" from 4 on (and for anything below 1).
    static const char* positionSuffix(int curPos);
    // Size of the text pulse for a place: 1.5 for first down to 1.2 for fourth and beyond.
    static float placePulse(int place);

private:
    Task _StartCountdown();
    Task SwimToPlatform();
    void preset(HapticPreset kind);
    void play(const Ref<ParticleEmitter>& effect, const char* field);
};

} // namespace sb
