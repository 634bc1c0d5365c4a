// Raises onFell when an object falls below `minHeight` (world Y): its own object,
// or every object of `tag` in the scene. Each object is reported once. Bind it to
// LevelOutcome.Lose (the player fell into the void) or to a counter (objects
// swallowed by a hole).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

#include <string>
#include <vector>

namespace sb {

class FallDetector : public Behaviour {
public:
    std::string tag;            // watch every object of this exact tag; empty: this object
    float minHeight = -5;       // world Y below which an object has fallen
    Event<SceneObject*> onFell; // the object that fell

    void onUpdate() override;

private:
    void check(SceneObject& o);
    std::vector<Ref<SceneObject>> fallen_; // reported already
};

} // namespace sb
