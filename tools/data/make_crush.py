#!/usr/bin/python3
"""Writes the Crush levels: data/scenes/Crush.json, Crush2.json and their templates in
data/scenes/crush/ (the dust puff, one rope part). Three snacks lie on a tray
the player turns by dragging; a tap drops the press on whatever lies under it,
a saw cuts what the tray carries into it, and each slam of the press sets a
weight on a rope swinging into the onlookers, who fall over. Every snack breaks
three times and then turns to dust; the level is won when none is left, and
lost when the clock runs out. The press comes down quickly, rests a moment and
rises slowly, so that a player who taps at once still takes a while over the
snacks (about 20 s for a skilled one). The tray turns gently, and clear panes
above its rims keep what a quick turn throws about on it: a piece that leaves
the tray crumbles to dust when it lands, and a tray that flung its bits off won
in a few seconds. A line under the tray tells the player that turning
it frees what lies out of the press's reach. Crush2 lays twice the snacks, most of
them away from the press, against a clock not twice as long. Scene files are
written one object per line.

The rope hangs from y = 0 downwards (the rope spawner places part k at
y = spawner y x part length x k), so the whole level stands on a floor at
y = FLOOR, well below it."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_writer import bind, comp, full_rect, game_root, mesh_filter, obj, rect, renderer, run, text, write  # noqa: E402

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
GLASS = 3.3                  # height of the clear panes above the rims
# It stops just above the felt: the thinnest bits of a third break are not
# much thicker than a tenth of a unit, and a press that stops higher passes
# over them without a touch, however often it comes down.
PRESS_STROKE = 4.37

HUD = "UI/Canvas/HUD/"
HAPTICS = "1/Haptics"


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



def place(*v):
    """A position, rounded as the level's are."""
    return [round(c, 4) for c in v]


# --- ids ---------------------------------------------------------------------
OUTCOME, TIMER_LABEL, LEFT_LABEL = 10, 11, 12
CAMERA, SUN = 20, 21
TABLE = 100
PRESS, PRESS_SOUND = 200, 201
SAW, SAW_PIVOT = 300, 301
FLOOR_CRUSHER = 400
ROPE_HOLDER, ROPE_SPAWNER, WEIGHT = 500, 501, 502
SOUNDS = 600  # crunch, poof, bonk, the press's thump
HINT = 800


def root():
    return game_root(
        {"text": "tap the press, drag to turn the tray", "color": [1, 1, 1, 1], "fontSize": 48},
        # The pieces left and the clock, in the HUD's two counter places.
        {"path": HUD + "Counter2", "components": [comp("UiText", color=[1, 0.93, 0.55, 1])]})


def table():
    wood, rim, felt = [0.62, 0.4, 0.24, 1], [0.48, 0.3, 0.18, 1], [0.2, 0.5, 0.42, 1]
    ramp_color = [0.24, 0.58, 0.48, 1]
    half, wall_h, wall_t = 3.1, 0.8, 0.3
    parts = [
        # Deep, so that bits the press squeezes into it come out on top, not through.
        obj("Top", [mesh_filter("box"), renderer(wood), box()], scale=[6.8, 1.5, 6.8], position=place(0, 0.25, 0)),
        obj("Felt", [mesh_filter("box"), renderer(felt)], scale=[2 * FLAT, 0.01, 2 * FLAT], position=place(0, 1.005, 0)),
    ]
    for name, at, size in (("RimFar", (0, 0, half + wall_t / 2), (6.8, wall_h, wall_t)),
                           ("RimNear", (0, 0, -half - wall_t / 2), (6.8, wall_h, wall_t)),
                           ("RimLeft", (-half - wall_t / 2, 0, 0), (wall_t, wall_h, 6.2)),
                           ("RimRight", (half + wall_t / 2, 0, 0), (wall_t, wall_h, 6.2))):
        parts.append(obj(name, [mesh_filter("box"), renderer(rim), box()],
                         scale=list(size), position=place(at[0], 1.0 + wall_h / 2, at[2])))
    # Panes of glass, seen by nothing but the pieces, from the rims up to below the
    # press at rest: a quick turn of the tray throws its bits against them instead of
    # onto the floor. The press and the tray, both moved by the game, pass through
    # each other.
    for name, at, size in (("GlassFar", (0, half + wall_t / 2), (6.8, GLASS, wall_t)),
                           ("GlassNear", (0, -half - wall_t / 2), (6.8, GLASS, wall_t)),
                           ("GlassLeft", (-half - wall_t / 2, 0), (wall_t, GLASS, 6.2)),
                           ("GlassRight", (half + wall_t / 2, 0), (wall_t, GLASS, 6.2))):
        parts.append(obj(name, [box()], scale=list(size), position=place(at[0], 1.0 + wall_h + GLASS / 2, at[1])))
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
        ramps.append(obj(name, [mesh_filter("box"), renderer(ramp_color), ramp],
                         rotation=list(rot), scale=list(size), position=place(at[0], 1.0 + RAMP_RISE / 2, at[1])))
    parts.append(obj("Ramps", [body(kinematic=True)], ramps, position=place(0, 0, 0)))
    parts.append(obj("Stand", [mesh_filter("cylinder"), renderer([0.3, 0.3, 0.34, 1])],
                     scale=[1.6, 0.35, 1.6], position=place(0, 0.35, 0)))
    return obj("Table", [
        body(kinematic=True),
        {"type": "DragMouseToRotate", "fields": {"_sensitivity": 0.12, "minClamp": -80, "maxClamp": 80}},
    ], parts, oid=TABLE, position=place(0, FLOOR, 0))


def pieces(extra):
    dust = {"prefab": "scenes/crush/Dust.json"}
    def piece(oid, name, at, shape_mesh, collider, colors, rot=(0, 0, 0), scale=(1, 1, 1)):
        collider["fields"]["friction"] = 0.3  # their pieces take it over
        return obj(name, [mesh_filter(shape_mesh), renderer(*colors), collider, body(1.0),
                   {"type": "Jolvex_Piece", "fields": {"shatterDust": dust, "piecesKept": PIECES_KEPT}}],
                   tag="Piece", rotation=list(rot), scale=list(scale), oid=oid, position=place(*at))
    y = TABLE_TOP
    more = [
        piece(114, "Pumpkin", (-1.6, y + 0.65, 1.5), "sphere", {"type": "SphereShape", "fields": {"radius": 0.5}},
              ([0.98, 0.55, 0.15, 1], [1.0, 0.85, 0.5, 1]), scale=(1.1, 1.1, 1.1)),
        piece(115, "Box", (0.1, y + 0.9, 2.0), "box", box(),
              ([0.5, 0.75, 0.95, 1], [0.9, 0.95, 1.0, 1]), rot=(0, -15, 0), scale=(0.9, 0.9, 0.9)),
        piece(116, "Pie", (-0.2, y + 0.9, -2.1), "cylinder", box((0.8, 2, 0.8)),
              ([0.85, 0.6, 0.3, 1], [1.0, 0.9, 0.7, 1]), scale=(1.1, 0.25, 1.1)),
        piece(117, "Jar", (2.1, y + 0.9, 0.1), "cylinder", box((0.8, 2, 0.8)),
              ([0.6, 0.35, 0.8, 1], [0.95, 0.9, 1.0, 1]), scale=(0.8, 0.5, 0.8)),
    ][:extra]
    return more + [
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
    return obj("Press", [
        mesh_filter("box"), renderer(red), box(), body(kinematic=True),
        {"type": "CollisionShatter", "fields": {"onShatter": [
            bind(SOUNDS, "Pavu_SoundCue", "PlayCue", 0), bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 6)]}},
        {"type": "Jolvex_Press", "fields": {"stroke": PRESS_STROKE, "dropSpeed": 12, "holdTime": 0.6,
                                            "liftSpeed": 0.9, "onDrop": [
                                                bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 4),
                                                bind(SOUNDS, "Pavu_SoundCue", "PlayCue", 3),
                                                bind(WEIGHT, "Jolvex_RopeWeight", "Swing")]}},
    ], [
        # The rod it slides on; children only show, the head's own box collides.
        # The arm it hangs from, reaching in from the right.
        obj("Arm", [mesh_filter("box"), renderer(steel)], scale=[1.9, 0.6, 0.12], position=place(1.35, 0.85, 0)),
        obj("Band", [mesh_filter("box"), renderer([0.95, 0.8, 0.2, 1])], scale=[0.9, 0.12, 0.9], position=place(0, 0.55, 0)),
    ], scale=[PRESS_SIZE, 0.6, PRESS_SIZE], oid=PRESS, position=place(PRESS_X, PRESS_TOP + 0.3, 0))


def saw():
    at = (-2.05, TABLE_TOP + 0.35, 0.0)
    teeth = []
    for k in range(10):
        a = 2 * math.pi * k / 10
        teeth.append(obj("Tooth%d" % (k + 1), [mesh_filter("box"), renderer([0.3, 0.3, 0.34, 1])],
                         rotation=[0, round(45 - math.degrees(a), 2), 0], scale=[0.09, 1.1, 0.09], position=place(0.52 * math.cos(a), 0, 0.52 * math.sin(a))))
    return [
        obj("SawPivot", oid=SAW_PIVOT, position=place(*at)),
        # A disc facing the camera (the cylinder's axis along Z), spinning about its centre.
        obj("Saw", [
            mesh_filter("cylinder"), renderer([0.82, 0.84, 0.88, 1]), box((0.7, 2, 0.7)), body(kinematic=True),
            {"type": "CollisionShatter", "fields": {"keepCutting": True, "onShatter": [
                bind(SOUNDS, "Pavu_SoundCue", "PlayCue", 0), bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 7)]}},
            {"type": "RotateAroundPoint", "fields": {"turnRate": 8, "dir": [0, 0, 1], "point": SAW_PIVOT}},
        ], [obj("Hub", [mesh_filter("cylinder"), renderer([0.88, 0.22, 0.2, 1])], scale=[0.28, 1.6, 0.28], position=place(0, 0, 0))]
            + teeth, rotation=[90, 0, 0], scale=[1.6, 0.07, 1.6], oid=SAW, position=place(*at)),
    ]


def rope_and_weight():
    beam = [0.4, 0.27, 0.16, 1]
    weight_y = -ROPE_PART * ROPE_PARTS - 0.5 * ROPE_PART - WEIGHT_RADIUS
    return [
        obj("Gallows", children=[
            obj("Beam", [mesh_filter("box"), renderer(beam)], scale=[7.0, 0.3, 0.3], position=place(0, 0.05, 0)),
            obj("PostLeft", [mesh_filter("box"), renderer(beam)], scale=[0.3, -FLOOR + 0.4, 0.3], position=place(-3.4, FLOOR / 2, 0)),
            obj("PostRight", [mesh_filter("box"), renderer(beam)], scale=[0.3, -FLOOR + 0.4, 0.3], position=place(3.4, FLOOR / 2, 0)),
        ], position=place(0, 0, ROPE_Z)),
        obj("Rope", oid=ROPE_HOLDER, position=place(0, 0, 0)),
        obj("RopeSpawner", [
            {"type": "SpawnRope", "fields": {"partPrefab": {"prefab": "scenes/crush/RopePart.json"},
                                             "parentObject": ROPE_HOLDER, "length": ROPE_LENGTH,
                                             "partDistance": ROPE_PART, "spawn": True, "snapFirt": True}}], oid=ROPE_SPAWNER, position=place(ROPE_X, -1, ROPE_Z)),
        obj("Weight", [
            mesh_filter("sphere"), renderer([0.18, 0.18, 0.22, 1]), {"type": "SphereShape", "fields": {"radius": 0.5}},
            body(6.0, angularDrag=0.5),
            {"type": "BallJoint3D", "fields": {"anchor": [0, (0.5 * ROPE_PART + WEIGHT_RADIUS) / (2 * WEIGHT_RADIUS), 0]}},
            {"type": "Jolvex_RopeWeight", "fields": {"rope": ROPE_HOLDER, "endPart": str(ROPE_PARTS),
                                                     "push": [-4.2, 0, 0]}},
        ], tag="Weight", scale=[2 * WEIGHT_RADIUS] * 3, oid=WEIGHT, position=place(ROPE_X, weight_y, ROPE_Z)),
    ]


def onlookers():
    shirts = [[0.95, 0.45, 0.2, 1], [0.3, 0.65, 0.95, 1], [0.6, 0.35, 0.85, 1]]
    skin = [1.0, 0.8, 0.62, 1]
    out = []
    for i, (x, shirt) in enumerate(zip((-1.25, 1.2, 2.45), shirts)):
        oid = 700 + i
        out.append(obj("Onlooker%d" % (i + 1), [
            box((0.7, 1.5, 0.45)), body(1.0, angularDrag=0.2),
            # First, so the body is inert before the zone checks its collider.
            {"type": "Ragdoll", "fields": {"root": oid}},
            {"type": "LevelTrigger", "fields": {"tag": "Weight", "oncePerObject": True, "onEnter": [
                bind(oid, "Ragdoll", "ActivateRagdoll"), bind(SOUNDS, "Pavu_SoundCue", "PlayCue", 2),
                bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 5)]}},
        ], [
            obj("Body", [mesh_filter("capsule"), renderer(shirt)], scale=[0.7, 0.6, 0.45], position=place(0, 0.1, 0)),
            obj("Head", [mesh_filter("sphere"), renderer(skin), {"type": "SphereShape", "fields": {"radius": 0.5}}],
                scale=[0.55, 0.55, 0.55], position=place(0, 0.95, 0)),
            obj("LegL", [mesh_filter("box"), renderer([0.25, 0.25, 0.35, 1])], scale=[0.22, 0.5, 0.25], position=place(-0.17, -0.5, 0)),
            obj("LegR", [mesh_filter("box"), renderer([0.25, 0.25, 0.35, 1])], scale=[0.22, 0.5, 0.25], position=place(0.17, -0.5, 0)),
            obj("EyeL", [mesh_filter("sphere"), renderer([0.1, 0.1, 0.12, 1])], scale=[0.08, 0.1, 0.05], position=place(-0.11, 1.0, -0.24)),
            obj("EyeR", [mesh_filter("sphere"), renderer([0.1, 0.1, 0.12, 1])], scale=[0.08, 0.1, 0.05], position=place(0.11, 1.0, -0.24)),
        ], tag="Onlooker", oid=oid, position=place(ROPE_X + x, FLOOR + 0.75, ROPE_Z)))
    return out


def hint():
    # Not on the HUD: a line of the level's own, under the tray, for as long as it is played.
    return obj("Hint", [comp("Canvas", sortOrder=-1), full_rect()], [
        obj("Text", [rect((0.5, 0.08), size=(1000, 100)),
                     text("stuck? drag to turn the tray", 50, [0.36, 0.16, 0.08, 1])], position=[0, 0, 0])],
        oid=HINT, position=[0, 0, 0])


LEVELS = {"Crush": dict(extra=1, time=60, money=120), "Crush2": dict(extra=4, time=70, money=150)}


def scene_objects(cfg):
    left = "1/" + HUD + "Counter"
    clock = "1/" + HUD + "Counter2"
    return [
        root(),
        obj("Outcome", components=[
            {"type": "LevelOutcome", "fields": {"money": cfg["money"], "winSound": "audio/level_complete.wav",
                                                "loseSound": "audio/dip_out.wav"}},
            {"type": "LevelTimer", "fields": {"duration": cfg["time"], "label": clock, "format": "{} s",
                                              "onElapsed": [bind(OUTCOME, "LevelOutcome", "Lose")]}},
            {"type": "LevelTagCount", "fields": {"tag": "Piece", "label": left, "format": "PIECES {}",
                                                 "onNoneLeft": [bind(OUTCOME, "LevelOutcome", "Win")]}},
            # A piece knocked off the tray crumbles when it lands.
            {"type": "FallDetector", "fields": {"tag": "Piece", "minHeight": TABLE_TOP - 0.6, "onFell": [
                bind(FLOOR_CRUSHER, "CollisionShatter", "Crush")]}},
        ], oid=OUTCOME, position=[0, 0, 0]),
        obj("Sounds", components=[{"type": "Pavu_SoundCue", "fields": {
            "clips": ["audio/crunch.wav", "audio/poof.wav", "audio/bonk.wav", "audio/stamp.wav"], "volume": 0.9}}], oid=SOUNDS, position=[0, 0, 0]),
        obj("Main Camera", [
            {"type": "ViewCamera", "fields": {"isMain": True, "fieldOfView": 58, "clearColor": [0.98, 0.84, 0.62, 1]}}],
            rotation=[52, 0, 0], oid=CAMERA, position=place(0, FLOOR + 15.5, -7.6)),
        obj("Sun", components=[{"type": "DirectionalLightRef", "fields": {
            "color": [1, 0.96, 0.88, 1], "intensity": 1.0, "ambient": [0.5, 0.47, 0.45, 1]}}], rotation=[55, -35, 0], oid=SUN, position=[0, 0, 0]),
        obj("Floor", [mesh_filter("box"), renderer([0.93, 0.72, 0.5, 1]), box()], scale=[40, 1, 40], position=place(0, FLOOR - 0.5, 3)),
        obj("BackWall", [mesh_filter("box"), renderer([0.98, 0.62, 0.45, 1])], scale=[40, 14, 0.5], position=place(0, FLOOR + 6, 11)),
        obj("FloorCrusher", [{"type": "CollisionShatter", "fields": {"onShatter": [
            bind(SOUNDS, "Pavu_SoundCue", "PlayCue", 0)]}}], oid=FLOOR_CRUSHER, position=place(0, FLOOR - 3, 0)),
        table(),
        *pieces(cfg["extra"]),
        press(),
        *saw(),
        *rope_and_weight(),
        *onlookers(),
        hint(),
    ]


def dust_prefab():
    return {"name": "Dust", "objects": [obj("Dust", components=[
        {"type": "ParticleEmitter", "fields": {
            "playOnAwake": True, "looping": False, "simulationSpace": "world", "rateOverTime": 0, "duration": 1.2,
            "bursts": [[0, 14]], "startLifetime": [0.7, 1.2], "startSpeed": [0.6, 1.8], "startSize": [0.35, 0.7],
            "startColorChoices": [[0.86, 0.8, 0.72, 0.9], [0.75, 0.7, 0.64, 0.9], [0.95, 0.92, 0.86, 0.9]],
            "gravityModifier": -0.05, "shape": "sphere", "shapeRadius": 0.3, "maxParticles": 16,
            "sizeOverLifetime": [[0, 0.6], [1, 1.6]], "colorOverLifetime": [[0, [1, 1, 1, 1]], [1, [1, 1, 1, 0]]]}},
        {"type": "ParticleDestructor"},
        {"type": "Pavu_SoundCue", "fields": {"clips": ["audio/poof.wav"], "playOnEnable": 0, "volume": 0.5}},
    ], oid=1, position=[0, 0, 0])]}


def rope_part_prefab():
    # Parts are turned upside down as they are placed: local +Y points down the rope,
    # so the joint's anchor at -Y is the end towards the part above.
    return {"name": "RopePart", "objects": [obj("RopePart", components=[
        body(0.25, drag=0.1, angularDrag=0.5), {"type": "SphereShape", "fields": {"radius": 0.08}},
        {"type": "BallJoint3D", "fields": {"anchor": [0, -0.5 * ROPE_PART, 0]}},
    ], children=[obj("Strand", [mesh_filter("cylinder"), renderer([0.55, 0.42, 0.26, 1])],
                     scale=[0.09, 0.5 * ROPE_PART + 0.02, 0.09], position=place(0, 0, 0))], tag="Rope", oid=1, position=[0, 0, 0])]}


def main():
    for name, cfg in LEVELS.items():
        write("scenes/%s.json" % name, {"name": name, "objects": scene_objects(cfg)})
    write("scenes/crush/Dust.json", dust_prefab())
    write("scenes/crush/RopePart.json", rope_part_prefab())


if __name__ == "__main__":
    run(main)
