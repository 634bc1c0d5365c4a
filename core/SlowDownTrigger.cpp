/*
 * Looks up the scene's TimeManagerScript on the first frame and asks it for slow motion each time
 * an object whose tag equals objtag enters the volume.
 */
#include "core/SlowDownTrigger.h"

#include "core/TimeManagerScript.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider3D.h"

namespace sb {

SB_REGISTER(SlowDownTrigger, Behaviour) {
    t.field("objtag", &SlowDownTrigger::objtag, "tag of the objects that start slow motion");
}

void SlowDownTrigger::onStart() { tm = scene().findObjectOfType<TimeManagerScript>(); }

void SlowDownTrigger::onTriggerEnter(Collider3D& other) {
    if (other.object().tag != objtag) return;
    if (TimeManagerScript* t = tm.get()) t->DoSlowMotion();
    else fieldError("tm", "no TimeManagerScript in the scene; slow motion cannot start");
}

} // namespace sb
