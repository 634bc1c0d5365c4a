#!/usr/bin/python3
"""Writes data/scenes/Hair.json and Hair2.json, the salon levels: a mannequin head with a wig of
cloth strands. In the wig stage a drag anywhere grows the wig (the farther from
where the finger went down, the longer; the head turns a little with the drag);
the DIP control (or Space) ends it. Then the hair swings free and the head is
dragged down to dip it into the dye. Dipped with its tips in the green band of
the ruler wins; dipped too short or too long, or the clock running out, loses.

How the scene decides it: an invisible tip marker (tag "HairTip") follows the
length animation, lower for longer hair and farther right for longer hair. The
dye is three trigger zones side by side, one for each place the marker can
have: too short, the band, too long. The first zone the marker dips into wins
or loses the level (the band's zone comes first, so a tip on a border wins),
except that the band only starts the soak: the hair must stay in the dye for
SOAK seconds (lifted out early, the count starts again at the next dip) before
the colour has taken and the level is won.
Run it after changing the layout here; the JSON it writes is what the game and
the validator read. Hair2 wants a narrower band, lower down, against a shorter clock.

The wig is full grown at FULL_AT of the controller's length (a drag of that
share of half the screen height): growing by the controller's own measure
alone, the hair grew a fifth as fast as the finger moved. Each tenth of the
length ticks a sound and a haptic."""
import math

from scene_writer import Ids, bind, game_root, look, rect, run, text, write

obj = Ids(100).obj  # each object takes the next free id, once its children have theirs

SKIN = [0.98, 0.84, 0.72, 1]
HAIR = [0.42, 0.25, 0.14, 1]
DYED = [0.96, 0.36, 0.66, 1]
DYE = [0.92, 0.3, 0.62, 1]
WHITE = [1, 1, 1, 1]
INK = [0.12, 0.13, 0.22, 1]
GREEN = [0.25, 0.82, 0.42, 1]

# The wig: strands rooted on a ring around the head, the length animation
# growing each from SHORT to LONG (normalised time 0 to 1). The wanted band of
# normalised lengths is BAND.
ROOT_Y, ROOT_RADIUS = -0.2, 0.79
SHORT, LONG = 0.4, 2.2
BAND = (0.55, 0.75)
FULL_AT = 0.45
# The soak gives the dip stage its length: a level over in three seconds was
# over before the player had read it.
LEVELS = {"Hair": dict(band=(0.55, 0.75), time=60, soak=14),
          "Hair2": dict(band=(0.72, 0.86), time=50, soak=16)}
NAME, TIME, SOAK = "Hair", 60, 14
STRANDS = 18
HEAD_Y = 3.0
# Where the ruler stands, beside the hair and clear of the bowl's rim (half
# width 1.3), so that dipping does not push its ticks through the bowl.
SIDE_X = 1.16
MARKER_RADIUS = 0.06  # of the invisible tip marker


def marker_x(t):
    # Across the dye bowl: the zone the marker dips into tells the length.
    return -1.1 + 2.2 * t


def length(t):
    return SHORT + (LONG - SHORT) * t


def tip_y(t):
    return ROOT_Y - length(t)




ROOT, OUTCOME, GROW_SOUND, SOAK_TIMER = 1, 10, 11, 12
HEAD, HOLDER, WIG, HUD = 20, 21, 22, 40
TIMER_TEXT = "1/UI/Canvas/HUD/Counter2"  # in the HUD's right counter place
SOAK_TEXT = "1/UI/Canvas/HUD/Counter"  # the soak's count, in the left one, from the first dip
HAPTICS, AUDIO, UI = "1/Haptics", "1/Audio", "1/UI"


def strand_angles():
    # Around the back and the sides; the face stays clear.
    return [50 + (360 - 100) * k / (STRANDS - 1) for k in range(STRANDS)]


def strand(k, angle):
    a = math.radians(angle)
    x, z = round(math.sin(a) * ROOT_RADIUS, 3), round(-math.cos(a) * ROOT_RADIUS, 3)
    return obj(f"Strand{k + 1}", oid=200 + k, position=[x, round(tip_y(0), 3), z], rotation=[0, -angle, 0],
               scale=[1, SHORT, 1], components=[
                   {"type": "ClothSim", "enabled": False, "fields": {
                       "shape": "Sheet", "shapeSize": [0.3, 1, 0], "columns": 2, "rows": 12, "pinnedRows": 1,
                       "bendingStiffness": 0.3, "damping": 0.03, "worldVelocityScale": 0.15,
                       "worldAccelerationScale": 0.5, "colliders": [HEAD]}},
                   {"type": "ClothView"},
                   {"type": "MeshFilterRef"},
                   {"type": "RendererRef", "fields": {"materials": [{"colors": {"_BaseColor": HAIR}}]}}])


def length_controller():
    curves = []
    for k in range(STRANDS):
        curves.append({"path": f"Wig/Strand{k + 1}", "property": "scale.y",
                       "curve": [[0, SHORT], [FULL_AT, LONG], [1, LONG]]})
        curves.append({"path": f"Wig/Strand{k + 1}", "property": "position.y",
                       "curve": [[0, round(tip_y(0), 4)], [FULL_AT, round(tip_y(1), 4)], [1, round(tip_y(1), 4)]]})
    curves.append({"path": "TipMarker", "property": "position.y",
                   "curve": [[0, round(tip_y(0), 4)], [FULL_AT, round(tip_y(1), 4)], [1, round(tip_y(1), 4)]]})
    curves.append({"path": "TipMarker", "property": "position.x",
                   "curve": [[0, marker_x(0)], [FULL_AT, marker_x(1)], [1, marker_x(1)]]})
    return {"type": "AnimController", "fields": {
        "speed": 0,  # held where the controller plays it, never run on
        "layers": [{"name": "Base", "default": "Hair_Test_Length",
                    "states": [{"name": "Hair_Test_Length", "clip": "Hair_Grow"}]}],
        "clips": [{"name": "Hair_Grow", "length": 1, "curves": curves}]}}


def dye_controller():
    # The colour takes over the soak.
    curves = []
    for k in range(STRANDS):
        for ch, (a, b) in zip("rgb", zip(HAIR, DYED)):
            curves.append({"path": f"Strand{k + 1}", "material": "_BaseColor", "channel": ch, "curve": [[0, a], [SOAK, b]]})
    hold = [{"path": f"Strand{k + 1}", "material": "_BaseColor", "channel": ch, "curve": [[0, v]]}
            for k in range(STRANDS) for ch, v in zip("rgb", HAIR)]
    return {"type": "AnimController", "fields": {
        "parameters": [{"name": "Dye", "type": "trigger"}],
        "layers": [{"name": "Colour", "default": "Natural", "states": [
            {"name": "Natural", "clip": "Hair_Natural", "transitions": [{"to": "Dyed", "conditions": [{"param": "Dye"}]}]},
            {"name": "Dyed", "clip": "Hair_Dyed"}]}],
        "clips": [{"name": "Hair_Natural", "length": 0.1, "curves": hold},
                  {"name": "Hair_Dyed", "length": SOAK, "curves": curves}]}}


def dye_zone(name, t0, t1, wins):
    """The part of the dye the marker dips into for lengths t0..t1: the band starts
    the soak (again at every dip, and a lift stops it), the others lose. The others
    keep a marker's width from the band, so that a marker touching the band touches
    nothing else: a tip on the band's border soaks, as one inside it does."""
    x0, x1 = marker_x(t0), marker_x(t1)
    if not wins:
        x0, x1 = (x0, x1 - 2 * MARKER_RADIUS) if t1 <= BAND[0] else (x0 + 2 * MARKER_RADIUS, x1)
    enter = [bind(WIG, "AnimController", "SetTrigger", "Dye"),
             bind(AUDIO, "Yarb_AudioManager", "PlayRipple"),
             bind(HAPTICS, "Yarb_HapticManager", "PlaySplash")]
    trigger = {"tag": "HairTip"}
    if wins:
        trigger.update(oncePerObject=False, onEnter=enter + [bind(SOAK_TIMER, "LevelTimer", "StartTimer")],
                       onExit=[bind(SOAK_TIMER, "LevelTimer", "StopTimer")])
    else:
        trigger["onEnter"] = enter + [bind(OUTCOME, "LevelOutcome", "Lose")]
    # From the dye's surface down past the lowest the head goes: a tip held down stays inside.
    return obj(name, position=[round((x0 + x1) / 2, 4), -0.4, 0], components=[
        {"type": "BoxShape", "fields": {"size": [round(abs(x1 - x0), 4), 2.2, 2.2], "isTrigger": True}},
        {"type": "LevelTrigger", "fields": trigger}])


def ruler():
    lo, hi = tip_y(BAND[0]), tip_y(BAND[1])
    top, bottom = tip_y(0) + 0.15, tip_y(1) - 0.15
    ticks = [obj(f"Tick{i}", position=[-0.1, round(top - i * (top - bottom) / 10, 3), -0.05], scale=[0.18, 0.025, 0.02],
                 components=look("box", INK)) for i in range(11)]
    return obj("Ruler", position=[SIDE_X + 0.32, 0, 0.1], children=[
        obj("Bar", position=[0, round((top + bottom) / 2, 3), 0], scale=[0.16, round(top - bottom, 3), 0.05],
            components=look("box", WHITE)),
        obj("Band", position=[0, round((lo + hi) / 2, 3), -0.03], scale=[0.3, round(lo - hi, 3), 0.06],
            components=look("box", GREEN)),
        obj("Goal", position=[0.4, round((lo + hi) / 2, 3), 0], components=[
            {"type": "WorldTextRef", "fields": {"text": "goal", "size": 0.22, "color": GREEN, "bold": True}}])] + ticks)


def head():
    face = obj("Face", children=[
        obj("Skin", scale=[1.5, 1.62, 1.5], components=look("sphere", SKIN)),
        obj("EyeL", position=[-0.27, 0.12, -0.66], scale=[0.13, 0.17, 0.08], components=look("sphere", INK)),
        obj("EyeR", position=[0.27, 0.12, -0.66], scale=[0.13, 0.17, 0.08], components=look("sphere", INK)),
        obj("CheekL", position=[-0.42, -0.12, -0.58], scale=[0.2, 0.12, 0.06], components=look("sphere", [1, 0.62, 0.62, 1])),
        obj("CheekR", position=[0.42, -0.12, -0.58], scale=[0.2, 0.12, 0.06], components=look("sphere", [1, 0.62, 0.62, 1])),
        obj("Nose", position=[0, -0.02, -0.74], scale=[0.13, 0.15, 0.12], components=look("sphere", [0.95, 0.74, 0.62, 1])),
        obj("Mouth", position=[0, -0.3, -0.68], scale=[0.22, 0.05, 0.05], components=look("box", [0.8, 0.25, 0.3, 1])),
        obj("Cap", position=[0, 0.26, 0.12], scale=[1.6, 1.25, 1.6], components=look("sphere", HAIR)),
        obj("Neck", position=[0, -0.95, 0], scale=[0.42, 0.3, 0.42], components=look("cylinder", SKIN))])
    marker = obj("TipMarker", tag="HairTip", position=[marker_x(0), round(tip_y(0), 4), 0], components=[
        {"type": "RigidBody3D", "fields": {"isKinematic": True, "useGravity": False}},
        {"type": "SphereShape", "fields": {"radius": MARKER_RADIUS, "isTrigger": True}}])
    wig = obj("Wig", oid=WIG, components=[dye_controller()],
              children=[strand(k, a) for k, a in enumerate(strand_angles())])
    holder = obj("HairHolder", oid=HOLDER, components=[length_controller()], children=[wig, marker, ruler()])
    return obj("Head", oid=HEAD, position=[0, HEAD_Y, 0], components=[
        {"type": "SphereShape", "fields": {"radius": 0.76}},
        {"type": "DragMouseToMove", "enabled": False, "fields": {
            "xAxis": False, "yAxis": True, "zAxis": False, "yClampMin": -0.4, "yClampMax": HEAD_Y + 0.2,
            "smoothTime": 0.08}},
        {"type": "DragMouseToRotate", "fields": {"_sensitivity": 0.15, "minClamp": -15, "maxClamp": 15}},
        {"type": "Quil_HairController", "fields": {"hairHolder": HOLDER,
                                                   "hair": [200 + k for k in range(STRANDS)], "growStep": 0.1 * FULL_AT,
                                                   "onGrow": [bind(GROW_SOUND, "Pavu_SoundCue", "PlayCue", 0),
                                                              bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 0)]}}],
               children=[holder, face])


def hud():
    dip = obj("DipButton", components=[
        rect((0.5, 0.12), size=(420, 170)),
        {"type": "UiImage", "fields": {"color": [0.92, 0.3, 0.62, 1], "receivesPointer": True}},
        {"type": "OnImageClick", "fields": {"onClick": [
            bind(HEAD, "Quil_HairController", "StartDipping"),
            bind(HUD, "AnimController", "SetTrigger", "Dip"),
            bind(HAPTICS, "Yarb_HapticManager", "PlayPreset", 5)]}}],
        children=[obj("Label", components=[rect((0, 0), size=(0, 0), anchor_upper_right=(1, 1)), text("DIP!", 84, wrap=True)])])
    def hint(name, line, shown):
        return obj(name, scale=[1, 1, 1] if shown else [0, 0, 1], components=[
            rect((0.5, 1), pos=(0, -540), size=(960, 140)),  # under the start screen's title band
            {"type": "UiImage", "fields": {"color": [0.1, 0.12, 0.25, 0.6], "receivesPointer": False}}],
            children=[obj("Text", components=[rect((0, 0), size=(-40, 0), anchor_upper_right=(1, 1)), text(line, 52, wrap=True)])])
    hints = [hint("HintWig", "Drag up to grow the hair to the green mark", True),
             hint("HintDip", "Drag the head down and hold it in the dye", False)]
    scale = lambda path, v: [{"path": path, "property": f"scale.{a}", "curve": [[0, v]]} for a in "xy"]
    controller = {"type": "AnimController", "fields": {
        # "Done" (the level decided) puts the hints away: the result panel reads alone.
        "parameters": [{"name": "Dip", "type": "trigger"}, {"name": "Done", "type": "trigger"}],
        "layers": [{"name": "Stage", "default": "Wig", "states": [
            {"name": "Wig", "clip": "Hud_Wig", "transitions": [{"to": "Dip", "conditions": [{"param": "Dip"}]},
                                                               {"to": "Done", "conditions": [{"param": "Done"}]}]},
            {"name": "Dip", "clip": "Hud_Dip", "transitions": [{"to": "Done", "conditions": [{"param": "Done"}]}]},
            {"name": "Done", "clip": "Hud_Done"}]}],
        "clips": [{"name": "Hud_Wig", "length": 0.1,
                   "curves": scale("DipButton", 1) + scale("HintWig", 1) + scale("HintDip", 0)},
                  {"name": "Hud_Dip", "length": 0.1,
                   "curves": scale("DipButton", 0) + scale("HintWig", 0) + scale("HintDip", 1)},
                  {"name": "Hud_Done", "length": 0.1,
                   "curves": scale("DipButton", 0) + scale("HintWig", 0) + scale("HintDip", 0)}]}}
    return obj("HUD", oid=HUD, components=[{"type": "Canvas", "fields": {"sortOrder": -1}},
                                           rect((0, 0), size=(0, 0), anchor_upper_right=(1, 1)), controller],
               children=[dip] + hints)


def scene():
    root = game_root("grow it, then dye it", oid=ROOT)
    camera = obj("Main Camera", position=[0, 1.5, -8], rotation=[3, 0, 0], components=[
        {"type": "ViewCamera", "fields": {"isMain": True, "fieldOfView": 55, "clearColor": [0.78, 0.9, 0.98, 1]}}])
    sun = obj("Sun", rotation=[35, -30, 0], components=[
        {"type": "DirectionalLightRef", "fields": {"color": [1, 0.97, 0.93, 1], "intensity": 1.0, "ambient": [0.48, 0.5, 0.55, 1]}}])
    salon = obj("Salon", children=[
        obj("Wall", position=[0, 3, 3], scale=[30, 14, 0.2], components=look("box", [0.56, 0.8, 0.84, 1])),
        obj("Tiles", position=[0, -0.6, 2.85], scale=[30, 2.4, 0.1], components=look("box", [0.95, 0.97, 0.98, 1])),
        obj("Counter", position=[0, -2.2, 0.5], scale=[8, 1.6, 3], components=look("box", [0.72, 0.5, 0.34, 1])),
        obj("Shelf", position=[0, 0.9, 2.7], scale=[6, 0.08, 0.4], components=look("box", [0.72, 0.5, 0.34, 1]))]
        + [obj(f"Bottle{i}", position=[x, 1.2, 2.65], scale=[0.22, 0.25, 0.22], components=look("cylinder", c))
           for i, (x, c) in enumerate([(-2.4, [0.95, 0.4, 0.6, 1]), (-1.9, [0.4, 0.7, 0.95, 1]),
                                       (2.35, [0.98, 0.8, 0.3, 1]), (2.8, [0.6, 0.9, 0.5, 1])])] + [
        obj("MirrorFrame", position=[0, 3.3, 2.9], scale=[3.6, 4.4, 0.1], components=look("sphere", [0.96, 0.8, 0.55, 1])),
        obj("Mirror", position=[0, 3.3, 2.84], scale=[3.3, 4.1, 0.1], components=look("sphere", [0.82, 0.93, 0.98, 1]))])
    bowl = obj("DyeBowl", position=[0, -1.2, 0], children=[
        # Deep enough front to back that the strands swinging forward stay inside its rim.
        obj("Bowl", position=[0, 0, 0], scale=[2.6, 0.5, 2.1], components=look("cylinder", WHITE)),
        obj("Dye", position=[0, 0.32, 0], scale=[2.4, 0.22, 1.95], components=look("cylinder", DYE)),
        # The band's zone first: on a border the tip touches two, and the first reported decides.
        dye_zone("DyeBand", BAND[0], BAND[1], True),
        dye_zone("DyeTooShort", -0.2, BAND[0], False),
        dye_zone("DyeTooLong", BAND[1], 1.2, False),
        ])
    outcome = obj("Outcome", oid=OUTCOME, components=[
        {"type": "LevelOutcome", "fields": {"money": 100, "winDelay": 1.6, "winSound": "audio/level_complete.wav",
                                            "loseSound": "audio/dip_out.wav",
                                            "onWin": [bind(HUD, "AnimController", "SetTrigger", "Done")],
                                            "onLose": [bind(HUD, "AnimController", "SetTrigger", "Done")]}},
        {"type": "LevelTimer", "fields": {"duration": TIME, "label": TIMER_TEXT, "format": "{}s",
                                          "onElapsed": [bind(OUTCOME, "LevelOutcome", "Lose")]}}])
    soak = obj("Soak", oid=SOAK_TIMER, components=[
        {"type": "LevelTimer", "fields": {"duration": SOAK, "startOnPlay": False, "label": SOAK_TEXT,
                                          "format": "soaking: {}s",
                                          "onElapsed": [bind(OUTCOME, "LevelOutcome", "Win")]}}])
    grow = obj("GrowSound", oid=GROW_SOUND, components=[
        {"type": "Pavu_SoundCue", "fields": {"clips": ["audio/counter_percentage.wav"], "volume": 0.6}}])
    return {"name": NAME, "objects": [root, camera, sun, salon, bowl, outcome, soak, grow, head(), hud()]}


def main():
    global BAND, TIME, SOAK, NAME, obj
    for NAME, cfg in LEVELS.items():
        # Each level counts its ids afresh.
        BAND, TIME, SOAK, obj = cfg["band"], cfg["time"], cfg["soak"], Ids(100).obj
        write("scenes/%s.json" % NAME, scene())


if __name__ == "__main__":
    run(main)
