// The one interface behaviour of a scene: switches the panels over the level
// (start screen, HUD, settings, guide button, fade, game over, both level-complete
// panels), reveals the stars, counts money, flies cash icons, shows praise texts
// and pulses texts.
#pragma once

#include "engine/anim/Curve.h"
#include "core/LevelScreen.h"
#include "engine/core/EventList.h"

#include <string>
#include <vector>

namespace sb {

class GameManager;
class GameController;
class Yarb_AudioManager;
class UiText;
class UiImage;
class ParticleEmitter;

class UIController : public LevelScreen {
public:
    // Scene data, in registration order.
    Ref<SceneObject> levelCompleteScorePanel;         // level complete without stars (race result)
    Ref<SceneObject> levelCompleteStarsPanel;         // level complete with stars
    Ref<SceneObject> gameOverPanel;                   // game-over panel
    Ref<SceneObject> hudPanel;                        // normal HUD
    Ref<SceneObject> hudBonusPanel;                   // HUD of a bonus level
    Ref<SceneObject> startPanel;                      // start screen
    Ref<SceneObject> fadePanel;                       // full-screen fade overlay
    Ref<SceneObject> settingsPanel;                   // settings panel
    Ref<SceneObject> tapToStartTxt;                   // tap-to-start element of the start screen
    Ref<SceneObject> tutorialPanel;                   // tutorial panel
    Ref<SceneObject> expressionTxtPositive;           // template of a praise text
    Ref<SceneObject> expressionStaticTxt;             // template of a static praise text
    Ref<SceneObject> cashExpression;                  // template of a flying cash icon
    Ref<SceneTransform> expressionStaticHolder;       // parent of praise texts and cash icons
    std::vector<std::string> expressionTextsPositive; // praise words
    std::vector<std::string> expressionTextsNegative; // negative words
    std::vector<std::string> expressionPerfectTexts;  // words of a "perfect" streak
    std::vector<ColorRgba> expressionColors;          // praise colours
    std::vector<ColorRgba> expressionPerfectColors;   // colours of a "perfect" streak
    Ref<UiText> levelText;                            // "LEVEL n" on the HUD
    Ref<UiText> levelCompleteText;                    // text of the level-complete panel
    Ref<UiImage> progressBarFill;                     // race progress
    Ref<UiText> positionText;                         // race place
    Ref<UiText> countdownTxt;                         // race countdown
    Ref<UiText> currentScoreTxt;                      // score text
    Ref<UiText> highScoreTxt;                         // result text of the score panel
    Ref<UiText> rewardPointsTxt;                      // reward text
    Ref<SceneObject> newHighScoreSign;                // new-record sign
    Ref<SceneTransform> endStarsHolder;               // three star slots; child 1 of each is its filled star
    Ref<UiText> totalMoneyTxt;                        // money balance
    Ref<UiText> incomeMoneyTxt;                       // income text
    Ref<SceneObject> totalMoneyPanel;                 // panel of the money balance
    Ref<SceneObject> guideBtn;                        // guide button, with an AnimController
    Ref<SceneObject> gdprBtn;                         // privacy-consent button
    Ref<SceneObject> vibrationBtn;                    // child 1 is its "off" marker
    Ref<SceneObject> sfxBtn;                          // child 1 is its "off" marker
    Ref<ParticleEmitter> confettiBurst;               // played when the stars panel opens
    EventList onStartScreenDisabled;                  // raised when the start screen is dismissed
    Curve bobCurve;                                   // blend of the scale pulse over 0..1

    // Run-time state (not scene data).
    Ref<GameManager> manager;            // on this object or its nearest ancestor, found on creation
    Ref<GameController> gc;              // among the children of `manager`, found on creation
    Ref<Yarb_AudioManager> audioManager; // below this object's root, found on creation
    bool hasGuideAppeared = false;       // true once the guide button has been shown
    int perfectCounter = 0;              // length of the current perfect streak
    TaskHandle _bobEffect;               // the running scale pulse, if any
    bool settingsDuringPlay = false;     // the settings panel was opened during play: the game holds still

    void onCreate() override;
    // Escape (the phone's back) opens the settings panel during play and closes it.
    void onUpdate() override;
    // A level left with its settings open must not leave the next one held still.
    void onDestroy() override;

    // Panels.
    void UpdateLevelStats() override;
    SceneObject* switchButton(bool sfx) const override { return sfx ? sfxBtn.get() : vibrationBtn.get(); }
    void ActivateStartScreen();
    void DeactivateStartPanel();
    void ActivateSettingsPanel();
    void DeactivateSettingsPanel();
    void OnSFXButton();
    void OnVibrateButton();
    void CheckGDPR();
    void ShowGDPR();
    void ActivateGuideButton();
    void ActivateFadeScreen();
    void ActivateTotalMoneyPanel();
    void ActivateGameOverPanel();
    void ActivateLevelComplete();
    void ActivateLevelComplete(bool starsPanel, int stars);

    // Rewards.
    void IncrementMoney(int income);
    Task UpdateTotalMoney(int income, float delay);
    // The count-up of an award already in the balance: the text runs from the
    // balance before it to the balance, as UpdateTotalMoney shows it, and the balance
    // is left alone (a win adds its award the moment it is won).
    Task ShowMoneyCountUp(int income, float delay);
    Task SpawnPositiveCash(int amount, Vec3 startPos, Vec3 endPos, float mult);
    Task SpawnNegativeCash(int amount, Vec3 startPos, Vec3 endPos);
    void SpawnExpressionPositive();
    void SpawnExpressionNegative();
    void SpawnStaticExpressionPositive(bool isPerfect);
    void BobText(SceneTransform* obj, float magnitude);

private:
    Task DeactivateGuideButton(float delay);
    Task UpdateLevelCompleteScreen(int stars);
    Task BobEffect(Ref<SceneTransform> obj, float magnitude);
    Task countMoney(int income, float delay, bool add);
    Task flyCash(int amount, Vec3 startPos, Vec3 endPos, float speed, bool negative);
    // Shows or hides a panel the scene data must set; logs one line naming the field when it is missing.
    void show(const Ref<SceneObject>& panel, const char* field, bool on);
    bool visible(const Ref<SceneObject>& panel) const;
    SceneObject* spawnInHolder(const Ref<SceneObject>& templ, const char* field);
    void setText(SceneObject& o, const char* field, const std::string& text, const ColorRgba* color);
};

} // namespace sb
