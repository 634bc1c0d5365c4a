// Keeps a character's bodies inert until it is knocked over: from its first
// frame every body below `root` is kinematic and every collider a trigger, and
// ActivateRagdoll (bound in scene data, e.g. to a trigger zone) hands them to
// physics. Only active bodies and colliders are switched; inactive ones keep
// whatever they were set to.
#pragma once

#include "engine/core/Behaviour.h"

#include <vector>

namespace sb {

class Collider3D;
class RigidBody3D;

class Ragdoll : public Behaviour {
public:
    // Scene data, in registration order.
    Ref<SceneObject> root; // root of the character whose bodies and colliders are switched

    // First frame: the character starts inert.
    void onStart() override;

    // Bodies stop being kinematic, then colliders stop being triggers.
    void ActivateRagdoll();
    // Bodies become kinematic, then colliders become triggers.
    void DeactivateRagdoll();

private:
    void set(bool ragdoll);
    std::vector<RigidBody3D*> bodies_; // reused between switches
    std::vector<Collider3D*> colliders_;
};

} // namespace sb
