// Registrations of the shared data assets (they hold data only).
#include "core/AnimationArray.h"
#include "core/BoolVariable.h"
#include "core/ENUMLanes.h"
#include "core/FloatVariable.h"
#include "core/IntVariable.h"
#include "core/ListVariable.h"
#include "core/SceneObjectVariable.h"

namespace sb {

// The quoted name identifies the field in the asset's data, so it has to change together with the
// data that uses it.
SB_REGISTER(FloatVariable, DataAsset) { t.field("Value", &FloatVariable::Value, "the shared number"); }
SB_REGISTER(IntVariable, DataAsset) { t.field("Value", &IntVariable::Value, "the shared whole number"); }
SB_REGISTER(BoolVariable, DataAsset) { t.field("Value", &BoolVariable::Value, "the shared switch"); }
SB_REGISTER(SceneObjectVariable, DataAsset) { t.field("Value", &SceneObjectVariable::Value, "the shared object"); }
SB_REGISTER(ListVariable, DataAsset) { t.field("Notes", &ListVariable::Notes, "the shared list of objects"); }
SB_REGISTER(AnimationArray, DataAsset) { t.field("Clips", &AnimationArray::Clips, "clip names, in order"); }
// The lane is named by enumNames in ENUMLanes.h, whose order LEFT, CENTER, RIGHT must match the
// enum values 0, 1, 2; a new lane needs an entry in both.
SB_REGISTER(ENUMLanes, DataAsset) {
    t.field("CurrentLane", &ENUMLanes::CurrentLane, "the lane in use; CENTER again whenever the asset is loaded");
}

} // namespace sb
