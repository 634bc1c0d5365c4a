/*
 * Carries the player from level to level. On the first frame the stored counters and switches are
 * read, the scene keys are brought up to date and the following scene starts loading in the
 * background, held back until it is released. OnNextButton raises and saves the counters, records
 * the scene keys ahead of time and releases that load, while RestartLevel reloads the active
 * scene. When a LevelLoader sits on the same object, the stored scene is resumed instead.
 * LoadPlayerData has to run before LoadLevelData, because the choice of the next scene rests on
 * progressedLevels.
 */
#include "core/GameController.h"

#include "core/GameManager.h"
#include "core/LevelLoader.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/SocialPlatform.h"

#include <string>
#include <vector>

namespace sb {

Ref<GameController> GameController::Instance;

namespace {

// "next" writes the scene keys of the scene it activates in the same commit as the
// counters, so that no kill or closed tab between two saves can resume the level
// just passed with the counters of the next one. That scene's first frame then
// leaves the keys as they are. Kept per engine: tests run many in one process.
struct KeysWrittenByNext {
    // Serial of the engine that wrote the keys; a record left by another engine does not match and
    // is ignored.
    uint64_t engine = 0;
    int index = -1;
};
// Kept outside the controller so that it outlives the scene change: one scene's controller writes
// it and the next scene's controller consumes it.
KeysWrittenByNext keysWrittenByNext;

} // namespace

SB_REGISTER(GameController, Behaviour) {
    t.onePerScene()
        .field("replayState", &GameController::replayState, "replay rule after the last level")
        .field("currentLevel", &GameController::currentLevel, "level number shown as \"LEVEL n\"")
        .field("progressedLevels", &GameController::progressedLevels,
               "progress count: next-level rule and analytics names")
        .field("currentMoney", &GameController::currentMoney, "money balance")
        .field("gravity", &GameController::gravity, "global gravity set on the first frame unless zero")
        .field("hasStarted", &GameController::hasStarted, "kept in the scene data; nothing reads it")
        .field("timeElapsed", &GameController::timeElapsed, "shared asset the frame time is added to (required)")
        .required()
        .op("OnNextButton", &GameController::OnNextButton)
        .op("RestartLevel", &GameController::RestartLevel)
        .op("IncrementMoney", &GameController::IncrementMoney);
}

// Partners are looked up here because LoadPlayerData already uses manager and ui in onStart.
// Either may stay null, and their users check for that.
void GameController::onCreate() {
    manager = object().getComponentInParent<GameManager>();
    ui = scene().findObjectOfType<LevelScreen>();
    // Starts from an empty list, so a listener has to be added after this point and before
    // LoadLevelData raises the event in onStart.
    onDataLoaded = EventList{};
    Instance = this;
}

void GameController::onStart() {
    time().targetFrameRate = 60;
    if (auto* a = engine().service<Analytics>()) a->initialise();
    LoadPlayerData();
    LoadLevelData();
    // Comes after the load, so that the screen shows the stored level and balance rather than the
    // scene's own values.
    if (LevelScreen* u = ui.get()) u->UpdateLevelStats();
    if (!Vec3::approx(gravity, Vec3::zero())) engine().physics().gravity = gravity;
}

void GameController::onUpdate() {
    if (FloatVariable* v = timeElapsed.get()) {
        // This is scaled time, so slow motion counts for less: at a time scale of 0.05, one real
        // second adds about 0.05.
        v->Value += time().deltaTime;
    } else {
        fieldErrorOnce("timeElapsed", "no FloatVariable is set; the elapsed time is not kept");
    }
    if (input().keyDown("F1")) RestartLevel();
    if (input().keyDown("F2")) OnNextButton();
}

// Brings one stored switch to both the GameManager member chosen by `flag` and the button's
// marker. Without the key it returns early, so the value from the scene data stands. A stored 1
// means on; 0 or another number means off.
void GameController::applySwitch(const char* key, bool GameManager::*flag, bool sfx) {
    PreferencesStore& prefs = engine().prefs();
    if (!prefs.hasKey(key)) return;
    int value = prefs.getInt(key);
    if (sfx) Log::error(std::to_string(value));
    bool on = value == 1;
    if (GameManager* m = manager.get()) m->*flag = on;
    else fieldError("manager", "no GameManager on or above this object; the stored switch is not applied");
    if (sfx && !on) Log::error("Hiut");
    LevelScreen* u = ui.get();
    if (!u) return;
    GameManager::showOffMarker(*this, u->switchButton(sfx), sfx ? "ui.sfxBtn" : "ui.vibrationBtn", !on);
}

// The "currentLevel" key stands for the whole set of counters. If it exists, all three are read;
// if not, this is a first run, and the scene's values become the first save and the player is
// tagged as new.
void GameController::LoadPlayerData() {
    PreferencesStore& prefs = engine().prefs();
    if (prefs.hasKey("currentLevel")) {
        currentLevel = prefs.getInt("currentLevel");
        progressedLevels = prefs.getInt("progressedLevels");
        currentMoney = prefs.getInt("currentMoney");
    } else {
        prefs.setInt("currentLevel", currentLevel);
        prefs.setInt("progressedLevels", progressedLevels);
        prefs.setInt("currentMoney", currentMoney);
        if (auto* a = engine().service<Analytics>()) a->setCustomDimension01("new_user_tag");
    }
    applySwitch("canSFX", &GameManager::canSFX, true);
    applySwitch("canVibrate", &GameManager::canVibrate, false);
}

void GameController::LoadLevelData() {
    PreferencesStore& prefs = engine().prefs();
    int active = scene().buildIndex();
    // OnNextButton has already stored the keys for this scene, so the record is used up and the
    // keys stay. Shifting them again after going from scene 3 to 4 would turn PreviousScene 3,
    // LastScene 4 into 4 and 4, losing the scene just left.
    if (keysWrittenByNext.engine == engine().serial() && keysWrittenByNext.index == active) {
        keysWrittenByNext = {};
    } else if (prefs.hasKey("LastScene")) {
        // Scene 0 is the loader and not a level; recording it would overwrite the level to resume.
        if (active != 0) {
            prefs.setInt("PreviousScene", prefs.getInt("LastScene"));
            prefs.setInt("LastScene", active);
        }
    } else {
        prefs.setInt("LastScene", 1);
        prefs.setInt("PreviousScene", 1);
    }
    // The keys must be settled by now: LoadAsyncScene reads LastScene and GetNextLevelToLoad may
    // read PreviousScene. The loader reports no level start.
    if (object().getComponent<LevelLoader>()) {
        startSequence(LoadAsyncScene());
    } else {
        if (auto* a = engine().service<Analytics>())
            a->progressionEvent(ProgressionStatus::Start, std::to_string(progressedLevels));
        nextLevel = engine().loadSceneAsync(GetNextLevelToLoad());
        nextLevel.setAllowSceneActivation(false);
    }
    onDataLoaded.invoke();
}

int storedLevelIndex(Engine& engine, const char* key, int whenMissing) {
    PreferencesStore& prefs = engine.prefs();
    // The fallback is returned without the range check below, which lets LevelLoader pass 0 for
    // the loader scene.
    if (!prefs.hasKey(key)) return whenMissing;
    int stored = prefs.getInt(key);
    // Levels run from 1 to sceneCount() - 1. With 6 scenes a stored 5 is returned, while 0 and 6
    // both give 1.
    if (stored < 1 || stored > engine.sceneCount() - 1) {
        Log::warning(std::string("stored \"") + key + "\" = " + std::to_string(stored) +
                     " is not a level of the build list; loading level 1");
        return 1;
    }
    return stored;
}

Task GameController::LoadAsyncScene() {
    co_await WaitFrame{};
    nextLevel = engine().loadSceneAsync(storedLevelIndex(engine(), "LastScene", 1));
    nextLevel.setAllowSceneActivation(false);
    for (;;) {
        // A refused level never gets there; the loading screen says so and offers a way on.
        if (nextLevel.isDone() || nextLevel.failed()) co_return;
        // Progress of 0.9 counts as ready while activation is held; the loop does not wait for 1
        // before releasing the scene.
        if (nextLevel.progress() >= 0.9f) {
            nextLevel.setAllowSceneActivation(true);
            co_return;
        }
        co_await WaitFrame{};
    }
}

// Turns the progress count into a build index. Up to the last level it is simply one further: with
// 6 scenes (levels 1 to 5), a count of 3 gives scene 4. Beyond that the replay rule decides.
int GameController::GetNextLevelToLoad() {
    int n = engine().sceneCount();
    if (n < 2) {
        Log::error("the build list needs the loader and at least one level");
        return 0;
    }
    int p = progressedLevels;
    if (p < 1) {
        // A damaged count must not pick the loader or an index outside the list.
        Log::warning("progressedLevels = " + std::to_string(p) + " is below 1; choosing as for 1");
        p = 1;
    }
    if (p + 1 <= n - 1) return p + 1;
    int r = p % (n - 1);
    if (replayState == ReplayStates::Random) {
        // Replay draws start at index 2, so level 1 is left out. With 6 scenes, active 5 and
        // previous 4, the choice is between 2 and 3.
        int active = scene().buildIndex();
        int previous = engine().prefs().getInt("PreviousScene");
        // Draw uniformly among the allowed indices; with too few levels drop the
        // "PreviousScene" exclusion, then the active-scene one.
        auto candidates = [&](bool skipActive, bool skipPrevious) {
            std::vector<int> out;
            for (int c = 2; c < n; ++c)
                if (!(skipActive && c == active) && !(skipPrevious && c == previous)) out.push_back(c);
            return out;
        };
        std::vector<int> allowed = candidates(true, true);
        if (allowed.empty()) allowed = candidates(true, false);
        if (allowed.empty()) allowed = candidates(false, false);
        // Reached only with two scenes, where no index from 2 up exists; level 1 then repeats.
        if (allowed.empty()) return n - 1;
        return allowed[size_t(engine().random().range(0, int(allowed.size())))];
    }
    // Loop replay with 6 scenes: count 5 leaves 0 and gives scene 5, count 6 leaves 1 and draws
    // from 2 to 4 (the upper bound is exclusive), and counts 7, 8 and 9 give scenes 2, 3 and 4.
    if (r == 0) return n - 1;
    if (r == 1) return engine().random().range(2, n - 1);
    return r;
}

void GameController::OnNextButton() {
    // Reported before the increment, so that the completion carries the same count as this level's
    // start event.
    if (auto* a = engine().service<Analytics>())
        a->progressionEvent(ProgressionStatus::Complete, std::to_string(progressedLevels));
    // Saturating: a saved count at the top of the range stays there rather than turning negative.
    currentLevel = saturatingAdd(currentLevel, 1);
    progressedLevels = saturatingAdd(progressedLevels, 1);
    SaveGameData();
    // The scene keys the next scene would write on its first frame, written now:
    // the counters and the keys reach the disk in one commit.
    const int next = nextLevel.buildIndex();
    // Without a usable load, or in the loader scene, the keys are left for LoadLevelData of the
    // scene that starts next.
    if (scene().buildIndex() != 0 && nextLevel.valid() && !nextLevel.failed() && next > 0 &&
        next < engine().sceneCount()) {
        PreferencesStore& prefs = engine().prefs();
        // Must precede the write of LastScene, whose old value it keeps: leaving scene 3 for 4
        // stores 3 here and 4 below.
        prefs.setInt("PreviousScene", prefs.getInt("LastScene", 1));
        prefs.setInt("LastScene", next);
        keysWrittenByNext = {engine().serial(), next};
    }
    LoadNextLevel();
}

void GameController::RestartLevel() {
    if (auto* a = engine().service<Analytics>())
        a->progressionEvent(ProgressionStatus::Fail, std::to_string(progressedLevels));
    CallRestart();
}

// Changes the balance in memory only. It reaches the store through SaveGameData, so a reload of
// the level before that reads the older balance back.
void GameController::IncrementMoney(int income) { currentMoney = saturatingAdd(currentMoney, income); }

void GameController::CallRestart() {
    keysWrittenByNext = {}; // a held load discarded by the restart never starts
    engine().loadScene(scene().buildIndex());
}

// Lifts the hold that LoadLevelData placed on the background load.
void GameController::LoadNextLevel() { nextLevel.setAllowSceneActivation(true); }

// Writes the counters that LoadPlayerData reads; a new counter belongs in both and in
// kSaveCounterKeys.
void GameController::SaveGameData() {
    PreferencesStore& prefs = engine().prefs();
    prefs.setInt("currentLevel", currentLevel);
    prefs.setInt("progressedLevels", progressedLevels);
    prefs.setInt("currentMoney", currentMoney);
}

// Acts on resume only. An initialised platform is activated at once; otherwise initialisation is
// requested and the callback activates it afterwards.
void GameController::onApplicationPause(bool paused) {
    if (paused) return;
    auto* social = engine().service<SocialPlatform>();
    if (!social) return;
    if (social->isInitialized()) {
        social->activateApp();
        return;
    }
    if (!socialCallback_) {
        // The callback can arrive after this controller is gone, so it holds a Ref and tests it
        // before activating.
        Ref<GameController> self(this);
        SocialPlatform* s = social;
        socialCallback_ = [self, s] {
            if (self) s->activateApp();
        };
    }
    social->init(socialCallback_);
}

} // namespace sb
