// On a character's root: switches the character's ragdoll blending component on
// (a blast, or the development key Space) and off (V, or a listener in scene
// data such as the component's own rest event), once each way: `isRagged` keeps
// a second blast from switching it on again.
#pragma once

#include "engine/core/Behaviour.h"

#include <vector>

namespace sb {

class AnimController;
class RagdollBlender;
class RigidBody3D;

class Moxa_Ragdoll : public Behaviour {
public:
    bool isRagged = false; // true while the character is a ragdoll

    // Run-time state.
    Ref<AnimController> anim;          // the character's animation, taken on the first frame
    std::vector<Ref<RigidBody3D>> rbs; // every body below the character, taken on the first frame

    // First frame: takes the animation, the bodies and the blending component.
    void onStart() override;
    // Development keys: Space switches on, V off (Space first in the same frame).
    void onUpdate() override;

    void EnableRagdoll();
    void DisableRagdoll();

private:
    bool usable();
    Ref<RagdollBlender> blender_;
};

} // namespace sb
