/*
 * Switches the game's interface panels, pauses play behind the settings, and runs the timed reward
 * effects: the star reveal, flying cash, praise texts and the money count. Scene data supplies the
 * panels and templates, while onCreate finds the managers through the object hierarchy. The timed
 * effects are coroutines that look their Refs up again after a wait, because an object may be gone
 * by then. Cash icons and praise texts share one holder, whose child count limits some of the
 * spawns. settingsDuringPlay links opening the settings to closing them, and decides whether play
 * resumes or the start screen returns.
 */
#include "ui/UIController.h"

#include "core/GameController.h"
#include "core/GameManager.h"
#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "feedback/Yarb_AudioManager.h"

#include <cmath>

namespace sb {

// ActivateLevelComplete is overloaded, so its entry needs the cast to choose a form; scene events
// get the one without arguments, which opens the stars panel with three stars.
SB_REGISTER(UIController, Behaviour) {
    t.field("levelCompleteScorePanel", &UIController::levelCompleteScorePanel,
            "level complete without stars (race result)")
        .field("levelCompleteStarsPanel", &UIController::levelCompleteStarsPanel, "level complete with stars")
        .field("gameOverPanel", &UIController::gameOverPanel, "game-over panel")
        .field("hudPanel", &UIController::hudPanel, "normal HUD")
        .field("hudBonusPanel", &UIController::hudBonusPanel, "HUD of a bonus level")
        .field("startPanel", &UIController::startPanel, "start screen")
        .field("fadePanel", &UIController::fadePanel, "full-screen fade overlay")
        .field("settingsPanel", &UIController::settingsPanel, "settings panel")
        .field("tapToStartTxt", &UIController::tapToStartTxt, "tap-to-start element of the start screen")
        .field("tutorialPanel", &UIController::tutorialPanel, "tutorial panel")
        .field("expressionTxtPositive", &UIController::expressionTxtPositive, "template of a praise text")
        .field("expressionStaticTxt", &UIController::expressionStaticTxt, "template of a static praise text")
        .field("cashExpression", &UIController::cashExpression, "template of a flying cash icon")
        .field("expressionStaticHolder", &UIController::expressionStaticHolder, "parent of praise texts and cash icons")
        .field("expressionTextsPositive", &UIController::expressionTextsPositive, "praise words")
        .field("expressionTextsNegative", &UIController::expressionTextsNegative, "negative words")
        .field("expressionPerfectTexts", &UIController::expressionPerfectTexts, "words of a \"perfect\" streak")
        .field("expressionColors", &UIController::expressionColors, "praise colours")
        .field("expressionPerfectColors", &UIController::expressionPerfectColors, "colours of a \"perfect\" streak")
        .field("levelText", &UIController::levelText, "\"LEVEL n\" on the HUD")
        .field("levelCompleteText", &UIController::levelCompleteText, "text of the level-complete panel")
        .field("progressBarFill", &UIController::progressBarFill, "race progress")
        .field("positionText", &UIController::positionText, "race place")
        .field("countdownTxt", &UIController::countdownTxt, "race countdown")
        .field("currentScoreTxt", &UIController::currentScoreTxt, "score text")
        .field("highScoreTxt", &UIController::highScoreTxt, "result text of the score panel")
        .field("rewardPointsTxt", &UIController::rewardPointsTxt, "reward text")
        .field("newHighScoreSign", &UIController::newHighScoreSign, "new-record sign")
        .field("endStarsHolder", &UIController::endStarsHolder, "three star slots; child 1 of each is its filled star")
        .field("totalMoneyTxt", &UIController::totalMoneyTxt, "money balance")
        .field("incomeMoneyTxt", &UIController::incomeMoneyTxt, "income text")
        .field("totalMoneyPanel", &UIController::totalMoneyPanel, "panel of the money balance")
        .field("guideBtn", &UIController::guideBtn, "guide button, with an AnimController")
        .field("gdprBtn", &UIController::gdprBtn, "privacy-consent button")
        .field("vibrationBtn", &UIController::vibrationBtn, "child 1 is its \"off\" marker")
        .field("sfxBtn", &UIController::sfxBtn, "child 1 is its \"off\" marker")
        .field("confettiBurst", &UIController::confettiBurst, "played when the stars panel opens")
        .field("onStartScreenDisabled", &UIController::onStartScreenDisabled,
               "raised when the start screen is dismissed")
        .field("bobCurve", &UIController::bobCurve, "blend of the scale pulse over 0..1")
        .op("UpdateLevelStats", &UIController::UpdateLevelStats)
        .op("ActivateStartScreen", &UIController::ActivateStartScreen)
        .op("DeactivateStartPanel", &UIController::DeactivateStartPanel)
        .op("ActivateSettingsPanel", &UIController::ActivateSettingsPanel)
        .op("DeactivateSettingsPanel", &UIController::DeactivateSettingsPanel)
        .op("OnSFXButton", &UIController::OnSFXButton)
        .op("OnVibrateButton", &UIController::OnVibrateButton)
        .op("CheckGDPR", &UIController::CheckGDPR)
        .op("ShowGDPR", &UIController::ShowGDPR)
        .op("ActivateGuideButton", &UIController::ActivateGuideButton)
        .op("ActivateFadeScreen", &UIController::ActivateFadeScreen)
        .op("ActivateTotalMoneyPanel", &UIController::ActivateTotalMoneyPanel)
        .op("ActivateGameOverPanel", &UIController::ActivateGameOverPanel)
        .op("ActivateLevelComplete", static_cast<void (UIController::*)()>(&UIController::ActivateLevelComplete))
        .op("IncrementMoney", &UIController::IncrementMoney)
        .op("SpawnExpressionPositive", &UIController::SpawnExpressionPositive)
        .op("SpawnExpressionNegative", &UIController::SpawnExpressionNegative)
        .op("SpawnStaticExpressionPositive", &UIController::SpawnStaticExpressionPositive);
}

// The controller is searched for below the manager, so without a manager gc is not set here and
// the money and level methods report it. The event list is emptied at the end, so listeners have
// to be added after this call to be kept.
void UIController::onCreate() {
    manager = object().getComponentInParent<GameManager>();
    if (GameManager* m = manager.get()) gc = m->object().getComponentInChildren<GameController>();
    audioManager = transform().root()->object().getComponentInChildren<Yarb_AudioManager>();
    onStartScreenDisabled = EventList{};
}

// --- panels -------------------------------------------------------------------------

bool UIController::visible(const Ref<SceneObject>& panel) const {
    // An unset or vanished panel counts as not visible. Callers rely on this: after a true result
    // they use the Ref without another null check.
    SceneObject* p = panel.get();
    return p && p->isVisible();
}

// A missing panel is reported under its field name but does not stop the caller, so
// DeactivateStartPanel still brings up the HUD and raises its event. Use it for panels that must
// be set; optional ones are tested directly.
void UIController::show(const Ref<SceneObject>& panel, const char* field, bool on) {
    if (SceneObject* p = panel.get()) p->setActive(on);
    else fieldError(field, "no panel is set");
}

void UIController::UpdateLevelStats() {
    GameController* g = gc.get();
    if (!g) {
        fieldError("gc", "no GameController below the game root");
        return;
    }
    if (UiText* t = levelText.get()) t->text = "LEVEL " + std::to_string(g->currentLevel);
    if (UiText* t = totalMoneyTxt.get()) t->text = std::to_string(g->currentMoney);
}

void UIController::ActivateStartScreen() {
    // Returning when the panel is already visible also leaves the HUD as it is.
    if (!startPanel || visible(startPanel)) return;
    show(startPanel, "startPanel", true);
    if (visible(hudPanel)) hudPanel->setActive(false);
}

void UIController::DeactivateStartPanel() {
    show(startPanel, "startPanel", false);
    GameManager* m = manager.get();
    // Without a manager the level counts as a normal one and gets the normal HUD.
    if (m && m->isBonus) {
        if (hudBonusPanel) hudBonusPanel->setActive(true);
    } else if (hudPanel) {
        hudPanel->setActive(true);
    }
    // Raised last, so listeners find the start panel already switched off and the HUD switched on.
    onStartScreenDisabled.invoke();
}

void UIController::onUpdate() {
    if (!input().keyDown("Escape")) return;
    if (visible(settingsPanel)) {
        // The return below matters: closing can bring the start screen back, and the check further
        // down would then reopen the settings on the same key press.
        DeactivateSettingsPanel();
        return;
    }
    // Over a result panel there is nothing to pause; its own buttons lead on.
    const bool decided = visible(gameOverPanel) || visible(levelCompleteScorePanel) || visible(levelCompleteStarsPanel);
    if (!decided && (visible(startPanel) || visible(hudPanel) || visible(hudBonusPanel))) ActivateSettingsPanel();
}

void UIController::onDestroy() {
    // The pause is held by the engine, not by this object, so it would outlast the controller if
    // the level went away with the settings open. It is lifted here just when this controller set
    // it.
    if (settingsDuringPlay) engine().setGamePaused(false);
}

void UIController::ActivateSettingsPanel() {
    if (visible(settingsPanel)) return;
    // Read before the start panel is hidden on the next line; asked afterwards, the answer would
    // be false and the settings would pause the engine as if opened during play.
    const bool fromStart = visible(startPanel);
    if (fromStart) startPanel->setActive(false);
    if (!fromStart && !settingsDuringPlay) {
        // The level waits while the player is in the settings.
        settingsDuringPlay = true;
        engine().setGamePaused(true);
    }
    show(sfxBtn, "sfxBtn", true);
    show(settingsPanel, "settingsPanel", true);
}

void UIController::DeactivateSettingsPanel() {
    // The flag tells where the settings were opened from. If it is clear, they came from the start
    // screen, which ActivateSettingsPanel hid and which has to be shown again.
    if (settingsDuringPlay) {
        // Back to play, not to the start screen.
        settingsDuringPlay = false;
        engine().setGamePaused(false);
    } else if (!visible(startPanel)) {
        show(startPanel, "startPanel", true);
    }
    show(settingsPanel, "settingsPanel", false);
}

void UIController::OnSFXButton() {
    if (GameManager* m = manager.get()) m->ToggleSFX();
}

void UIController::OnVibrateButton() {
    if (GameManager* m = manager.get()) m->ToggleVibrations();
}

void UIController::CheckGDPR() {}
void UIController::ShowGDPR() {}

void UIController::ActivateGuideButton() {
    // The flag is never cleared here, so the guide button is offered once in this controller's
    // lifetime, however often the event arrives.
    if (hasGuideAppeared) return;
    hasGuideAppeared = true;
    show(guideBtn, "guideBtn", true);
    startSequence(DeactivateGuideButton(10));
}

Task UIController::DeactivateGuideButton(float delay) {
    // Ends at once if the button did not come up, for instance because show found none set.
    if (!visible(guideBtn)) co_return;
    co_await WaitSeconds{delay};
    // The button may have gone with its panel meanwhile: check again after every wait.
    if (SceneObject* b = guideBtn.get())
        if (AnimController* a = b->getComponent<AnimController>()) a->play("Yarb_Guide_Close");
    // Leaves the closing animation half a second to play before the button is switched off.
    co_await WaitSeconds{0.5f};
    if (SceneObject* b = guideBtn.get()) b->setActive(false);
}

void UIController::ActivateFadeScreen() { show(fadePanel, "fadePanel", true); }
void UIController::ActivateTotalMoneyPanel() { show(totalMoneyPanel, "totalMoneyPanel", true); }

void UIController::ActivateGameOverPanel() {
    if (visible(hudPanel)) hudPanel->setActive(false);
    show(gameOverPanel, "gameOverPanel", true);
}

void UIController::ActivateLevelComplete() { ActivateLevelComplete(true, 3); }

// `stars` matters for the stars panel alone; the score panel opens without any sequence.
void UIController::ActivateLevelComplete(bool starsPanel, int stars) {
    if (visible(hudPanel)) hudPanel->setActive(false);
    if (!starsPanel) {
        show(levelCompleteScorePanel, "levelCompleteScorePanel", true);
        return;
    }
    show(levelCompleteStarsPanel, "levelCompleteStarsPanel", true);
    startSequence(UpdateLevelCompleteScreen(stars));
}

// The confetti plays at once, whatever the star count. The first star appears after 0.5 s and the
// others 0.2 s apart: with stars = 2 they come at 0.5 s and 0.7 s, and the pass for i = 2 ends the
// sequence because 2 < 3. Zero or less reveals none, and anything above three acts as three.
Task UIController::UpdateLevelCompleteScreen(int stars) {
    if (ParticleEmitter* p = confettiBurst.get()) p->play();
    else fieldError("confettiBurst", "no particle emitter is set");
    co_await WaitSeconds{0.5f};
    for (int i = 0; i < 3; ++i) {
        if (stars < i + 1) co_return;
        // Looked up afresh on each pass, since the panel may have been destroyed during the wait.
        SceneTransform* holder = endStarsHolder.get();
        SceneTransform* slot = holder ? holder->child(i) : nullptr;
        SceneTransform* star = slot ? slot->child(1) : nullptr;
        if (!star) {
            fieldError("endStarsHolder", "star slot " + std::to_string(i) + " or its filled star (child 1) is missing");
            co_return;
        }
        star->object().setActive(true);
        co_await WaitSeconds{0.2f};
    }
}

// --- rewards ------------------------------------------------------------------------

void UIController::IncrementMoney(int income) {
    GameController* g = gc.get();
    if (!g) {
        fieldError("gc", "no GameController below the game root");
        return;
    }
    g->IncrementMoney(income);
    // The text is read back from the controller after the change, so it shows the balance the
    // controller holds rather than a sum made here.
    if (UiText* t = totalMoneyTxt.get()) t->text = std::to_string(g->currentMoney);
}

Task UIController::UpdateTotalMoney(int income, float delay) { return countMoney(income, delay, true); }

Task UIController::ShowMoneyCountUp(int income, float delay) { return countMoney(income, delay, false); }

// `add`: the count shows balance + income and adds the income at its end. Otherwise
// the income is in the balance already: the count shows (balance − income) + income.
Task UIController::countMoney(int income, float delay, bool add) {
    // With a balance of 500 and an income of 100, adding counts from 500 to 600; with the income
    // already paid in, it counts from 400 to 500.
    const int before = add ? 0 : income;
    co_await WaitSeconds{delay};
    float t = 0;
    // The larger size marks the running count; it goes back to 60 with the final amount.
    if (UiText* txt = totalMoneyTxt.get()) txt->fontSize = 70;
    // Runs for about one second of scaled time and slows towards the end. Halfway, the sine of 45
    // degrees is 0.707, so an income of 100 added to 500 already shows 570.
    while (t < 1) {
        t += time().deltaTime;
        // The last step can pass 1 by a rounding error, and the sine falls again
        // past 90 degrees: the count would drop back by one for a frame.
        float f = clamp01(std::sin(clamp01(t) * 90.0f * 0.017453292f));
        GameController* g = gc.get();
        UiText* txt = totalMoneyTxt.get();
        if (!g || !txt) co_return;
        // Worked out in double because float cannot hold every whole number above 16,777,216, and
        // a large balance would show wrong units.
        int shown = int(double(g->currentMoney) - double(before) + double(income) * double(f));
        txt->text = std::to_string(shown);
        co_await WaitFrame{};
    }
    GameController* g = gc.get();
    if (!g) co_return;
    if (UiText* txt = totalMoneyTxt.get()) {
        txt->fontSize = 60;
        // The income is not in the balance yet when `add` is set, so the final text makes the sum
        // itself, held at the type's limit instead of wrapping.
        txt->text = std::to_string(add ? saturatingAdd(g->currentMoney, income) : g->currentMoney);
    }
    // Paid in after the loop on purpose: the loop reads currentMoney every frame, so an earlier
    // payment would be counted twice on the screen.
    if (add) g->IncrementMoney(income);
    // Keeps the sequence alive for one more second, so whatever awaits it goes on only after the
    // final amount has been up for that long.
    co_await WaitSeconds{1};
}

// Returns null once the missing holder or template has been reported, so callers just stop. The
// copy becomes a child of the holder and so counts towards the limits that flyCash and
// SpawnExpressionPositive check.
SceneObject* UIController::spawnInHolder(const Ref<SceneObject>& templ, const char* field) {
    SceneTransform* holder = expressionStaticHolder.get();
    if (!holder) {
        fieldError("expressionStaticHolder", "no holder is set");
        return nullptr;
    }
    SceneObject* t = templ.get();
    if (!t) {
        fieldError(field, "no template is set");
        return nullptr;
    }
    return scene().instantiate(*t, holder);
}

void UIController::setText(SceneObject& o, const char* field, const std::string& text, const ColorRgba* color) {
    UiText* t = o.getComponentInChildren<UiText>(true);
    if (!t) {
        fieldError(field, "the copy \"" + o.path() + "\" has no UiText; no text is shown");
        return;
    }
    t->text = text;
    // A null colour keeps the one the template was made with, as gains in flyCash do.
    if (color) t->color = *color;
}

namespace {
// Interface elements are placed by their rect's pivot on the screen; other objects by their transform.
void placeAt(SceneObject& o, Vec3 p) {
    if (UiRect* r = o.getComponent<UiRect>()) r->setPosition(p);
    else o.transform().setPosition(p);
}
} // namespace

// Moves one cash icon from start to end and destroys it. `speed` is the inverse of the flight
// time, so 2 takes half a second; it must be above zero, or t never reaches 1 and the icon stays.
Task UIController::flyCash(int amount, Vec3 startPos, Vec3 endPos, float speed, bool negative) {
    SceneTransform* holder = expressionStaticHolder.get();
    if (!holder) {
        fieldError("expressionStaticHolder", "no holder is set");
        co_return;
    }
    // Counts everything in the holder, praise texts included. A loss is dropped once three
    // children are there, a gain once there are ten, so bursts of pickups do not flood the screen.
    if (holder->childCount() > (negative ? 2 : 9)) co_return;
    SceneObject* made = spawnInHolder(cashExpression, "cashExpression");
    if (!made) co_return;
    // The raw pointer is good just until the first wait; from then on the loop goes through this
    // Ref, which tells whether the copy still exists.
    Ref<SceneObject> copy(made);
    placeAt(*made, startPos);
    const ColorRgba red{1, 0, 0, 1};
    setText(*made, "cashExpression", "$" + std::to_string(amount), negative ? &red : nullptr);
    float t = 0;
    for (;;) {
        SceneObject* c = copy.get();
        if (!c) co_return;
        // Tested before t advances, so the step that reaches the end position still gets its frame
        // and the copy is destroyed on the next one.
        if (t >= 1) {
            scene().destroy(c);
            co_return;
        }
        t += time().deltaTime * speed;
        float tc = clamp01(t);
        placeAt(*c, Vec3::lerp(startPos, endPos, tc));
        // Grows from 0.5 towards 1 in the first half, then shrinks from 0.75 to nothing: tc = 0.25
        // gives 0.75, tc = 0.75 gives 0.375 and tc = 1 gives 0.
        float s = tc < 0.5f ? 0.5f + tc : 1.5f * (1 - tc);
        c->transform().setLocalScale({s, s, s});
        co_await WaitFrame{};
    }
}

Task UIController::SpawnPositiveCash(int amount, Vec3 startPos, Vec3 endPos, float mult) {
    return flyCash(amount, startPos, endPos, mult, false);
}

// Losses fly at a fixed speed of 2, half a second, and are written in red.
Task UIController::SpawnNegativeCash(int amount, Vec3 startPos, Vec3 endPos) {
    return flyCash(amount, startPos, endPos, 2, true);
}

void UIController::SpawnExpressionPositive() {
    SceneTransform* holder = expressionStaticHolder.get();
    // Any child blocks a new word, a flying cash icon as well as an earlier praise text, so praise
    // does not pile up.
    if (holder && holder->childCount() > 0) return;
    if (expressionTextsPositive.empty() || expressionColors.empty()) {
        fieldError(expressionTextsPositive.empty() ? "expressionTextsPositive" : "expressionColors",
                   "the list is empty");
        return;
    }
    SceneObject* copy = spawnInHolder(expressionTxtPositive, "expressionTxtPositive");
    if (!copy) return;
    Random& r = engine().random();
    const std::string& word = expressionTextsPositive[size_t(r.range(0, int(expressionTextsPositive.size())))];
    // The last colour is kept for other uses: draw from all but it.
    ColorRgba color = expressionColors[size_t(r.range(0, int(expressionColors.size()) - 1))];
    setText(*copy, "expressionTxtPositive", word, &color);
}

void UIController::SpawnExpressionNegative() {
    if (expressionTextsNegative.empty()) {
        fieldError("expressionTextsNegative", "the list is empty");
        return;
    }
    // Uses the praise template too and tells the words apart by the red colour. Unlike
    // SpawnExpressionPositive it does not wait for the holder to be empty.
    SceneObject* copy = spawnInHolder(expressionTxtPositive, "expressionTxtPositive");
    if (!copy) return;
    const std::string& word =
        expressionTextsNegative[size_t(engine().random().range(0, int(expressionTextsNegative.size())))];
    const ColorRgba red{1, 0, 0, 1};
    setText(*copy, "expressionTxtPositive", word, &red);
}

void UIController::SpawnStaticExpressionPositive(bool isPerfect) {
    const auto& words = isPerfect ? expressionPerfectTexts : expressionTextsPositive;
    const auto& colors = isPerfect ? expressionPerfectColors : expressionColors;
    if (words.empty() || colors.empty()) {
        fieldError(words.empty() ? (isPerfect ? "expressionPerfectTexts" : "expressionTextsPositive")
                                 : (isPerfect ? "expressionPerfectColors" : "expressionColors"),
                   "the list is empty");
        return;
    }
    SceneObject* copy = spawnInHolder(expressionStaticTxt, "expressionStaticTxt");
    if (!copy) return;
    if (isPerfect) {
        // A streak walks through the words in list order and stays on the last one: with three
        // words, a counter of 5 gives index 2. Words and colours are limited separately, so the
        // two lists may differ in length.
        size_t wi = size_t(std::max(0, std::min(perfectCounter, int(words.size()) - 1)));
        size_t ci = size_t(std::max(0, std::min(perfectCounter, int(colors.size()) - 1)));
        setText(*copy, "expressionStaticTxt", words[wi], &colors[ci]);
        perfectCounter += 1;
        if (AnimController* a = copy->getComponentInChildren<AnimController>(true)) a->play("ExpStatic_AppearPerfect");
    } else {
        Random& r = engine().random();
        const std::string& word = words[size_t(r.range(0, int(words.size())))];
        ColorRgba color = colors[size_t(r.range(0, int(colors.size())))];
        setText(*copy, "expressionStaticTxt", word, &color);
        // An ordinary praise ends the streak, and the next perfect one starts again at the first
        // word.
        perfectCounter = 0;
    }
}

void UIController::BobText(SceneTransform* obj, float magnitude) {
    // A second pulse is refused while one runs, because BobEffect takes the scale it finds as the
    // resting one and would start from a half-pulsed size.
    if (_bobEffect.running() || !obj) return;
    _bobEffect = startSequence(BobEffect(Ref<SceneTransform>(obj), magnitude));
}

Task UIController::BobEffect(Ref<SceneTransform> obj, float magnitude) {
    SceneTransform* o = obj.get();
    if (!o) co_return;
    Vec3 s0 = o->localScale();
    float t = 0;
    while (t < 1) {
        // The factor 5 makes the pulse last a fifth of a second of scaled time.
        t += time().deltaTime * 5;
        float a = clamp01(bobCurve.evaluate(t));
        o = obj.get();
        // Leaves the loop rather than the coroutine, so the handle is still cleared below.
        if (!o) break;
        // Always blended from the stored s0, not from the current scale, so frames do not add up.
        // With a magnitude of 1.2, a = 0.5 gives 1.1 times s0; the object ends at its old size if
        // the curve ends at 0.
        o->setLocalScale(s0 + (s0 * magnitude - s0) * a);
        co_await WaitFrame{};
    }
    _bobEffect = TaskHandle{};
}

} // namespace sb
