// Keeps its object's forward axis pointed at the main camera, with world up.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class SpriteBillboard : public Behaviour {
public:
    // Every frame: faces the main camera (looked up each time); with the camera
    // where the object stands the object keeps its rotation.
    void onUpdate() override;
};

} // namespace sb
