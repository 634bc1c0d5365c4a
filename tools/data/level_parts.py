"""Small builders of scene objects shared by the level generators in this folder:
fresh ids, materials, a mesh and its look, event bindings, objects."""

next_id = [1000]


def new_id():
    next_id[0] += 1
    return next_id[0]


def mat(color, emission=None, transparent=False, lit=True):
    m = {"colors": {"_BaseColor": color}}
    if emission:
        m["colors"]["_EmissionColor"] = emission
    if transparent:
        m["transparent"] = True
    if not lit:
        m["lit"] = False
    return m


def look(mesh, color, **kw):
    return [{"type": "MeshFilterRef", "fields": {"mesh": mesh}},
            {"type": "RendererRef", "fields": {"materials": [mat(color, **kw)]}}]


def bind(target, behaviour, op, arg=None):
    b = {"target": target, "behaviour": behaviour, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def obj(name, pos=(0, 0, 0), components=(), children=(), oid=None, **extra):
    o = {"id": oid or new_id(), "name": name, "position": list(pos)}
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def rect(anchor, pos=(0, 0), size=(100, 100), anchor_upper_right=None):
    """An interface rectangle anchored at `anchor` (stretched to `anchor_upper_right` if given)."""
    return {"type": "UiRect", "fields": {"anchorLowerLeft": list(anchor), "anchorUpperRight": list(anchor_upper_right or anchor),
                                         "offset": list(pos), "size": list(size),
                                         "pivot": [0.5, 0.5]}}


def text(t, size, color=(1, 1, 1, 1), bold=True):
    """A centred, wrapping interface text."""
    return {"type": "UiText", "fields": {"text": t, "fontSize": size, "color": list(color), "bold": bold,
                                         "alignment": "MiddleCenter", "wrap": True}}
