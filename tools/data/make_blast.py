#!/usr/bin/python3
"""Writes the Blast levels: data/scenes/Blast.json and Blast2.json (one object per
line, in the layout of tools/data/format_scene.py) and their templates in
data/scenes/blast/ (the character, the bomb, three explosions and the gem
sparkle). Run it after changing the layout here; the JSON it writes is what the
game and the validator read.

Characters (seven, then nine) stand on a flat roof above a street. The item
button at the bottom of the screen hands out a bomb under the finger; letting go
blasts it. Every character knocked off the roof wins the level; the last bomb
used up without that loses it a few seconds after it was taken."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_writer import WHITE, bind, full_rect, look, material, rect, run, text, write_levels, write_png, write_scene  # noqa: E402

LOSE_AFTER_LAST_BOMB = 8.0  # seconds from taking the last bomb to the loss
ROOF_HALF = 4.0             # the roof spans -4..4 in X and Z, its top at y = 0
STREET_Y = -3.5
# Hips below this have left the roof: under the roof's top (lying on it they are
# at 0.28), and above the hedge tops (-0.9), so that a character thrown onto a
# hedge counts as knocked off.
FELL_BELOW = -0.4
HEDGE = 7.5                 # the hedges round the block stand at -7.5 and 7.5 in X and Z
# The block stands this far up the screen from the world origin, where the item
# button makes each bomb: the origin is seen just above the button, so the bomb
# comes out under the finger and the finger's travel carries it onto the roof.
ROOF_Z = 8.5
# The toolkit's framing rig, look-at and random colours (camera/, behaviours/).
TOOLKIT = True
CAPS = [[0.95, 0.3, 0.3, 1], [0.25, 0.55, 0.95, 1], [1.0, 0.8, 0.2, 1], [0.3, 0.8, 0.45, 1], [0.75, 0.4, 0.95, 1],
        [1.0, 0.55, 0.2, 1], [0.95, 0.95, 0.95, 1]]

INK = [0.12, 0.13, 0.22, 1]
SKIN = [1.0, 0.8, 0.64, 1]
SHIRTS = [[0.93, 0.32, 0.32, 1], [0.25, 0.55, 0.95, 1], [1.0, 0.78, 0.18, 1], [0.3, 0.78, 0.45, 1],
          [0.72, 0.4, 0.9, 1]]
PANTS = [[0.2, 0.24, 0.4, 1], [0.3, 0.22, 0.18, 1], [0.18, 0.3, 0.3, 1], [0.35, 0.35, 0.4, 1],
         [0.25, 0.2, 0.35, 1]]

# Where the characters stand on the roof, and which way they face (degrees about Y;
# 180 faces the camera).
# Blast2 adds another pair and fills the front of the roof.
LEVELS = {
    "Blast": {"characters": [(-2.3, 1.7, 170), (-1.1, 2.6, 200), (2.1, 1.9, 160), (2.7, 0.5, 200), (0.3, -2.3, 180),
                             (-0.8, -2.9, 170), (-2.9, -0.7, 190)],
              "bombs": 4, "hint": "blast everyone off the roof"},
    "Blast2": {"characters": [(-2.3, 1.7, 170), (-1.1, 2.6, 200), (2.1, 1.9, 160), (2.7, 0.5, 200), (0.3, -2.3, 180),
                              (-0.8, -2.9, 170), (-2.9, -0.7, 190), (2.9, -2.6, 200), (1.9, -3.2, 160)],
               "bombs": 6, "hint": "blast all nine off the roof"},
}
# Gems hang just off the roof's edges, on the paths of characters thrown off it.
GEMS = [(-4.6, 1.2, 2.9), (4.7, 1.2, -0.3), (0.3, 1.6, -4.7)]



def visual(mesh, color, scale, position=(0, 0, 0), name="Look", rotation=None):
    """A child object showing a mesh (its turn, if any, written after its components)."""
    o = {"name": name, "position": list(position), "scale": list(scale), "components": look(mesh, color)}
    if rotation:
        o["rotation"] = list(rotation)
    return o


def curve(path, prop, keys):
    return {"path": path, "property": prop, "curve": [list(k) for k in keys]}


# --- the character ------------------------------------------------------------------

HIPS_Y = 0.92
GETUP_HIPS_Y = 0.28


def part(pid, name, position, mass, shape, looks, joint=None, tag="Limb", children=()):
    comps = [{"type": "RigidBody3D", "fields": {"mass": mass, "angularDrag": 0.5, "drag": 0.1}}, shape]
    if joint:
        comps.append(joint)
    return {"id": pid, "name": name, "tag": tag, "position": list(position), "components": comps,
            "children": list(looks) + list(children)}


def box(size):
    return {"type": "BoxShape", "fields": {"size": list(size), "friction": 0.8}}


def ball_joint(to, anchor, swing, twist):
    return {"type": "BallJoint3D", "fields": {"connectedBody": to, "anchor": list(anchor), "useLimits": True,
                                              "twistAxis": [0, 1, 0], "swingLimit": swing, "twistLimit": twist}}


def hinge(to, anchor, lo, hi):
    return {"type": "HingeJoint3D", "fields": {"connectedBody": to, "anchor": list(anchor), "axis": [1, 0, 0],
                                               "useLimits": True, "minAngle": lo, "maxAngle": hi}}


def character():
    arms, legs = [], []
    for i, side in enumerate((-1, 1)):
        s = "L" if side < 0 else "R"
        lower_arm = part(30 + i, "LowerArm" + s, (0, -0.31, 0), 1.0, box((0.1, 0.3, 0.1)),
                         [visual("capsule", SKIN, (0.1, 0.15, 0.1)), visual("sphere", SKIN, (0.13, 0.13, 0.13), (0, -0.17, 0), "Hand")],
                         hinge(20 + i, (0, 0.15, 0), -120, 0))
        upper_arm = part(20 + i, "UpperArm" + s, (0.26 * side, 0.02, 0), 1.0, box((0.11, 0.32, 0.11)),
                         [visual("capsule", "SHIRT", (0.12, 0.16, 0.12))],
                         ball_joint(3, (0, 0.16, 0), 80, 45), children=[lower_arm])
        arms.append(upper_arm)
        lower_leg = part(50 + i, "LowerLeg" + s, (0, -0.4, 0), 1.2, box((0.13, 0.4, 0.13)),
                         [visual("capsule", "PANTS", (0.13, 0.2, 0.13)),
                          visual("box", INK, (0.15, 0.07, 0.24), (0, -0.2, 0.04), "Shoe")],
                         hinge(40 + i, (0, 0.2, 0), 0, 130))
        upper_leg = part(40 + i, "UpperLeg" + s, (0.1 * side, -0.3, 0), 1.5, box((0.15, 0.4, 0.15)),
                         [visual("capsule", "PANTS", (0.15, 0.2, 0.15))],
                         ball_joint(2, (0, 0.2, 0), 60, 20), children=[lower_leg])
        legs.append(upper_leg)
    head = part(4, "Head", (0, 0.38, 0), 1.0, {"type": "SphereShape", "fields": {"radius": 0.17}},
                [visual("sphere", SKIN, (0.34, 0.34, 0.34)),
                 {"name": "Eyes", "position": [0, 0.03, 0.14], "children": [
                     visual("sphere", WHITE, (0.09, 0.09, 0.05), (-0.065, 0, 0), "EyeL"),
                     visual("sphere", WHITE, (0.09, 0.09, 0.05), (0.065, 0, 0), "EyeR"),
                     visual("sphere", INK, (0.045, 0.045, 0.03), (-0.065, 0, 0.025), "PupilL"),
                     visual("sphere", INK, (0.045, 0.045, 0.03), (0.065, 0, 0.025), "PupilR")]},
                 visual("box", "SHIRT", (0.36, 0.08, 0.36), (0, 0.15, 0), "Cap")],
                ball_joint(3, (0, -0.17, 0), 40, 40))
    spine = part(3, "Spine", (0, 0.31, 0), 2.0, box((0.38, 0.42, 0.24)),
                 [visual("box", "SHIRT", (0.38, 0.42, 0.24))],
                 ball_joint(2, (0, -0.21, 0), 30, 20), children=[head] + arms)
    hips = part(2, "Hips", (0, HIPS_Y, 0), 2.0, box((0.36, 0.22, 0.22)),
                [visual("box", "PANTS", (0.36, 0.22, 0.22))], tag="Character", children=[spine] + legs)

    idle = {"name": "Idle", "length": 2, "loop": True, "curves": [
        curve("Hips", "position.y", [(0, HIPS_Y), (1, HIPS_Y - 0.03), (2, HIPS_Y)]),
        curve("Hips/Spine/UpperArmL", "rotation.z", [(0, -8), (1, -22), (2, -8)]),
        curve("Hips/Spine/UpperArmR", "rotation.z", [(0, 8), (1, 22), (2, 8)]),
        curve("Hips/Spine/Head", "rotation.y", [(0, -12), (1, 12), (2, -12)])]}
    # Starts lying on the back and stands up in one second.
    getup = {"name": "GetUp", "length": 1.0, "curves": [
        curve("Hips", "position.y", [(0, GETUP_HIPS_Y), (0.5, 0.55), (1, HIPS_Y)]),
        curve("Hips", "rotation.x", [(0, -80), (0.6, -20), (1, 0)]),
        curve("Hips/UpperLegL", "rotation.x", [(0, 10), (0.5, -70), (1, 0)]),
        curve("Hips/UpperLegR", "rotation.x", [(0, 10), (0.5, -70), (1, 0)]),
        curve("Hips/UpperLegL/LowerLegL", "rotation.x", [(0, 0), (0.5, 100), (1, 0)]),
        curve("Hips/UpperLegR/LowerLegR", "rotation.x", [(0, 0), (0.5, 100), (1, 0)]),
        curve("Hips/Spine/UpperArmL", "rotation.z", [(0, -40), (1, -8)]),
        curve("Hips/Spine/UpperArmR", "rotation.z", [(0, 40), (1, 8)]),
        curve("Hips/Spine/Head", "rotation.y", [(0, 0), (1, -12)])]}
    anim = {"type": "AnimController", "fields": {
        "clips": [idle, getup],
        "layers": [{"name": "Base", "default": "Idle", "states": [
            {"name": "Idle", "clip": "Idle"},
            {"name": "GetUp", "clip": "GetUp", "transitions": [{"to": "Idle", "exitTime": 1}]}]}]}}
    root = {"id": 1, "name": "Character", "components": [
        anim,
        {"type": "RagdollBlender", "fields": {"getUpState": "GetUp", "blendTime": 0.6, "hips": 2,
                                              "restSpeed": 0.4, "restTime": 1.0,
                                              "onRest": [{"target": 1, "behaviour": "Moxa_Ragdoll", "op": "DisableRagdoll"}]}},
        {"type": "Moxa_Ragdoll"},
        {"type": "Moxa_Avatar"}],
        "children": [hips]}
    return root


def dress(obj, shirt, pants):
    """The character's colours, written into its template copy's looks."""
    text = json.dumps(obj).replace('"SHIRT"', json.dumps(shirt)).replace('"PANTS"', json.dumps(pants))
    return json.loads(text)


# --- the bomb and its effects ------------------------------------------------------------

def bomb():
    return {"id": 1, "name": "Bomb", "components": [
        {"type": "DragMouseToMove", "fields": {"xAxis": True, "yAxis": False, "zAxis": True, "smoothTime": 0.04,
                                               "xClampMin": -ROOF_HALF - 0.5, "xClampMax": ROOF_HALF + 0.5,
                                               "zClampMin": -0.5, "zClampMax": ROOF_Z + ROOF_HALF + 0.5}},
        {"type": "Moxa_Player", "fields": {"bombMesh": 2, "line": 3, "radius": 2.6, "power": 950,
                                           "explosions": [{"prefab": "scenes/blast/BoomFire.json"},
                                                          {"prefab": "scenes/blast/BoomSmoke.json"},
                                                          {"prefab": "scenes/blast/BoomStars.json"}]}}],
        "children": [
            {"id": 2, "name": "Mesh", "position": [0, 0.42, 0], "children": [
                visual("sphere", [0.14, 0.14, 0.18, 1], (0.72, 0.72, 0.72), name="Shell"),
                visual("sphere", [0.45, 0.45, 0.55, 1], (0.2, 0.2, 0.2), (-0.16, 0.16, -0.2), "Shine"),
                visual("cylinder", [0.6, 0.45, 0.3, 1], (0.08, 0.1, 0.08), (0, 0.4, 0), "Fuse"),
                visual("sphere", [1, 0.75, 0.2, 1], (0.14, 0.14, 0.14), (0, 0.52, 0), "Spark")]},
            {"id": 3, "name": "Ring", "position": [0, 0.04, 0], "components": [
                {"type": "LineStripRef", "fields": {"width": 0.09, "color": [1, 0.3, 0.25, 1], "worldSpace": False,
                                                    "loop": True}},
                {"type": "CircleOutline", "fields": {"plane": "xz", "segments": 72}}]},
            {"name": "Shadow", "position": [0, 0.02, 0], "scale": [0.8, 0.02, 0.8], "components": [
                {"type": "MeshFilterRef", "fields": {"mesh": "cylinder"}},
                {"type": "RendererRef", "fields": {"materials": [material([0, 0, 0, 0.3], transparent=True)]}}]}]}


def effect(name, colors, flash, speed, count, size, gravity):
    """A one-shot explosion: a particle burst, a flash that swells and fades, the
    blast sound and a heavy haptic; it removes itself when the burst is over."""
    return {"id": 1, "name": name, "components": [
        {"type": "ParticleEmitter", "fields": {
            "duration": 1.6, "looping": False, "playOnAwake": True, "rateOverTime": 0,
            "bursts": [{"time": 0, "count": count}], "startLifetime": [0.6, 1.4], "startSpeed": speed,
            "startSize": size, "gravityModifier": gravity, "shape": "sphere", "shapeRadius": 0.4,
            "startColorChoices": colors, "simulationSpace": "world", "maxParticles": count,
            "sizeOverLifetime": [[0, 1], [1, 0.2]]}},
        {"type": "ParticleDestructor"},
        {"type": "Pavu_SoundCue", "fields": {"clips": ["audio/boom.wav"], "playOnEnable": 0}},
        {"type": "TriggerHaptic"},
        {"type": "AnimController", "fields": {
            "clips": [{"name": "Flash", "length": 0.45, "curves": [
                curve("Flash", "scale.x", [(0, 0.4), (0.3, flash)]),
                curve("Flash", "scale.y", [(0, 0.4), (0.3, flash)]),
                curve("Flash", "scale.z", [(0, 0.4), (0.3, flash)]),
                {"path": "Flash", "material": "_BaseColor", "channel": "a", "curve": [[0, 0.9], [0.45, 0]]}],
                "events": [{"time": 0, "op": "triggerHaptic", "arg": 6}]}],
            "layers": [{"name": "Base", "states": [{"name": "Flash", "clip": "Flash"}]}]}}],
        "children": [
            {"name": "Flash", "position": [0, 0.4, 0], "scale": [0.4, 0.4, 0.4], "components": [
                {"type": "MeshFilterRef", "fields": {"mesh": "sphere"}},
                {"type": "RendererRef", "fields": {"materials": [material(colors[0], transparent=True)]}}]}]}


def sparkle():
    return {"id": 1, "name": "Sparkle", "components": [
        {"type": "ParticleEmitter", "fields": {
            "duration": 1.0, "looping": False, "playOnAwake": True, "rateOverTime": 0,
            "bursts": [{"time": 0, "count": 40}], "startLifetime": [0.5, 1.0], "startSpeed": [2, 5],
            "startSize": [0.12, 0.25], "gravityModifier": 0.3, "shape": "sphere", "shapeRadius": 0.3,
            "startColorChoices": [[0.4, 0.95, 1, 1], [1, 1, 1, 1], [0.6, 0.7, 1, 1]],
            "simulationSpace": "world", "maxParticles": 40}},
        {"type": "Pavu_SoundCue", "fields": {"clips": ["audio/gem.wav"], "playOnEnable": 0}},
        {"type": "TriggerHaptic"},
        {"type": "AnimController", "fields": {
            "clips": [{"name": "Ping", "length": 0.1, "events": [{"time": 0, "op": "triggerHaptic", "arg": 4}]}],
            "layers": [{"name": "Base", "states": [{"name": "Ping", "clip": "Ping"}]}]}}]}


# --- the level ---------------------------------------------------------------------------

# Object ids of the level.
GAME_ROOT, CAMERA, SUN = 1, 2, 3
OUTCOME, KNOCKED, BOMBS_USED, LOSE_TIMER, GEMS_FOUND, FALLS = 10, 11, 12, 13, 14, 15
CANVAS, BUTTON, BOMB_COUNT = 60, 61, 62
# The level's counters, in the HUD's two counter places.
KNOCKED_TEXT, GEMS_TEXT = "%d/UI/Canvas/HUD/Counter" % GAME_ROOT, "%d/UI/Canvas/HUD/Counter2" % GAME_ROOT
HAPTICS = "1/Haptics"
ROUND = "scenes/blast/round.png"
BOMB_ICON = "scenes/blast/bomb_icon.png"


def level(spec):
    chars, bombs = spec["characters"], spec["bombs"]
    objs = []
    objs.append({"id": GAME_ROOT, "prefab": "prefabs/GameRoot.json", "overrides": [
        {"path": "UI/Canvas/StartPanel/Subtitle", "components": [
            {"type": "UiText", "fields": {"text": spec["hint"]}}]},
        {"path": "UI/Canvas/HUD/ProgressBar", "active": False},
        {"path": "UI/Canvas/HUD/PositionText", "active": False},
        {"path": "UI/Canvas/HUD/CountdownText", "active": False},
        {"path": "UI/Canvas/HUD/Counter2", "components": [{"type": "UiText", "fields": {"color": [0.55, 0.95, 1, 1]}}]}]})
    camera = {"id": CAMERA, "name": "Main Camera", "position": [0, 21, -13 + ROOF_Z],
              "rotation": [58, 0, 0], "components": [
                  {"type": "ViewCamera", "fields": {"isMain": True, "fieldOfView": 62, "nearClip": 0.3, "farClip": 200,
                                                    "clearColor": [0.55, 0.78, 0.95, 1]}}]}
    if TOOLKIT:
        # The camera itself is the rig: it frames every character's hips from above and
        # behind, looking a little in front of their middle so that the bomb button
        # does not cover them, and widens as they scatter.
        camera["position"] = [0, 15.4, -9 + ROOF_Z]
        camera["rotation"] = [60, 0, 0]
        camera["components"].append({"type": "CameraControllerRig", "fields": {
            "dampTime": 0.5, "screenEdgeBuffer": 10, "minZoomSize": 0,
            "targets": ["%d/Hips" % (200 + i) for i in range(len(chars))],
            "playerStartCamOffsetY": 14.5, "playerStartCamOffsetZ": 10}})
    objs.append(camera)
    objs.append({"id": SUN, "name": "Sun", "rotation": [55, -35, 0], "components": [
        {"type": "DirectionalLightRef", "fields": {"color": [1, 0.96, 0.88, 1], "intensity": 1.0,
                                                   "ambient": [0.48, 0.52, 0.6, 1]}}]})

    # The street, the pavements and the building whose roof the characters stand on.
    def block(oid, name, pos, size, color, collide=True):
        comps = [{"type": "MeshFilterRef", "fields": {"mesh": "box"}},
                 {"type": "RendererRef", "fields": {"materials": [material(color)]}}]
        if collide:
            comps.insert(0, {"type": "BoxShape", "fields": {"friction": 0.9}})
        return {"id": oid, "name": name, "position": [pos[0], pos[1], pos[2] + ROOF_Z], "scale": list(size),
                "components": comps}

    objs.append(block(20, "Street", (0, STREET_Y - 0.5, 0), (60, 1, 60), [0.36, 0.37, 0.42, 1]))
    objs.append(block(21, "Pavement", (0, STREET_Y + 0.05, 0), (2 * HEDGE - 0.8, 0.1, 2 * HEDGE - 0.8), [0.72, 0.7, 0.66, 1]))
    objs.append(block(22, "Building", (0, STREET_Y / 2 - 0.5, 0), (2 * ROOF_HALF, -STREET_Y - 1, 2 * ROOF_HALF),
                      [0.93, 0.6, 0.45, 1]))
    objs.append(block(23, "Roof", (0, -0.5, 0), (2 * ROOF_HALF, 1, 2 * ROOF_HALF), [0.55, 0.58, 0.64, 1]))
    objs.append(block(24, "RoofRim", (0, 0.01, 0), (2 * ROOF_HALF + 0.2, 0.04, 2 * ROOF_HALF + 0.2),
                      [0.95, 0.95, 0.92, 1], collide=False))
    objs.append(block(25, "RoofTop", (0, 0.03, 0), (2 * ROOF_HALF - 0.3, 0.04, 2 * ROOF_HALF - 0.3),
                      [0.5, 0.53, 0.6, 1], collide=False))
    # Windows on the two walls the camera sees, and a few things on the roof and the street.
    wid = 100
    for row in range(int((-STREET_Y - 0.6) / 1.6)):
        for col in range(4):
            x = -3 + 2 * col
            y = STREET_Y + 1.4 + 1.6 * row
            objs.append(block(wid, "Window", (x, y, -ROOF_HALF - 0.02), (1.0, 0.9, 0.05), [0.62, 0.82, 0.95, 1],
                              collide=False))
            wid += 1
    objs.append(block(wid, "Vent", (-3.0, 0.3, -3.1), (0.8, 0.6, 0.8), [0.75, 0.77, 0.8, 1]))
    objs.append(block(wid + 1, "Door", (2.5, 0.5, 3.2), (1.2, 1.0, 0.8), [0.85, 0.5, 0.4, 1]))
    # Hedges round the block catch what the blasts throw, so everyone lands in sight.
    hedge = [0.26, 0.6, 0.3, 1]
    for i, (pos, size) in enumerate([((-HEDGE, 0, 0), (0.8, 1, 2 * HEDGE + 0.8)), ((HEDGE, 0, 0), (0.8, 1, 2 * HEDGE + 0.8)),
                                     ((0, 0, HEDGE), (2 * HEDGE - 0.8, 1, 0.8)), ((0, 0, -HEDGE), (2 * HEDGE - 0.8, 1, 0.8))]):
        x, _, z = pos
        sx, _, sz = size
        objs.append(block(140 + i, "Hedge", (x, STREET_Y + 1.3, z), (sx, 2.6, sz), hedge))
    for i, (x, z) in enumerate([(-10, -9), (10, -8), (-10.5, 8), (10.5, 9)]):
        objs.append({"id": 130 + i, "name": "Tree", "position": [x, STREET_Y, z + ROOF_Z], "children": [
            visual("cylinder", [0.5, 0.35, 0.22, 1], (0.4, 0.8, 0.4), (0, 0.8, 0), "Trunk"),
            visual("sphere", [0.3, 0.68, 0.32, 1], (2.2, 2.2, 2.2), (0, 2.5, 0), "Crown")]})

    # The characters.
    for i, (x, z, yaw) in enumerate(chars):
        objs.append({"id": 200 + i, "prefab": "scenes/blast/Character.json", "name": "Guy%d" % (i + 1),
                     "position": [x, 0, z + ROOF_Z], "rotation": [0, yaw, 0],
                     "overrides": dress_overrides(SHIRTS[i % len(SHIRTS)], PANTS[i % len(PANTS)])})

    for i, (x, y, z) in enumerate(GEMS):
        gid = 300 + i
        objs.append({"id": gid, "name": "Gem%d" % (i + 1), "position": [x, y, z + ROOF_Z], "components": [
            {"type": "SphereShape", "fields": {"isTrigger": True, "radius": 0.8}},
            {"type": "Moxa_Gem", "fields": {"collectFX": {"prefab": "scenes/blast/Sparkle.json"}}},
            {"type": "LevelTrigger", "fields": {"tag": "Character", "onEnter": [
                bind(gid, "Moxa_Gem", "Collect"), bind(GEMS_FOUND, "LevelCounter", "Increment")]}}],
            "children": [visual("box", [0.35, 0.9, 1, 1], (0.45, 0.45, 0.45), rotation=(45, 0, 45), name="Stone"),
                         visual("box", [0.85, 1, 1, 1], (0.2, 0.2, 0.2), (0, 0, -0.2), rotation=(45, 0, 45),
                              name="Glint")]})

    # The level's own interface, under the game root's panels.
    objs.append({"id": CANVAS, "name": "LevelCanvas", "components": [
        {"type": "Canvas", "fields": {"sortOrder": -1}}, full_rect()], "children": [
        {"id": BUTTON, "name": "BombButton", "components": [
            rect((0.5, 0), None, (0, 230), (300, 300)),
            {"type": "UiImage", "fields": {"color": [0.93, 0.32, 0.32, 1], "sprite": ROUND, "receivesPointer": True}},
            {"type": "Moxa_ItemButton", "fields": {
                "itemPrefab": {"prefab": "scenes/blast/Bomb.json"},
                "OnPressEvent": [bind(BOMBS_USED, "LevelCounter", "Increment"),
                                 bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 5),
                                 bind(BUTTON, "Pavu_SoundCue", "PlayCue", 0)]}},
            {"type": "Pavu_SoundCue", "fields": {"clips": ["audio/bomb_pick.wav"]}}], "children": [
            {"name": "Inner", "components": [rect((0.5, 0.5), None, (0, 0), (256, 256)),
                                             {"type": "UiImage", "fields": {"color": [1, 0.5, 0.45, 1], "sprite": ROUND,
                                                                           "receivesPointer": False}}]},
            {"name": "Icon", "components": [rect((0.5, 0.5), None, (0, 22), (170, 170)),
                                            {"type": "UiImage", "fields": {"color": WHITE, "sprite": BOMB_ICON,
                                                                          "receivesPointer": False}}]},
            {"name": "Label", "components": [rect((0.5, 0.5), None, (0, -88), (280, 70)), text("BOMB", 50)]},
            {"id": BOMB_COUNT, "name": "Count", "components": [
                rect((1, 1), None, (-20, -20), (120, 120)),
                {"type": "UiImage", "fields": {"color": [0.12, 0.13, 0.22, 1], "sprite": ROUND,
                                               "receivesPointer": False}},
                text("x%d" % bombs, 56, [1, 0.8, 0.18, 1])]}]}
    ]})

    # What decides the level.
    objs.append({"id": OUTCOME, "name": "Outcome", "components": [
        {"type": "LevelOutcome", "fields": {"money": 150, "winSound": "audio/level_complete.wav",
                                            "loseSound": "audio/dip_out.wav"}}]})
    objs.append({"id": KNOCKED, "name": "KnockedOff", "components": [
        {"type": "LevelCounter", "fields": {"target": len(chars), "label": KNOCKED_TEXT,
                                            "format": "KNOCKED {} / %d" % len(chars),
                                            "onReached": [bind(OUTCOME, "LevelOutcome", "Win")]}}]})
    # Every knock-off is heard and felt.
    objs.append({"id": FALLS, "name": "RoofEdge", "components": [
        {"type": "FallDetector", "fields": {"tag": "Character", "minHeight": FELL_BELOW,
                                            "onFell": [bind(KNOCKED, "LevelCounter", "Increment"),
                                                       bind(FALLS, "SoundSource", "Play"),
                                                       bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 7)]}},
        {"type": "SoundSource", "fields": {"clip": "audio/bonk.wav", "volume": 0.8}}]})
    objs.append({"id": BOMBS_USED, "name": "BombsUsed", "components": [
        {"type": "LevelCounter", "fields": {"target": bombs, "label": BOMB_COUNT, "format": "x{}",
                                            "showRemaining": True,
                                            "onReached": [bind(BUTTON, "Moxa_ItemButton", "SetEnabled", False),
                                                          bind(LOSE_TIMER, "LevelTimer", "StartTimer")]}}]})
    objs.append({"id": LOSE_TIMER, "name": "LastBombTimer", "components": [
        {"type": "LevelTimer", "fields": {"duration": LOSE_AFTER_LAST_BOMB, "startOnPlay": False,
                                          "onElapsed": [bind(OUTCOME, "LevelOutcome", "Lose")]}}]})
    objs.append({"id": GEMS_FOUND, "name": "GemsFound", "components": [
        {"type": "LevelCounter", "fields": {"target": len(GEMS), "label": GEMS_TEXT, "format": "GEMS {}"}}]})
    return objs


LOOK_PATHS = {
    "SHIRT": ["Hips/Spine/Look", "Hips/Spine/UpperArmL/Look", "Hips/Spine/UpperArmR/Look"] +
             ([] if TOOLKIT else ["Hips/Spine/Head/Cap"]),
    "PANTS": ["Hips/Look", "Hips/UpperLegL/Look", "Hips/UpperLegR/Look", "Hips/UpperLegL/LowerLegL/Look",
              "Hips/UpperLegR/LowerLegR/Look"],
}


def dress_overrides(shirt, pants):
    out = []
    if TOOLKIT:
        # Each cap a colour of its own; the eyes follow the player (the camera).
        out.append({"path": "Hips/Spine/Head/Cap", "components": [{"type": "RandomColor", "fields": {"colors": CAPS}}]})
        out.append({"path": "Hips/Spine/Head/Eyes", "components": [
            {"type": "LookAtScript", "fields": {"m_Target": CAMERA, "m_Speed": 6}}]})
    for key, color in (("SHIRT", shirt), ("PANTS", pants)):
        for p in LOOK_PATHS[key]:
            out.append({"path": p, "components": [{"type": "RendererRef", "fields": {"materials": [material(color)]}}]})
    return out


# --- the button's pictures (PNG, written here so that they stay reproducible) -------------

def coverage(d, r):
    """How much of a pixel at distance d from a centre lies inside radius r (a soft edge)."""
    return max(0.0, min(1.0, r - d + 0.5))


def round_sprite(size=128):
    c = (size - 1) / 2
    def pixel(x, y):
        a = coverage(math.hypot(x - c, y - c), size / 2 - 1)
        return (255, 255, 255, int(255 * a))
    return pixel


def bomb_sprite(size=128):
    cx, cy, r = 60, 72, 44
    def pixel(x, y):
        body = coverage(math.hypot(x - cx, y - cy), r)
        shine = coverage(math.hypot(x - (cx - 16), y - (cy - 16)), 9) * body
        cap = 1.0 if abs(x - 82) < 9 and abs(y - 36) < 8 else 0.0
        fuse = coverage(abs(math.hypot(x - 104, y - 36) - 16), 3.0) if x > 90 and y < 36 else 0.0
        spark = coverage(math.hypot(x - 112, y - 16), 9)
        col, a = (34, 34, 44), max(body, cap)
        if fuse > 0 and a < fuse:
            col, a = (150, 110, 70), fuse
        if shine > 0:
            col = tuple(int(v + (200 - v) * shine) for v in col)
        if spark > 0:
            col, a = (255, 200, 60), max(a, spark)
        return col + (int(255 * a),)
    return pixel


def main():
    # The template's own colours are the first character's; each copy is dressed by overrides.
    write_scene("scenes/blast/Character.json", "Character", [dress(character(), SHIRTS[0], PANTS[0])])
    write_scene("scenes/blast/Bomb.json", "Bomb", [bomb()])
    write_scene("scenes/blast/BoomFire.json", "BoomFire", [effect(
        "BoomFire", [[1, 0.55, 0.15, 1], [1, 0.85, 0.25, 1], [0.95, 0.25, 0.1, 1]], 3.2, [4, 9], 120,
        [0.3, 0.7], 0.4)])
    write_scene("scenes/blast/BoomSmoke.json", "BoomSmoke", [effect(
        "BoomSmoke", [[0.9, 0.9, 0.92, 1], [0.6, 0.6, 0.65, 1], [1, 0.7, 0.3, 1]], 2.6, [2, 6], 90,
        [0.5, 1.1], -0.1)])
    write_scene("scenes/blast/BoomStars.json", "BoomStars", [effect(
        "BoomStars", [[1, 0.9, 0.3, 1], [1, 0.35, 0.6, 1], [0.35, 0.7, 1, 1], [0.4, 0.9, 0.45, 1]], 2.8,
        [5, 11], 140, [0.2, 0.45], 0.8)])
    write_scene("scenes/blast/Sparkle.json", "Sparkle", [sparkle()])
    write_levels(LEVELS, level)
    write_png("scenes/blast/round.png", 128, 128, round_sprite())
    write_png("scenes/blast/bomb_icon.png", 128, 128, bomb_sprite())


if __name__ == "__main__":
    run(main)
