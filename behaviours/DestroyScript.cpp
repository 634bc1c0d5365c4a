/*
 * Schedules the object's removal through the scene, taking a NaN or infinite delay as zero.
 */
#include "behaviours/DestroyScript.h"

#include "engine/core/Scene.h"

namespace sb {

SB_REGISTER(DestroyScript, Behaviour) { t.op("Destroy", &DestroyScript::Destroy); }

void DestroyScript::Destroy(float timer) { scene().destroy(&object(), isFinite(timer) ? timer : 0); }

} // namespace sb
