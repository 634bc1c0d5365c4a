// Shared data asset holding one std::vector<std::string>; every holder of the asset shares the instance,
// and the value lasts until the application ends.
#pragma once

#include "engine/core/Reflection.h"

#include <string>
#include <vector>

namespace sb {

class AnimationArray : public DataAsset {
public:
    std::vector<std::string> Clips; // clip names, in order
};

} // namespace sb
