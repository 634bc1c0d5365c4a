#!/usr/bin/python3
"""Writes data/prefabs/GameRoot.json, the game root every scene holds: the game
manager with the controller, the interface (start screen, HUD, settings, guide
button, fade, game over, both level-complete panels, praise and cash templates)
and the two feedback managers. Run it after changing the layout here; the JSON it
writes is what the game and the validator read."""
from scene_writer import WHITE, Ids, full_rect as full, rect, run, text, write

INK = [0.12, 0.13, 0.22, 1]
GOLD = [1.0, 0.8, 0.18, 1]
GREEN = [0.1, 0.5, 0.25, 1]  # dark enough for white labels (3:1 and more)
RED = [0.93, 0.32, 0.32, 1]
BLUE = [0.25, 0.55, 0.95, 1]
SHADE = [0.05, 0.07, 0.16, 0.62]
PANEL = [0.98, 0.97, 0.93, 1]


def image(color, raycast=False, **fields):
    f = {"color": color, "receivesPointer": raycast}
    f.update(fields)
    return {"type": "UiImage", "fields": f}


def button(target, behaviour, op):
    # The press itself is answered at once (a click and a light haptic, each under
    # its switch); the click, completed on release, does the button's work.
    return {"type": "UiButton", "fields": {
        "onClick": [{"target": target, "behaviour": behaviour, "op": op}],
        "onPress": [{"target": CLICK_ID, "behaviour": "ButtonFeedback", "op": "Click"}]}}


def start_button():
    # Dismisses the start screen (HUD shown, the level starts) and shows the money counter.
    b = button(UI_ID, "UIController", "DeactivateStartPanel")
    b["fields"]["onClick"].insert(1, {"target": UI_ID, "behaviour": "UIController", "op": "ActivateTotalMoneyPanel"})
    return b


def labelled_button(name, label, color, anchor, pos, size, target, behaviour, op, font=64, oid=None, label_oid=None,
                    outline=0):
    return obj(name, [rect(anchor, None, pos, size), image(color, True), button(target, behaviour, op)],
               [obj("Label", [full(), text(label, font, outline=outline)], oid=label_oid)], oid=oid)


ROOT_ID, GC_ID, UI_ID, HAPTICS_ID, AUDIO_ID = 1, 2, 3, 4, 5
CLICK_ID = 182
obj = Ids(10).obj  # each object takes the next free id, once its children have theirs

# --- interface ------------------------------------------------------------------------
# Places on the screen, in canvas units of the 1080-wide layout, measured from the
# top so they hold on every phone shape (a taller phone adds height at the middle):
#   start screen: the title band, 190..440 from the top (title, then the level's
#     subtitle, wrapped to two lines at most); the gear at the top right.
#   in play: row 1, 85..215 from the top: the gear (left), the level badge
#     (middle), the money (right); row 2, 240..340: two counters of the level,
#     HUD/Counter (left half) and HUD/Counter2 (right half), empty unless a level
#     writes them (the race has its progress bar there instead).
#   a level's own texts (hints, tips) go below 450 from the top or into the
#   bottom band, clear of TAP TO START (at 0.35 of the height), and never under these places.
start_panel = obj("StartPanel", [full(), image([0, 0, 0, 0.01], True), start_button()], [
    obj("Title", [rect((0.5, 1), None, (0, -280), (1000, 180)), text("SNACKBOX", 130, WHITE, outline=7)]),
    obj("Subtitle", [rect((0.5, 1), None, (0, -390), (960, 80)),
                     # A level's own line: long ones wrap inside the safe area.
                     text("one tiny game per level", 54, GOLD, outline=4, align="UpperCenter", wrap=True)]),
    obj("TapToStart", [rect((0.5, 0.35), None, (0, 0), (900, 120)), text("TAP TO START", 84, WHITE, outline=6)], oid=100),
    labelled_button("SettingsButton", "\u2699", [0, 0, 0, 0.35], (1, 1), (-110, -150), (150, 150),
                    UI_ID, "UIController", "ActivateSettingsPanel", font=96, outline=4),
], oid=101)

level_badge = obj("LevelBadge", [rect((0.5, 1), None, (0, -150), (420, 110)), image([0, 0, 0, 0.35])], [
    obj("LevelText", [full(), text("LEVEL 1", 64, outline=4)], oid=110)])
# The money counter stands apart from the HUD, drawn over the result panels: a win
# counts the award up on it while the cash flies to it. The start button shows it
# with the HUD (the start screen's settings button sits where it does).
money_panel = obj("TotalMoneyPanel", [rect((1, 1), None, (-170, -150), (280, 96)), image([0, 0, 0, 0.35])], [
    obj("Coin", [rect((0, 0.5), None, (48, 0), (72, 72)), image(GOLD)]),
    obj("MoneyText", [rect((0, 0), (1, 1), (30, 0), (-60, 0)), text("0", 56, WHITE, outline=4)], oid=111)],
    active=False)
hud = obj("HUD", [full()], [
    level_badge,
    obj("ProgressBar", [rect((0.5, 1), None, (0, -275), (760, 44)), image([0, 0, 0, 0.4])], [
        obj("Fill", [rect((0, 0), (1, 1), (0, 0), (-12, -12)), image(GOLD, fillAmount=0, fillMethod="Horizontal",
                                                                  fillOrigin="Left")], oid=112)]),
    obj("PositionText", [rect((0, 1), None, (150, -380), (240, 120)), text("", 96, WHITE, outline=6)], oid=113),
    obj("Counter", [rect((0, 1), None, (290, -290), (500, 100)), text("", 60, WHITE, outline=4)], oid=115),
    obj("Counter2", [rect((1, 1), None, (-290, -290), (500, 100)), text("", 60, WHITE, outline=4)], oid=116),
    obj("CountdownText", [rect((0.5, 0.6), None, (0, 0), (600, 400)), text("", 300, WHITE, outline=24)], oid=114),
    # Settings during play (Escape, the phone's back, does the same); fixed ids keep
    # every other object's id as it was.
    labelled_button("SettingsButton", "\u2699", [0, 0, 0, 0.35], (0, 1), (110, -150), (130, 130),
                    UI_ID, "UIController", "ActivateSettingsPanel", font=84, oid=190, label_oid=191, outline=4),
], active=False, oid=102)

hud_bonus = obj("HUDBonus", [full()], [
    obj("BonusBadge", [rect((0.5, 1), None, (0, -150), (520, 110)), image([0.95, 0.55, 0.1, 0.85])], [
        obj("BonusText", [full(), text("BONUS LEVEL", 64)])])], active=False, oid=103)


def switch_button(name, label, y, op, oid):
    # Child 1 is the "off" marker: shown exactly while the switch is off.
    return obj(name, [rect((0.5, 0.5), None, (0, y), (640, 150)), image(GREEN, True), button(UI_ID, "UIController", op)], [
        obj("Label", [full(), text(label, 64)]),
        obj("Off", [full(), image([0.45, 0.45, 0.5, 1])], [obj("OffLabel", [full(), text(label + " OFF", 64)])], active=False),
    ], oid=oid)


settings = obj("SettingsPanel", [full(), image(SHADE, True)], [
    obj("Box", [rect((0.5, 0.5), None, (0, 0), (820, 900)), image(PANEL)], [
        obj("Title", [rect((0.5, 1), None, (0, -110), (700, 120)), text("SETTINGS", 88, INK)]),
        switch_button("SoundButton", "SOUND", 90, "OnSFXButton", 121),
        switch_button("VibrationButton", "VIBRATION", -110, "OnVibrateButton", 122),
        labelled_button("CloseButton", "CLOSE", BLUE, (0.5, 0), (0, 120), (420, 130), UI_ID, "UIController",
                        "DeactivateSettingsPanel"),
    ])], active=False, oid=104)

guide = obj("GuideButton", [rect((0.5, 0.35), None, (0, 0), (520, 140)), image([1, 1, 1, 0.9], True),
                            {"type": "AnimController", "fields": {
                                "layers": [{"name": "Base", "default": "Idle", "states": [
                                    {"name": "Idle", "clip": "Guide_Idle"},
                                    {"name": "Yarb_Guide_Close", "clip": "Guide_Close"}]}],
                                "clips": [
                                    {"name": "Guide_Idle", "length": 1, "loop": True, "curves": [
                                        {"property": "scale.x", "curve": [[0, 1], [0.5, 1.06], [1, 1]]},
                                        {"property": "scale.y", "curve": [[0, 1], [0.5, 1.06], [1, 1]]}]},
                                    {"name": "Guide_Close", "length": 0.5, "curves": [
                                        {"property": "scale.x", "curve": [[0, 1], [0.5, 0]]},
                                        {"property": "scale.y", "curve": [[0, 1], [0.5, 0]]}]}]}}],
            [obj("Label", [full(), text("HOW TO PLAY", 56, INK)])], active=False, oid=105)

game_over = obj("GameOverPanel", [full(), image(SHADE, True)], [
    obj("Title", [rect((0.5, 0.66), None, (0, 0), (1000, 180)), text("OOPS!", 170, RED)]),
    obj("Subtitle", [rect((0.5, 0.58), None, (0, 0), (1000, 90)), text("Better luck next time", 60, WHITE, bold=False)]),
    labelled_button("RetryButton", "RETRY", RED, (0.5, 0.32), (0, 0), (560, 170), GC_ID, "GameController", "RestartLevel", font=80),
], active=False, oid=106)

score_panel = obj("LevelCompleteScorePanel", [full(), image(SHADE, True)], [
    obj("Title", [rect((0.5, 0.72), None, (0, 0), (1000, 160)), text("FINISHED!", 140, GOLD)]),
    obj("Place", [rect((0.5, 0.55), None, (0, 0), (800, 260)), text("1st", 240, WHITE)], oid=130),
    obj("PlaceLabel", [rect((0.5, 0.46), None, (0, 0), (800, 80)), text("PLACE", 60, WHITE, bold=False)]),
    labelled_button("NextButton", "NEXT", GREEN, (0.5, 0.28), (0, 0), (560, 170), GC_ID, "GameController", "OnNextButton", font=80),
], active=False, oid=107)


def star_slot(i, x):
    return obj("Star%d" % (i + 1), [rect((0.5, 0.5), None, (x, 0 if i != 1 else 40), (220, 220))], [
        obj("Empty", [full(), text("\u2605", 210, [0, 0, 0, 0.35], bold=False)]),
        obj("Filled", [full(), text("\u2605", 210, GOLD, bold=False)], active=False),
    ])


stars_panel = obj("LevelCompleteStarsPanel", [full(), image(SHADE, True)], [
    obj("Title", [rect((0.5, 0.72), None, (0, 0), (1000, 160)), text("LEVEL COMPLETE", 96, GOLD)]),
    obj("Stars", [rect((0.5, 0.56), None, (0, 0), (800, 300))], [star_slot(0, -250), star_slot(1, 0), star_slot(2, 250)], oid=140),
    labelled_button("NextButton", "NEXT", GREEN, (0.5, 0.28), (0, 0), (560, 170), GC_ID, "GameController", "OnNextButton", font=80),
], active=False, oid=108)

fade = obj("FadePanel", [full(), image([0, 0, 0, 0.85], True)], active=False, oid=109)
holder = obj("ExpressionHolder", [full()], oid=150)

# A praise text pops up, is read, and goes: one left over from play would stand
# over a result panel, and while one is there no other praise can come.
PRAISE_GOES = {"time": 1.2, "op": "Destroy", "arg": 0}
POP = [[0, 0.2], [0.25, 1.2], [0.4, 1]]
templates = obj("Templates", [full()], [
    obj("ExpressionText", [rect((0.5, 0.62), None, (0, 0), (900, 160)), text("Great!", 110, GOLD),
                           {"type": "AnimController", "fields": {
                               "layers": [{"name": "Base", "default": "Pop", "states": [{"name": "Pop", "clip": "Praise_Pop"}]}],
                               "clips": [{"name": "Praise_Pop", "curves": [
                                   {"property": "scale.x", "curve": POP}, {"property": "scale.y", "curve": POP}],
                                   "events": [PRAISE_GOES]}]}},
                           {"type": "DestroyScript"}], oid=160),
    obj("ExpressionStatic", [rect((0.5, 0.62), None, (0, 0), (900, 160)), text("Perfect!", 110, GOLD),
                             {"type": "AnimController", "fields": {
                                 "layers": [{"name": "Base", "default": "Idle", "states": [
                                     {"name": "Idle", "clip": "Static_Idle"},
                                     {"name": "ExpStatic_AppearPerfect", "clip": "Static_Appear"}]}],
                                 "clips": [
                                     {"name": "Static_Idle", "events": [PRAISE_GOES]},
                                     {"name": "Static_Appear", "curves": [
                                         {"property": "scale.x", "curve": POP},
                                         {"property": "scale.y", "curve": POP}], "events": [PRAISE_GOES]}]}},
                             {"type": "DestroyScript"}], oid=161),
    obj("CashIcon", [rect((0.5, 0.5), None, (0, 0), (200, 90)), image(GREEN)], [
        obj("Amount", [full(), text("$0", 56)])], oid=162),
], active=False)

canvas = obj("Canvas", [{"type": "Canvas"}, full()],
             # Praise texts and flying cash, then the money counter, over the result panels.
             [hud, hud_bonus, start_panel, guide, game_over, score_panel, stars_panel, holder, money_panel, settings, fade,
              templates])

confetti = obj("Confetti", [{"type": "ParticleEmitter", "fields": {
    "duration": 2, "looping": False, "playOnAwake": False, "startLifetime": 2.2, "startSpeed": 9,
    "startSize": 0.14, "gravityModifier": 0.6, "bursts": [{"time": 0, "count": 120}], "overInterface": True,
    "startColorChoices": [[1, 0.3, 0.35, 1], [1, 0.82, 0.2, 1], [0.3, 0.8, 0.45, 1], [0.3, 0.6, 1, 1], [0.8, 0.4, 1, 1]],
    "shape": "cone", "shapeAngle": 35, "shapeRadius": 0.5, "maxParticles": 200}},
    {"type": "StayInFrontOfCamera", "fields": {"distance": 7, "height": -3, "turnWithCamera": True}}],
    position=[0, 2, 6], rotation=[-90, 0, 0], oid=170)

ui_fields = {
    "levelCompleteScorePanel": 107, "levelCompleteStarsPanel": 108, "gameOverPanel": 106, "hudPanel": 102,
    "hudBonusPanel": 103, "startPanel": 101, "fadePanel": 109, "settingsPanel": 104, "tapToStartTxt": 100,
    "expressionTxtPositive": 160, "expressionStaticTxt": 161, "cashExpression": 162, "expressionStaticHolder": 150,
    "expressionTextsPositive": ["Great!", "Nice!", "Cool!", "Awesome!", "Sweet!"],
    "expressionTextsNegative": ["Oops!", "Ouch!", "Too bad!"],
    "expressionPerfectTexts": ["Perfect!", "Double Perfect!", "Unstoppable!"],
    "expressionColors": [GOLD, [0.4, 0.9, 0.5, 1], [0.45, 0.75, 1, 1], WHITE],
    "expressionPerfectColors": [GOLD, [1, 0.6, 0.2, 1], [1, 0.35, 0.6, 1]],
    "levelText": 110, "progressBarFill": 112, "positionText": 113, "countdownTxt": 114, "highScoreTxt": 130,
    "endStarsHolder": 140, "totalMoneyTxt": 111, "totalMoneyPanel": 16, "guideBtn": 105,
    "vibrationBtn": 122, "sfxBtn": 121, "confettiBurst": 170,
    "bobCurve": [[0, 0], [0.5, 1], [1, 0]],
}

haptics = obj("Haptics", [{"type": "Yarb_HapticManager", "fields": {
    "intensity": 0.6, "sharpness": 0.4, "stampAHAP": "haptics/stamp.ahap", "starsAHAP": "haptics/stars.ahap",
    "moneyAHAP": "haptics/money_shower.ahap", "splashAHAP": "haptics/splash.ahap"}}], oid=HAPTICS_ID)

clips = {k: "audio/%s.wav" % v for k, v in [
    ("splashClip", "splash"), ("rippleClip", "ripple"), ("dipOutClip", "dip_out"), ("steamClip", "steam"),
    ("steamPuffClip", "steam_puff"), ("canShakeClip", "can_shake"), ("canSprayClip", "can_spray"),
    ("stampClip", "stamp"), ("levelCompleteClip", "level_complete"), ("starClip", "star"),
    ("starBurstClip", "star_burst"), ("counterCashClip", "counter_cash"),
    ("counterPercentageClip", "counter_percentage"), ("cheerClip", "cheer"), ("confettiClip", "confetti"),
    ("soldClip", "sold"), ("customerClip", "customer")]}
audio_fields = dict(clips, effects=180, gameplay=181)
audio = obj("Audio", [{"type": "Yarb_AudioManager", "fields": audio_fields}], [
    obj("Effects", [{"type": "SoundSource"}], oid=180),
    obj("Gameplay", [{"type": "SoundSource"}], oid=181),
    obj("ButtonClick", [{"type": "SoundSource"}, {"type": "ButtonFeedback", "fields": {
        "source": CLICK_ID, "clickClip": "audio/button_click.wav", "volume": 0.6, "preset": 0}}], oid=CLICK_ID)],
    oid=AUDIO_ID)

root = obj("GameRoot", [{"type": "GameManager"}], [
    obj("GameController", [
        {"type": "GameController", "fields": {"timeElapsed": {"asset": "assets/TimeElapsed.json"}}},
        {"type": "TimeManagerScript"}], oid=GC_ID),
    obj("UI", [{"type": "UIController", "fields": ui_fields}], [canvas], oid=UI_ID),
    haptics, audio, confetti], oid=ROOT_ID)



def main():
    write("prefabs/GameRoot.json", {"objects": [root]})


if __name__ == "__main__":
    run(main)
