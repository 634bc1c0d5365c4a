#!/usr/bin/env python3
"""Writes the Crush level: data/scenes/Crush.json and its templates in
data/scenes/crush/ (the dust puff, one rope part). Three snacks lie on a tray
the player turns by dragging; a tap drops the press on whatever lies under it,
a saw cuts what the tray carries into it, and each slam of the press sets a
weight on a rope swinging into the onlookers, who fall over. Every snack breaks
three times and then turns to dust; the level is won when none is left, and
lost when the clock runs out. Scene files are written one object per line.

The rope hangs from y = 0 downwards (the rope spawner places part k at
y = spawner y x part length x k), so the whole level stands on a floor at
y = FLOOR, well below it."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import format_scene  # noqa: E402

FLOOR = -7.0           # world y of the floor's top
TABLE_TOP = FLOOR + 1.0
ROPE_LENGTH = 5        # world units
ROPE_PART = 0.3        # length of one part
ROPE_PARTS = int(ROPE_LENGTH / ROPE_PART)
ROPE_X, ROPE_Z = -1.2, 7.0
WEIGHT_RADIUS = 0.45
PRESS_X = 0.0
PRESS_SIZE = 2.7             # the press head is square
FLAT = 1.3                   # half width of the tray's flat middle
RAMP_RISE = 0.8
PIECES_KEPT = 3              # pieces of a break that stay crushable
PRESS_TOP = TABLE_TOP + 4.4  # bottom face of the press at rest
PRESS_STROKE = 4.25          # stops 0.15 above the tray

HUD = "UI/Canvas/HUD/"
HAPTICS = "1/Haptics"


def mat(color, *more):
    return {"type": "RendererRef", "fields": {"materials": [{"colors": {"_BaseColor": c}} for c in (color,) + more]}}


def mesh(name):
    return {"type": "MeshFilterRef", "fields": {"mesh": name}}


def box(size=(1, 1, 1), trigger=False):
    f = {"size": list(size)}
    if trigger:
        f["isTrigger"] = True
    return {"type": "BoxShape", "fields": f}


def body(mass=1.0, kinematic=False, **more):
    f = {"mass": mass}
    if kinematic:
        f["isKinematic"] = True
    f.update(more)
    return {"type": "RigidBody3D", "fields": f}


def bind(target, behaviour, op, arg=None):
    b = {"target": target, "behaviour": behaviour, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def obj(oid, name, position=(0, 0, 0), components=(), children=(), **extra):
    o = {"id": oid, "name": name} if oid is not None else {"name": name}
    o.update(extra)
    o["position"] = [round(v, 4) for v in position]
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


# --- ids ---------------------------------------------------------------------
OUTCOME, TIMER_LABEL, LEFT_LABEL = 10, 11, 12
CAMERA, SUN = 20, 21
TABLE = 100
PRESS, PRESS_SOUND = 200, 201
SAW, SAW_PIVOT = 300, 301
FLOOR_CRUSHER = 400
ROPE_HOLDER, ROPE_SPAWNER, WEIGHT = 500, 501, 502
SOUNDS = 600  # crunch, poof, bonk


def game_root():
    text = lambda path, fields, r=None: {"path": path, "components": ([r] if r else []) + [
        {"type": "UiText", "fields": fields}]}
    rect = lambda pos, size, anchor=(0.5, 1): {"type": "UiRect", "fields": {
        "anchorLowerLeft": list(anchor), "anchorUpperRight": list(anchor), "offset": list(pos),
        "size": list(size), "pivot": [0.5, 0.5]}}
    return {"id": 1, "prefab": "prefabs/GameRoot.json", "overrides": [
        text("UI/Canvas/StartPanel/Subtitle", {"text": "tap the press, drag to turn the tray",
                                               "color": [0.36, 0.16, 0.08, 1]}),
        {"path": HUD + "ProgressBar", "active": False},
        # The pieces left and the clock, in the HUD's two counter places.
        text(HUD + "Counter2", {"color": [1, 0.93, 0.55, 1]}),
    ]}


def table():
    wood, rim, felt = [0.62, 0.4, 0.24, 1], [0.48, 0.3, 0.18, 1], [0.2, 0.5, 0.42, 1]
    ramp_color = [0.24, 0.58, 0.48, 1]
    half, wall_h, wall_t = 3.1, 0.8, 0.3
    parts = [
        obj(None, "Top", (0, 0.85, 0), [mesh("box"), mat(wood), box()], scale=[6.8, 0.3, 6.8]),
        obj(None, "Felt", (0, 1.005, 0), [mesh("box"), mat(felt)], scale=[2 * FLAT, 0.01, 2 * FLAT]),
    ]
    for name, at, size in (("RimFar", (0, 0, half + wall_t / 2), (6.8, wall_h, wall_t)),
                           ("RimNear", (0, 0, -half - wall_t / 2), (6.8, wall_h, wall_t)),
                           ("RimLeft", (-half - wall_t / 2, 0, 0), (wall_t, wall_h, 6.2)),
                           ("RimRight", (half + wall_t / 2, 0, 0), (wall_t, wall_h, 6.2))):
        parts.append(obj(None, name, (at[0], 1.0 + wall_h / 2, at[2]), [mesh("box"), mat(rim), box()],
                         scale=list(size)))
    # Ramps from the rim down to the flat middle: what is flung aside rolls back.
    width = half - FLAT
    angle = math.degrees(math.atan2(RAMP_RISE, width))
    length = math.hypot(RAMP_RISE, width)
    mid = FLAT + width / 2
    # They are slippery, so they have a body of their own (a body takes the friction
    # of its first collider); it turns with the table.
    ramps = []
    for name, at, rot, size in (("RampFar", (0, mid), (-angle, 0, 0), (2 * half, 0.1, length)),
                                ("RampNear", (0, -mid), (angle, 0, 0), (2 * half, 0.1, length)),
                                ("RampRight", (mid, 0), (0, 0, angle), (length, 0.1, 2 * half)),
                                ("RampLeft", (-mid, 0), (0, 0, -angle), (length, 0.1, 2 * half))):
        ramp = box()
        ramp["fields"]["friction"] = 0.02
        ramps.append(obj(None, name, (at[0], 1.0 + RAMP_RISE / 2, at[1]), [mesh("box"), mat(ramp_color), ramp],
                         rotation=list(rot), scale=list(size)))
    parts.append(obj(None, "Ramps", (0, 0, 0), [body(kinematic=True)], ramps))
    parts.append(obj(None, "Stand", (0, 0.35, 0), [mesh("cylinder"), mat([0.3, 0.3, 0.34, 1])],
                     scale=[1.6, 0.35, 1.6]))
    return obj(TABLE, "Table", (0, FLOOR, 0), [
        body(kinematic=True),
        {"type": "DragMouseToRotate", "fields": {"_sensitivity": 0.25, "minClamp": -80, "maxClamp": 80}},
    ], parts)


def pieces():
    dust = {"prefab": "scenes/crush/Dust.json"}
    def piece(oid, name, at, shape_mesh, collider, colors, rot=(0, 0, 0), scale=(1, 1, 1)):
        collider["fields"]["friction"] = 0.3  # their pieces take it over
        return obj(oid, name, at, [mesh(shape_mesh), mat(*colors), collider, body(1.0),
                   {"type": "Jolvex_Piece", "fields": {"shatterDust": dust, "piecesKept": PIECES_KEPT}}],
                   tag="Piece", rotation=list(rot), scale=list(scale))
    y = TABLE_TOP
    return [
        # Under the press from the start: the first tap breaks something.
        piece(110, "Melon", (0.2, y + 0.65, -0.2), "sphere", {"type": "SphereShape", "fields": {"radius": 0.5}},
              ([0.3, 0.68, 0.25, 1], [0.95, 0.35, 0.4, 1]), scale=(1.3, 1.3, 1.3)),
        piece(111, "Crate", (-1.5, y + 0.9, -1.8), "box", box(),
              ([0.9, 0.6, 0.25, 1], [1.0, 0.86, 0.6, 1]), rot=(0, 25, 0), scale=(1.1, 1.1, 1.1)),
        piece(112, "Vase", (1.7, y + 0.9, 1.6), "cylinder", box((0.8, 2, 0.8)),
              ([0.28, 0.45, 0.9, 1], [0.95, 0.95, 0.98, 1]), scale=(1.0, 0.6, 1.0)),
        piece(113, "Cake", (1.8, y + 0.9, -1.7), "cylinder", box((0.8, 2, 0.8)),
              ([0.98, 0.6, 0.75, 1], [1.0, 0.95, 0.8, 1]), scale=(1.2, 0.3, 1.2)),
    ]


def press():
    steel, red = [0.55, 0.57, 0.62, 1], [0.88, 0.22, 0.2, 1]
    return obj(PRESS, "Press", (PRESS_X, PRESS_TOP + 0.3, 0), [
        mesh("box"), mat(red), box(), body(kinematic=True),
        {"type": "CollisionShatter", "fields": {"onShatter": [
            bind(SOUNDS, "Pavu_SoundCue", "PlayCue", 0), bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 6)]}},
        {"type": "Jolvex_Press", "fields": {"stroke": PRESS_STROKE, "dropSpeed": 12, "holdTime": 0.12,
                                            "liftSpeed": 5, "onDrop": [
                                                bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 4),
                                                bind(WEIGHT, "Jolvex_RopeWeight", "Swing")]}},
    ], [
        # The rod it slides on; children only show, the head's own box collides.
        # The arm it hangs from, reaching in from the right.
        obj(None, "Arm", (1.35, 0.85, 0), [mesh("box"), mat(steel)], scale=[1.9, 0.6, 0.12]),
        obj(None, "Band", (0, 0.55, 0), [mesh("box"), mat([0.95, 0.8, 0.2, 1])], scale=[0.9, 0.12, 0.9]),
    ], scale=[PRESS_SIZE, 0.6, PRESS_SIZE])


def saw():
    at = (-2.05, TABLE_TOP + 0.35, 0.0)
    teeth = []
    for k in range(10):
        a = 2 * math.pi * k / 10
        teeth.append(obj(None, "Tooth%d" % (k + 1), (0.52 * math.cos(a), 0, 0.52 * math.sin(a)),
                         [mesh("box"), mat([0.3, 0.3, 0.34, 1])],
                         rotation=[0, round(45 - math.degrees(a), 2), 0], scale=[0.09, 1.1, 0.09]))
    return [
        obj(SAW_PIVOT, "SawPivot", at),
        # A disc facing the camera (the cylinder's axis along Z), spinning about its centre.
        obj(SAW, "Saw", at, [
            mesh("cylinder"), mat([0.82, 0.84, 0.88, 1]), box((0.7, 2, 0.7)), body(kinematic=True),
            {"type": "CollisionShatter", "fields": {"keepCutting": True, "onShatter": [
                bind(SOUNDS, "Pavu_SoundCue", "PlayCue", 0), bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 7)]}},
            {"type": "RotateAroundPoint", "fields": {"turnRate": 8, "dir": [0, 0, 1], "point": SAW_PIVOT}},
        ], [obj(None, "Hub", (0, 0, 0), [mesh("cylinder"), mat([0.88, 0.22, 0.2, 1])], scale=[0.28, 1.6, 0.28])]
            + teeth, rotation=[90, 0, 0], scale=[1.6, 0.07, 1.6]),
    ]


def rope_and_weight():
    beam = [0.4, 0.27, 0.16, 1]
    weight_y = -ROPE_PART * ROPE_PARTS - 0.5 * ROPE_PART - WEIGHT_RADIUS
    return [
        obj(None, "Gallows", (0, 0, ROPE_Z), children=[
            obj(None, "Beam", (0, 0.05, 0), [mesh("box"), mat(beam)], scale=[7.0, 0.3, 0.3]),
            obj(None, "PostLeft", (-3.4, FLOOR / 2, 0), [mesh("box"), mat(beam)], scale=[0.3, -FLOOR + 0.4, 0.3]),
            obj(None, "PostRight", (3.4, FLOOR / 2, 0), [mesh("box"), mat(beam)], scale=[0.3, -FLOOR + 0.4, 0.3]),
        ]),
        obj(ROPE_HOLDER, "Rope", (0, 0, 0)),
        obj(ROPE_SPAWNER, "RopeSpawner", (ROPE_X, -1, ROPE_Z), [
            {"type": "SpawnRope", "fields": {"partPrefab": {"prefab": "scenes/crush/RopePart.json"},
                                             "parentObject": ROPE_HOLDER, "length": ROPE_LENGTH,
                                             "partDistance": ROPE_PART, "spawn": True, "snapFirt": True}}]),
        obj(WEIGHT, "Weight", (ROPE_X, weight_y, ROPE_Z), [
            mesh("sphere"), mat([0.18, 0.18, 0.22, 1]), {"type": "SphereShape", "fields": {"radius": 0.5}},
            body(6.0, angularDrag=0.5),
            {"type": "BallJoint3D", "fields": {"anchor": [0, (0.5 * ROPE_PART + WEIGHT_RADIUS) / (2 * WEIGHT_RADIUS), 0]}},
            {"type": "Jolvex_RopeWeight", "fields": {"rope": ROPE_HOLDER, "endPart": str(ROPE_PARTS),
                                                     "push": [-4.2, 0, 0]}},
        ], tag="Weight", scale=[2 * WEIGHT_RADIUS] * 3),
    ]


def onlookers():
    shirts = [[0.95, 0.45, 0.2, 1], [0.3, 0.65, 0.95, 1], [0.6, 0.35, 0.85, 1]]
    skin = [1.0, 0.8, 0.62, 1]
    out = []
    for i, (x, shirt) in enumerate(zip((-1.25, 1.2, 2.45), shirts)):
        oid = 700 + i
        out.append(obj(oid, "Onlooker%d" % (i + 1), (ROPE_X + x, FLOOR + 0.75, ROPE_Z), [
            box((0.7, 1.5, 0.45)), body(1.0, angularDrag=0.2),
            # First, so the body is inert before the zone checks its collider.
            {"type": "Ragdoll", "fields": {"root": oid}},
            {"type": "LevelTrigger", "fields": {"tag": "Weight", "oncePerObject": True, "onEnter": [
                bind(oid, "Ragdoll", "ActivateRagdoll"), bind(SOUNDS, "Pavu_SoundCue", "PlayCue", 2),
                bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 5)]}},
        ], [
            obj(None, "Body", (0, 0.1, 0), [mesh("capsule"), mat(shirt)], scale=[0.7, 0.6, 0.45]),
            obj(None, "Head", (0, 0.95, 0), [mesh("sphere"), mat(skin), {"type": "SphereShape", "fields": {"radius": 0.5}}],
                scale=[0.55, 0.55, 0.55]),
            obj(None, "LegL", (-0.17, -0.5, 0), [mesh("box"), mat([0.25, 0.25, 0.35, 1])], scale=[0.22, 0.5, 0.25]),
            obj(None, "LegR", (0.17, -0.5, 0), [mesh("box"), mat([0.25, 0.25, 0.35, 1])], scale=[0.22, 0.5, 0.25]),
            obj(None, "EyeL", (-0.11, 1.0, -0.24), [mesh("sphere"), mat([0.1, 0.1, 0.12, 1])], scale=[0.08, 0.1, 0.05]),
            obj(None, "EyeR", (0.11, 1.0, -0.24), [mesh("sphere"), mat([0.1, 0.1, 0.12, 1])], scale=[0.08, 0.1, 0.05]),
        ], tag="Onlooker"))
    return out


def scene_objects():
    left = "1/" + HUD + "Counter"
    clock = "1/" + HUD + "Counter2"
    return [
        game_root(),
        obj(OUTCOME, "Outcome", components=[
            {"type": "LevelOutcome", "fields": {"money": 120, "winSound": "audio/level_complete.wav"}},
            {"type": "LevelTimer", "fields": {"duration": 40, "label": clock, "format": "{} s",
                                              "onElapsed": [bind(OUTCOME, "LevelOutcome", "Lose")]}},
            {"type": "LevelTagCount", "fields": {"tag": "Piece", "label": left, "format": "PIECES {}",
                                                 "onNoneLeft": [bind(OUTCOME, "LevelOutcome", "Win")]}},
            # A piece knocked off the tray crumbles when it lands.
            {"type": "FallDetector", "fields": {"tag": "Piece", "minHeight": TABLE_TOP - 0.6, "onFell": [
                bind(FLOOR_CRUSHER, "CollisionShatter", "Crush")]}},
        ]),
        obj(SOUNDS, "Sounds", components=[{"type": "Pavu_SoundCue", "fields": {
            "clips": ["audio/crunch.wav", "audio/poof.wav", "audio/bonk.wav"], "volume": 0.9}}]),
        obj(CAMERA, "Main Camera", (0, FLOOR + 15.5, -7.6), [
            {"type": "ViewCamera", "fields": {"isMain": True, "fieldOfView": 58, "clearColor": [0.98, 0.84, 0.62, 1]}}],
            rotation=[52, 0, 0]),
        obj(SUN, "Sun", components=[{"type": "DirectionalLightRef", "fields": {
            "color": [1, 0.96, 0.88, 1], "intensity": 1.0, "ambient": [0.5, 0.47, 0.45, 1]}}], rotation=[55, -35, 0]),
        obj(None, "Floor", (0, FLOOR - 0.5, 3), [mesh("box"), mat([0.93, 0.72, 0.5, 1]), box()], scale=[40, 1, 40]),
        obj(None, "BackWall", (0, FLOOR + 6, 11), [mesh("box"), mat([0.98, 0.62, 0.45, 1])], scale=[40, 14, 0.5]),
        obj(FLOOR_CRUSHER, "FloorCrusher", (0, FLOOR - 3, 0), [{"type": "CollisionShatter", "fields": {"onShatter": [
            bind(SOUNDS, "Pavu_SoundCue", "PlayCue", 0)]}}]),
        table(),
        *pieces(),
        press(),
        *saw(),
        *rope_and_weight(),
        *onlookers(),
    ]


def dust_prefab():
    return {"name": "Dust", "objects": [obj(1, "Dust", components=[
        {"type": "ParticleEmitter", "fields": {
            "playOnAwake": True, "looping": False, "simulationSpace": "world", "rateOverTime": 0, "duration": 1.2,
            "bursts": [[0, 14]], "startLifetime": [0.7, 1.2], "startSpeed": [0.6, 1.8], "startSize": [0.35, 0.7],
            "startColorChoices": [[0.86, 0.8, 0.72, 0.9], [0.75, 0.7, 0.64, 0.9], [0.95, 0.92, 0.86, 0.9]],
            "gravityModifier": -0.05, "shape": "sphere", "shapeRadius": 0.3, "maxParticles": 16,
            "sizeOverLifetime": [[0, 0.6], [1, 1.6]], "colorOverLifetime": [[0, [1, 1, 1, 1]], [1, [1, 1, 1, 0]]]}},
        {"type": "ParticleDestructor"},
        {"type": "Pavu_SoundCue", "fields": {"clips": ["audio/poof.wav"], "playOnEnable": 0, "volume": 0.5}},
    ])]}


def rope_part_prefab():
    # Parts are turned upside down as they are placed: local +Y points down the rope,
    # so the joint's anchor at -Y is the end towards the part above.
    return {"name": "RopePart", "objects": [obj(1, "RopePart", components=[
        body(0.25, drag=0.1, angularDrag=0.5), {"type": "SphereShape", "fields": {"radius": 0.08}},
        {"type": "BallJoint3D", "fields": {"anchor": [0, -0.5 * ROPE_PART, 0]}},
    ], children=[obj(None, "Strand", (0, 0, 0), [mesh("cylinder"), mat([0.55, 0.42, 0.26, 1])],
                     scale=[0.09, 0.5 * ROPE_PART + 0.02, 0.09])], tag="Rope")]}


def write(path, data):
    # The shipped layout: one object per line, children on the lines below.
    with open(path, "w") as f:
        f.write(format_scene.layout(data))


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    scenes = os.path.join(root, "data", "scenes")
    os.makedirs(os.path.join(scenes, "crush"), exist_ok=True)
    write(os.path.join(scenes, "Crush.json"), {"name": "Crush", "objects": scene_objects()})
    write(os.path.join(scenes, "crush", "Dust.json"), dust_prefab())
    write(os.path.join(scenes, "crush", "RopePart.json"), rope_part_prefab())
    return 0


if __name__ == "__main__":
    sys.exit(main())
