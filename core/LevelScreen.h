// What the game flow shows on the interface and reads from it: the level number
// and the balance, and the two switch buttons whose "off" markers follow the
// switches. The interface's UIController is one; the flow, in a lower folder,
// knows it only by this.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class LevelScreen : public Behaviour {
public:
    // "LEVEL n" and the balance, from the scene's GameController.
    virtual void UpdateLevelStats() = 0;
    // The sound (`sfx`) or the vibration switch button; child 1 is its "off" marker.
    virtual SceneObject* switchButton(bool sfx) const = 0;
};

} // namespace sb
