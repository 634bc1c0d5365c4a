// Marks the loader scene; its one operation loads the last played level at once.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class GameController;

class LevelLoader : public Behaviour {
public:
    // Run-time state (not scene data).
    Ref<GameController> gc; // found on the first frame on the same object

    void onStart() override;

    void LoadLevel();
};

} // namespace sb
