// A virtual joystick made by the finger: where it goes down is the centre, and
// its offset from there on the world plane Z = 0 (limited to one unit) moves
// `player` along its own X and Y axes at up to `speed`. Full speed is reached one
// world unit away from the centre; nearer, the speed is proportional. Optional
// ring and knob objects show the joystick under the finger: their renderers are
// switched on at the press and off once the finger is up. A level can keep the
// player inside a box of world positions (off by default: it goes anywhere).
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class RendererRef;

class JoystickMovement2D : public Behaviour {
public:
    Ref<SceneTransform> player;      // what is moved
    float speed = 5;                 // world units per second at full deflection
    bool enableVisual = false;       // show the ring and the knob
    Ref<SceneTransform> circle;      // the knob's object
    Ref<SceneTransform> outerCircle; // the ring's object
    bool clampToBounds = false;      // keep the player's world position within the box below
    Vec3 boundsMin;                  // lowest world x, y, z the player may reach
    Vec3 boundsMax;                  // highest world x, y, z the player may reach

    bool touchStart = false; // the pointer is held in this frame
    Vec2 pointA;             // the centre: the finger's point on Z = 0 at the press
    Vec2 pointB;             // the finger's point on Z = 0 in the latest held frame

    // Every frame: a press takes the centre (and shows ring and knob there); while
    // held, the finger's point is taken.
    void onUpdate() override;
    // While held: moves `player` and the knob; otherwise hides ring and knob.
    void onPhysicsStep() override;

private:
    bool fingerPoint(Vec2& out);
    void moveCharacter(Vec2 direction);
    void showVisual(bool on);
    RendererRef* rendererOf(const Ref<SceneTransform>& t, const char* field);
};

} // namespace sb
