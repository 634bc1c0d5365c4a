// Shared data asset holding one std::vector<Ref<SceneObject>>; every holder of the asset shares the instance,
// and the value lasts until the application ends.
#pragma once

#include "engine/core/SceneObject.h"

#include <vector>

namespace sb {

class ListVariable : public DataAsset {
public:
    std::vector<Ref<SceneObject>> Notes;
};

} // namespace sb
