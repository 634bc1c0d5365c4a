// A weight on the end of a rope built by SpawnRope. Its joint is hung on the
// rope's end part (the child of `rope` named `endPart`) as soon as that part
// exists, since the parts are made at run time and scene data cannot name
// them. Swing (bound, say, to the press) sets it swinging when it hangs still.
#pragma once

#include "engine/core/Behaviour.h"

#include <string>

namespace sb {

class Joint3D;
class RigidBody3D;

class Jolvex_RopeWeight : public Behaviour {
public:
    // Scene data, in registration order.
    Ref<SceneObject> rope;     // parent of the rope's parts
    std::string endPart = "1"; // name of the part it hangs on (SpawnRope names parts 1, 2, ...)
    Vec3 push{-4, 0, 0};       // velocity change of a swing, world units per second
    float stillSpeed = 1;      // a swing starts only below this speed, world units per second

    // Run-time state (not scene data).
    bool hung = false;

    // First frame: a missing rope, joint or body is reported once.
    void onStart() override;
    // Every frame until hung: looks for the rope's end part.
    void onUpdate() override;

    // Pushes the weight by `push` if it hangs nearly still.
    void Swing();

private:
    Ref<Joint3D> joint_;
    Ref<RigidBody3D> body_;
};

} // namespace sb
