"""The one helper module of the level scripts in tools/data: ids, objects,
components, looks, event bindings, interface rectangles and texts, and the
writers of scene files (in the reviewable layout of format_scene.py) and of
pictures. A new level script imports what it needs from here and defines no
builder of its own for any of these.

An object's keys are written in the order they are given: `obj("Wall",
look("box", WHITE), position=[0, 1, 0], scale=[4, 2, 1])` writes name,
position, scale, then the components; children always come last. Ids are the
script's own: `ids = Ids(100)` hands out 100, 101, ..."""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from format_scene import layout  # noqa: E402  (the layout every shipped scene is in)

DATA = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data"))
WHITE = [1, 1, 1, 1]
OUTLINE = [0.05, 0.07, 0.16, 1]  # round texts drawn straight over a level, to keep 3:1 against it


class Ids:
    """Fresh object ids, counting up from `first`."""

    def __init__(self, first):
        self.next_id = first

    def __call__(self):
        i = self.next_id
        self.next_id += 1
        return i

    def obj(self, name, components=(), children=(), oid=None, **keys):
        """An object with the id `oid`, or else the next free one, taken once its
        components and children (built first, as arguments) have theirs."""
        return obj(name, components, children, self() if oid is None else oid, **keys)


# --- objects and components --------------------------------------------------------------

def obj(name, components=(), children=(), oid=None, **keys):
    """A scene object: its id (when given), its name (when not None), `keys` in the
    order given (position, rotation, scale, tag, active, prefab, ...), then its
    components and its children."""
    o = {}
    if oid is not None:
        o["id"] = oid
    if name is not None:
        o["name"] = name
    o.update(keys)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_name, **fields):
    """A component of `type_name` with `fields` in the order given (none: no "fields" key)."""
    c = {"type": type_name}
    if fields:
        c["fields"] = fields
    return c


def _listed(v):
    # Tuples are written as JSON lists; a list, or a placeholder a script fills in later, stays.
    return list(v) if isinstance(v, tuple) else v


def material(color, emission=None, transparent=False, lit=True):
    m = {"colors": {"_BaseColor": _listed(color)}}
    if emission:
        m["colors"]["_EmissionColor"] = _listed(emission)
    if transparent:
        m["transparent"] = True
    if not lit:
        m["lit"] = False
    return m


def mesh_filter(kind):
    return comp("MeshFilterRef", mesh=kind)


def renderer(*materials):
    """A renderer of one material per submesh; a colour stands for a plain material of it."""
    return comp("RendererRef", materials=[m if isinstance(m, dict) else material(m) for m in materials])


def look(kind, color, **material_options):
    """The two components that show a built-in mesh in one material."""
    return [mesh_filter(kind), renderer(material(color, **material_options))]


def bind(target, behaviour, op, arg=None):
    """One call of an event list: `op` of `behaviour` on the object `target`."""
    b = {"target": target, "behaviour": behaviour, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


# --- the interface -----------------------------------------------------------------------

def rect(anchor_lower_left=(0.5, 0.5), anchor_upper_right=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    """An interface rectangle anchored at a point (or stretched to `anchor_upper_right`)."""
    return comp("UiRect", anchorLowerLeft=list(anchor_lower_left),
                anchorUpperRight=list(anchor_upper_right or anchor_lower_left),
                offset=list(pos), size=list(size), pivot=list(pivot))


def full_rect():
    """A rectangle filling its parent."""
    return rect((0, 0), (1, 1), (0, 0), (0, 0))


def text(s, size, color=WHITE, bold=True, align="MiddleCenter", wrap=False, outline=0):
    """An interface text, outlined `outline` pixels wide when given."""
    t = comp("UiText", text=s, fontSize=size, color=list(color), bold=bold, alignment=align, wrap=wrap)
    if outline:
        t["fields"].update({"outlineColor": OUTLINE, "outline": outline})
    return t


def game_root(subtitle, *overrides, oid=1, show=()):
    """The game root every level holds, its start screen's subtitle set to `subtitle`
    (a text, or the UiText fields as a dict), the HUD's progress bar, position and
    countdown texts hidden but for those named in `show`, then `overrides`."""
    fields = subtitle if isinstance(subtitle, dict) else {"text": subtitle}
    hud = [{"path": "UI/Canvas/HUD/" + name, "active": False}
           for name in ("ProgressBar", "PositionText", "CountdownText") if name not in show]
    return obj(None, oid=oid, prefab="prefabs/GameRoot.json", overrides=[
        {"path": "UI/Canvas/StartPanel/Subtitle", "components": [comp("UiText", **fields)]}] + hud + list(overrides))


# --- writing -----------------------------------------------------------------------------

def run(make):
    """The command line of every level script: `make()` writes its files under data/,
    or under the folder given with --data (to compare them with the shipped ones)."""
    global DATA
    ap = argparse.ArgumentParser(description=(sys.modules["__main__"].__doc__ or "").splitlines()[0])
    ap.add_argument("--data", default=DATA, help="the data folder to write into (default: %(default)s)")
    DATA = ap.parse_args().data
    make()


def write_levels(levels, make_objects):
    """Writes scenes/NAME.json for each NAME: spec of `levels`, its objects made by `make_objects(spec)`."""
    for name, spec in levels.items():
        write_scene("scenes/%s.json" % name, name, make_objects(spec))


def write(path, value):
    """Writes `value` (a scene, prefab or data asset) in the reviewable layout; a
    relative `path` is taken under data/."""
    path = os.path.join(DATA, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(layout(value))
    print("wrote", os.path.relpath(path))


def write_scene(path, name, objects):
    write(path, {"name": name, "objects": list(objects)})


def write_png(path, width, height, pixel, mode="RGBA"):
    """A picture whose pixel(x, y) (y down) gives its channels in 0..255; a
    relative `path` is taken under data/."""
    try:
        from PIL import Image  # only the scripts that draw need it
    except ImportError:
        sys.exit("writing %s needs python3-pil (tools/install-deps.sh), under /usr/bin/python3" % path)
    picture = Image.new(mode, (width, height))
    picture.putdata([tuple(pixel(x, y)) for y in range(height) for x in range(width)])
    path = os.path.join(DATA, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    picture.save(path, optimize=True)
    print("wrote", os.path.relpath(path))


def ring_pixel(size, inner, outer, color, fill=None):
    """A soft-edged ring (radii as fractions of half the size), optionally filled inside."""
    c = (size - 1) / 2.0

    def pixel(x, y):
        r = math.hypot(x - c, y - c) / c
        edge = min(r - inner, outer - r) * c
        a = max(0.0, min(1.0, edge + 0.5))
        if fill is not None and r < inner:
            fa = max(0.0, min(1.0, (inner - r) * c + 0.5))
            return (fill[0], fill[1], fill[2], int(fill[3] * fa))
        return (color[0], color[1], color[2], int(color[3] * a))

    return pixel
