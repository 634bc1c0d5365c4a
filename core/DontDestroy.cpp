#include "core/DontDestroy.h"

#include "engine/core/SceneObject.h"

namespace sb {

SB_REGISTER(DontDestroy, Behaviour) {}

void DontDestroy::onCreate() {
    // Only whole trees move between scenes: a child goes with its root.
    if (transform().parent())
        fieldError("object", "only a root object survives a scene change; put DontDestroy on the root");
    object().setSurvivesSceneChange(true);
}

} // namespace sb
