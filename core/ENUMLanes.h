// Shared data asset holding the current lane of a lane runner.
#pragma once

#include "engine/core/Reflection.h"

#include <array>

namespace sb {

class ENUMLanes : public DataAsset {
public:
    enum class Lanes { LEFT = 0, CENTER = 1, RIGHT = 2 };

    Lanes CurrentLane = Lanes::LEFT;

    // Back to the centre lane whenever the asset is enabled (loaded).
    void onAssetLoaded() override { CurrentLane = Lanes::CENTER; }
};

inline const std::array<const char*, 3>& enumNames(ENUMLanes::Lanes) {
    static const std::array<const char*, 3> names{"LEFT", "CENTER", "RIGHT"};
    return names;
}

} // namespace sb
