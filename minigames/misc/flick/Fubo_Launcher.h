// Launches the flicked ball: bound in scene data to a Fubo_Player's onFlick, it
// takes the position the ball had at the press, works out the flick's direction
// from there to where the ball is now (at the release, on the ground plane) and
// sends the ball that way. After a while, or when the level asks (a goal), the
// ball is put back on its tee for the next flick; until then its flick player is
// switched off, so a ball in play cannot be grabbed (and snapped back by its bounds).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

namespace sb {

class Fubo_Player;
class RigidBody3D;

class Fubo_Launcher : public Behaviour {
public:
    Ref<RigidBody3D> ball;   // the flicked ball's body
    Ref<Fubo_Player> player; // the ball's flick player, off while the ball is in play (optional)
    Ref<SceneTransform> tee; // where the ball waits for a flick (its position on the first frame when empty)
    float power = 14;        // launch speed along the flick, units/s
    float lift = 2;          // upward launch speed, units/s
    float minTravel = 0.05f; // shorter flicks (world units) launch straight ahead (+Z)
    float returnDelay = 3;   // seconds of game time from a launch to the ball's return to the tee
    EventList onLaunched;    // raised after each launch (count it, buzz, play a sound)

    // Run-time state.
    Vec3 teePosition; // where the ball is put back
    int launches = 0; // launches so far

    // First frame: the tee's position (or the ball's own).
    void onStart() override;

    // Launches the ball along the flick from `startPosition` to where the ball is now.
    void Launch(Vec3 startPosition);
    // Puts the ball back on the tee, at rest, after `delay` seconds of game time.
    void ReturnBall(float delay);

private:
    Task returnAfter(float delay);
    void placeOnTee();

    TaskHandle pendingReturn_;
};

} // namespace sb
