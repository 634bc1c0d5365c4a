// On a character: takes its own rigid body on the first frame and notes whether
// the character starts on the plane z = 0.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class RigidBody3D;

class Moxa_Avatar : public Behaviour {
public:
    // Run-time state.
    Ref<RigidBody3D> rb;   // the character's own body, taken on the first frame (may be none)
    bool standing = false; // set on the first frame: the world z is exactly 0

    void onStart() override;
};

} // namespace sb
