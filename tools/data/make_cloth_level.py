#!/usr/bin/python3
"""Writes data/scenes/Cloth.json and Cloth2.json, the tailor's levels: a dress of cloth on a
mannequin that the player turns by pressing on it and dragging, and a tool that
follows the finger. Five marks appear on the mannequin one after another; touching
the shown mark with the tool does that stage to the dress (cut, fabric, starch the
hem, shake it loose, starch it all), moves the level on to the next mark and tool,
and counts one step. Five steps win; the clock running out loses. Cloth2 puts the
marks where the dress must be turned farther between them, against a shorter clock.

The stages follow each other through the "Stages" animation controller on the
workshop: each of its states puts only its own mark on the mannequin (the others
wait far below), shows its hint and the tool it needs, and a mark's trigger sets
"Next". Run it after changing the layout here; the JSON it writes is what the game
and the validator read."""
import math

from scene_writer import Ids, bind, game_root, look, rect, run, text, write

obj = Ids(100).obj  # each object takes the next free id, once its children have theirs

AWAY = -60.0  # height at which a mark waits for its stage, far out of view

DRESS = [0.86, 0.22, 0.42, 1]
SKIN = [0.96, 0.87, 0.76, 1]
WOOD = [0.55, 0.36, 0.22, 1]
STEEL = [0.72, 0.76, 0.82, 1]
MARK = [1.0, 0.86, 0.2, 1]
NAME, TIME = "Cloth", 60
INK = [0.12, 0.13, 0.22, 1]
WHITE = [1, 1, 1, 1]




# Ids the bindings use.
ROOT, OUTCOME, PROGRESS, WORKSHOP, MANNEQUIN, DRESS_ID, TOOL = 1, 10, 11, 20, 21, 22, 30
HAPTICS, AUDIO, UI = "1/Haptics", "1/Audio", "1/UI"
# The level's counters, in the HUD's two counter places.
STEP_TEXT, TIMER_TEXT = "1/UI/Canvas/HUD/Counter", "1/UI/Canvas/HUD/Counter2"
SNIP = 42

# The stages: mark angle about the mannequin (0 faces the camera), height on the
# dress, the tool it needs, the hint, and what touching it does to the dress.
STAGES = [
    (0, 0.55, "Scissors", "Snip the hem!", ["ResetCoefficients", "ApplyCut"], 7),
    (100, 1.7, "Roll", "Turn the dress and wrap on the silk", ["ResetCoefficients", "ApplyFabric"], 5),
    (180, 0.45, "Spray", "Starch the hem at the back", ["BeginStiffenBottomFabric"], 8),
    (-95, 2.55, "Fan", "Blow the dress loose at the shoulder", ["BeginStiffenTopFabric"], 4),
    (30, 1.35, "Spray", "Starch it all!", ["BeginStiffenFabric"], 6),
]
# Cloth2: the same work, each mark about half a turn from the one before.
STAGES2 = [
    (180, 0.55, "Scissors", "Snip the hem at the back!", ["ResetCoefficients", "ApplyCut"], 7),
    (0, 1.7, "Roll", "Turn the dress and wrap on the silk", ["ResetCoefficients", "ApplyFabric"], 5),
    (-110, 0.45, "Spray", "Starch the hem at the side", ["BeginStiffenBottomFabric"], 8),
    (95, 2.55, "Fan", "Blow the dress loose at the shoulder", ["BeginStiffenTopFabric"], 4),
    (-150, 1.35, "Spray", "Starch it all!", ["BeginStiffenFabric"], 6),
]
LEVELS = {"Cloth": (STAGES, 60), "Cloth2": (STAGES2, 45)}
TOOLS = ["Scissors", "Roll", "Spray", "Fan"]
MARK_RADIUS = 1.12
# Blown loose, the dress hangs from its shoulders only and falls in closer to the
# form: the marks after that stage sit on it there, not in the air where it was.
LOOSE_RADIUS = 0.85


def mark_radius(k):
    loose = any("BeginStiffenTopFabric" in ops for (_, _, _, _, ops, _) in STAGES[:k])
    return LOOSE_RADIUS if loose else MARK_RADIUS


def mark(k, angle, height, ops, preset):
    a = math.radians(angle)
    r = mark_radius(k)
    x, z = round(math.sin(a) * r, 3), round(-math.cos(a) * r, 3)
    on_enter = [bind(DRESS_ID, "ClothHandler", op) for op in ops]
    on_enter += [bind(WORKSHOP, "AnimController", "SetTrigger", "Next"),
                 bind(PROGRESS, "LevelCounter", "Increment"),
                 bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", preset),
                 bind(UI, "UIController", "SpawnExpressionPositive")]
    if "ApplyCut" in ops:  # the scissors snip, the other tools spray
        on_enter.append(bind(SNIP, "Pavu_SoundCue", "PlayCue", 0))
    else:
        on_enter.append(bind(AUDIO, "Yarb_AudioManager", "PlaySpray"))
    return obj(f"Mark{k + 1}", position=[x, AWAY, z], components=[
        {"type": "SphereShape", "fields": {"radius": 0.34, "isTrigger": True}},
        {"type": "LevelTrigger", "fields": {"tag": "Tool", "onEnter": on_enter}}], children=[
        obj("Dot", scale=[0.3, 0.3, 0.3], components=look("sphere", MARK, emission=[0.6, 0.45, 0.05, 1])),
        obj("Ring", scale=[0.5, 0.03, 0.5], rotation=[90, angle, 0], components=look("cylinder", WHITE))])


def stage_clip(k):
    """Puts mark k (or none, past the last) in place, shows its hint and its tool."""
    curves = []
    for j, (angle, height, tool, _, _, _) in enumerate(STAGES):
        y = height if j == k else AWAY
        curves.append({"path": f"Mannequin/Marks/Mark{j + 1}", "property": "position.y", "curve": [[0, y]]})
        for axis in "xy":
            curves.append({"path": f"HUD/Hint{j + 1}", "property": f"scale.{axis}",
                           "curve": [[0, 1 if j == k else 0]]})
    shown = STAGES[k][2] if k < len(STAGES) else None
    for t in TOOLS:
        for axis in "xyz":
            curves.append({"path": f"Tool/{t}", "property": f"scale.{axis}", "curve": [[0, 1 if t == shown else 0]]})
    return {"name": f"Stage{k + 1}", "length": 0.1, "curves": curves}


def stages_controller():
    n = len(STAGES)
    states = []
    for k in range(n + 1):
        s = {"name": f"Stage{k + 1}" if k < n else "Done", "clip": f"Stage{k + 1}"}
        if k < n:
            s["transitions"] = [{"to": f"Stage{k + 2}" if k + 1 < n else "Done", "conditions": [{"param": "Next"}]}]
        states.append(s)
    return {"type": "AnimController", "fields": {
        "parameters": [{"name": "Next", "type": "trigger"}],
        "layers": [{"name": "Stage", "default": "Stage1", "states": states}],
        "clips": [stage_clip(k) for k in range(n + 1)]}}


def tool():
    scissors = obj("Scissors", children=[
        obj("BladeA", position=[0, 0, 0], rotation=[0, 0, 25], scale=[0.08, 0.7, 0.04], components=look("box", STEEL)),
        obj("BladeB", position=[0, 0, 0], rotation=[0, 0, -25], scale=[0.08, 0.7, 0.04], components=look("box", STEEL)),
        obj("HandleA", position=[-0.17, -0.38, 0], scale=[0.2, 0.2, 0.06], components=look("sphere", [0.95, 0.35, 0.3, 1])),
        obj("HandleB", position=[0.17, -0.38, 0], scale=[0.2, 0.2, 0.06], components=look("sphere", [0.95, 0.35, 0.3, 1]))])
    roll = obj("Roll", children=[
        obj("Bolt", rotation=[0, 0, 90], scale=[0.35, 0.35, 0.35], components=look("cylinder", [0.55, 0.75, 0.98, 1])),
        obj("Core", rotation=[0, 0, 90], scale=[0.1, 0.42, 0.1], components=look("cylinder", WOOD))])
    spray = obj("Spray", children=[
        obj("Can", scale=[0.3, 0.28, 0.3], components=look("cylinder", [0.3, 0.7, 0.55, 1])),
        obj("Cap", position=[0, 0.36, 0], scale=[0.16, 0.1, 0.16], components=look("cylinder", WHITE)),
        obj("Nozzle", position=[-0.1, 0.4, 0], scale=[0.1, 0.06, 0.06], components=look("box", INK))])
    fan = obj("Fan", children=[
        obj("Blade", rotation=[0, 0, 0], scale=[0.6, 0.6, 0.04], components=look("sphere", [0.5, 0.8, 1, 1])),
        obj("Stick", position=[0, -0.45, 0], scale=[0.06, 0.5, 0.06], components=look("box", WOOD))])
    # Its depth is the plane the finger moves it in: near enough the mannequin to
    # reach a mark on the loose dress as well as one on the dress standing out.
    return obj("Tool", oid=TOOL, tag="Tool", position=[1.35, 0.9, -1.25], components=[
        {"type": "RigidBody3D", "fields": {"isKinematic": True, "useGravity": False}},
        {"type": "SphereShape", "fields": {"radius": 0.3, "isTrigger": True}},
        {"type": "ObjectToMousePosition"}], children=[scissors, roll, spray, fan])


def hud():
    hints = [obj(f"Hint{k + 1}", scale=[0, 0, 1], components=[
        rect((0.5, 1), pos=(0, -540), size=(960, 150)),  # under the start screen's title band
        {"type": "UiImage", "fields": {"color": [0.35, 0.08, 0.2, 0.55], "receivesPointer": False}}],
        children=[obj("Text", components=[rect((0, 0), size=(-40, 0), anchor_upper_right=(1, 1)), text(f"{k + 1}. {h}", 56, wrap=True)])])
        for k, (_, _, _, h, _, _) in enumerate(STAGES)]
    tip = obj("Tip", components=[rect((0.5, 0.1), size=(1000, 110)),
                                 text("Press the dress and drag to turn it", 46, [1, 1, 1, 0.85], bold=False, wrap=True)])
    return obj("HUD", components=[{"type": "Canvas", "fields": {"sortOrder": -1}}, rect((0, 0), size=(0, 0), anchor_upper_right=(1, 1))],
               children=[tip] + hints)


def mannequin():
    body = obj("Form", children=[
        obj("Torso", position=[0, 1.55, 0], scale=[0.78, 1.45, 0.78], components=look("capsule", SKIN)),
        obj("Neck", position=[0, 3.15, 0], scale=[0.2, 0.18, 0.2], components=look("cylinder", SKIN)),
        obj("Head", position=[0, 3.55, 0], scale=[0.55, 0.62, 0.55], components=look("sphere", SKIN)),
        obj("Knob", position=[0, 3.92, 0], scale=[0.12, 0.12, 0.12], components=look("sphere", WOOD))])
    dress = obj("Dress", oid=DRESS_ID, components=[
        {"type": "ClothSim", "fields": {"shape": "Tube", "shapeSize": [0.98, 3.0, 0.44], "columns": 40, "rows": 26,
                                        "pinnedRows": 2, "bendingStiffness": 0.4, "damping": 0.02,
                                        "colliders": [DRESS_ID]}},
        {"type": "CapsuleShape", "fields": {"radius": 0.4, "height": 3.0, "center": [0, 1.5, 0]}},
        {"type": "ClothHandler"},
        {"type": "ClothView"},
        {"type": "MeshFilterRef"},
        {"type": "RendererRef", "fields": {"materials": [{"colors": {"_BaseColor": DRESS}}]}}])
    marks = obj("Marks", children=[mark(k, a, h, ops, p) for k, (a, h, _, _, ops, p) in enumerate(STAGES)])
    return obj("Mannequin", oid=MANNEQUIN, position=[0, 0.3, 0], components=[
        {"type": "CapsuleShape", "fields": {"radius": 1.1, "height": 4.0, "center": [0, 1.9, 0], "isTrigger": True}},
        {"type": "RotateClickedObject"}], children=[body, dress, marks])


def scene():
    root = game_root("dress the mannequin",
                     {"path": "UI/Canvas/HUD/Counter", "components": [{"type": "UiText", "fields": {"color": [1, 0.86, 0.2, 1]}}]},
                     oid=ROOT)
    camera = obj("Main Camera", position=[0, 2.3, -8.2], rotation=[6, 0, 0], components=[
        {"type": "ViewCamera", "fields": {"isMain": True, "fieldOfView": 50, "clearColor": [0.98, 0.86, 0.88, 1]}}])
    sun = obj("Sun", rotation=[40, -35, 0], components=[
        {"type": "DirectionalLightRef", "fields": {"color": [1, 0.96, 0.92, 1], "intensity": 1.0, "ambient": [0.5, 0.46, 0.5, 1]}}])
    room = obj("Boutique", children=[
        obj("Wall", position=[0, 4, 4], scale=[30, 12, 0.2], components=look("box", [0.99, 0.88, 0.9, 1])),
        obj("Stripe", position=[0, 1.2, 3.85], scale=[30, 0.25, 0.1], components=look("box", [0.95, 0.6, 0.7, 1])),
        obj("Floor", position=[0, -0.5, 0], scale=[30, 1, 16], components=look("box", [0.72, 0.52, 0.4, 1])),
        obj("Rug", position=[0, 0.02, 0], scale=[3.4, 0.04, 3.4], components=look("cylinder", [0.98, 0.96, 0.9, 1])),
        obj("Base", position=[0, 0.12, 0], scale=[1.3, 0.1, 1.3], components=look("cylinder", WOOD)),
        obj("Pole", position=[0, 0.3, 0], scale=[0.09, 0.3, 0.09], components=look("cylinder", WOOD)),
        obj("MirrorL", position=[-3.6, 2.4, 3.7], scale=[1.4, 3.2, 0.1], components=look("box", [0.8, 0.92, 0.98, 1])),
        obj("MirrorR", position=[3.6, 2.4, 3.7], scale=[1.4, 3.2, 0.1], components=look("box", [0.8, 0.92, 0.98, 1]))])
    outcome = obj("Outcome", oid=OUTCOME, components=[
        {"type": "LevelOutcome", "fields": {"money": 120, "winDelay": 2.4, "winSound": "audio/level_complete.wav",
                                            "loseSound": "audio/dip_out.wav"}},
        {"type": "LevelTimer", "fields": {"duration": TIME, "label": TIMER_TEXT, "format": "{}s",
                                          "onElapsed": [bind(OUTCOME, "LevelOutcome", "Lose")]}}])
    progress = obj("Progress", oid=PROGRESS, components=[
        {"type": "LevelCounter", "fields": {"target": len(STAGES), "label": STEP_TEXT, "format": "STEP {} / %d" % len(STAGES),
                                            "onReached": [bind(OUTCOME, "LevelOutcome", "Win")]}}])
    snip = obj("SnipSound", oid=SNIP, components=[
        {"type": "Pavu_SoundCue", "fields": {"clips": ["audio/switch_click.wav"], "volume": 0.9}}])
    workshop = obj("Workshop", oid=WORKSHOP, components=[stages_controller()],
                   children=[mannequin(), tool(), hud()])
    return {"name": NAME, "objects": [root, camera, sun, room, outcome, progress, snip, workshop]}


def main():
    global STAGES, TIME, NAME, obj
    for NAME, (STAGES, TIME) in LEVELS.items():
        obj = Ids(100).obj  # each level counts its ids afresh
        write("scenes/%s.json" % NAME, scene())


if __name__ == "__main__":
    run(main)
