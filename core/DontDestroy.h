// Keeps its object alive when the next scene replaces the current one.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class DontDestroy : public Behaviour {
public:
    void onCreate() override;
};

} // namespace sb
