#!/usr/bin/env python3
"""Writes data/scenes/Flick.json, the drag-and-flick level: a ball on its tee that
the player presses, drags and flicks towards a goal; blockers on rails that the
player slides out of the way; a number of flicks on the HUD; enough goals win,
running out of flicks loses. One object per line.

Run it after changing the pitch here; the JSON it writes is what the game and the
validator read."""
import os
import sys

from format_scene import layout
from level_parts import bind, look, obj

GAME_ROOT, CAMERA, SUN, OUTCOME, FLICKS, GOALS, BALL, LAUNCHER, CONFETTI = 1, 2, 3, 10, 11, 12, 100, 101, 300
GOAL_Z = 13.0

PITCH = [0.36, 0.7, 0.34, 1]
PITCH_DARK = [0.31, 0.62, 0.3, 1]
LINE = [0.95, 0.97, 0.95, 1]
WALL = [0.98, 0.62, 0.2, 1]
BLOCKER = [0.9, 0.26, 0.3, 1]
RAIL = [0.32, 0.34, 0.42, 1]
POST = [1, 1, 1, 1]
NET = [1, 1, 1, 0.35]

def box(name, pos, size, color, tag=None, **kw):
    extra = {"tag": tag} if tag else {}
    return obj(name, pos, scale=list(size), components=[{"type": "BoxShape", "fields": {"friction": 0.3}}]
               + look("box", color, **kw), **extra)


def blocker(name, x, z, width):
    """A block on a rail across the pitch: press it and slide it sideways."""
    return obj(name, (x, 0.5, z), tag="Bumper", components=[
        {"type": "BoxShape", "fields": {"size": [width, 1, 0.6], "friction": 0.2, "bounciness": 0.4}},
        {"type": "GrabObjectToMove", "fields": {"xAxis": True, "zAxis": False, "clampXPos": True,
                                                "clampXMin": -2.6 + width / 2, "clampXMax": 2.6 - width / 2}}],
        children=[obj("Body", scale=[width, 1, 0.6], components=look("box", BLOCKER)),
                  obj("Stripe", (0, 0.22, -0.31), scale=[width * 0.98, 0.16, 0.02], components=look("box", POST)),
                  obj("Grip", (0, 0.55, 0), scale=[0.5, 0.1, 0.3], components=look("box", POST))])


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    hud = f"{GAME_ROOT}/UI/Canvas/HUD/"
    objects = [
        {"id": GAME_ROOT, "prefab": "prefabs/GameRoot.json", "overrides": [
            {"path": "UI/Canvas/StartPanel/Subtitle",
             "components": [{"type": "UiText", "fields": {"text": "flick the ball into the goal"}}]},
            {"path": "UI/Canvas/HUD/ProgressBar", "active": False},
            {"path": "UI/Canvas/HUD/CountdownText", "active": False}]},
        obj("Main Camera", (0, 14, -8), oid=CAMERA, rotation=[47, 0, 0], components=[
            {"type": "ViewCamera", "fields": {"isMain": True, "fieldOfView": 58, "clearColor": [0.5, 0.76, 0.95, 1]}}]),
        obj("Sun", rotation=[55, -25, 0], oid=SUN, components=[{"type": "DirectionalLightRef", "fields": {
            "color": [1, 0.97, 0.9, 1], "intensity": 1.0, "ambient": [0.5, 0.55, 0.6, 1]}}]),
        obj("Outcome", oid=OUTCOME, components=[
            {"type": "LevelOutcome", "fields": {"money": 120, "winSound": "audio/level_complete.wav",
                                                "loseSound": "audio/dip_out.wav"}},
            # The last flick gets its time to roll in before the level is lost.
            {"type": "LevelTimer", "fields": {"duration": 3.5, "startOnPlay": False,
                                              "onElapsed": [bind(OUTCOME, "LevelOutcome", "Lose")]}}]),
        obj("Flicks", oid=FLICKS, components=[
            {"type": "LevelCounter", "fields": {"target": 0, "count": 5, "label": hud + "Counter",
                                                "format": "FLICKS {}",
                                                "onReached": [bind(OUTCOME, "LevelTimer", "StartTimer")]}},
            {"type": "SoundSource", "fields": {"clip": "audio/steam_puff.wav", "volume": 0.7}}]),
        obj("Goals", oid=GOALS, components=[
            {"type": "LevelCounter", "fields": {"target": 3, "count": 0, "label": hud + "Counter2",
                                                "format": "GOALS {} / 3",
                                                "onReached": [bind(OUTCOME, "LevelOutcome", "Win")]}},
            {"type": "SoundSource", "fields": {"clip": "audio/cheer.wav", "volume": 0.9}}]),
        obj("Ball", (0, 0.35, 0), oid=BALL, tag="Ball", components=[
            {"type": "SphereShape", "fields": {"radius": 0.35, "friction": 0.4, "bounciness": 0.3}},
            {"type": "RigidBody3D", "fields": {"mass": 0.45, "drag": 0.35, "angularDrag": 0.6,
                                               "continuousCollision": True}},
            {"type": "Fubo_Player", "fields": {"xAxis": True, "zAxis": True, "clampXPos": True, "clampXMin": -1.4,
                                               "clampXMax": 1.4, "clampZPos": True, "clampZMin": -0.6,
                                               "clampZMax": 1.2, "flickHoldThreshold": 0.25,
                                               "flickdistanceThreshold": 120,
                                               "onFlick": [bind(LAUNCHER, "Fubo_Launcher", "Launch")]}},
            # The development kick on V.
            {"type": "AddForce", "fields": {"force": [0, 2, 6]}}],
            children=[obj("Look", scale=[0.7, 0.7, 0.7], components=look("sphere", [0.98, 0.98, 0.98, 1])),
                      obj("PatchA", (0, 0.25, 0.13), scale=[0.22, 0.22, 0.22],
                          components=look("sphere", [0.12, 0.12, 0.14, 1])),
                      obj("PatchB", (0.22, -0.05, 0.18), scale=[0.2, 0.2, 0.2],
                          components=look("sphere", [0.12, 0.12, 0.14, 1])),
                      obj("PatchC", (-0.2, 0.0, -0.2), scale=[0.2, 0.2, 0.2],
                          components=look("sphere", [0.12, 0.12, 0.14, 1])),
                      # A little wider than the ball: a bump into a blocker or wall buzzes and knocks.
                      obj("Feeler", components=[
                          {"type": "SphereShape", "fields": {"radius": 0.42, "isTrigger": True}},
                          {"type": "LevelTrigger", "fields": {"tag": "Bumper", "oncePerObject": False, "onEnter": [
                              bind(f"{GAME_ROOT}/Haptics", "Yarb_HapticManager", "PlayPreset", 4),
                              bind(BALL, "SoundSource", "Play")]}}]),
                      ]),
        obj("Launcher", oid=LAUNCHER, components=[
            {"type": "Fubo_Launcher", "fields": {"ball": BALL, "player": BALL, "power": 13, "lift": 1.2, "returnDelay": 3,
                                                 "onLaunched": [
                                                     bind(FLICKS, "LevelCounter", "Decrement"),
                                                     bind(FLICKS, "SoundSource", "Play"),
                                                     bind(f"{GAME_ROOT}/Haptics", "Yarb_HapticManager",
                                                          "PlayPreset", 5)]}}]),
        # The pitch, its lines and its walls.
        box("Pitch", (0, -0.25, 6), (6, 0.5, 18), PITCH),
        obj("Tee", (0, 0.01, 0), scale=[3.2, 0.02, 2.2], components=look("box", PITCH_DARK)),
        obj("LineMid", (0, 0.01, 7), scale=[6, 0.02, 0.12], components=look("box", LINE)),
        obj("LineBox", (0, 0.01, GOAL_Z - 2.2), scale=[3.6, 0.02, 0.12], components=look("box", LINE)),
        box("WallL", (-3.15, 0.35, 6), (0.3, 0.7, 18), WALL, tag="Bumper"),
        box("WallR", (3.15, 0.35, 6), (0.3, 0.7, 18), WALL, tag="Bumper"),
        obj("RailA", (0, 0.02, 5), scale=[5.4, 0.04, 0.2], components=look("box", RAIL)),
        obj("RailB", (0, 0.02, 9), scale=[5.4, 0.04, 0.2], components=look("box", RAIL)),
        blocker("BlockerNear", 0, 5, 1.8),
        blocker("BlockerFar", -0.4, 9, 2.0),
        # The goal: posts, bar, net and the zone behind the line that counts.
        obj("Goal", (0, 0, GOAL_Z), children=[
            box("PostL", (-1.5, 0.7, 0), (0.2, 1.4, 0.2), POST, tag="Bumper"),
            box("PostR", (1.5, 0.7, 0), (0.2, 1.4, 0.2), POST, tag="Bumper"),
            box("Bar", (0, 1.45, 0), (3.2, 0.2, 0.2), POST, tag="Bumper"),
            box("NetBack", (0, 0.7, 1.2), (3.2, 1.4, 0.05), NET, transparent=True),
            box("NetL", (-1.55, 0.7, 0.6), (0.05, 1.4, 1.2), NET, transparent=True),
            box("NetR", (1.55, 0.7, 0.6), (0.05, 1.4, 1.2), NET, transparent=True),
            obj("Zone", (0, 0.6, 0.65), components=[
                {"type": "BoxShape", "fields": {"size": [2.8, 1.2, 0.9], "isTrigger": True}},
                {"type": "LevelTrigger", "fields": {"tag": "Ball", "oncePerObject": False, "onEnter": [
                    bind(GOALS, "LevelCounter", "Increment"),
                    bind(GOALS, "SoundSource", "Play"),
                    bind(CONFETTI, "ParticleEmitter", "Play"),
                    bind(f"{GAME_ROOT}/Haptics", "Yarb_HapticManager", "PlayPreset", 6),
                    bind(LAUNCHER, "Fubo_Launcher", "ReturnBall", 0.8)]}}]),
            obj("Confetti", (0, 1.2, 0.4), oid=CONFETTI, rotation=[-90, 0, 0], components=[
                {"type": "ParticleEmitter", "fields": {
                    "playOnAwake": False, "looping": False, "simulationSpace": "world", "rateOverTime": 0,
                    "duration": 1, "bursts": [[0, 50]], "startLifetime": [0.8, 1.4], "startSpeed": [4, 8],
                    "startSize": [0.12, 0.22], "startColor": [1, 0.85, 0.2, 1],
                    "startColorChoices": [[1, 0.85, 0.2, 1], [0.3, 0.7, 1, 1], [1, 0.35, 0.45, 1], [1, 1, 1, 1]],
                    "gravityModifier": 0.8, "shape": "cone", "shapeAngle": 40, "shapeRadius": 0.6,
                    "maxParticles": 60, "colorOverLifetime": [[0, [1, 1, 1, 1]], [1, [1, 1, 1, 0]]]}}])]),
        # Stands around the pitch.
        obj("StandL", (-4.6, 0.4, 7), scale=[2, 1.2, 20], components=look("box", [0.3, 0.42, 0.7, 1])),
        obj("StandR", (4.6, 0.4, 7), scale=[2, 1.2, 20], components=look("box", [0.3, 0.42, 0.7, 1])),
        obj("Ground", (0, -0.6, 8), scale=[30, 0.4, 40], components=look("box", [0.28, 0.5, 0.3, 1])),
    ]
    # A hit sound for the ball's feeler.
    objects[objects.index(next(o for o in objects if o.get("id") == BALL))]["components"].append(
        {"type": "SoundSource", "fields": {"clip": "audio/stamp.wav", "volume": 0.6}})
    path = os.path.join(root, "data", "scenes", "Flick.json")
    with open(path, "w") as f:
        f.write(layout({"name": "Flick", "objects": objects}))
    print("make_flick: wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
