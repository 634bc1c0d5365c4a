#!/usr/bin/python3
"""Writes the lights boards after the lesson (data/scenes/Lights2.json,
Lights3.json, Lights4.json): bulbs along the top of the panel, lever switches
along the bottom, and a cable of the switch's colour from each switch to every
bulb it flips. Lights1, the three-bulb lesson, is kept as it was drawn.

Each board is drawn at random from its seed until it has one solution only and
that solution takes at least MIN_TAPS taps, so the player has to think: no
switch lights its bulbs without putting out some others. The generator checks
this itself (the game's `lights-check` command checks it again). Run it after
changing a board here."""
import itertools
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_writer import comp, game_root, mesh_filter, obj, renderer, run, write, write_scene  # noqa: E402

MIN_TAPS = 4
SWITCH_Y = -2.7
SWITCH_TOP = SWITCH_Y + 0.35
BULB_BOTTOM = 0.36   # below a bulb's centre: the socket's foot
KNOBS = [(1.0, 0.82, 0.2, 1), (0.25, 0.85, 1.0, 1), (1.0, 0.35, 0.75, 1), (0.4, 1.0, 0.45, 1),
         (1.0, 0.55, 0.2, 1), (0.55, 0.5, 1.0, 1), (0.95, 0.95, 0.95, 1)]
# The live glow of each cable, in the colour of its switch's knob.
CABLE_GLOW = [(0.2, 0.164, 0.04, 1), (0.05, 0.17, 0.2, 1), (0.2, 0.07, 0.15, 1), (0.08, 0.2, 0.09, 1),
              (0.2, 0.11, 0.04, 1), (0.11, 0.1, 0.2, 1), (0.19, 0.19, 0.19, 1)]
WALL_COLORS = [[0.95, 0.72, 0.62, 1], [0.7, 0.85, 0.62, 1], [0.78, 0.7, 0.92, 1], [0.95, 0.88, 0.6, 1]]

# name: bulb rows (y and the x of each bulb), switch count, taps of the solution, seed, wall colour, subtitle
BOARDS = {
    "Lights2": dict(rows=[(2.4, [-2.4, -1.2, 0.0, 1.2, 2.4])], switches=4, taps=4, seed=2,
                    wall=[0.8, 0.72, 0.62, 1], subtitle="a switch flips every bulb on its cable"),
    "Lights3": dict(rows=[(2.4, [-2.8 + 0.8 * i for i in range(8)])], switches=6, taps=5, seed=3,
                    wall=[0.66, 0.7, 0.86, 1], subtitle="light every bulb"),
    "Lights4": dict(rows=[(2.6, [-2.4, -1.2, 0.0, 1.2, 2.4]), (1.5, [-1.8, -0.6, 0.6, 1.8, 3.0])],
                    switches=7, taps=5, seed=4, wall=[0.72, 0.8, 0.7, 1], subtitle="light every bulb"),
}


def solutions(wiring, starts, switches):
    """Every set of switches (as a tuple of 0/1) whose taps light every bulb."""
    out = []
    for taps in itertools.product((0, 1), repeat=switches):
        if all((start + sum(taps[s] for s in wired)) % 2 == 1 for wired, start in zip(wiring, starts)):
            out.append(taps)
    return out


def draw_board(bulbs, switches, taps, seed):
    """Wiring (per bulb its switches) and start states with one solution of `taps` taps."""
    rng = random.Random(seed)
    while True:
        wiring = [sorted(rng.sample(range(switches), rng.choice([1, 2, 2, 3]))) for _ in range(bulbs)]
        if any(all(s not in w for w in wiring) for s in range(switches)):
            continue
        target = [0] * switches
        for s in rng.sample(range(switches), taps):
            target[s] = 1
        # A bulb starts lit exactly when the solution flips it an even number of times.
        starts = [1 - sum(target[s] for s in w) % 2 for w in wiring]
        if all(starts) or sum(starts) > bulbs // 2:
            continue
        found = solutions(wiring, starts, switches)
        if len(found) == 1 and sum(found[0]) >= MIN_TAPS:
            return wiring, starts


def wire(x, y, sx, sy, cable, z):
    return obj("Wire", [mesh_filter("box"), renderer({"asset": "scenes/lights/Cable%d.json" % (cable + 1)})],
               position=[round(x, 3), round(y, 3), z], scale=[round(sx, 3), round(sy, 3), 0.04])


def cables(bulb_at, wiring, switch_x):
    """One cable per switch: up from the switch to its own run across the board,
    along it, and up to each of its bulbs. Cables to the same bulb stand side by side."""
    out = []
    n = len(switch_x)
    for s, sx in enumerate(switch_x):
        mine = [b for b, w in enumerate(wiring) if s in w]
        run_y = -1.95 + s * (2.6 / max(1, n - 1)) * 0.9
        z = round(0.22 + 0.01 * s, 2)
        parts = [wire(sx, (SWITCH_TOP + run_y) / 2, 0.05, run_y - SWITCH_TOP, s, z)]
        xs = []
        for b in mine:
            bx, by = bulb_at[b]
            side = sorted(wiring[b]).index(s) - (len(wiring[b]) - 1) / 2
            x = bx + 0.07 * side
            xs.append(x)
            top = by - BULB_BOTTOM
            parts.append(wire(x, (run_y + top) / 2, 0.05, top - run_y, s, z))
        lo, hi = min(xs + [sx]), max(xs + [sx])
        parts.insert(1, wire((lo + hi) / 2, run_y, hi - lo + 0.05, 0.05, s, z))
        for i, p in enumerate(parts):
            p["name"] = "Wire%d" % (i + 1)
        out.append(obj("Cable%d" % (s + 1), children=parts))
    return out


def level(name, board):
    bulb_at = [(x, y) for y, xs in board["rows"] for x in xs]
    switches = board["switches"]
    wiring, starts = draw_board(len(bulb_at), switches, board["taps"], board["seed"])
    width = 5.8
    switch_x = [round(-width / 2 + width * i / (switches - 1), 3) for i in range(switches)]
    switch_ids = [1003 + i for i in range(switches)]
    bulb_ids = [1020 + i for i in range(len(bulb_at))]
    # Prefab instances keep the key order of the hand-drawn lesson board (its prefab
    # before its name, a switch's components before its overrides).
    bulbs = [{"id": bulb_ids[b], "prefab": "scenes/lights/Bulb.json", "name": "Bulb%d" % (b + 1),
              "position": [bulb_at[b][0], bulb_at[b][1], 0],
              "components": [comp("Kexo_Light", connectedSwitchs=[switch_ids[s] for s in wiring[b]],
                                  isOn=bool(starts[b]))]}
             for b in range(len(bulb_at))]
    switch_objs = [{"id": switch_ids[s], "prefab": "scenes/lights/Switch.json", "name": "Switch%d" % (s + 1),
                    "position": [switch_x[s], SWITCH_Y, 0],
                    "components": [comp("Kexo_Switch", cableMat={"asset": "scenes/lights/Cable%d.json" % (s + 1)})],
                    "overrides": [{"path": "Mount/Lever/Knob", "components": [renderer(KNOBS[s])]}]}
                   for s in range(switches)]
    top = max(y for y, _ in board["rows"])
    return [
        obj("LevelController", [comp("Kexo_LevelController", hasStarted=True, wallMat={"asset": "scenes/lights/Wall.json"},
                                     wallColors=WALL_COLORS, defaultWallColor=board["wall"], confettiHolder=1002,
                                     switchSound="audio/switch_click.wav", bulbSound="audio/bulb_on.wav")], oid=1001),
        obj("Outcome", [comp("LevelOutcome", money=100, starsPanel=True, stars=3, winDelay=0,
                             winSound="audio/level_complete.wav")], oid=1095),
        game_root(board["subtitle"]),
        obj("Main Camera", [comp("ViewCamera", isMain=True, fieldOfView=60, clearColor=[0.2, 0.22, 0.26, 1])],
            oid=1012, position=[0, 0, -11]),
        obj("Sun", [comp("DirectionalLightRef", color=[1, 0.97, 0.92, 1], intensity=0.9, ambient=[0.42, 0.42, 0.46, 1])],
            oid=1013, rotation=[35, -25, 0]),
        obj("Room", children=[
            obj("Wall", [mesh_filter("box"), renderer({"asset": "scenes/lights/Wall.json"})],
                position=[0, 0, 0.7], scale=[16, 18, 0.2]),
            obj("Panel", [mesh_filter("box"), renderer([0.3, 0.31, 0.35, 1])],
                position=[0, round((top + 0.5 + SWITCH_Y - 0.6) / 2, 2), 0.4],
                scale=[7.2, round(top + 0.5 - SWITCH_Y + 0.6, 2), 0.1])], oid=1014),
        obj("Board", children=[
            obj("Bulbs", children=bulbs),
            obj("Switches", children=switch_objs),
            obj("Cables", children=cables(bulb_at, wiring, switch_x))], oid=1015),
        obj("WinConfetti", children=[
            obj("Burst", [comp("ParticleEmitter", duration=2, looping=False, playOnAwake=True, rateOverTime=0,
                               bursts=[{"time": 0, "count": 160}], startLifetime=2.5, startSpeed=10, startSize=0.18,
                               gravityModifier=0.7, shape="cone", shapeAngle=40, shapeRadius=0.6,
                               startColorChoices=[[1, 0.3, 0.35, 1], [1, 0.82, 0.2, 1], [0.3, 0.8, 0.45, 1],
                                                  [0.3, 0.6, 1, 1]],
                               simulationSpace="world", maxParticles=200)], rotation=[-90, 0, 0])],
            oid=1002, active=False, position=[0, -3.5, -2]),
    ], wiring, starts


def main():
    for i, glow in enumerate(CABLE_GLOW):
        write("scenes/lights/Cable%d.json" % (i + 1),
              comp("MaterialRef", colors={"_BaseColor": [0.16, 0.16, 0.19, 1], "_EmissionColor": list(glow)},
                   floats={"_EmissionStrength": 0}))
    for name, board in BOARDS.items():
        objs, wiring, starts = level(name, board)
        write_scene("scenes/%s.json" % name, name, objs)
        taps = solutions(wiring, starts, board["switches"])[0]
        print("wrote scenes/%s.json: %d bulbs, %d switches, solved by tapping %s" % (
            name, len(wiring), board["switches"], " ".join("Switch%d" % (s + 1) for s, t in enumerate(taps) if t)))


if __name__ == "__main__":
    run(main)
