/*
 * Shows how far the loader scene's background load has come, or why it was refused. Every update
 * reads the state of the GameController's nextLevel: a failed load switches to the headline, the
 * engine's reason and the way-on button, otherwise the bar and the moving dots are refreshed.
 * onStart hides the button, which then appears on failure, and its press runs LoadNextThatLoads to
 * pick another level.
 */
#include "ui/LoadingScreen.h"

#include "core/GameController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

#include <algorithm>
#include <cmath>

namespace sb {

SB_REGISTER(LoadingScreen, Behaviour) {
    t.field("fill", &LoadingScreen::fill, "fill amount follows the load (0.9 counts as full)")
        .field("label", &LoadingScreen::label, "\"LOADING\", with dots that move; the failure's headline")
        .field("message", &LoadingScreen::message, "why the last scene load was refused, if one was")
        .field("wayOn", &LoadingScreen::wayOn, "button shown when the level cannot load; bound to LoadNextThatLoads")
        .op("LoadNextThatLoads", &LoadingScreen::LoadNextThatLoads);
}

void LoadingScreen::onStart() {
    if (SceneObject* w = wayOn.get()) w->setActive(false);
}

bool LoadingScreen::loadFailed() const {
    GameController* gc = GameController::Instance.get();
    return gc && gc->nextLevel.failed();
}

void LoadingScreen::onUpdate() {
    if (loadFailed()) {
        // A bar that never fills tells the player nothing; say it, and offer a way on.
        if (UiText* l = label.get()) l->text = "THIS LEVEL COULD NOT BE LOADED";
        if (UiText* m = message.get()) m->text = engine().lastLoadError();
        if (SceneObject* w = wayOn.get()) {
            if (!w->isActiveSelf()) w->setActive(true);
        } else {
            fieldErrorOnce("wayOn", "not set; a level that cannot load leaves the player no way on");
        }
        return;
    }
    // Stays 0 without a controller or a valid load, so the bar moves back towards empty. A load at
    // 0.45 gives 0.45 / 0.9, half a bar.
    float progress = 0;
    if (GameController* gc = GameController::Instance.get())
        if (gc->nextLevel.valid()) progress = clamp01(gc->nextLevel.progress() / 0.9f);
    // Ease towards the load's progress so that the bar moves rather than jumps.
    shown_ = moveTowards(shown_, progress, time().unscaledDeltaTime * 3);
    if (UiImage* f = fill.get()) f->fillAmount = shown_;
    if (UiText* l = label.get()) {
        static const char* dots[] = {"LOADING", "LOADING.", "LOADING..", "LOADING..."};
        // Unscaled time advances the text three times a second; at 1.5 s, 4.5 mod 4 is 0.5, which
        // picks index 0.
        l->text = dots[int(std::fmod(time().unscaledTime * 3, 4.0))];
    }
    if (UiText* m = message.get()) m->text = engine().lastLoadError();
}

void LoadingScreen::LoadNextThatLoads() {
    GameController* gc = GameController::Instance.get();
    const int n = engine().sceneCount();
    const int from = gc && gc->nextLevel.valid() ? gc->nextLevel.buildIndex() : 0;
    if (n < 2) return;
    const std::vector<int>& broken = engine().brokenScenes();
    // Levels are 1..n-1; start right after the refused one and wrap round.
    const int base = from >= 1 ? from - 1 : n - 2;
    for (int step = 1; step < n; ++step) {
        // With n = 5 and level 2 refused, base is 1 and the steps try 3, 4, 1 and lastly 2. With
        // no refused level known, base is 3 and the first try is level 1.
        const int i = 1 + (base + step) % (n - 1);
        if (std::find(broken.begin(), broken.end(), i) != broken.end()) continue;
        engine().loadScene(i);
        return;
    }
    // Reached when every level is in the broken list, so the button has nowhere to lead.
    if (SceneObject* w = wayOn.get()) w->setActive(false);
    Log::error("no level of the build list can be loaded");
}

} // namespace sb
