"""Shared helpers of the level scripts in tools/data: objects, components and
a writer that puts one object per line (children each on a line of their own
below their parent), so a change to a level is a readable diff."""
import json
import math
import struct
import zlib


class Ids:
    def __init__(self, first):
        self.next_id = first

    def __call__(self):
        i = self.next_id
        self.next_id += 1
        return i


def comp(type_name, **fields):
    c = {"type": type_name}
    if fields:
        c["fields"] = fields
    return c


def obj(oid, name, components=(), children=(), **extra):
    o = {}
    if oid is not None:
        o["id"] = oid
    o["name"] = name
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def mesh(kind, color, transparent=False, lit=True, emission=None):
    m = {"colors": {"_BaseColor": list(color)}}
    if emission:
        m["colors"]["_EmissionColor"] = list(emission)
    if transparent:
        m["transparent"] = True
    if not lit:
        m["lit"] = False
    return [comp("MeshFilterRef", mesh=kind), comp("RendererRef", materials=[m])]


def bind(target, behaviour, op, arg=None):
    b = {"target": target, "behaviour": behaviour, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def rect(anchor_lower_left, anchor_upper_right=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    return comp("UiRect", anchorLowerLeft=list(anchor_lower_left), anchorUpperRight=list(anchor_upper_right or anchor_lower_left),
                offset=list(pos), size=list(size), pivot=list(pivot))


def text(s, size, color=(1, 1, 1, 1), align="MiddleCenter"):
    return comp("UiText", text=s, fontSize=size, color=list(color), bold=True, alignment=align, wrap=False)


def _dump(o, indent):
    children = o.get("children")
    if not children:
        return " " * indent + json.dumps(o, separators=(", ", ": "))
    head = {k: v for k, v in o.items() if k != "children"}
    text_head = json.dumps(head, separators=(", ", ": "))[:-1]
    lines = [" " * indent + text_head + ', "children": [']
    lines.append(",\n".join(_dump(c, indent + 1) for c in children))
    lines.append(" " * indent + "]}")
    return "\n".join(lines)


def write_scene(path, name, objects):
    from format_scene import generator_name  # the script that writes the file, named in it
    body = ",\n".join(_dump(o, 1) for o in objects)
    with open(path, "w") as f:
        f.write('{"name": "%s", "generator": "%s", "objects": [\n%s\n]}\n' % (name, generator_name(), body))


def write_png(path, size, pixel):
    """A square RGBA picture; pixel(x, y) gives (r, g, b, a) in 0..255, y down."""
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw.extend(pixel(x, y))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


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
