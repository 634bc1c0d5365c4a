#!/usr/bin/python3
"""Writes data/scenes/Gravity.json and Gravity2.json, the gravity levels: a board standing in front
of the camera with a ball on its left shelf and a goal cup on its right. Gravity
points from marker A to marker B, two children of a holder that the screen
joystick turns away from the stick, so that the ball falls the way the stick is
pushed (the arrow on the dial shows it). A tap on the board lowers the drawbridge over the gap and lifts the gate.
The ball in the cup wins; the ball out through the pit in the floor loses. A
tray of crates in the 2D physics world tumbles with the same gravity, a worker
walks over the bridge, and the windmill turns when dragged. Run it after
changing the level here.

The plays its end-to-end tests script (docs/screens/gravity_*.png, README "Screens")
are kept in tools/data/screens/gravity*.jsonl; SB_GRAVITY_INPUT and SB_GRAVITY_LOSE_INPUT,
set to a path, have the tests write them again."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_writer import Ids, bind, comp, game_root, look, obj, rect, ring_pixel, run, text, write_png, write_scene

MONEY = 150
TIME_LIMIT = 45
# Gentle enough that the ball can be steered from star to star.
GRAVITY = 14
HAPTICS = "1/Haptics"
ids = Ids(7001)
LOGIC, SWITCH, HOLDER, MARK_A, MARK_B, BRIDGE, GATE, BALL, CUE = (ids() for _ in range(9))
JOY_HANDLE, STARS = ids(), ids()
# The level's counters, in the HUD's two counter places.
TIMER_TEXT, STARS_TEXT = "1/UI/Canvas/HUD/Counter2", "1/UI/Canvas/HUD/Counter"
# The stars: on the ledge under the cup, on the step at the lower left, in the gap
# between the shelves under the tray, and high up in the corner over the cup.
STAR_SPOTS = [(4.2, -1.65), (-3.6, -2.05), (-0.1, 2.2), (4.2, 4.9)]

WOOD = (0.76, 0.5, 0.3, 1)
STONE = (0.42, 0.46, 0.62, 1)
FRAME = (0.28, 0.3, 0.45, 1)
GOLD = (1.0, 0.78, 0.2, 1)


def block(name, x, y, w, h, color, depth=1.2, oid=None, extra=(), **kw):
    return obj(name,
               [comp("BoxShape", size=[1, 1, 1])] + look("box", color) + list(extra),
               position=[x, y, 0], scale=[w, h, depth], **kw, oid=oid if oid is not None else ids())


def zone(name, x, y, w, h, tag, on_enter):
    return obj(name, [comp("BoxShape", size=[1, 1, 1], isTrigger=True),
                             comp("LevelTrigger", tag=tag, onEnter=on_enter)],
               position=[x, y, 0], scale=[w, h, 2], oid=ids())


def board():
    parts = [
        obj("Back", look("box", (0.93, 0.9, 0.82, 1)), position=[0, 0.4, 0.9], scale=[11, 11.2, 0.4]),
        block("WallLeft", -5.25, 0.4, 0.5, 11.7, FRAME),
        block("WallRight", 5.25, 0.4, 0.5, 11.7, FRAME),
        block("Ceiling", 0, 6.0, 11, 0.5, FRAME),
        block("FloorLeft", -3.1, -5.2, 4.3, 0.5, FRAME),
        block("FloorRight", 3.1, -5.2, 4.3, 0.5, FRAME),
        block("ShelfLeft", -3.3, 0, 3.4, 0.4, STONE),
        block("ShelfRight", 3.2, 0, 3.6, 0.4, STONE),
        block("CupBase", 4.45, 0.25, 1.1, 0.12, GOLD),
        block("CupLip", 3.95, 0.55, 0.12, 0.5, GOLD),
        block("Step", -3.3, -2.7, 2.2, 0.3, STONE),
        block("Ledge", 3.4, -2.3, 2.4, 0.3, STONE),
    ]
    return parts


def tray():
    """Crates of the 2D physics world in a closed glass tray under the ceiling."""
    x0, x1, y0, y1 = -1.6, 1.6, 3.2, 5.5
    t = 0.15
    ring = [[[x0 - t, y0 - t], [x1 + t, y0 - t], [x1 + t, y1 + t], [x0 - t, y1 + t]],
            [[x0, y0], [x1, y0], [x1, y1], [x0, y1]]]
    glass = obj("Tray", [comp("PolygonShape2D", paths=ring)], oid=ids())
    frame = [obj(n, look("box", (0.75, 0.85, 0.95, 1)), position=[x, y, 0], scale=[w, h, 0.6])
             for n, x, y, w, h in [("Bottom", 0, y0 - t / 2, x1 - x0 + 2 * t, t),
                                   ("Top", 0, y1 + t / 2, x1 - x0 + 2 * t, t),
                                   ("Left", x0 - t / 2, (y0 + y1) / 2, t, y1 - y0),
                                   ("Right", x1 + t / 2, (y0 + y1) / 2, t, y1 - y0)]]
    glass["children"] = frame
    crates = []
    colors = [(0.98, 0.45, 0.4, 1), (0.4, 0.75, 0.98, 1), (0.6, 0.86, 0.42, 1), (1.0, 0.72, 0.3, 1)]
    for i, c in enumerate(colors):
        h = 0.2 + 0.04 * (i % 3)
        crates.append(obj("Crate%d" % (i + 1), [
            comp("PolygonShape2D", paths=[[[-h, -h], [h, -h], [h, h], [-h, h]]], friction=0.3, bounciness=0.2),
            comp("RigidBody2D", mass=0.5)] + look("box", c),
            position=[-1.2 + 0.5 * i, 3.5 + 0.5 * (i % 2), -0.1], scale=[1, 1, 0.5], oid=ids()))
    return [glass] + crates


WORKER = ids()
WORKER_START = [2.0, 0.2, -0.3]  # on the right shelf by the gap, where the tap puts the worker


def walker():
    """A worker who crosses the bridge once it is down: until the tap he walks in
    from far off the board, too slowly to arrive; the tap puts him by the gap,
    next to his first point, so he goes on over the bridge at once."""
    body = obj("Body", look("capsule", (0.95, 0.55, 0.25, 1)), position=[0, 0.45, 0], scale=[0.35, 0.3, 0.35],
               children=[obj("Head", look("sphere", (1.0, 0.85, 0.7, 1)), position=[0, 1.55, 0],
                             scale=[1.1, 1.2, 1.1]),
                         obj("Hat", look("cylinder", (0.95, 0.85, 0.2, 1)), position=[0, 2.25, 0],
                             scale=[1.2, 0.15, 1.2])])
    end = ids()
    return [obj("WalkEnd", [], position=[-5, 0.3, 0], oid=end),
            obj("Worker", [comp("Waypoints", waypoints=[[2.0, 0.2, 0], [-2.4, 0.2, 0]],
                                        speed=0.45, canMove=True, isBridge=True, endPoint=end)],
                [body], position=[80, 0.2, -0.3], oid=WORKER)]


# Gravity2: a fifth star in the far corner over the windmill, a tighter timer.
LEVELS = {
    "Gravity": {"stars": STAR_SPOTS, "time": TIME_LIMIT, "hint": "stick tilts gravity: stars, then the cup"},
    "Gravity2": {"stars": STAR_SPOTS + [(-4.3, 5.2)], "time": 40, "hint": "five stars, then the cup, in 40 s"},
}
FIRST_FREE_ID = ids.next_id


def level(spec):
    ids.next_id = FIRST_FREE_ID
    stars, time_limit = spec["stars"], spec["time"]
    objs = [game_root(spec["hint"])]
    objs.append(obj("Main Camera", [comp("ViewCamera", isMain=True, fieldOfView=50, clearColor=[0.98, 0.83, 0.62, 1])],
                    position=[0, -0.5, -23.5], oid=ids()))
    objs.append(obj("Sun", [comp("DirectionalLightRef", color=[1, 0.97, 0.9, 1], intensity=1.0,
                                        ambient=[0.42, 0.42, 0.48, 1])], rotation=[30, -25, 0], oid=ids()))
    objs.append(obj("LevelLogic", [
        comp("LevelOutcome", money=MONEY, stars=3, winSound="audio/cheer.wav", loseSound="audio/steam_puff.wav"),
        comp("LevelTimer", duration=time_limit, label=TIMER_TEXT, format="{} s",
             onElapsed=[bind(LOGIC, "LevelOutcome", "Lose")])], oid=LOGIC))
    objs.append(obj("SnapSound", [comp("Pavu_SoundCue", clips=["audio/stamp.wav"], volume=0.8)], oid=CUE))
    bridge_end = {"obj": BRIDGE, "positions": {"inUse": True, "startVector": [1.55, 1.7, 0], "endVector": [-0.1, 0.05, 0]},
                  "rotations": {"inUse": True, "startVector": [0, 0, 90], "endVector": [0, 0, 0]},
                  "scales": {"inUse": False}}
    gate_end = {"obj": GATE, "positions": {"inUse": True, "startVector": [2.6, 1.0, 0], "endVector": [2.6, 4.7, 0]},
                "rotations": {"inUse": False}, "scales": {"inUse": False}}
    worker_in = {"obj": WORKER, "positions": {"inUse": True, "endVector": WORKER_START},
                 "rotations": {"inUse": False}, "scales": {"inUse": False}}
    objs.append(obj("GravitySwitch", [comp("Wemo_PhysicsController",
                                                   sceneObjects=[bridge_end, gate_end, worker_in],
                                                   gPointA=MARK_A, gPointB=MARK_B, gravityForce=GRAVITY)], oid=SWITCH))
    # The holder turns its back to the stick (a centred stick stands it upright); gravity
    # runs from A (up the holder) to B (its centre), so the ball falls where the stick points.
    arrow = [obj("Dial", look("cylinder", (1, 1, 1, 1)), position=[0, 0, 0.2], rotation=[90, 0, 0],
                 scale=[1.3, 0.05, 1.3]),
             obj("Shaft", look("box", (0.9, 0.3, 0.3, 1)), position=[0, -0.05, 0], scale=[0.14, 0.8, 0.1]),
             obj("Tip", look("box", (0.9, 0.3, 0.3, 1)), position=[0, -0.42, 0], rotation=[0, 0, 45],
                 scale=[0.32, 0.32, 0.1]),
             obj("MarkerA", [], position=[0, 1, 0], oid=MARK_A),
             obj("MarkerB", [], position=[0, 0, 0], oid=MARK_B)]
    objs.append(obj("GravityHolder", [comp("JoystickMovement", speed=0, turnRate=0.25, angleOffset=180)], arrow,
                    position=[3.7, 4.1, -0.4], oid=HOLDER))
    board_id = ids()  # the board's id comes before its parts' ones
    objs.append(obj("Board", [], board(), oid=board_id))
    # The bridge is a kinematic body, so that the seat where it lands notices it
    # arrive: a thud and a knock of the phone.
    objs.append(block("Bridge", 1.55, 1.7, 3.0, 0.3, WOOD, oid=BRIDGE, rotation=[0, 0, 90], tag="Bridge",
                      extra=[comp("RigidBody3D", isKinematic=True)]))
    objs.append(zone("BridgeSeat", -0.1, 0.05, 1.0, 0.2, "Bridge",
                     [bind(CUE, "Pavu_SoundCue", "PlayCue", 0), bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 7)]))
    objs.append(block("Gate", 2.6, 1.0, 0.3, 1.6, (0.85, 0.3, 0.3, 1), oid=GATE))
    objs.append(obj("Ball", [comp("SphereShape", radius=0.5), comp("RigidBody3D", mass=1, constraints=["FreezePositionZ"])]
                    + look("sphere", (0.2, 0.55, 0.98, 1)), tag="Ball", position=[-4.3, 0.7, 0], scale=[0.9, 0.9, 0.9], oid=BALL))
    # Four stars to pick up on the way, then the cup: the cup counts one while the
    # ball is in it, so the count reaches five only with every star found.
    objs.append(obj("Stars", [comp("LevelCounter", target=len(stars) + 1, label=STARS_TEXT,
                                   format="STARS {}", onReached=[bind(LOGIC, "LevelOutcome", "Win")]),
                              comp("SoundSource", clip="audio/star.wav", volume=0.9)], oid=STARS))
    for i, (x, y) in enumerate(stars):
        sid = ids()
        objs.append(obj("Star%d" % (i + 1), [
            comp("SphereShape", radius=0.55, isTrigger=True),
            comp("LevelTrigger", tag="Ball", onEnter=[
                bind(STARS, "LevelCounter", "Increment"), bind(STARS, "SoundSource", "Play"),
                bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 4), bind(sid, "DestroyScript", "Destroy", 0)]),
            comp("DestroyScript")] + look("sphere", GOLD, emission=(0.5, 0.4, 0.05)),
            position=[x, y, 0], scale=[0.6, 0.6, 0.6], oid=sid))
    goal = zone("Goal", 4.5, 0.75, 0.8, 0.8, "Ball", [bind(STARS, "LevelCounter", "Increment")])
    goal["components"][1]["fields"]["oncePerObject"] = False
    goal["components"][1]["fields"]["onExit"] = [bind(STARS, "LevelCounter", "Decrement")]
    objs.append(goal)
    objs.append(zone("Void", 0, -7.5, 8, 2, "Ball", [bind(LOGIC, "LevelOutcome", "Lose")]))
    objs.extend(tray())
    objs.extend(walker())
    windmill = [obj("Hub", look("cylinder", (0.95, 0.95, 0.95, 1)), scale=[0.4, 0.3, 0.4]),
                obj("BladeA", look("box", (0.3, 0.75, 0.55, 1)), scale=[1.8, 0.2, 0.3]),
                obj("BladeB", look("box", (0.3, 0.75, 0.55, 1)), scale=[0.3, 0.2, 1.8])]
    objs.append(obj("Windmill", [comp("BoxShape", size=[1.8, 0.4, 1.8]), comp("RotateClickedObject")],
                    windmill, position=[-3.6, 3.9, -0.3], rotation=[90, 0, 0], oid=ids()))
    hud, stick = ids(), ids()
    objs.append(obj("LevelHUD", [comp("Canvas", sortOrder=-1), rect((0, 0), (1, 1), size=(0, 0))], [
        obj("Joystick", [rect((0.5, 0), pos=(0, 250), size=(380, 380)),
                         comp("UiImage", color=[0.1, 0.12, 0.25, 0.5], sprite="scenes/gravity/pad.png"),
                         comp("ScreenJoystick", handle=JOY_HANDLE, handleRange=1, deadZone=0.1)], [
            obj("Handle", [rect((0.5, 0.5), size=(160, 160)),
                           comp("UiImage", color=[1, 1, 1, 0.95], sprite="scenes/gravity/knob.png", receivesPointer=False)],
                oid=JOY_HANDLE)], oid=stick)], oid=hud))
    return objs


def main():
    for name, spec in LEVELS.items():
        objs = level(spec)
        if os.environ.get("SB_WITHOUT_TOOLKIT"):
            for o in objs:
                if "components" in o:
                    o["components"] = [c for c in o["components"]
                                       if c["type"] not in ("JoystickMovement", "RotateClickedObject", "Waypoints")]
        write_scene("scenes/%s.json" % name, name, objs)
    write_png("scenes/gravity/pad.png", 128, 128, ring_pixel(128, 0.9, 0.98, (255, 255, 255, 255), (255, 255, 255, 160)))
    write_png("scenes/gravity/knob.png", 64, 64, ring_pixel(64, 0.0, 0.95, (255, 255, 255, 255)))


if __name__ == "__main__":
    run(main)
