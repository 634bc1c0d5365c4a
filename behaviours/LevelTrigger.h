// A zone of the level: raises onEnter / onExit with the object whose collider
// enters or leaves this object's trigger collider, for objects of `tag` (any
// object when empty). Bind it to a counter, to LevelOutcome.Win or .Lose.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

#include <string>
#include <vector>

namespace sb {

class LevelTrigger : public Behaviour {
public:
    std::string tag;             // exact tag of the objects that count; empty: any object
    bool oncePerObject = true;   // an object that leaves and comes back is not reported again
    Event<SceneObject*> onEnter; // the entering object
    Event<SceneObject*> onExit;  // the leaving object

    void onStart() override;
    void onTriggerEnter(Collider3D& other) override;
    void onTriggerExit(Collider3D& other) override;

private:
    bool counts(const SceneObject& o) const;
    std::vector<Ref<SceneObject>> entered_; // reported already (oncePerObject)
};

} // namespace sb
