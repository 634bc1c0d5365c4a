// Keeps its object under the pointer while the primary pointer is held: X and Y
// follow the pointer in the plane parallel to the screen at the object's depth;
// its own world Z stays.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class ObjectToMousePosition : public Behaviour {
public:
    // While the pointer is held: the object goes under it, keeping its world Z.
    void onUpdate() override;

private:
};

} // namespace sb
