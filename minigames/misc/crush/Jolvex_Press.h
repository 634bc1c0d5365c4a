// The press the player drops: Drop (bound to a button, or a press on its own
// collider) sends it straight down by `stroke` world units, holds it there a
// moment and lifts it back to where it started. Its body must be kinematic, so
// that it pushes the pieces and its CollisionShatter breaks them. A drop asked
// for while the press is on its way is ignored, and so is every drop when the
// stroke is negative or a speed is not positive (reported once).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

namespace sb {

class RigidBody3D;

class Jolvex_Press : public Behaviour {
public:
    // Scene data, in registration order.
    float stroke = 2;       // world units it goes down
    float dropSpeed = 16;   // world units per second on the way down
    float holdTime = 0.15f; // seconds it stays down
    float liftSpeed = 4;    // world units per second on the way up
    EventList onDrop;       // a drop starts (sound, haptics)
    EventList onLifted;     // back at the top, ready again

    // Run-time state (not scene data).
    enum class Phase { Ready, Down, Hold, Up };
    Phase phase = Phase::Ready;
    Ref<RigidBody3D> body; // own body, found on the first frame

    void onStart() override;
    void onPhysicsStep() override;
    void onPointerDown() override;

    // Starts a drop, if the press is ready.
    void Drop();

private:
    void moveTo(float offset);
    bool usable_ = false; // stroke and speeds make a drop that ends (checked on the first frame)
    Vec3 top_;
    float offset_ = 0; // below the top, world units
    float held_ = 0;
};

} // namespace sb
