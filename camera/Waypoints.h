// Walks a character along a list of world points while canMove is on: it sets
// the animation's "isRunning" flag, turns the character to face where it goes,
// and stops for good at the last point (canMove off, the list emptied). With a
// rigid body the body's velocity carries it; without one it is placed. On the
// last stretch without a body the goal is scattered afresh every frame around
// the last point, so the character mills about until it is within WPradius.
//
// The bridge variant removes the rigid body, walks by placement while facing
// endPoint, and ends hanging: upright about its own Y, its first child tipped
// over by 90 degrees, and the animation in "Tivra_Hanging Idle".
#pragma once

#include "engine/core/Behaviour.h"

#include <vector>

namespace sb {

class AnimController;
class RigidBody3D;

class Waypoints : public Behaviour {
public:
    std::vector<Vec3> waypoints;  // world points to visit, in order; emptied at the last one
    float speed = 0;              // world units per second
    bool canMove = false;         // walks while on; switched off at the end of the path
    bool isBridge = false;        // the bridge variant
    Ref<SceneTransform> endPoint; // what the character faces in the bridge variant

    int current = 0;          // index of the point being approached
    float WPradius = 1;       // arrival distance, world units
    float spread = 5;         // half-width of the scatter around the last point
    Ref<RigidBody3D> rb;      // own body, taken on the first frame
    Ref<AnimController> anim; // first controller on the object or below, taken on the first frame

    // First frame: takes the own body and the animation controller.
    void onStart() override;
    // Every frame: stands the body still while canMove is off; otherwise one step of the walk.
    void onUpdate() override;

    // Bound in scene data; does nothing.
    void FallDown() {}

private:
    void arriveAtEnd();
    void face(Vec3 worldPoint);
};

} // namespace sb
