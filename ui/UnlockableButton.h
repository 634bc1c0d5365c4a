// Marks an interface button with what it unlocks; it carries data only.
#pragma once

#include "engine/core/Behaviour.h"

#include <array>

namespace sb {

class UnlockableButton : public Behaviour {
public:
    enum class UnlockableType { SprayColor = 0, Sticker = 1 };

    // Scene data, in registration order.
    UnlockableType type = UnlockableType::SprayColor; // what the button stands for
};

inline const std::array<const char*, 2>& enumNames(UnlockableButton::UnlockableType) {
    static const std::array<const char*, 2> names{"SprayColor", "Sticker"};
    return names;
}

} // namespace sb
