// A weight on the end of a rope built by SpawnRope: its joint is hung on the
// rope's first part (the child named "1" of `rope`) as soon as that part
// exists, since the parts are made at run time and scene data cannot name them.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class Joint3D;

class Jolvex_RopeWeight : public Behaviour {
public:
    Ref<SceneObject> rope; // parent of the rope's parts

    // Run-time state.
    bool hung = false;

    // First frame: a missing rope or joint is reported once.
    void onStart() override;
    // Every frame until hung: looks for the rope's first part.
    void onUpdate() override;

private:
    Ref<Joint3D> joint_;
};

} // namespace sb
