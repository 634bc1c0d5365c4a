// Makes its object (usually the camera) follow another object along chosen world
// axes at fixed offsets, with critically damped smoothing, and keeps its own
// world X within -XClamp..XClamp whatever the axis switches.
#pragma once

#include "engine/core/Behaviour.h"

#include <string>

namespace sb {

class FollowScript : public Behaviour {
public:
    // Scene data, in registration order.
    bool XAxis = false;               // follow along world X
    bool YAxis = false;               // follow along world Y
    bool ZAxis = false;               // follow along world Z
    Ref<SceneObject> FollowingObject; // the followed object; looked up by objTag when empty
    std::string objTag = "Iron";      // tag of the object whose first child is followed
    float XOffset = 0;                // added to the followed X
    float YOffset = 0;                // added to the followed Y
    float ZOffset = 0;                // added to the followed Z
    float XClamp = 0;                 // half-width of the band the own world X is kept in
    float dampening = 0;              // smoothing time, seconds

    // Run-time state (not scene data).
    Vec3 velocity; // smoothing velocity, shared by the three axes

    // First frame: with no FollowingObject, takes the first child of the object tagged objTag.
    void onStart() override;
    // Every frame: one smoothing step per followed axis (X, Y, Z), then the X band.
    void onUpdate() override;
};

} // namespace sb
