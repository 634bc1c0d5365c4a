// The gravity switch. Every frame the physics engine's global gravity points
// from marker A towards marker B with the strength gravityForce, so turning or
// moving the markers (children of a turned holder, say) turns gravity; it
// overwrites whatever set gravity before. A tap on the board (a press that did
// not begin on an interface element) moves every listed object at once to its
// end placement: the parts in use of its local position, rotation and scale.
//
// Markers that coincide give no direction: gravity keeps its last good value
// and one error line says why.
#pragma once

#include "engine/core/Behaviour.h"
#include "minigames/misc/gravity/WemoObjects.h"

#include <vector>

namespace sb {

class Wemo_PhysicsController : public Behaviour {
public:
    std::vector<WemoObjects> sceneObjects; // objects moved on a tap
    Ref<SceneTransform> gPointA;           // gravity marker A (tail)
    Ref<SceneTransform> gPointB;           // gravity marker B (head)
    float gravityForce = 20;               // strength of gravity, units/s²

    // The tap, then gravity from the markers.
    void onUpdate() override;

    // Moves every listed object to the parts in use of its end placement.
    void ApplyEndPlacements();

private:
    void updateGravity();

    const char* reportedGravity_ = nullptr; // the problem said last, said again only when it changes
    std::vector<bool> reportedEntries_;     // per entry: a tap found no object
};

} // namespace sb
