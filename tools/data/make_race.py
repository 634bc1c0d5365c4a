#!/usr/bin/python3
"""Writes data/scenes/Race.json and Race2.json, the duck race levels: a swimmer on a duck and
rivals on theirs, a roped lane of water with logs and buoys to steer past, free ducks to
land on when thrown off, the finish line and the bonus platforms past it. One object per line.

Race2 is the long course: half as long again, its second stretch with rows of logs and
buoys set closer together with narrower gaps, and faster rivals.

Run it after changing a course here; the JSON it writes is what the game and the
validator read."""

from scene_writer import Ids, comp, game_root, look, material, mesh_filter, obj as plain_obj, renderer, run, write_levels

ids = Ids(2001)
obj = ids.obj  # each object takes the next free id, once its children have theirs

# The ids other objects or the tests refer to.
GAME_ROOT, CAMERA, PLAYER, PLAYER_DUCK, RIVAL_DUCK, FINISH, CONFETTI, OUTCOME, MARKER = (
    1, 1011, 1010, 1020, 1012, 1013, 1014, 1095, 2400)
RIVAL = 1100  # rival i is 1100 + 10 i, its starting duck the id after it
BONUS = 1220  # bonus platform of multiplier m is 1220 + 10 (m - 2)

WHITE = [1, 1, 1, 1]
RED = [1, 0.3, 0.25, 1]
GRASS = [0.45, 0.75, 0.35, 1]
WOOD = [0.55, 0.33, 0.18, 1]
DUCK = [1, 0.85, 0.15, 1]
BEAK = [1, 0.5, 0.1, 1]
SKIN = [1, 0.82, 0.68, 1]
LABEL_DARK = [0.1, 0.15, 0.35, 1]
CONFETTI_COLOURS = [[1, 0.25, 0.3, 1], [1, 0.85, 0.2, 1], [0.3, 0.85, 0.4, 1], [0.3, 0.6, 1, 1], [0.9, 0.4, 1, 1]]
RIVAL_NAMES = ["Quackers", "Bubbles", "Ducky", "Splashy", "Paddles", "Waddles", "Puddle", "Feathers", "Nugget",
               "Mallory"]
# Each rival's colour and where it starts (x, z): a fan ahead of the player.
RIVAL_LOOKS = [([1, 0.35, 0.35, 1], -3.3, 2.4), ([0.35, 0.8, 0.4, 1], -1.65, 3.6), ([0.95, 0.55, 0.15, 1], 1.65, 3.0),
               ([0.7, 0.4, 0.95, 1], 3.3, 1.8)]


# --- the swimmers' animations --------------------------------------------------------------

def rest(*properties):
    """Curves holding the given properties at rest, so that every clip sets the whole pose."""
    values = {"position.y": 0, "rotation.x": 0, "rotation.y": 0, "rotation.z": 0, "scale.y": 1}
    return [{"property": p, "curve": [[0, values[p]]]} for p in properties]


def cue(arg, time=0):
    return [{"time": time, "op": "PlayCue", "arg": arg}]


def idle(name):
    return {"name": name, "length": 1.2, "loop": True, "curves": [
        {"property": "position.y", "curve": [[0, 0], [0.6, 0.06], [1.2, 0]]}] + rest(
        "rotation.x", "rotation.y", "rotation.z", "scale.y")}


SWIM = {"name": "Swim", "length": 0.5, "loop": True, "curves": [
    {"property": "rotation.z", "curve": [[0, -6], [0.25, 6], [0.5, -6]]},
    {"property": "position.y", "curve": [[0, 0], [0.125, 0.05], [0.25, 0], [0.375, 0.05], [0.5, 0]]},
    {"path": "ArmL", "property": "rotation.x", "curve": [[0, -60], [0.25, 60], [0.5, -60]]},
    {"path": "ArmR", "property": "rotation.x", "curve": [[0, 60], [0.25, -60], [0.5, 60]]}] + rest(
    "rotation.x", "rotation.y", "scale.y")}

FALL = {"name": "Fall", "length": 0.8, "loop": True, "curves": [
    {"property": "rotation.x", "curve": [[0, 135], [0.8, 495]]},
    {"property": "rotation.z", "curve": [[0, 0], [0.8, 0]]},
    {"path": "ArmL", "property": "rotation.z", "curve": [[0, 0], [0.4, 40], [0.8, 0]]},
    {"path": "ArmR", "property": "rotation.z", "curve": [[0, 0], [0.4, -40], [0.8, 0]]}] + rest(
    "position.y", "rotation.y", "scale.y")}


def on(param, value=None):
    c = {"param": param}
    if value is not None:
        c["is"] = value
    return [c]


def player_anim():
    """The player's swimmer: idles, pops up at the start, swims, tumbles off a duck and
    falls, climbs back onto one, drowns, or cheers and dances at the end."""
    states = [
        {"name": "Idle", "clip": "Idle", "transitions": [{"to": "Go", "conditions": on("StartRace")}]},
        {"name": "Go", "clip": "Go", "transitions": [{"to": "Swim", "exitTime": 1}]},
        {"name": "Swim", "clip": "Swim", "transitions": [{"to": "Tumble", "conditions": on("Falling")}]},
        {"name": "Tumble", "clip": "Tumble", "transitions": [{"to": "Mount", "conditions": on("Falling", False)},
                                                             {"to": "Fall", "exitTime": 1}]},
        {"name": "Fall", "clip": "Fall", "transitions": [{"to": "Mount", "conditions": on("Falling", False)}]},
        {"name": "Mount", "clip": "Mount", "transitions": [{"to": "Swim", "exitTime": 1}]},
        {"name": "Drown", "clip": "Drown"},
        {"name": "Cheer", "clip": "Cheer", "transitions": [{"to": "Dance", "exitTime": 1}]},
        {"name": "Dance", "clip": "Dance"}]
    clips = [
        idle("Idle"), SWIM, FALL,
        {"name": "Tumble", "length": 0.3, "curves": [{"property": "rotation.x", "curve": [[0, 0], [0.3, 135]]}] + rest(
            "position.y", "rotation.y", "rotation.z", "scale.y"), "events": cue(1)},
        # The start of the swim is felt as it is heard: a soft bump (the light one is the knock-offs').
        {"name": "Go", "length": 0.4, "curves": [{"property": "scale.y", "curve": [[0, 1], [0.15, 1.25], [0.4, 1]]}] + rest(
            "position.y", "rotation.x", "rotation.y", "rotation.z"),
         "events": cue(0) + [{"time": 0, "op": "triggerHaptic", "arg": 8}]},
        {"name": "Mount", "length": 0.3, "curves": [{"property": "scale.y", "curve": [[0, 0.8], [0.3, 1]]}] + rest(
            "position.y", "rotation.x", "rotation.y", "rotation.z"), "events": cue(2)},
        {"name": "Drown", "length": 1.0, "curves": [
            {"property": "rotation.x", "curve": [[0, 0], [1, -70]]},
            {"path": "ArmL", "property": "rotation.z", "curve": [[0, 0], [0.25, 150], [0.5, 120], [0.75, 150], [1, 140]]},
            {"path": "ArmR", "property": "rotation.z",
             "curve": [[0, 0], [0.25, -150], [0.5, -120], [0.75, -150], [1, -140]]}] + rest(
            "position.y", "rotation.y", "rotation.z", "scale.y"), "events": cue(3)},
        {"name": "Cheer", "length": 0.6, "curves": [{"property": "position.y", "curve": [[0, 0], [0.3, 0.5], [0.6, 0]]}]
         + rest("rotation.x", "rotation.y", "rotation.z", "scale.y"), "events": cue(4, 0.45)},
        {"name": "Dance", "length": 0.8, "loop": True, "curves": [
            {"property": "rotation.y", "curve": [[0, 0], [0.8, 360]]},
            {"path": "ArmL", "property": "rotation.z", "curve": [[0, 150], [0.4, 120], [0.8, 150]]},
            {"path": "ArmR", "property": "rotation.z", "curve": [[0, -150], [0.4, -120], [0.8, -150]]}] + rest(
            "position.y", "rotation.x", "rotation.z", "scale.y")}]
    return comp("AnimController", parameters=[
        {"name": "Falling", "type": "bool", "default": False}, {"name": "StartRace", "type": "trigger"},
        {"name": "Drown", "type": "trigger"}, {"name": "Finish", "type": "trigger"}],
        layers=[{"name": "Base", "default": "Idle", "states": states, "anyState": [
            {"to": "Drown", "conditions": on("Drown")}, {"to": "Cheer", "conditions": on("Finish")}]}],
        clips=clips)


def rival_anim():
    """A rival idles (at its own phase), swims, and falls when thrown off its duck."""
    return comp("AnimController", parameters=[
        {"name": "Falling", "type": "bool", "default": False}, {"name": "StartRace", "type": "trigger"}],
        layers=[{"name": "Base", "default": "Pavu_IdleStand", "states": [
            {"name": "Pavu_IdleStand", "clip": "Pavu_IdleStand",
             "transitions": [{"to": "Swim", "conditions": on("StartRace")}]},
            {"name": "Swim", "clip": "Swim", "transitions": [{"to": "Fall", "conditions": on("Falling")}]},
            {"name": "Fall", "clip": "Fall", "transitions": [{"to": "Swim", "conditions": on("Falling", False)}]}]}],
        clips=[idle("Pavu_IdleStand"), SWIM, FALL])


# --- effects ---------------------------------------------------------------------------------

FADE = [[0, [1, 1, 1, 1]], [1, [1, 1, 1, 0]]]


def burst(count, duration, lifetime, speed, size, **rest_of_it):
    """A one-shot particle burst in world space."""
    fields = {"playOnAwake": False, "looping": False, "simulationSpace": "world", "rateOverTime": 0,
              "duration": duration, "bursts": count, "startLifetime": lifetime, "startSpeed": speed, "startSize": size}
    fields.update(rest_of_it)
    return comp("ParticleEmitter", **fields)


def splash():
    return obj("Splash", position=[0, -0.2, 0], rotation=[-90, 0, 0], components=[burst(
        [[0, 40]], 1, [0.6, 1.0], [3, 6], [0.15, 0.3], startColor=[0.75, 0.9, 1, 0.9], gravityModifier=1.2,
        shape="cone", shapeAngle=35, shapeRadius=0.4, maxParticles=60, colorOverLifetime=FADE)])


def confetti(name, bursts, radius, most, position, on_awake=False):
    c = burst(bursts, 2, [1.5, 2.5], [6, 11], [0.15, 0.3], startRotation=[0, 360], rotationSpeed=[-360, 360],
              gravityModifier=0.5, shape="cone", shapeAngle=30, shapeRadius=radius, maxParticles=most,
              startColorChoices=CONFETTI_COLOURS)
    c["fields"]["playOnAwake"] = on_awake
    return obj(name, position=position, rotation=[-90, 0, 0], components=[c])


def sound_cue(clips, **fields):
    return comp("Pavu_SoundCue", clips=clips, **fields)


# --- the racers ------------------------------------------------------------------------------

def duck(x=0, y=-0.3, z=0, oid=None, trigger=False, name="Duck"):
    """A duck: tagged "Target" on layer 10, its box a trigger while it lies free."""
    return obj(name, oid=oid, tag="Target", layer=10, position=[x, y, z], children=[
        obj("Hitbox", layer=10, components=[comp("BoxShape", size=[1.0, 0.6, 1.4], isTrigger=trigger, friction=0.4)]),
        obj("Model", children=[
            obj("Body", position=[0, -0.02, 0], scale=[0.95, 0.5, 1.3], components=look("box", DUCK)),
            obj("Head", position=[0, 0.42, 0.45], scale=[0.55, 0.55, 0.55], components=look("sphere", DUCK)),
            obj("Beak", position=[0, 0.38, 0.78], scale=[0.3, 0.12, 0.28], components=look("box", BEAK))])])


def swimmer_body():
    return [comp("RigidBody3D", mass=1, drag=0.05, angularDrag=0.5, isKinematic=False, constraints=["FreezeRotation"]),
            comp("CapsuleShape", radius=0.4, height=1.6, center=[0, 0.8, 0], friction=0.4)]


def swimmer_mesh(colour, cap, anim):
    arm = lambda side, x: obj(side, position=[x, 0.8, 0], children=[
        obj("Arm", position=[0, -0.25, 0], scale=[0.16, 0.28, 0.16], components=look("capsule", SKIN))])
    return obj("Visual", children=[obj("Mesh", components=anim, children=[
        obj("Body", position=[0, 0.55, 0], scale=[0.62, 0.42, 0.5], components=look("capsule", colour)),
        obj("Head", position=[0, 1.22, 0.05], scale=[0.5, 0.5, 0.5], components=look("sphere", SKIN)),
        obj("Cap", position=[0, 1.38, 0.0], scale=[0.52, 0.3, 0.52], components=look("sphere", cap)),
        arm("ArmL", -0.38), arm("ArmR", 0.38)])])


def player():
    fx = lambda name, y, z, emitter: obj(name, position=[0, y, z], components=[emitter])
    return plain_obj("Player", oid=PLAYER, tag="Player", position=[0, -1.4, 0], components=swimmer_body() + [
        comp("Pavu_Player", speed=10, jumpForce=10, boostForce=10, mesh=f"{PLAYER}/Visual/Mesh",
             splash=f"{PLAYER}/Splash", smokePuff=f"{PLAYER}/SmokePuff", hitEffect=f"{PLAYER}/HitEffect",
             curDuck=PLAYER_DUCK),
        comp("DragMouseToMove", xAxis=True, yAxis=False, zAxis=False, sensitivity=1.6, xClampMin=-4.0, xClampMax=4.0,
             smoothTime=0.06)], children=[
        duck(oid=PLAYER_DUCK),
        swimmer_mesh([0.2, 0.45, 1, 1], WHITE, [player_anim(), comp("Pavu_SoundCue", volume=0.8, clips=[
            "audio/ripple.wav", "audio/dip_out.wav", "audio/steam_puff.wav", "audio/splash.wav",
            "audio/level_complete.wav"]), comp("TriggerHaptic")]),
        splash(),
        fx("SmokePuff", 0.2, 0, burst([[0, 18]], 0.6, [0.4, 0.7], [1, 2.5], [0.35, 0.6], startColor=[1, 1, 1, 0.85],
                                      shape="sphere", shapeRadius=0.5, maxParticles=24,
                                      sizeOverLifetime=[[0, 0.6], [1, 1.4]], colorOverLifetime=FADE)),
        fx("HitEffect", 0.6, 0.5, burst([[0, 14]], 0.5, [0.3, 0.5], [4, 7], [0.2, 0.35], startColor=[1, 0.85, 0.2, 1],
                                        startColorChoices=[[1, 0.85, 0.2, 1], [1, 0.5, 0.1, 1], [1, 1, 1, 1]],
                                        shape="sphere", shapeRadius=0.2, maxParticles=20,
                                        colorOverLifetime=FADE)),
        plain_obj("Marker", oid=MARKER, position=[0, 2.3, 0], components=[
            comp("WorldTextRef", text="YOU", size=0.55, color=[1, 0.86, 0.2, 1], bold=True)])])


def rival(i, colour, x, z, nav_speed):
    rid = RIVAL + 10 * i
    return plain_obj(f"Rival{i + 1}", oid=rid, tag="Bot", layer=9, position=[x, -1.4, z], components=swimmer_body() + [
        comp("NavAgent", speed=nav_speed, acceleration=30, angularSpeed=360, radius=0.6, height=1.6, avoidance="Good",
             updatePosition=False, updateRotation=False),
        comp("Pavu_Bot", speed=10, jumpForce=10, boostForce=10, duckBasePrefab=RIVAL_DUCK, curDuck=rid + 1,
             botMesh=f"{rid}/Visual/Mesh", botName=f"{rid}/Label", botNames=RIVAL_NAMES, splash=f"{rid}/Splash")],
        children=[duck(oid=rid + 1), swimmer_mesh(colour, colour, [rival_anim()]),
                  obj("Label", position=[0, 2.15, 0], components=[
                      comp("WorldTextRef", text="", size=0.42, color=WHITE, bold=True)]),
                  splash()])


# --- the course ------------------------------------------------------------------------------

def log(x, z, width, nav=True):
    """A floating log across part of the lane; the rivals' navigation steers round it."""
    components = [comp("BoxShape", size=[width, 0.6, 0.8])]
    if nav:
        components.append(comp("NavMeshSource", area="Obstacle", shape="Box", size=[width + 0.8, 4, 1.6],
                               center=[0, 0.5, 0]))
    return obj("Log", tag="Obstacle", position=[x, -1.8, z], components=components, children=[
        obj("Wood", position=[0, 0, 0], rotation=[0, 0, 90], scale=[0.7, width / 2, 0.7],
            components=look("cylinder", WOOD))])


def buoy(x, z):
    """A tall marker buoy in the lane."""
    return obj("Buoy", tag="Obstacle", position=[x, -1.0, z], components=[
        comp("BoxShape", size=[1.3, 2.4, 1.3]), comp("NavMeshSource", area="Obstacle", shape="Box", size=[2.1, 4, 2.1])],
        children=[
        obj("Float", position=[0, -0.4, 0], scale=[1.3, 0.8, 1.3], components=look("cylinder", [0.95, 0.2, 0.2, 1])),
        obj("Band", position=[0, 0.5, 0], scale=[1.1, 0.2, 1.1], components=look("cylinder", WHITE)),
        obj("Top", position=[0, 0.95, 0], scale=[0.5, 0.5, 0.5], components=look("sphere", [1, 0.85, 0.2, 1]))])


def rope(name, x, middle, length):
    """The lane's rope along one side, with a float every 40 units, white and red."""
    reach = (length // 2 - 10) // 40 * 40
    buoys = [obj("Buoy", position=[0, 0, z], scale=[0.5, 0.5, 0.5], components=look("sphere", RED if i % 2 else WHITE))
             for i, z in enumerate(range(-reach, reach + 1, 40))]
    line = obj("Line", position=[0, 0, 0], scale=[0.06, 0.06, length], components=look("box", WHITE))
    return obj(name, position=[x, -1.9, middle], children=[line] + buoys)


def bank(name, x, middle, length):
    return obj(name, position=[x, -1.4, middle], scale=[14, 1.6, length], components=look("box", GRASS))


def bonus(multiplier, x, z, width, depth, colour, finish):
    """A bonus platform past the line; the one of multiplier 5 ends the race."""
    bid = BONUS + 10 * (multiplier - 2)
    last = multiplier == 5
    fields = {"multipler": multiplier}
    fields["finalConfetti" if last else "confetti"] = f"{bid}/{'FinalConfetti' if last else 'Confetti'}"
    components = [comp("BoxShape", size=[width, 1, depth]), comp("Pavu_Bouncer", **fields)]
    if not last:
        components += [comp("AnimController", parameters=[{"name": "Bounce", "type": "trigger"}], clips=[
            {"name": "Squash", "length": 0.35, "curves": [
                {"path": "Top", "property": "scale.y", "curve": [[0, 1], [0.1, 0.5], [0.35, 1]]}], "events": cue(0)}],
            layers=[{"name": "Base", "default": "Idle", "states": [
                {"name": "Idle", "transitions": [{"to": "Bounce", "conditions": on("Bounce")}]},
                {"name": "Bounce", "clip": "Squash", "transitions": [{"to": "Idle", "exitTime": 1}]}]}]),
            sound_cue(["audio/star.wav"], volume=0.8)]
    children = [
        obj("Top", position=[0, 0, 0], children=[
            obj("Slab", position=[0, 0, 0], scale=[width, 1, depth], components=look("box", colour)),
            obj("Rim", position=[0, 0.52, 0], scale=[width * 0.9, 0.05, depth * 0.9], components=look("box", WHITE))]),
        obj("Label", position=[0, 1.8, 0], components=[
            comp("WorldTextRef", text=f"x{multiplier}", size=1.2, color=LABEL_DARK, bold=True)])]
    if last:
        children.append(obj("FinalConfetti", active=False, components=[
            sound_cue(["audio/star_burst.wav"], playOnEnable=0)], children=[
            confetti("Burst", [[0, 120], [0.4, 60]], 1.5, 240, [0, 0.6, 0], on_awake=True)]))
    else:
        children.append(confetti("Confetti", [[0, 30], [0.4, 15]], 1.0, 60, [0, 0.6, 0]))
    return plain_obj(f"Bonus{multiplier}", oid=bid, position=[x, -1.9, finish + z], components=components,
                     children=children)


def race_course():
    """The first course: rows of logs (x, z, width) and buoys (x, z) with one wide gap
    each, and free ducks (x, z) behind most rows."""
    logs = [(0, 24, 3.2), (-3.4, 40, 2.6), (3.4, 40, 2.6), (-2.2, 70, 5.0), (2.2, 85, 5.0), (-3.6, 115, 2.4),
            (3.6, 115, 2.4), (-1.5, 136, 6.5), (1.5, 151, 6.5), (0, 170, 2.4), (-3.3, 184, 2.8), (2.4, 198, 3.6),
            (0, 212, 4.0)]
    buoys = [(-1.6, 55), (2.6, 55), (-2.6, 100), (2.6, 100), (0, 125), (-2.0, 164), (2.0, 164), (1.6, 184),
             (-2.9, 198), (-3.4, 219), (3.4, 219)]
    ducks = [(-2.5, 43), (2.5, 43), (0.5, 59), (-1.5, 89), (0, 104), (0, 118.5), (2.6, 134), (-1.5, 142),
             (-3.0, 155), (3.0, 170), (-0.6, 188), (-1.2, 203), (2.0, 216)]
    return logs, buoys, ducks


def race2_course():
    """The long course: the first course's rows, then a second stretch of closer rows
    with narrower gaps that weave from side to side. Its free ducks lie about where a
    swimmer thrown off at the row before comes down."""
    logs, buoys, ducks = race_course()
    # Each row leaves the rivals' lane a way through two units wide or more (a log's and a
    # buoy's navigation box is 0.4 wider on each side, and a rival 0.6 from its edge).
    logs = logs + [(2.4, 232, 4.8), (-2.4, 244, 4.8), (-1.6, 266, 6.4), (2.6, 278, 4.4), (2.2, 290, 3.2),
                   (-3.4, 302, 2.6), (0, 314, 3.6), (-3.4, 325, 2.6), (3.4, 325, 2.6)]
    buoys = buoys + [(-3.6, 232), (3.6, 244), (-1.8, 255), (1.8, 255), (-3.4, 278), (-3.0, 290), (1.2, 302)]
    ducks += [(-1.5, 231), (-1.0, 238), (1.5, 261), (-2.0, 284), (3.0, 308)]
    return logs, buoys, ducks


def course_pieces(logs, buoys):
    """The logs and buoys in the order of the course, row by row."""
    rows = [(z, i, ("log", x, z, w)) for i, (x, z, w) in enumerate(logs)]
    rows += [(z, len(logs) + i, ("buoy", x, z)) for i, (x, z) in enumerate(buoys)]
    return [log(*p[1:]) if p[0] == "log" else buoy(*p[1:]) for _, _, p in sorted(rows)]


# The levels: the course, the finish line's z, the rivals' navigation speeds and the
# start screen's line (None: the game root's own).
LEVELS = {
    "Race": {"course": race_course, "finish": 230.0, "rivals": [9.8, 12.0, 10.4, 12.6], "hint": None},
    "Race2": {"course": race2_course, "finish": 336.0, "rivals": [10.4, 12.4, 11.0, 12.9],
              "hint": "drag sideways to steer past the logs"},
}


def level(spec):
    ids.next_id = 2001  # every level counts its ids from the same start
    finish = spec["finish"]
    logs, buoys, ducks = spec["course"]()
    # The water, the banks, the ropes and the rivals' lane are laid out for a line at
    # z = 230 and stretched with a longer course.
    stretch = int(finish - 230)
    middle = 150 + stretch // 2
    water = 420 + stretch
    if spec["hint"] is None:
        root = plain_obj(None, oid=GAME_ROOT, prefab="prefabs/GameRoot.json")
    else:
        root = game_root(spec["hint"], oid=GAME_ROOT, show=("ProgressBar", "PositionText", "CountdownText"))
    objects = [
        root,
        plain_obj("Main Camera", oid=CAMERA, position=[0, 5.1, -9.5], rotation=[24, 0, 0], components=[
            comp("ViewCamera", isMain=True, fieldOfView=55, nearClip=0.3, farClip=400,
                 clearColor=[0.55, 0.8, 0.98, 1]),
            comp("FollowScript", YAxis=True, ZAxis=True, FollowingObject=PLAYER, YOffset=6.5, ZOffset=-9.5, XClamp=0,
                 dampening=0.12)]),
        obj("Sun", rotation=[50, -30, 0], components=[
            comp("DirectionalLightRef", color=[1, 0.97, 0.9, 1], intensity=1.0, ambient=[0.45, 0.5, 0.56, 1])]),
        # Any water touched without a duck drowns; tagged "Respawn", it spares a duck.
        obj("Water", tag="Respawn", position=[0, -2.5, middle], scale=[90, 1, water], components=[
            comp("BoxShape", size=[1, 1, 1], friction=0.4), comp("Pavu_DeadZone"), mesh_filter("box"),
            renderer(dict(material([0.2, 0.61, 0.94, 1]), mainTexture="textures/water.png",
                          mainTextureScale=[18, water // 5])),
            comp("TextureOffsetter", scrollX=0.03, scrollY=0.18, accumulate=True)]),
        obj("NavStrip", position=[0, -1.9, middle + 10], components=[
            comp("NavMeshSource", area="Walkable", shape="Box", size=[9.6, 1, 344 + stretch])]),
        bank("BankL", -13, middle, water),
        rope("RopeL", -5.3, middle, 340 + stretch),
        bank("BankR", 13, middle, water),
        rope("RopeR", 5.3, middle, 340 + stretch),
        obj("StartLine", position=[0, -1.98, 1.6], scale=[10.6, 0.04, 0.3], components=look("box", WHITE)),
        obj("Obstacles", children=course_pieces(logs, buoys)),
        obj("FreeDucks", children=[duck(x, -1.7, z, trigger=True) for x, z in ducks]),
        player(),
    ]
    objects += [rival(i, colour, x, z, speed)
                for i, ((colour, x, z), speed) in enumerate(zip(RIVAL_LOOKS, spec["rivals"]))]
    objects.append(obj("Templates", active=False, children=[duck(y=-50, oid=RIVAL_DUCK, name="RivalDuck")]))
    # The chequered strip on the water at the line, and the arch over it.
    objects.append(obj("FinishStrip", position=[0, -1.98, finish], children=[
        obj("Square", position=[round(-4.75 + 1.05 * i, 2), 0, 0], scale=[1.05, 0.04, 0.6],
            components=look("box", [0.1, 0.1, 0.1, 1] if i % 2 else WHITE)) for i in range(10)]))
    arch = obj("FinishArch", position=[0, -1.4, finish], children=[
        obj("PostL", position=[-5.6, 1.6, 0], scale=[0.4, 2.4, 0.4], components=look("cylinder", WHITE)),
        obj("PostR", position=[5.6, 1.6, 0], scale=[0.4, 2.4, 0.4], components=look("cylinder", WHITE)),
        obj("Banner", position=[0, 4.1, 0], scale=[11.8, 1.1, 0.3], components=look("box", [0.95, 0.25, 0.3, 1])),
        obj("Label", position=[0, 4.1, -0.3], components=[
            comp("WorldTextRef", text="FINISH", size=0.9, color=WHITE, bold=True)])])
    objects.append(arch)
    objects += [
        plain_obj("Outcome", oid=OUTCOME, components=[
            comp("LevelOutcome", money=50, starsPanel=False, stars=0, winDelay=0.5, loseDelay=0.7)]),
        plain_obj("FinishLine", oid=FINISH, tag="Finish", position=[0, -1.4, finish], components=[
            comp("BoxShape", size=[16, 8, 1], isTrigger=True), comp("Pavu_Finish", confettiHolder=CONFETTI)]),
        plain_obj("FinishConfetti", oid=CONFETTI, active=False, position=[0, -1.4, finish], components=[
            sound_cue(["audio/confetti.wav"], playOnEnable=0, volume=0.9)], children=[
            confetti("Left", [[0, 80], [0.4, 40]], 1.5, 160, [-5.6, 3.5, 0], on_awake=True),
            confetti("Right", [[0, 80], [0.4, 40]], 1.5, 160, [5.6, 3.5, 0], on_awake=True)]),
        # A boom just past the line takes the duck: the bonus platforms want a swimmer without one.
        obj("BonusBoom", position=[0, 0, 0], children=[log(0, finish + 8, 11.0)]),
    ]
    platforms = obj("BonusPlatforms", children=[
        bonus(2, 0.0, 27, 9.0, 10, [0.3, 0.75, 1, 1], finish),
        bonus(3, -1.5, 47, 6.0, 8, [0.35, 0.85, 0.45, 1], finish),
        bonus(4, 1.5, 67, 4.5, 8, [1, 0.7, 0.2, 1], finish),
        bonus(5, 0.0, 87, 3.6, 8, [1, 0.35, 0.45, 1], finish)])
    # A swimmer still on a duck past the last platform loses it here, and the race ends in the water.
    objects.append(obj("EndBoom", position=[0, 0, 0], children=[log(0, finish + 96, 11.0, nav=False)]))
    objects.append(platforms)
    # Every world label of the race, kept apart on the screen; last in the scene, so
    # that it lays them out after the camera has followed the player.
    labels = [f"{RIVAL + 10 * i}/Label" for i in range(len(RIVAL_LOOKS))] + [MARKER, f"{arch['id']}/Label"]
    labels += [f"{BONUS + 10 * (m - 2)}/Label" for m in range(2, 6)]
    objects.append(obj("Labels", components=[comp("Pavu_WorldLabels", labels=labels, panels=[
        f"{GAME_ROOT}/UI/Canvas/{p}" for p in ("LevelCompleteScorePanel", "LevelCompleteStarsPanel", "GameOverPanel",
                                               "SettingsPanel")])]))
    return objects


def main():
    write_levels(LEVELS, level)


if __name__ == "__main__":
    run(main)
