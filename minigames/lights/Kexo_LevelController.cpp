/*
 * Runs a lights level from wiring to win. On the first frame it collects the bulbs and subscribes
 * to the switches; after that a tap arrives at CheckProgress through the switch's event, and
 * CheckLightsStatus looks at the board after a delay. The win depends on the bulbs' isOn flags
 * alone, not on the levers. The switches read hasStarted to refuse presses, while won_ stops looks
 * that were already scheduled.
 */
#include "minigames/lights/Kexo_LevelController.h"

#include "behaviours/LevelOutcome.h"
#include "core/GameController.h"
#include "engine/core/Engine.h"
#include "engine/render/MaterialRef.h"
#include "feedback/Yarb_AudioManager.h"
#include "feedback/Yarb_HapticManager.h"
#include "minigames/lights/Kexo_Light.h"
#include "minigames/lights/Kexo_Switch.h"
#include "ui/UIController.h"

namespace sb {

SB_REGISTER(Kexo_LevelController, Behaviour) {
    t.field("hasStarted", &Kexo_LevelController::hasStarted, "taps are accepted while true; cleared by the win")
        .field("wallMat", &Kexo_LevelController::wallMat, "the room's walls; \"_BaseColor\" set on data load")
        .field("wallColors", &Kexo_LevelController::wallColors, "drawn from once every level has been passed")
        .field("defaultWallColor", &Kexo_LevelController::defaultWallColor, "wall colour until then")
        .field("confettiHolder", &Kexo_LevelController::confettiHolder,
               "inactive holder of the win confetti, shown on the win")
        .field("switchSound", &Kexo_LevelController::switchSound, "played on every tap of a switch")
        .field("bulbSound", &Kexo_LevelController::bulbSound, "played when a tap lights more bulbs than before")
        .op("GetSceneReferences", &Kexo_LevelController::GetSceneReferences)
        .op("RandomizeBG", &Kexo_LevelController::RandomizeBG)
        .op("CheckProgress", &Kexo_LevelController::CheckProgress)
        .op("CheckLightsStatus", &Kexo_LevelController::CheckLightsStatus);
}

void Kexo_LevelController::onCreate() {
    ui = scene().findObjectOfType<UIController>();
    gc = scene().findObjectOfType<GameController>();
    haptic = scene().findObjectOfType<Yarb_HapticManager>();
    audio = scene().findObjectOfType<Yarb_AudioManager>();
    if (!ui) fieldError("ui", "no UIController in the scene; the win shows no level-complete screen");
    if (!gc) fieldError("gc", "no GameController in the scene; the walls keep their colour");
    if (!haptic) fieldError("haptic", "no Yarb_HapticManager in the scene; the win plays no haptic");
}

void Kexo_LevelController::onStart() {
    if (GameController* g = gc.get()) {
        Ref<Kexo_LevelController> self(this);
        // The listener resolves its Ref on every call, so a data load raised after this controller
        // is gone does nothing.
        g->onDataLoaded.addListener([self] {
            if (Kexo_LevelController* lc = self.get()) lc->RandomizeBG();
        });
    }
    GetSceneReferences();
}

void Kexo_LevelController::GetSceneReferences() {
    lights.clear();
    for (Kexo_Light* l : scene().findObjectsOfType<Kexo_Light>()) lights.emplace_back(l);
    switches.clear();
    for (Kexo_Switch* s : scene().findObjectsOfType<Kexo_Switch>()) switches.emplace_back(s);
    // Baseline for the chime: with 2 bulbs lit by the scene, the first look needs at least 3 to
    // chime. The bulbs' start-up display does not change isOn, so their start order does not
    // matter here.
    litCount_ = countLit();
    Ref<Kexo_LevelController> self(this);
    for (const Ref<Kexo_Switch>& s : switches)
        s->onToggleSwitch.addListener([self] {
            if (Kexo_LevelController* lc = self.get()) lc->CheckProgress();
        });
}

void Kexo_LevelController::RandomizeBG() {
    GameController* g = gc.get();
    if (!g) return;
    MaterialRef* wall = wallMat.get();
    if (!wall) {
        fieldError("wallMat", "no wall material is set; the walls keep their colour");
        return;
    }
    // With 10 scenes the test is progressedLevels > 9: 10 draws a random colour, 9 still gets the
    // default.
    bool everyLevelPassed = g->progressedLevels > engine().sceneCount() - 1;
    if (everyLevelPassed && !wallColors.empty()) {
        wall->setColor("_BaseColor", wallColors[size_t(engine().random().range(0, int(wallColors.size())))]);
        return;
    }
    if (everyLevelPassed) fieldError("wallColors", "the list is empty; the walls keep the default colour");
    wall->setColor("_BaseColor", defaultWallColor);
}

int Kexo_LevelController::countLit() const {
    int n = 0;
    for (const Ref<Kexo_Light>& l : lights)
        if (const Kexo_Light* light = l.get()) n += light->isOn;
    return n;
}

void Kexo_LevelController::CheckProgress() {
    if (Yarb_AudioManager* a = audio.get(); a && hasStarted && !switchSound.empty()) a->PlayEffect(switchSound, 1);
    // The bulbs flip as listeners of the same event, so a look taken here could see a half-changed
    // board. Taps at 0 s and 0.05 s are looked at after 0.1 s and 0.15 s; both looks see both
    // taps, so a board solved by the first and spoiled by the second is no win.
    invoke("CheckLightsStatus", kCheckDelay);
}

void Kexo_LevelController::CheckLightsStatus() {
    // Two taps less than kCheckDelay apart schedule two looks at the same lit board:
    // the win is reported once.
    if (won_) return;
    // The click, then the bulbs the tap lit chime as the board is looked at.
    const int lit = countLit();
    // Totals are compared, not single bulbs: one bulb on and another off leaves 2 at 2 and stays
    // silent. The stored count follows falls too, so 3, then 1, then 2 chimes on the last step.
    if (Yarb_AudioManager* a = audio.get(); a && lit > litCount_ && !bulbSound.empty()) a->PlayEffect(bulbSound, 0.8f);
    litCount_ = lit;
    // One dark bulb ends the look. A bulb that is gone does not hold the win back, and an empty
    // list goes straight on to it.
    for (const Ref<Kexo_Light>& l : lights) {
        Kexo_Light* light = l.get();
        if (light && !light->isOn) return;
    }
    won_ = true;
    hasStarted = false;
    if (Yarb_HapticManager* h = haptic.get()) h->PlayPreset(HapticPreset::RigidImpact);
    if (SceneObject* c = confettiHolder.get()) c->setActive(true);
    else fieldErrorOnce("confettiHolder", "no confetti object is set; the win shows none");
    // The shared outcome awards the money and plays the win's sound; a board
    // without one still shows its stars.
    if (LevelOutcome* outcome = LevelOutcome::of(scene())) outcome->Win();
    else if (UIController* u = ui.get()) u->ActivateLevelComplete(true, 3);
}

} // namespace sb
