// Shared data asset holding one int; every holder of the asset shares the instance,
// and the value lasts until the application ends.
#pragma once

#include "engine/core/Reflection.h"

namespace sb {

class IntVariable : public DataAsset {
public:
    int Value = 0;
};

} // namespace sb
