// Shared data asset holding one bool; every holder of the asset shares the instance,
// and the value lasts until the application ends.
#pragma once

#include "engine/core/Reflection.h"

namespace sb {

class BoolVariable : public DataAsset {
public:
    bool Value = false;

    // Reset to false whenever the asset is enabled (loaded).
    void onAssetLoaded() override { Value = false; }
};

} // namespace sb
