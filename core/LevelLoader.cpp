#include "core/LevelLoader.h"

#include "core/GameController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace sb {

SB_REGISTER(LevelLoader, Behaviour) { t.op("LoadLevel", &LevelLoader::LoadLevel); }

void LevelLoader::onStart() { gc = object().getComponent<GameController>(); }

void LevelLoader::LoadLevel() {
    PreferencesStore& prefs = engine().prefs();
    // A missing key reads 0: the loader scene itself, which resumes from there.
    int index = prefs.getInt("LastScene", 0);
    if (prefs.hasKey("LastScene") && (index < 1 || index > engine().sceneCount() - 1)) {
        Log::warning("stored \"LastScene\" = " + std::to_string(index) +
                     " is not a level of the build list; loading level 1");
        index = 1;
    }
    engine().loadScene(index);
}

} // namespace sb
