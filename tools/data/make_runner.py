#!/usr/bin/python3
"""Writes data/scenes/Runner.json and Runner2.json, the chain runner levels: a snake's head that
hops on taps across floor pieces with gaps, moving platforms, spinning bars and
a walker, pickups that add body parts, and a finish. One object per line.

A gap has a ditch at its bottom and the floors have kerbs: a head that comes down
in a gap is slowed and hops out, one a bar knocks sideways stays on the course.
Without them a steady beat won only within a few frames of a hop's length (the
head came down in a gap or was swept off for every other beat); with them beats
from about a hop's length to a third more reach the finish. Tapping faster than
a hop lasts still flies the head into the thunderclouds.

Run it after changing the course here; the JSON it writes is what the game and
the validator read."""

from scene_writer import Ids, bind, game_root, look, run, write_levels

ids = Ids(1001)
obj = ids.obj  # each object takes the next free id, once its children have theirs

GAME_ROOT, CAMERA, SUN, OUTCOME, LENGTH, HEAD, TEMPLATES, PART = 1, 2, 3, 10, 11, 100, 900, 901

GRASS = [0.42, 0.78, 0.38, 1]
GRASS_DARK = [0.34, 0.68, 0.32, 1]
EARTH = [0.55, 0.38, 0.24, 1]
SNAKE = [0.98, 0.62, 0.12, 1]
SNAKE_BELLY = [1.0, 0.78, 0.32, 1]
PLATFORM = [0.36, 0.62, 0.95, 1]
BAR = [0.92, 0.3, 0.36, 1]
POST = [0.95, 0.95, 0.98, 1]
GLASS = [0.9, 0.97, 1.0, 0.25]  # the kerbs: seen, but not in the way of the view
DITCH = 0.5  # depth of a gap's bottom under the floors' top
KERB = 1.2   # height of the kerbs along the floors' sides

def floor(z0, z1, shade):
    """A floor piece from z0 to z1, top at y = 0, with an earth skirt below and kerbs."""
    length = z1 - z0
    return obj("Floor", position=[0, -0.5, (z0 + z1) / 2], tag="Floor", scale=[4, 1, length],
               components=[{"type": "BoxShape", "fields": {"friction": 0.5}}] + look("box", shade),
               children=[obj("Skirt", position=[0, -1.2, 0], scale=[0.96, 1.4, 0.98], components=look("box", EARTH))]
               + kerbs(KERB))


def kerbs(height):
    """Clear walls along both sides of a floor piece (children of its unit box): a bar
    or a walker that bumps the head sideways sends it back onto the floor rather
    than off into the void."""
    return [obj("Kerb", position=[side * 0.52, 0.5 + height / 2, 0], scale=[0.04, height, 1],
                components=[{"type": "BoxShape", "fields": {"friction": 0.1}}] + look("box", GLASS, transparent=True))
            for side in (-1, 1)]


def ditch(z0, z1):
    """The bottom of a gap, DITCH below the floors: a head that comes down in the gap
    is not lost but slowed, and hops out at the next tap."""
    return obj("Ditch", position=[0, -DITCH - 0.5, (z0 + z1) / 2], tag="Floor", scale=[4, 1, z1 - z0],
               components=[{"type": "BoxShape", "fields": {"friction": 0.5}}] + look("box", EARTH),
               children=kerbs(DITCH + KERB))


def pickup(z, x=0):
    """A snack: entering it adds a body part, counts, adds to the award, buzzes and chimes."""
    pid = ids()
    return obj("Snack", position=[x, 1.0, z], oid=pid, components=[
        # A column: the snack is eaten by a head that hops over it, too.
        {"type": "BoxShape", "fields": {"size": [1.8, 5, 1.4], "center": [0, 1.5, 0], "isTrigger": True}},
        {"type": "LevelTrigger", "fields": {"tag": "Player", "onEnter": [
            bind(HEAD, "Gorp_Player", "AddBodyPart"),
            bind(LENGTH, "LevelCounter", "Increment"),
            bind(OUTCOME, "LevelOutcome", "AddMoney", 25),
            bind(f"{GAME_ROOT}/Haptics", "Yarb_HapticManager", "PlayPreset", 4),
            bind(LENGTH, "SoundSource", "Play"),
            bind(pid, "DestroyScript", "Destroy", 0)]}},
        {"type": "DestroyScript"}],
        children=[obj("Apple", position=[0, 0, 0], scale=[0.6, 0.6, 0.6],
                      components=look("sphere", [0.95, 0.2, 0.25, 1], emission=[0.25, 0.02, 0.02])),
                  obj("Leaf", position=[0.08, 0.36, 0], scale=[0.22, 0.08, 0.12], rotation=[0, 0, 30],
                      components=look("box", [0.3, 0.8, 0.3, 1])),
                  obj("Glow", position=[0, 0, 0], scale=[1.25, 1.25, 1.25],
                      components=look("quad", [1, 0.95, 0.5, 0.35], emission=[0.6, 0.55, 0.2], transparent=True,
                                      lit=False) + [{"type": "SpriteBillboard"}]),
                  obj("Plus", position=[0, 0.9, 0], components=[{"type": "WorldTextRef", "fields": {
                      "text": "+1", "size": 0.45, "color": [1, 1, 1, 1], "bold": True}}])])


def spinner(z, rate):
    """A bar turning about the world up axis just above the floor: hop over it or be swept off."""
    return obj("Spinner", position=[0, 0, z], children=[
        obj("Hub", position=[0, 0.35, 0], scale=[0.5, 0.7, 0.5], components=look("cylinder", POST)),
        obj("Bar", position=[0, 0.3, 0], oid=None, scale=[3.8, 0.3, 0.3],
            components=[{"type": "BoxShape"}, {"type": "RigidBody3D", "fields": {"isKinematic": True}},
                        {"type": "ObjectRotatorScript", "fields": {"turnRate": rate, "dir": [0, 1, 0]}}]
            + look("box", BAR))])


def walker(z, legs=24):
    """A little walker pacing across the floor; bumping into it throws the head aside."""
    # It turns within a unit of each end point: it paces from x = -1.4 to 1.4.
    points = [[(-2.4 if i % 2 == 0 else 2.4), 0.6, z] for i in range(legs)]
    return obj("Walker", position=[1.5, 0.6, z], components=[
        # No body: the walk places it, and its collider shoves whatever is in the way.
        {"type": "CapsuleShape", "fields": {"radius": 0.35, "height": 1.2}},
        {"type": "Waypoints", "fields": {"waypoints": points, "speed": 1.6, "canMove": True}}],
        children=[obj("Body", position=[0, 0, 0], scale=[0.7, 0.6, 0.7], components=look("capsule", [0.55, 0.4, 0.85, 1])),
                  obj("EyeL", position=[-0.14, 0.32, 0.3], scale=[0.14, 0.14, 0.08], components=look("sphere", POST)),
                  obj("EyeR", position=[0.14, 0.32, 0.3], scale=[0.14, 0.14, 0.08], components=look("sphere", POST))])


def ferry(x, z):
    """A platform gliding sideways across a wide gap; many go by, one after another."""
    return obj("Ferry", position=[x, -0.25, z], tag="Floor", scale=[2.6, 0.5, 3],
               components=[{"type": "BoxShape", "fields": {"friction": 0.5}},
                           {"type": "AutoMove", "fields": {"direction": [1.1, 0, 0]}}] + look("box", PLATFORM))


def section(o, spin=(2.2, -2.6)):
    """One stretch of the course from z = o: four gaps (the second with a walker
    beyond it, the third crossed on the ferries), two spinning bars and snacks."""
    course = [floor(o + 19.5, o + 31, GRASS_DARK), spinner(o + 24.5, spin[0]), pickup(o + 28.5),
              floor(o + 34.5, o + 44, GRASS), walker(o + 38.5), pickup(o + 42),
              floor(o + 54, o + 66, GRASS_DARK), pickup(o + 57.5), spinner(o + 61.5, spin[1]),
              floor(o + 69.5, o + 82, GRASS)]
    course += [ferry(-3 - 6.5 * i, o + 49) for i in range(12)]
    course += [ditch(o + 31, o + 34.5), ditch(o + 44, o + 54), ditch(o + 66, o + 69.5)]
    return course


def runner_course():
    """The start, three stretches and the finish on the last floor."""
    return ([floor(-3, 16, GRASS), pickup(9), ditch(16, 19.5)] + section(0) + section(62.5, (-2.4, 2.8)) + section(125, (2.6, -3.0)),
            125 + 78)


def runner2_course():
    """Faster bars, and a bar and a walker on the floors that had none."""
    course = [floor(-3, 16, GRASS), pickup(9), spinner(13, 2.4), ditch(16, 19.5)]
    course += section(0, (2.8, -3.2)) + [walker(0 + 76)]
    course += section(62.5, (-3.0, 3.4)) + [spinner(62.5 + 40, 2.6)]
    course += section(125, (3.2, -3.6)) + [walker(125 + 27.5)]
    return course, 125 + 78


# The levels: the course (pieces and the finish's z), the start screen's line.
LEVELS = {
    "Runner": {"course": runner_course, "hint": "tap to hop, eat to grow", "forward": 3.4},
    "Runner2": {"course": runner2_course, "hint": "tap to hop the gaps, dodge the bars", "forward": 3.4},
}


def level(spec):
    ids.next_id = 1001  # every level counts its ids from the same start
    objects = [
        game_root(spec["hint"], oid=GAME_ROOT),
        obj("Main Camera", position=[-1.6, 6.5, -7.5], oid=CAMERA, rotation=[34, 8, 0], components=[
            {"type": "ViewCamera", "fields": {"isMain": True, "fieldOfView": 55, "clearColor": [0.55, 0.8, 0.98, 1]}},
            {"type": "FollowScript", "fields": {"YAxis": True, "ZAxis": True, "FollowingObject": HEAD,
                                                "YOffset": 6.5, "ZOffset": -7.0, "XClamp": 8, "dampening": 0.25}}]),
        obj("Sun", position=[0, 0, 0], rotation=[50, -30, 0], oid=SUN, components=[{"type": "DirectionalLightRef", "fields": {
            "color": [1, 0.97, 0.9, 1], "intensity": 1.0, "ambient": [0.5, 0.55, 0.62, 1]}}]),
        obj("Outcome", position=[0, 0, 0], oid=OUTCOME, components=[
            {"type": "LevelOutcome", "fields": {"money": 50, "winSound": "audio/level_complete.wav",
                                                "loseSound": "audio/dip_out.wav"}},
            {"type": "FallDetector", "fields": {"tag": "Player", "minHeight": -3,
                                                "onFell": [bind(OUTCOME, "LevelOutcome", "Lose")]}}]),
        obj("Length", position=[0, 0, 0], oid=LENGTH, components=[
            {"type": "LevelCounter", "fields": {"target": 1000, "count": 3, "label": f"{GAME_ROOT}/UI/Canvas/HUD/Counter",
                                                "format": "LENGTH {}"}},
            {"type": "SoundSource", "fields": {"clip": "audio/star.wav", "volume": 0.8}}]),
        obj("Head", position=[0, 0.5, 0], oid=HEAD, tag="Player", components=[
            {"type": "SphereShape", "fields": {"radius": 0.5, "friction": 0.5}},
            {"type": "RigidBody3D", "fields": {"mass": 1, "drag": 0.15, "constraints": ["FreezeRotation"]}},
            # A follow rate that keeps each part about a ball's width behind its leader at full speed.
            {"type": "Gorp_Player", "fields": {"jumpForce": 6, "forwardForce": spec.get("forward", 2.4), "bodyParts": [HEAD],
                                               "minDistance": 0.3, "beginSize": 3, "speed": 4,
                                               "bodyprefabs": PART, "onHop": [
                                                   bind(HEAD, "SoundSource", "Play"),
                                                   bind(f"{GAME_ROOT}/Haptics", "Yarb_HapticManager",
                                                        "PlayPreset", 8)]}},
            {"type": "SoundSource", "fields": {"clip": "audio/poof.wav", "volume": 0.6}}],
            children=[obj("Face", position=[0, 0, 0], scale=[1, 1, 1], components=look("sphere", SNAKE)),
                      obj("EyeL", position=[-0.22, 0.2, 0.38], scale=[0.26, 0.26, 0.2], components=look("sphere", POST),
                          children=[obj("Pupil", position=[0, 0, 0.35], scale=[0.55, 0.55, 0.5],
                                        components=look("sphere", [0.08, 0.08, 0.1, 1]))]),
                      obj("EyeR", position=[0.22, 0.2, 0.38], scale=[0.26, 0.26, 0.2], components=look("sphere", POST),
                          children=[obj("Pupil", position=[0, 0, 0.35], scale=[0.55, 0.55, 0.5],
                                        components=look("sphere", [0.08, 0.08, 0.1, 1]))]),
                      obj("Tongue", position=[0, -0.12, 0.5], scale=[0.1, 0.04, 0.25], components=look("box", BAR))]),
        obj("Templates", position=[0, -50, 0], oid=TEMPLATES, active=False, children=[
            # No body and no collider: the chain follows the head's path and never
            # shoves the head (parts resting on it made it jostle).
            obj("BodyPart", position=[0, 0, 0], oid=PART,
                children=[obj("Look", position=[0, 0, 0], scale=[0.82, 0.82, 0.82], components=look("sphere", SNAKE_BELLY)),
                          obj("Spot", position=[0, 0.3, 0], scale=[0.3, 0.12, 0.3], components=look("sphere", SNAKE))])]),
    ]
    course, finish = spec["course"]()
    # The line counts at any height: a head hopping high over it has crossed it.
    course.append(obj("Finish", position=[0, 1.5, finish], components=[
        {"type": "BoxShape", "fields": {"size": [6, 60, 1], "center": [0, 28.5, 0], "isTrigger": True}},
        {"type": "LevelTrigger", "fields": {"tag": "Player", "onEnter": [bind(OUTCOME, "LevelOutcome", "Win")]}}],
        children=[obj("PostL", position=[-2.1, 0.3, 0], scale=[0.3, 3.6, 0.3], components=look("box", POST)),
                  obj("PostR", position=[2.1, 0.3, 0], scale=[0.3, 3.6, 0.3], components=look("box", POST)),
                  obj("Banner", position=[0, 1.9, 0], scale=[4.5, 0.8, 0.2], components=look("box", [0.98, 0.78, 0.15, 1])),
                  obj("Label", position=[0, 1.9, -0.2], components=[{"type": "WorldTextRef", "fields": {
                      "text": "FINISH", "size": 0.6, "color": [0.2, 0.12, 0.05, 1], "bold": True}}])]))
    # Flying too high (taps spammed in the air) takes the head into the thunderclouds;
    # they reach far up and past the finish, so that no head flies over them.
    course.append(obj("Storm", position=[0, 40, finish / 2], components=[
        {"type": "BoxShape", "fields": {"size": [30, 67, finish + 60], "isTrigger": True}},
        {"type": "LevelTrigger", "fields": {"tag": "Player", "onEnter": [bind(OUTCOME, "LevelOutcome", "Lose")]}}]))
    for i in range(int(finish / 6.5) + 4):
        z = -4 + 6.5 * i
        for side in (-1, 1):
            x = side * (3.4 + (i % 3) * 0.5)
            y = 7.2 + (i % 2) * 0.4
            course.append(obj("Cloud", position=[x, y, z + side * 1.5], children=[
                obj("Puff", position=[dx, dy, dz], scale=[sx, sx * 0.6, sx], components=look(
                    "sphere", [0.62, 0.64, 0.74, 0.9], transparent=True))
                for dx, dy, dz, sx in ((0, 0, 0, 1.6), (0.9, -0.2, 0.3, 1.1), (-0.8, -0.15, -0.2, 1.2))]))
    objects += course
    return objects


def main():
    write_levels(LEVELS, level)


if __name__ == "__main__":
    run(main)
