// Shared data asset holding one float; every holder of the asset shares the instance,
// and the value lasts until the application ends.
#pragma once

#include "engine/core/Reflection.h"

namespace sb {

class FloatVariable : public DataAsset {
public:
    float Value = 0;
};

} // namespace sb
