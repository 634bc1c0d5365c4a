#include "core/LevelLoader.h"

#include "core/GameController.h"
#include "engine/core/Engine.h"

namespace sb {

SB_REGISTER(LevelLoader, Behaviour) { t.op("LoadLevel", &LevelLoader::LoadLevel); }

void LevelLoader::onStart() { gc = object().getComponent<GameController>(); }

void LevelLoader::LoadLevel() {
    // A missing key reads 0: the loader scene itself, which resumes from there.
    engine().loadScene(storedLevelIndex(engine(), "LastScene", 0));
}

} // namespace sb
