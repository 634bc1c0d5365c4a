// The bomb: dragged by the DragMouseToMove on its object, it explodes at the first
// release of the finger after its first frame. The blast throws every body within
// `radius` away from the bomb (stopped first, so the push does not add to an old
// motion), turns the characters it hits into ragdolls, shows one explosion effect
// chosen at random at the bomb's body, and removes the bomb. The circle outline on
// `line` shows the blast radius while the bomb is dragged.
#pragma once

#include "engine/core/Behaviour.h"

#include <vector>

namespace sb {

class DragMouseToMove;
class LineStripRef;

class Moxa_Player : public Behaviour {
public:
    Ref<SceneTransform> bombMesh;             // visible body; the effect appears at its position
    Ref<LineStripRef> line;                   // carries the CircleOutline of the blast radius
    float radius = 5;                         // blast radius, world units
    float power = 10;                         // explosion force strength, newtons at the centre
    float upforce = 3;                        // carried in scene data; the blast does not read it
    std::vector<Ref<SceneObject>> explosions; // effect templates; one is chosen per blast

    // First frame: listens to the drag's release and sizes the blast circle.
    void onStart() override;

    // The blast (on the drag's release).
    void Explode();

private:
    void showEffect(Vec3 at);
    bool exploded_ = false;
};

} // namespace sb
