// Shared data asset holding one Ref<SceneObject>; every holder of the asset shares the instance,
// and the value lasts until the application ends.
#pragma once

#include "engine/core/SceneObject.h"

namespace sb {

class SceneObjectVariable : public DataAsset {
public:
    Ref<SceneObject> Value;
};

} // namespace sb
