#!/usr/bin/python3
"""Writes data/scenes/Hole.json and Hole2.json, the hole levels: a park square full of crates,
balls and barrels, and a hole steered with the virtual joystick (the finger goes
down anywhere; dragging from there moves the hole). The hole cuts the square's
collider as it moves, so what it passes under falls through. Every object
swallowed counts; all of them before the clock runs out wins. The hole is held
on the square (the joystick's bounds), so it never leaves the board or the
screen. Hole2 packs more objects, the far rows in pairs that need two passes,
against a tighter clock. Also writes the pointer cursor picture. Run it after
changing the levels here.

The plays its end-to-end tests script (docs/screens/hole_*.png, README "Screens")
are kept in tools/data/screens/hole*.jsonl; SB_HOLE_INPUT and SB_HOLE_LOSE_INPUT,
set to a path, have the tests write them again."""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_writer import Ids, bind, comp, game_root, look, obj, rect, ring_pixel, run, text, write_png, write_scene

GROUND_HALF_X, GROUND_HALF_Z = 5.0, 9.0
# The joystick's ring and knob are drawn where the finger's ray meets the world
# plane z = 0: the square lies wholly beyond it (z from 1 to 19), so they float
# between the camera and the ground, under the finger.
Z0 = 10.0
HOLE_START = (0.0, Z0 - 6.5)
HOLE_SCALE = 1.4          # world radius of the hole: its outline has radius 2, times 0.5
HOLE_POINTS = 64
# name: rows of objects (z from the square's middle, how many), the clock, the seed of their
# places, the hole's top speed
LEVELS = {
    "Hole": dict(rows=[(-3.0, 3), (-0.5, 3), (2.0, 3), (4.5, 3), (7.0, 3), (-5.5, 2)], time=40, seed=15, speed=5,
                 subtitle="drag to steer: swallow it all"),
    "Hole2": dict(rows=[(-5.0, 3), (-2.5, 4), (0.0, 3), (2.5, 4), (5.0, 3), (7.5, 4)], time=45, seed=16, speed=6,
                  subtitle="drag to steer: swallow it all"),
}
ITEM_TAG = "Swallowable"
MONEY = 150

HAPTICS = "1/Haptics"
AUDIO = "1/Audio"
ids = Ids(6001)
LOGIC = ids()
# The level's counters, in the HUD's two counter places.
COUNTER_TEXT, TIMER_TEXT = "1/UI/Canvas/HUD/Counter", "1/UI/Canvas/HUD/Counter2"
HOLE, HOLE2D, GROUND2D, GROUND_COL, KNOB, RING, CUE = ids(), ids(), ids(), ids(), ids(), ids(), ids()

PALETTE = [(0.98, 0.42, 0.38, 1), (1.0, 0.74, 0.25, 1), (0.35, 0.72, 0.98, 1), (0.55, 0.85, 0.4, 1),
           (0.78, 0.52, 0.95, 1), (1.0, 0.55, 0.75, 1)]


def item(rng, kind, at, color):
    x, z = at
    turn = [0, rng.uniform(0, 360), 0]
    if kind == "crate":
        s = rng.choice([0.7, 0.95, 1.25])
        shape = comp("BoxShape", size=[1, 1, 1])
        body = comp("RigidBody3D", mass=round(2 * s, 2))
        return obj("Crate", [shape, body] + look("box", color), tag=ITEM_TAG,
                   position=[x, s / 2, z], rotation=turn, scale=[s, s, s], oid=ids())
    if kind == "ball":
        s = rng.choice([0.6, 0.8, 1.0])
        # Balls keep still unless pushed: the ground is made again at every move of the
        # hole, and a ball free to roll runs off at the least touch of a new seam.
        return obj("Ball", [comp("SphereShape", radius=0.5),
                            comp("RigidBody3D", mass=round(s, 2), angularDrag=4)] +
                   look("sphere", color), tag=ITEM_TAG, position=[x, s / 2, z], scale=[s, s, s], oid=ids())
    s = rng.choice([0.55, 0.75])
    # Lying on its side: a barrel stood on its rounded end topples at the least touch.
    return obj("Barrel", [comp("CapsuleShape", radius=0.5, height=2),
                          comp("RigidBody3D", mass=1.5, angularDrag=4)] +
               look("capsule", color), tag=ITEM_TAG, position=[x, s / 2, z], rotation=[0, turn[1], 90],
               scale=[s, s, s], oid=ids())


def items(rows, seed):
    rng = random.Random(seed)
    out = []
    kinds = ["crate", "ball", "barrel"]
    n = 0
    for z, count in rows:
        for i in range(count):
            step = 6.6 / (count - 1)
            x = -3.3 + step * i + rng.uniform(-0.6, 0.6) * step / 3.3
            zz = Z0 + z + rng.uniform(-0.4, 0.4)
            out.append(item(rng, kinds[n % 3], (round(x, 2), round(zz, 2)), PALETTE[n % len(PALETTE)]))
            n += 1
    return out


def scenery():
    grass = (0.3, 0.62, 0.32, 1)
    square = (0.96, 0.76, 0.52, 1)
    kerb = (0.98, 0.97, 0.93, 1)
    tile = (0.9, 0.66, 0.42, 1)
    parts = [obj("Grass", look("box", grass), position=[0, -0.56, Z0 + 4], scale=[40, 1, 60]),
             obj("Square", look("box", square), position=[0, -0.5, Z0],
                 scale=[2 * GROUND_HALF_X, 1, 2 * GROUND_HALF_Z])]
    for i, z in enumerate([-6, -2, 2, 6]):
        parts.append(obj("Stripe%d" % (i + 1), look("box", tile), position=[0, 0.003, Z0 + z],
                         scale=[2 * GROUND_HALF_X, 0.01, 0.25]))
    for name, x, z, sx, sz in [("KerbLeft", -GROUND_HALF_X - 0.15, 0, 0.3, 2 * GROUND_HALF_Z + 0.6),
                               ("KerbRight", GROUND_HALF_X + 0.15, 0, 0.3, 2 * GROUND_HALF_Z + 0.6),
                               ("KerbFar", 0, GROUND_HALF_Z + 0.15, 2 * GROUND_HALF_X, 0.3),
                               ("KerbNear", 0, -GROUND_HALF_Z - 0.15, 2 * GROUND_HALF_X, 0.3)]:
        parts.append(obj(name, look("box", kerb), position=[x, -0.4, Z0 + z], scale=[sx, 1, sz]))
    rng = random.Random(3)
    for i in range(10):
        side = -1 if i % 2 == 0 else 1
        x = side * (GROUND_HALF_X + 1.6 + rng.uniform(0, 0.8))
        z = Z0 - 6 + 4.2 * (i // 2) + rng.uniform(-0.6, 0.6)
        trunk = obj("Trunk", look("cylinder", (0.55, 0.38, 0.25, 1)), position=[0, 0.6, 0],
                    scale=[0.35, 0.6, 0.35])
        crown = obj("Crown", look("sphere", (0.25, 0.58, 0.3, 1)), position=[0, 1.9, 0],
                    scale=[1.8, 1.8, 1.8])
        parts.append(obj("Tree%d" % (i + 1), [], [trunk, crown], position=[round(x, 2), 0, round(z, 2)]))
    return obj("Scenery", [], parts, oid=ids())


def hole_outline(radius):
    return [[round(radius * math.cos(2 * math.pi * i / HOLE_POINTS), 5),
             round(radius * math.sin(2 * math.pi * i / HOLE_POINTS), 5)] for i in range(HOLE_POINTS)]


def level(cfg):
    time_limit = cfg["time"]
    objs = []
    objs.append(game_root(cfg["subtitle"]))
    objs.append(obj("Main Camera", [comp("ViewCamera", isMain=True, fieldOfView=56, clearColor=[0.55, 0.8, 0.98, 1])],
                    position=[0, 17, -5], rotation=[45, 0, 0], oid=ids()))
    objs.append(obj("Sun", [comp("DirectionalLightRef", color=[1, 0.97, 0.9, 1], intensity=1.0,
                                        ambient=[0.38, 0.38, 0.44, 1])], rotation=[55, -30, 0], oid=ids()))
    fell = [bind(LOGIC, "LevelCounter", "Increment"), bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 5),
            bind(CUE, "Pavu_SoundCue", "PlayCue", 0)]
    objs.append(obj("LevelLogic", [
        comp("LevelOutcome", money=MONEY, stars=3, winSound="audio/cheer.wav", loseSound="audio/steam_puff.wav"),
        comp("LevelCounter", target=15, label=COUNTER_TEXT, format="{} left", showRemaining=True,
             onReached=[bind(LOGIC, "LevelOutcome", "Win")]),
        comp("LevelTimer", duration=time_limit, label=TIMER_TEXT, format="{} s",
             onElapsed=[bind(LOGIC, "LevelOutcome", "Lose")]),
        comp("FallDetector", tag=ITEM_TAG, minHeight=-1.5, onFell=fell)], oid=LOGIC))
    objs.append(obj("SwallowSound", [comp("Pavu_SoundCue", clips=["audio/dip_out.wav"], volume=0.9)], oid=CUE))
    # The 2D ground at the origin of the 2D plane, unturned: path 1 is the hole, in world units.
    objs.append(obj("Ground2D", [comp("PolygonShape2D", paths=[[
        [-GROUND_HALF_X, Z0 - GROUND_HALF_Z], [GROUND_HALF_X, Z0 - GROUND_HALF_Z],
        [GROUND_HALF_X, Z0 + GROUND_HALF_Z], [-GROUND_HALF_X, Z0 + GROUND_HALF_Z]]])], oid=GROUND2D))
    objs.append(obj("Hole2D", [comp("PolygonShape2D", paths=[hole_outline(2.0)])], oid=HOLE2D))
    # The flat mesh is made in the 2D x-y plane; a quarter turn about X lays it on the ground.
    objs.append(obj("GroundCollider", [comp("MeshShape")], rotation=[90, 0, 0], oid=GROUND_COL))
    objs.append(scenery())
    # What falls through the hole comes to rest out of sight under the square.
    objs.append(obj("Catcher", [comp("BoxShape", size=[1, 1, 1])], position=[0, -6.5, Z0],
                    scale=[30, 1, 40], oid=ids()))
    # The hole is turned a quarter about X so that the joystick's up moves it away from the camera.
    rim = obj("Rim", look("cylinder", (1.0, 0.96, 0.9, 1)), position=[0, 0, -0.012],
              rotation=[-90, 0, 0], scale=[2.16, 0.012, 2.16])
    pit = obj("Pit", look("cylinder", (0.05, 0.05, 0.09, 1), lit=False), position=[0, 0, -0.02],
              rotation=[-90, 0, 0], scale=[2.0, 0.012, 2.0])
    objs.append(obj("Hole", [
        comp("HoleChangePos", hole2DCol=HOLE2D, ground2DCol=GROUND2D, generatedMeshCollider=GROUND_COL,
             initialScale=0.5),
        # Held with its whole rim on the square: a cut that crossed the square's edge would
        # leave no ground there, and a hole off the board would be off the screen too.
        comp("JoystickMovement2D", player=HOLE, speed=cfg["speed"], enableVisual=True, circle=KNOB, outerCircle=RING,
             clampToBounds=True, boundsMin=[-GROUND_HALF_X + HOLE_SCALE, -1, Z0 - GROUND_HALF_Z + HOLE_SCALE],
             boundsMax=[GROUND_HALF_X - HOLE_SCALE, 1, Z0 + GROUND_HALF_Z - HOLE_SCALE])],
        [rim, pit], position=[HOLE_START[0], 0, HOLE_START[1]], rotation=[90, 0, 0],
        scale=[HOLE_SCALE, HOLE_SCALE, HOLE_SCALE], oid=HOLE))
    objs.append(obj("JoystickRing", [comp("MeshFilterRef", mesh="quad"), {
        "type": "RendererRef", "enabled": False, "fields": {"materials": [
            {"colors": {"_BaseColor": [1, 1, 1, 0.35]}, "transparent": True, "lit": False,
             "mainTexture": "scenes/hole/ring.png"}]}}], rotation=[43, 0, 0], scale=[1.7, 1.7, 1], oid=RING))
    objs.append(obj("JoystickKnob", [comp("MeshFilterRef", mesh="quad"), {
        "type": "RendererRef", "enabled": False, "fields": {"materials": [
            {"colors": {"_BaseColor": [1, 1, 1, 0.9]}, "transparent": True, "lit": False,
             "mainTexture": "scenes/hole/knob.png"}]}}], rotation=[43, 0, 0], scale=[0.75, 0.75, 1], oid=KNOB))
    objs.extend(items(cfg["rows"], cfg["seed"]))
    canvas, cursor = ids(), ids()
    objs.append(obj("CursorCanvas", [comp("Canvas", sortOrder=10), rect((0, 0), (1, 1), size=(0, 0))], [
        obj("Cursor", [rect((0, 0), pos=(0, 0), size=(150, 150)),
                       comp("UiImage", sprite="scenes/hole/cursor.png", receivesPointer=False),
                       comp("CursorScript")], oid=cursor)], oid=canvas))
    return objs


def write_level(name, cfg):
    objs = level(cfg)
    count = sum(1 for o in objs if o.get("tag") == ITEM_TAG)
    for o in objs:
        for c in o.get("components", []):
            if c["type"] == "LevelCounter":
                c["fields"]["target"] = count
    if os.environ.get("SB_WITHOUT_TOOLKIT"):
        for o in objs + [c for o in objs for c in o.get("children", [])] + \
                [g for o in objs for c in o.get("children", []) for g in c.get("children", [])]:
            if "components" in o:
                o["components"] = [c for c in o["components"]
                                   if c["type"] not in ("JoystickMovement2D", "CursorScript")]
    write_scene("scenes/%s.json" % name, name, objs)
    print("wrote scenes/%s.json with %d objects to swallow" % (name, count))


def main():
    for name, cfg in LEVELS.items():
        write_level(name, cfg)
    write_png("scenes/hole/cursor.png", 96, 96, ring_pixel(96, 0.62, 0.9, (255, 255, 255, 235), (255, 255, 255, 60)))
    write_png("scenes/hole/ring.png", 128, 128, ring_pixel(128, 0.84, 0.97, (255, 255, 255, 255), (255, 255, 255, 50)))
    write_png("scenes/hole/knob.png", 64, 64, ring_pixel(64, 0.0, 0.95, (255, 255, 255, 255)))


if __name__ == "__main__":
    run(main)
