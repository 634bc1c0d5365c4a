/*
 * Turns the first Win or Lose into its consequences in two stages. Within the call itself the
 * decision is latched and traced, a win is paid, the haptic and sound are played and the bound
 * events run. A coroutine then waits out the delay and drives the panels through the UIController.
 * The managers are looked up once in onCreate and tested again at each use, so a scene that lacks
 * one loses only that part.
 */
#include "behaviours/LevelOutcome.h"

#include "core/GameController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "feedback/Yarb_AudioManager.h"
#include "feedback/Yarb_HapticManager.h"
#include "ui/UIController.h"

#include <algorithm>

namespace sb {

SB_REGISTER(LevelOutcome, Behaviour) {
    t.field("money", &LevelOutcome::money, atLeast(0), "awarded on a win (counted up on the money panel)")
        .field("starsPanel", &LevelOutcome::starsPanel, "win shows the stars panel (else the score panel)")
        .field("stars", &LevelOutcome::stars, between(0, 3), "stars revealed on a win, 0..3")
        .field("winDelay", &LevelOutcome::winDelay, "game seconds from the win to its panel")
        .field("loseDelay", &LevelOutcome::loseDelay, "game seconds from the loss to its panel (a beat to see it)")
        .field("cashIcons", &LevelOutcome::cashIcons, "flying cash icons on a win")
        .field("cashFrom", &LevelOutcome::cashFrom, "where the icons fly from, fractions of the screen (x, y)")
        .field("cashTo", &LevelOutcome::cashTo, "where they fly without a money counter, fractions of the screen")
        .field("winPreset", &LevelOutcome::winPreset, "played at the win")
        .field("losePreset", &LevelOutcome::losePreset, "played at the loss")
        .field("winSound", &LevelOutcome::winSound, "played at the win")
        .field("loseSound", &LevelOutcome::loseSound, "played at the loss")
        .field("volume", &LevelOutcome::volume, between(0, 1), "of both sounds, 0..1")
        .field("onWin", &LevelOutcome::onWin, "raised at the win, before its panel")
        .field("onLose", &LevelOutcome::onLose, "raised at the loss, before its panel")
        .op("Win", &LevelOutcome::Win)
        .op("Lose", &LevelOutcome::Lose)
        .op("AddMoney", &LevelOutcome::AddMoney);
}

void LevelOutcome::onCreate() {
    gc_ = scene().findObjectOfType<GameController>();
    ui_ = scene().findObjectOfType<UIController>();
    startTime = time().time;
    haptics_ = scene().findObjectOfType<Yarb_HapticManager>();
    audio_ = scene().findObjectOfType<Yarb_AudioManager>();
    if (!ui_) fieldError("ui", "the scene has no UIController (the game root): the outcome shows no panel");
    if (stars < 0 || stars > 3) {
        fieldError("stars", "must be 0..3; clamped");
        stars = std::clamp(stars, 0, 3);
    }
    if (money < 0) {
        fieldError("money", "must not be negative; no money is awarded");
        money = 0;
    }
}

LevelOutcome* LevelOutcome::of(Scene& scene) { return scene.findObjectOfType<LevelOutcome>(true); }

// The two halves are independent: with an empty clip or no audio manager the haptic still plays,
// and the other way round.
void LevelOutcome::feedback(HapticPreset preset, const SoundClip& clip) {
    if (Yarb_HapticManager* h = haptics_.get()) h->PlayPreset(preset);
    if (Yarb_AudioManager* a = audio_.get(); a && !clip.empty()) a->PlayEffect(clip, volume);
}

void LevelOutcome::traceOutcome(const char* event) const {
    Trace::emit(event,
                {{"index", scene().buildIndex()}, {"scene", scene().name()}, {"levelTime", time().time - startTime}});
}

void LevelOutcome::Win() {
    if (decided) return;
    // Latched before anything is raised, so an onWin handler that calls Win, Lose or AddMoney
    // returns at once and the award cannot change before showWin reads it.
    decided = won = true;
    traceOutcome("level_won");
    if (money > 0) {
        if (GameController* g = gc_.get()) {
            g->IncrementMoney(money);
            Trace::emit("money_awarded", {{"amount", money}, {"balance", g->currentMoney}});
        } else {
            fieldError("money", "the scene has no GameController (the game root): the award goes nowhere");
        }
    }
    feedback(winPreset, winSound);
    onWin.invoke();
    startSequence(showWin());
}

void LevelOutcome::AddMoney(int amount) {
    if (decided) return;
    // Clamped at zero: with money at 100, AddMoney(-150) leaves 0, and a later AddMoney(20) gives
    // 20, not -30.
    money = std::max(0, money + amount);
}

void LevelOutcome::Lose() {
    if (decided) return;
    // won stays false here, which is what tells a loss from a win once decided is set.
    decided = true;
    traceOutcome("level_lost");
    feedback(losePreset, loseSound);
    onLose.invoke();
    startSequence(showLoss());
}

Task LevelOutcome::showWin() {
    if (winDelay > 0) co_await WaitSeconds{winDelay};
    // Fetched after the wait, not before it, because the controller may have gone during the
    // delay.
    UIController* u = ui_.get();
    if (!u) co_return;
    u->ActivateLevelComplete(starsPanel, stars);
    if (money <= 0) co_return;
    // The award is in the balance since the win: the counter over the panel only
    // shows it counting up, and the icons fly to it meanwhile, wherever the layout put it.
    if (u->totalMoneyPanel) u->ActivateTotalMoneyPanel();
    // Started on the controller and not awaited, so the count-up runs while this coroutine goes on
    // to launch the icons.
    u->startSequence(u->ShowMoneyCountUp(money, 0.3f));
    const Vec2 screen = engine().screenSize();
    // Fractions become screen coordinates: with a screenSize of 720 by 1280, the default cashFrom
    // gives 360, 640.
    const Vec3 from{cashFrom.x * screen.x, cashFrom.y * screen.y, 0};
    Vec3 to{cashTo.x * screen.x, cashTo.y * screen.y, 0};
    if (UiText* counter = u->totalMoneyTxt.get())
        if (UiRect* r = counter->object().getComponent<UiRect>()) to = r->position();
    // The bills shown add up to the award: the remainder goes to the first ones, and
    // an award smaller than the number of icons flies as that many single bills.
    const int icons = std::min(std::max(0, cashIcons), money);
    for (int i = 0; i < icons; ++i) {
        // Fetched again for each icon, since the wait at the end of the previous pass lets other
        // code remove the controller.
        u = ui_.get();
        if (!u) co_return;
        // For an award of 100 and 6 icons, 100 / 6 is 16 with 4 left over: four bills of 17 and
        // two of 16, 68 + 32 = 100.
        const int bill = money / icons + (i < money % icons ? 1 : 0);
        u->startSequence(u->SpawnPositiveCash(bill, from, to, 1.5f));
        // Spaces the launches out: the sixth icon leaves about 0.4 s after the first, while
        // earlier ones may still be flying.
        co_await WaitSeconds{0.08f};
    }
}

Task LevelOutcome::showLoss() {
    if (loseDelay > 0) co_await WaitSeconds{loseDelay};
    if (UIController* u = ui_.get()) u->ActivateGameOverPanel();
}

} // namespace sb
