#!/usr/bin/env python3
"""Writes data/scenes/Gravity.json, the gravity level: a board standing in front
of the camera with a ball on its left shelf and a goal cup on its right. Gravity
points from marker A to marker B, two children of a holder that the screen
joystick turns (the stick points where the sky goes; the ball falls the other
way). A tap on the board lowers the drawbridge over the gap and lifts the gate.
The ball in the cup wins; the ball out through the pit in the floor loses. A
tray of crates in the 2D physics world tumbles with the same gravity, a worker
walks over the bridge, and the windmill turns when dragged. Run it after
changing the level here.

The screens in docs/screens/gravity_*.png come from the plays of its end-to-end
tests, kept in tools/data/screens/gravity.jsonl and gravity_lose.jsonl (the tests
write them again with SB_GRAVITY_INPUT and SB_GRAVITY_LOSE_INPUT set to a path)
and run by the program: build/app/snackbox --data data --headless --scene N
--frames F --input tools/data/screens/gravity.jsonl --screenshot FRAME:FILE"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_writer import Ids, bind, comp, mesh, obj, rect, ring_pixel, text, write_png, write_scene

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
MONEY = 150
TIME_LIMIT = 45
HAPTICS = "1/Haptics"
ids = Ids(7001)
LOGIC, SWITCH, HOLDER, MARK_A, MARK_B, BRIDGE, GATE, BALL, CUE = (ids() for _ in range(9))
JOY_HANDLE = ids()
TIMER_TEXT = "1/UI/Canvas/HUD/Counter2"  # in the HUD's right counter place

WOOD = (0.76, 0.5, 0.3, 1)
STONE = (0.42, 0.46, 0.62, 1)
FRAME = (0.28, 0.3, 0.45, 1)
GOLD = (1.0, 0.78, 0.2, 1)


def block(name, x, y, w, h, color, depth=1.2, oid=None, extra=(), **kw):
    return obj(oid if oid is not None else ids(), name,
               [comp("BoxShape", size=[1, 1, 1])] + mesh("box", color) + list(extra),
               position=[x, y, 0], scale=[w, h, depth], **kw)


def zone(name, x, y, w, h, tag, on_enter):
    return obj(ids(), name, [comp("BoxShape", size=[1, 1, 1], isTrigger=True),
                             comp("LevelTrigger", tag=tag, onEnter=on_enter)],
               position=[x, y, 0], scale=[w, h, 2])


def board():
    parts = [
        obj(None, "Back", mesh("box", (0.93, 0.9, 0.82, 1)), position=[0, 0.4, 0.9], scale=[11, 11.2, 0.4]),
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
    glass = obj(ids(), "Tray", [comp("PolygonShape2D", paths=ring)])
    frame = [obj(None, n, mesh("box", (0.75, 0.85, 0.95, 1)), position=[x, y, 0], scale=[w, h, 0.6])
             for n, x, y, w, h in [("Bottom", 0, y0 - t / 2, x1 - x0 + 2 * t, t),
                                   ("Top", 0, y1 + t / 2, x1 - x0 + 2 * t, t),
                                   ("Left", x0 - t / 2, (y0 + y1) / 2, t, y1 - y0),
                                   ("Right", x1 + t / 2, (y0 + y1) / 2, t, y1 - y0)]]
    glass["children"] = frame
    crates = []
    colors = [(0.98, 0.45, 0.4, 1), (0.4, 0.75, 0.98, 1), (0.6, 0.86, 0.42, 1), (1.0, 0.72, 0.3, 1)]
    for i, c in enumerate(colors):
        h = 0.2 + 0.04 * (i % 3)
        crates.append(obj(ids(), "Crate%d" % (i + 1), [
            comp("PolygonShape2D", paths=[[[-h, -h], [h, -h], [h, h], [-h, h]]], friction=0.3, bounciness=0.2),
            comp("RigidBody2D", mass=0.5)] + mesh("box", c),
            position=[-1.2 + 0.5 * i, 3.5 + 0.5 * (i % 2), -0.1], scale=[1, 1, 0.5]))
    return [glass] + crates


WORKER = ids()
WORKER_START = [2.0, 0.2, -0.3]  # on the right shelf by the gap, where the tap puts the worker


def walker():
    """A worker who crosses the bridge once it is down: until the tap he walks in
    from far off the board, too slowly to arrive; the tap puts him by the gap,
    next to his first point, so he goes on over the bridge at once."""
    body = obj(None, "Body", mesh("capsule", (0.95, 0.55, 0.25, 1)), position=[0, 0.45, 0], scale=[0.35, 0.3, 0.35],
               children=[obj(None, "Head", mesh("sphere", (1.0, 0.85, 0.7, 1)), position=[0, 1.55, 0],
                             scale=[1.1, 1.2, 1.1]),
                         obj(None, "Hat", mesh("cylinder", (0.95, 0.85, 0.2, 1)), position=[0, 2.25, 0],
                             scale=[1.2, 0.15, 1.2])])
    end = ids()
    return [obj(end, "WalkEnd", [], position=[-5, 0.3, 0]),
            obj(WORKER, "Worker", [comp("Waypoints", waypoints=[[2.0, 0.2, 0], [-2.4, 0.2, 0]],
                                        speed=0.45, canMove=True, isBridge=True, endPoint=end)],
                [body], position=[80, 0.2, -0.3])]


def level():
    objs = [obj(1, None, prefab="prefabs/GameRoot.json", overrides=[
        {"path": "UI/Canvas/StartPanel/Subtitle",
         "components": [comp("UiText", text="steer the sky, tap to drop the bridge")]},
        {"path": "UI/Canvas/HUD/ProgressBar", "active": False},
        {"path": "UI/Canvas/HUD/PositionText", "active": False},
        {"path": "UI/Canvas/HUD/CountdownText", "active": False}])]
    del objs[0]["name"]
    objs.append(obj(ids(), "Main Camera", [comp("ViewCamera", isMain=True, fieldOfView=50, clearColor=[0.98, 0.83, 0.62, 1])],
                    position=[0, -1.6, -21]))
    objs.append(obj(ids(), "Sun", [comp("DirectionalLightRef", color=[1, 0.97, 0.9, 1], intensity=1.0,
                                        ambient=[0.42, 0.42, 0.48, 1])], rotation=[30, -25, 0]))
    objs.append(obj(LOGIC, "LevelLogic", [
        comp("LevelOutcome", money=MONEY, stars=3, winSound="audio/cheer.wav", loseSound="audio/steam_puff.wav"),
        comp("LevelTimer", duration=TIME_LIMIT, label=TIMER_TEXT, format="{} s",
             onElapsed=[bind(LOGIC, "LevelOutcome", "Lose")])]))
    objs.append(obj(CUE, "SnapSound", [comp("Pavu_SoundCue", clips=["audio/stamp.wav"], volume=0.8)]))
    bridge_end = {"obj": BRIDGE, "positions": {"inUse": True, "startVector": [1.55, 1.7, 0], "endVector": [-0.1, 0.05, 0]},
                  "rotations": {"inUse": True, "startVector": [0, 0, 90], "endVector": [0, 0, 0]},
                  "scales": {"inUse": False}}
    gate_end = {"obj": GATE, "positions": {"inUse": True, "startVector": [2.6, 1.0, 0], "endVector": [2.6, 4.7, 0]},
                "rotations": {"inUse": False}, "scales": {"inUse": False}}
    worker_in = {"obj": WORKER, "positions": {"inUse": True, "endVector": WORKER_START},
                 "rotations": {"inUse": False}, "scales": {"inUse": False}}
    objs.append(obj(SWITCH, "GravitySwitch", [comp("Wemo_PhysicsController",
                                                   sceneObjects=[bridge_end, gate_end, worker_in],
                                                   gPointA=MARK_A, gPointB=MARK_B, gravityForce=20)]))
    # The holder turns to face the stick; gravity runs from A (up the holder) to B (its centre).
    arrow = [obj(None, "Dial", mesh("cylinder", (1, 1, 1, 1)), position=[0, 0, 0.2], rotation=[90, 0, 0],
                 scale=[1.3, 0.05, 1.3]),
             obj(None, "Shaft", mesh("box", (0.9, 0.3, 0.3, 1)), position=[0, -0.05, 0], scale=[0.14, 0.8, 0.1]),
             obj(None, "Tip", mesh("box", (0.9, 0.3, 0.3, 1)), position=[0, -0.42, 0], rotation=[0, 0, 45],
                 scale=[0.32, 0.32, 0.1]),
             obj(MARK_A, "MarkerA", [], position=[0, 1, 0]),
             obj(MARK_B, "MarkerB", [], position=[0, 0, 0])]
    objs.append(obj(HOLDER, "GravityHolder", [comp("JoystickMovement", speed=0, turnRate=0.25)], arrow,
                    position=[3.7, 4.1, -0.4]))
    objs.append(obj(ids(), "Board", [], board()))
    # The bridge is a kinematic body, so that the seat where it lands notices it
    # arrive: a thud and a knock of the phone.
    objs.append(block("Bridge", 1.55, 1.7, 3.0, 0.3, WOOD, oid=BRIDGE, rotation=[0, 0, 90], tag="Bridge",
                      extra=[comp("RigidBody3D", isKinematic=True)]))
    objs.append(zone("BridgeSeat", -0.1, 0.05, 1.0, 0.2, "Bridge",
                     [bind(CUE, "Pavu_SoundCue", "PlayCue", 0), bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 7)]))
    objs.append(block("Gate", 2.6, 1.0, 0.3, 1.6, (0.85, 0.3, 0.3, 1), oid=GATE))
    objs.append(obj(BALL, "Ball", [comp("SphereShape", radius=0.5), comp("RigidBody3D", mass=1, constraints=["FreezePositionZ"])]
                    + mesh("sphere", (0.2, 0.55, 0.98, 1)), tag="Ball", position=[-4.3, 0.7, 0], scale=[0.9, 0.9, 0.9]))
    objs.append(zone("Goal", 4.5, 0.75, 0.8, 0.8, "Ball", [bind(LOGIC, "LevelOutcome", "Win")]))
    objs.append(zone("Void", 0, -7.5, 8, 2, "Ball", [bind(LOGIC, "LevelOutcome", "Lose")]))
    objs.extend(tray())
    objs.extend(walker())
    windmill = [obj(None, "Hub", mesh("cylinder", (0.95, 0.95, 0.95, 1)), scale=[0.4, 0.3, 0.4]),
                obj(None, "BladeA", mesh("box", (0.3, 0.75, 0.55, 1)), scale=[1.8, 0.2, 0.3]),
                obj(None, "BladeB", mesh("box", (0.3, 0.75, 0.55, 1)), scale=[0.3, 0.2, 1.8])]
    objs.append(obj(ids(), "Windmill", [comp("BoxShape", size=[1.8, 0.4, 1.8]), comp("RotateClickedObject")],
                    windmill, position=[-3.6, 3.9, -0.3], rotation=[90, 0, 0]))
    hud = obj(ids(), "LevelHUD", [comp("Canvas", sortOrder=-1), rect((0, 0), (1, 1), size=(0, 0))], [
        obj(ids(), "Joystick", [rect((0.5, 0), pos=(0, 250), size=(380, 380)),
                                comp("UiImage", color=[0.1, 0.12, 0.25, 0.5], sprite="scenes/gravity/pad.png"),
                                comp("ScreenJoystick", handle=JOY_HANDLE, handleRange=1, deadZone=0.1)], [
            obj(JOY_HANDLE, "Handle", [rect((0.5, 0.5), size=(160, 160)),
                                       comp("UiImage", color=[1, 1, 1, 0.95], sprite="scenes/gravity/knob.png", receivesPointer=False)])])])
    objs.append(hud)
    return objs


def main():
    objs = level()
    if os.environ.get("SB_WITHOUT_TOOLKIT"):
        for o in objs:
            if "components" in o:
                o["components"] = [c for c in o["components"]
                                   if c["type"] not in ("JoystickMovement", "RotateClickedObject", "Waypoints")]
    write_scene(os.path.join(DATA, "scenes", "Gravity.json"), "Gravity", objs)
    pics = os.path.join(DATA, "scenes", "gravity")
    os.makedirs(pics, exist_ok=True)
    write_png(os.path.join(pics, "pad.png"), 128, ring_pixel(128, 0.9, 0.98, (255, 255, 255, 255), (255, 255, 255, 160)))
    write_png(os.path.join(pics, "knob.png"), 64, ring_pixel(64, 0.0, 0.95, (255, 255, 255, 255)))
    print("wrote scenes/Gravity.json")


if __name__ == "__main__":
    main()
