// Builds a rope of linked parts on request: copies of a part template (a rigid
// body and a joint) placed one above the other under a parent, each hung on the
// one made before it; the first hangs on nothing. Parts are named by the parent's
// child count ("1", "2", ...), which is how each finds the one before it.
//
// Requests are one-shot flags, served in the next per-frame call and cleared:
// `reset` destroys every object tagged "Rope", then `spawn` builds a rope.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class SpawnRope : public Behaviour {
public:
    Ref<SceneObject> partPrefab;   // template of one part: a RigidBody3D and a joint on its root
    Ref<SceneObject> parentObject; // parent of the parts
    int length = 1;                // rope length, world units
    float partDistance = 0.21f;    // length of one part, world units
    bool reset = false;            // request: destroy every object tagged "Rope"
    bool spawn = false;            // request: build a rope
    bool snapFirt = false;         // freeze the first part on all six axes
    bool snapLast = false;         // freeze the last part on all six axes

    // A rope of more parts than this is refused: a tiny partDistance would
    // otherwise build without end.
    static constexpr int kMaxParts = 1000;

    // Every frame: serves `reset`, then `spawn`.
    void onUpdate() override;

    // Builds length / partDistance parts (truncated). Part k goes at the own
    // world (x, y × partDistance × k, z), turned upside down (180 about X).
    void Spawn();
};

} // namespace sb
