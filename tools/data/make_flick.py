#!/usr/bin/python3
"""Writes data/scenes/Flick.json and Flick2.json, the drag-and-flick levels: a ball
on its tee that the player presses, drags and flicks towards a goal; blockers on
rails that the player slides out of the way, back in the way after every goal;
a number of flicks on the HUD; enough goals win, running out of flicks loses.
Flick2 has a third blocker, a narrower goal and more goals to score. One object
per line.

Run it after changing the pitch here; the JSON it writes is what the game and the
validator read."""

from scene_writer import Ids, bind, game_root, look, run, write_levels

ids = Ids(1001)
obj = ids.obj  # each object takes the next free id, once its children have theirs

GAME_ROOT, CAMERA, SUN, OUTCOME, FLICKS, GOALS, BALL, LAUNCHER, CONFETTI = 1, 2, 3, 10, 11, 12, 100, 101, 300
GRAB_SOUND = 13  # a blocker taken by the finger clicks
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
    return obj(name, position=list(pos), scale=list(size), components=[{"type": "BoxShape", "fields": {"friction": 0.3}}]
               + look("box", color, **kw), **extra)


# The levels: blockers (name, x, z, width), the goal's half width, goals to score,
# flicks given, the award and the start screen's line.
LEVELS = {
    "Flick": {"blockers": [("BlockerNear", 0, 5, 1.8), ("BlockerFar", -0.4, 9, 2.0)], "goal_half": 1.5,
              "goals": 5, "flicks": 8, "money": 120, "hint": "slide the red blocks, flick the ball"},
    "Flick2": {"blockers": [("BlockerNear", 0.3, 4, 1.8), ("BlockerMid", -0.5, 7, 2.0), ("BlockerFar", 0.4, 10, 2.0)],
               "goal_half": 1.15, "goals": 6, "flicks": 9, "money": 160,
               "hint": "slide all three blocks, flick the ball"},
}


def blocker(name, x, z, width):
    """A block on a rail across the pitch: press it and slide it sideways; after a
    goal it is put back in the way."""
    return obj(name, position=[x, 0.5, z], tag="Bumper", components=[
        {"type": "BoxShape", "fields": {"size": [width, 1, 0.6], "friction": 0.2, "bounciness": 0.4}},
        {"type": "GrabObjectToMove", "fields": {"xAxis": True, "zAxis": False, "clampXPos": True,
                                                "clampXMin": -2.6 + width / 2, "clampXMax": 2.6 - width / 2,
                                                "onGrab": [bind(GRAB_SOUND, "SoundSource", "Play"),
                                                           bind(f"{GAME_ROOT}/Haptics", "Yarb_HapticManager",
                                                                "PlayPreset", 0)]}}],
        children=[obj("Body", position=[0, 0, 0], scale=[width, 1, 0.6], components=look("box", BLOCKER)),
                  obj("Stripe", position=[0, 0.22, -0.31], scale=[width * 0.98, 0.16, 0.02], components=look("box", POST)),
                  obj("Grip", position=[0, 0.55, 0], scale=[0.5, 0.1, 0.3], components=look("box", POST))])


def level(spec):
    ids.next_id = 1001  # every level counts its ids from the same start
    hud = f"{GAME_ROOT}/UI/Canvas/HUD/"
    goals, flicks, half = spec["goals"], spec["flicks"], spec["goal_half"]
    blockers = [blocker(*b) for b in spec["blockers"]]
    put_back = [bind(b["id"], "GrabObjectToMove", "PutBack") for b in blockers]
    objects = [
        game_root(spec["hint"], oid=GAME_ROOT),
        obj("Main Camera", position=[0, 14, -8], oid=CAMERA, rotation=[47, 0, 0], components=[
            {"type": "ViewCamera", "fields": {"isMain": True, "fieldOfView": 58, "clearColor": [0.5, 0.76, 0.95, 1]}}]),
        obj("Sun", position=[0, 0, 0], rotation=[55, -25, 0], oid=SUN, components=[{"type": "DirectionalLightRef", "fields": {
            "color": [1, 0.97, 0.9, 1], "intensity": 1.0, "ambient": [0.5, 0.55, 0.6, 1]}}]),
        obj("Outcome", position=[0, 0, 0], oid=OUTCOME, components=[
            {"type": "LevelOutcome", "fields": {"money": spec["money"], "winSound": "audio/level_complete.wav",
                                                "loseSound": "audio/dip_out.wav"}},
            # The last flick gets its time to roll in before the level is lost.
            {"type": "LevelTimer", "fields": {"duration": 3.5, "startOnPlay": False,
                                              "onElapsed": [bind(OUTCOME, "LevelOutcome", "Lose")]}}]),
        obj("Flicks", position=[0, 0, 0], oid=FLICKS, components=[
            {"type": "LevelCounter", "fields": {"target": 0, "count": flicks, "label": hud + "Counter",
                                                "format": "FLICKS {}",
                                                "onReached": [bind(OUTCOME, "LevelTimer", "StartTimer")]}},
            {"type": "SoundSource", "fields": {"clip": "audio/steam_puff.wav", "volume": 0.7}}]),
        obj("Goals", position=[0, 0, 0], oid=GOALS, components=[
            {"type": "LevelCounter", "fields": {"target": goals, "count": 0, "label": hud + "Counter2",
                                                "format": "GOALS {} / %d" % goals,
                                                "onReached": [bind(OUTCOME, "LevelOutcome", "Win")]}},
            {"type": "SoundSource", "fields": {"clip": "audio/cheer.wav", "volume": 0.9}}]),
        obj("GrabSound", position=[0, 0, 0], oid=GRAB_SOUND, components=[
            {"type": "SoundSource", "fields": {"clip": "audio/switch_click.wav", "volume": 0.6}}]),
        obj("Ball", position=[0, 0.35, 0], oid=BALL, tag="Ball", components=[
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
            children=[obj("Look", position=[0, 0, 0], scale=[0.7, 0.7, 0.7], components=look("sphere", [0.98, 0.98, 0.98, 1])),
                      obj("PatchA", position=[0, 0.25, 0.13], scale=[0.22, 0.22, 0.22],
                          components=look("sphere", [0.12, 0.12, 0.14, 1])),
                      obj("PatchB", position=[0.22, -0.05, 0.18], scale=[0.2, 0.2, 0.2],
                          components=look("sphere", [0.12, 0.12, 0.14, 1])),
                      obj("PatchC", position=[-0.2, 0.0, -0.2], scale=[0.2, 0.2, 0.2],
                          components=look("sphere", [0.12, 0.12, 0.14, 1])),
                      # A little wider than the ball: a bump into a blocker or wall buzzes and knocks.
                      obj("Feeler", position=[0, 0, 0], components=[
                          {"type": "SphereShape", "fields": {"radius": 0.42, "isTrigger": True}},
                          {"type": "LevelTrigger", "fields": {"tag": "Bumper", "oncePerObject": False, "onEnter": [
                              bind(f"{GAME_ROOT}/Haptics", "Yarb_HapticManager", "PlayPreset", 4),
                              bind(BALL, "SoundSource", "Play")]}}]),
                      ]),
        obj("Launcher", position=[0, 0, 0], oid=LAUNCHER, components=[
            {"type": "Fubo_Launcher", "fields": {"ball": BALL, "player": BALL, "power": 13, "lift": 1.2, "returnDelay": 3,
                                                 "onLaunched": [
                                                     bind(FLICKS, "LevelCounter", "Decrement"),
                                                     bind(FLICKS, "SoundSource", "Play"),
                                                     bind(f"{GAME_ROOT}/Haptics", "Yarb_HapticManager",
                                                          "PlayPreset", 5)]}}]),
        # The pitch, its lines and its walls.
        box("Pitch", (0, -0.25, 6), (6, 0.5, 18), PITCH),
        obj("Tee", position=[0, 0.01, 0], scale=[3.2, 0.02, 2.2], components=look("box", PITCH_DARK)),
        obj("LineMid", position=[0, 0.01, 7], scale=[6, 0.02, 0.12], components=look("box", LINE)),
        obj("LineBox", position=[0, 0.01, GOAL_Z - 2.2], scale=[3.6, 0.02, 0.12], components=look("box", LINE)),
        box("WallL", (-3.15, 0.35, 6), (0.3, 0.7, 18), WALL, tag="Bumper"),
        box("WallR", (3.15, 0.35, 6), (0.3, 0.7, 18), WALL, tag="Bumper"),
    ] + [obj("Rail" + b[0][len("Blocker"):], position=[0, 0.02, b[2]], scale=[5.4, 0.04, 0.2],
             components=look("box", RAIL)) for b in spec["blockers"]] + blockers + [
        # The goal: posts, bar, net and the zone behind the line that counts.
        obj("Goal", position=[0, 0, GOAL_Z], children=[
            box("PostL", (-half, 0.7, 0), (0.2, 1.4, 0.2), POST, tag="Bumper"),
            box("PostR", (half, 0.7, 0), (0.2, 1.4, 0.2), POST, tag="Bumper"),
            box("Bar", (0, 1.45, 0), (2 * half + 0.2, 0.2, 0.2), POST, tag="Bumper"),
            box("NetBack", (0, 0.7, 1.2), (2 * half + 0.2, 1.4, 0.05), NET, transparent=True),
            box("NetL", (-half - 0.05, 0.7, 0.6), (0.05, 1.4, 1.2), NET, transparent=True),
            box("NetR", (half + 0.05, 0.7, 0.6), (0.05, 1.4, 1.2), NET, transparent=True),
            obj("Zone", position=[0, 0.6, 0.65], components=[
                {"type": "BoxShape", "fields": {"size": [2 * half - 0.2, 1.2, 0.9], "isTrigger": True}},
                {"type": "LevelTrigger", "fields": {"tag": "Ball", "oncePerObject": False, "onEnter": [
                    bind(GOALS, "LevelCounter", "Increment"),
                    bind(GOALS, "SoundSource", "Play"),
                    bind(CONFETTI, "ParticleEmitter", "Play"),
                    bind(f"{GAME_ROOT}/Haptics", "Yarb_HapticManager", "PlayPreset", 6),
                    bind(LAUNCHER, "Fubo_Launcher", "ReturnBall", 1.2)] + put_back}}]),
            obj("Confetti", position=[0, 1.2, 0.4], oid=CONFETTI, rotation=[-90, 0, 0], components=[
                {"type": "ParticleEmitter", "fields": {
                    "playOnAwake": False, "looping": False, "simulationSpace": "world", "rateOverTime": 0,
                    "duration": 1, "bursts": [[0, 50]], "startLifetime": [0.8, 1.4], "startSpeed": [4, 8],
                    "startSize": [0.12, 0.22], "startColor": [1, 0.85, 0.2, 1],
                    "startColorChoices": [[1, 0.85, 0.2, 1], [0.3, 0.7, 1, 1], [1, 0.35, 0.45, 1], [1, 1, 1, 1]],
                    "gravityModifier": 0.8, "shape": "cone", "shapeAngle": 40, "shapeRadius": 0.6,
                    "maxParticles": 60, "colorOverLifetime": [[0, [1, 1, 1, 1]], [1, [1, 1, 1, 0]]]}}])]),
        # Stands around the pitch.
        obj("StandL", position=[-4.6, 0.4, 7], scale=[2, 1.2, 20], components=look("box", [0.3, 0.42, 0.7, 1])),
        obj("StandR", position=[4.6, 0.4, 7], scale=[2, 1.2, 20], components=look("box", [0.3, 0.42, 0.7, 1])),
        obj("Ground", position=[0, -0.6, 8], scale=[30, 0.4, 40], components=look("box", [0.28, 0.5, 0.3, 1])),
    ]
    # A hit sound for the ball's feeler.
    objects[objects.index(next(o for o in objects if o.get("id") == BALL))]["components"].append(
        {"type": "SoundSource", "fields": {"clip": "audio/stamp.wav", "volume": 0.6}})
    return objects


def main():
    write_levels(LEVELS, level)


if __name__ == "__main__":
    run(main)
