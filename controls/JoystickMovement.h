// Turns its object about the world Z axis to face where the screen joystick is
// pushed (straight up is 0 degrees, a push to the right -90), with critically
// damped angular smoothing, while the primary pointer is held anywhere. Only the
// joystick's horizontal and vertical values are read, and only while held; a
// centred stick turns the object back upright. With a 2D rigid body on the
// object, the stick also drives the body: velocity (h, v) × speed while held,
// stopped on release.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class RigidBody2D;
class ScreenJoystick;

class JoystickMovement : public Behaviour {
public:
    float speed = 10;      // world units per second at full deflection (2D body only)
    float turnRate = 0.8f; // smoothing time of the turn, seconds
    float angleOffset = 0; // degrees added to the facing of a pushed stick (180: turn away from it)

    bool isPressed = false;       // from the pointer going down (anywhere) to its release
    float vel = 0;                // angular velocity of the turn smoothing, degrees per second
    Ref<ScreenJoystick> joyStick; // the first screen joystick of the scene, on the first frame
    Ref<RigidBody2D> rb;          // own 2D body, on the first frame

    // First frame: finds the joystick and the own 2D body.
    void onStart() override;
    // Pointer down anywhere: pressed; released: not pressed, and the 2D body stops.
    void onUpdate() override;
    // While pressed: the turn step (and the 2D body's velocity).
    void onPhysicsStep() override;
};

} // namespace sb
