#!/usr/bin/env python3
"""The include rules of the source tree, checked, and the include graph of its modules.

    tools/include_rules.py check [ROOT]   one line per broken rule; exit 1 if any
    tools/include_rules.py graph [ROOT]   module -> modules it includes, then loops
    tools/include_rules.py graph --dot    the same graph for Graphviz
    tools/include_rules.py self-test      the rules run on a small made-up tree

The rules:
  - nothing under engine/ (nor its tests and benchmarks) includes a game header;
  - a back-end library header is included only in the engine folder that wraps
    that library (and that folder's tests and benchmarks);
  - an engine folder includes only engine folders of a lower layer (LAYERS);
  - the GL back end is a leaf: only the program (app/), the tools and its own
    tests and benchmarks include it; game code (its tests aside) never
    includes app/;
  - the game folders build on each other in one order (GAME_ORDER): a game
    folder includes only folders of a lower rank, so no loop can form; a lower
    folder reaches a higher one through an event or an interface it is handed.
    Tests and benchmarks may include any of them.
"""

import os
import re
import shutil
import sys
import tempfile

# Engine folders by layer: a folder may include folders of lower layers only,
# so no loop can form between them. A new engine folder must be placed here.
LAYERS = [
    ["core"],
    ["platform", "haptics", "audio", "draw", "anim"],
    ["geometry", "physics", "nav", "ui", "particles"],
    ["physics2d", "render", "ragdoll"],
    ["shatter"],
    ["render_gl"],
]
LAYER = {m: i for i, row in enumerate(LAYERS) for m in row}

GAME_FOLDERS = ["core", "ui", "feedback", "minigames", "controls", "camera", "behaviours", "app"]

# The game folders by rank, lowest first: a folder includes only folders of a
# lower rank (those of one rank not each other). A new game folder must be placed here.
GAME_ORDER = [["core"], ["feedback"], ["ui"], ["behaviours", "controls", "camera"], ["minigames"], ["app"]]
GAME_RANK = {m: i for i, row in enumerate(GAME_ORDER) for m in row}

# Back-end library headers and the engine folders allowed to include them.
BACKENDS = [
    ("Bullet", re.compile(r"^(bt\w*\.h|btBulletDynamicsCommon\.h|Bullet(Collision|Dynamics|SoftBody)/|LinearMath/)"),
     {"physics", "geometry"}),
    ("Box2D", re.compile(r"^box2d/"), {"physics2d"}),
    ("Recast/Detour", re.compile(r"^(Recast|Detour)\w*\.h|^(recastnavigation|DetourCrowd)/"), {"nav"}),
    ("GLU", re.compile(r"^GL/glu\.h$"), {"geometry"}),
    ("Clipper", re.compile(r"^(clipper\.hpp|polyclipping/)"), {"geometry"}),
    ("SDL", re.compile(r"^SDL2?[/_.]|^SDL\.h$"), {"render_gl"}),
    ("OpenGL/EGL", re.compile(r"^(GL|EGL|GLES\d*|KHR)/"), {"render_gl"}),
    ("OpenAL", re.compile(r"^AL/"), {"audio"}),
    ("libsndfile", re.compile(r"^sndfile\.hh?$"), {"audio"}),
]
# Programs outside engine/ that are built by an engine folder and share its back end.
BACKEND_EXTRA = {"tools/make_sounds": "audio"}

# The folders that hold sources; build trees and everything else are not read.
SOURCE_ROOTS = ["engine", "tests", "bench", "tools", "app"] + GAME_FOLDERS
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def source_files(root):
    seen = set()
    for top in SOURCE_ROOTS:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for f in sorted(filenames):
                if f.endswith(SOURCE_EXT):
                    rel = os.path.relpath(os.path.join(dirpath, f), root).replace(os.sep, "/")
                    if rel not in seen:
                        seen.add(rel)
                        yield rel


def includes(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE_RE.match(line)
            if m:
                yield n, m.group(1), m.group(2)


def owner(rel):
    """(kind, module) of a file or header path: kind is "engine" (the module
    is the engine folder, its tests and benchmarks included), "game", "app",
    "tools" or None (shared test and benchmark helpers, outside paths)."""
    p = rel.split("/")
    if p[0] == "engine" and len(p) > 2:
        return "engine", p[1]
    if p[0] == "tests" and len(p) > 3 and p[1] == "engine":
        return "engine", p[2]
    if p[0] == "bench" and len(p) > 2:
        if p[1] == "common":
            return None, None
        if p[1] == "nav_scene":
            return "engine", "nav"
        if p[1] in LAYER:
            return "engine", p[1]
        return "game", p[1]
    if p[0] == "tests" and len(p) > 2:
        return ("app" if p[1] == "app" else "game"), p[1]
    if p[0] == "app":
        return "app", "app"
    if p[0] == "tools":
        return "tools", "/".join(p[:2])
    if p[0] in GAME_FOLDERS and len(p) > 1:
        return "game", p[0]
    return None, None


def module_name(kind, mod):
    return ("engine/" + mod) if kind == "engine" else mod


def resolve(root, rel, quote, name):
    """The repository path a quoted include names, or None (a system header)."""
    if quote != '"':
        return None
    local = os.path.normpath(os.path.join(os.path.dirname(rel), name)).replace(os.sep, "/")
    if os.path.exists(os.path.join(root, local)):
        return local
    top = name.split("/")[0]
    if top in SOURCE_ROOTS:
        return name
    return None


def backend_rule(name):
    for label, pattern, folders in BACKENDS:
        if pattern.search(name):
            return label, folders
    return None, None


def scan(root):
    """Every include as (file, line, kind, module, target path or None, header name)."""
    for rel in source_files(root):
        kind, mod = owner(rel)
        for n, quote, name in includes(root, rel):
            yield rel, n, kind, mod, resolve(root, rel, quote, name), name


def engine_links(root):
    """Engine folder -> the engine folders its libraries link, read from the
    add_library and target_link_libraries calls of the CMake files."""
    cmake = {"core": os.path.join(root, "engine", "CMakeLists.txt")}
    engine_dir = os.path.join(root, "engine")
    for d in sorted(os.listdir(engine_dir)) if os.path.isdir(engine_dir) else []:
        if os.path.isfile(os.path.join(engine_dir, d, "CMakeLists.txt")):
            cmake[d] = os.path.join(engine_dir, d, "CMakeLists.txt")
    folder_of, linked = {}, {}
    for folder, path in cmake.items():
        if not os.path.isfile(path):
            continue
        text = re.sub(r"#.*", "", open(path, encoding="utf-8").read())
        for lib in re.findall(r"add_library\(\s*(sb_\w+)", text):
            folder_of[lib] = folder
        for lib, args in re.findall(r"target_link_libraries\(\s*(sb_\w+)([^)]*)\)", text):
            linked.setdefault(lib, set()).update(re.findall(r"\bsb_\w+", args))
    links = {}
    for lib, folder in folder_of.items():
        links.setdefault(folder, set()).update(folder_of.get(dep, "?") for dep in linked.get(lib, ()))
    return links, folder_of


def unlisted_engine_folders(root):
    """Engine folders on disk that engine/CMakeLists.txt does not add: they
    would never be built nor tested."""
    path = os.path.join(root, "engine", "CMakeLists.txt")
    if not os.path.isfile(path):
        return []
    m = re.search(r"set\(\s*SB_ENGINE_FOLDERS\s+([^)]*)\)", open(path, encoding="utf-8").read())
    if not m:
        return [f"engine/CMakeLists.txt: no set(SB_ENGINE_FOLDERS ...) list of the engine folders"]
    listed = set(m.group(1).split())
    engine_dir = os.path.dirname(path)
    return [f"engine/{d}: not in SB_ENGINE_FOLDERS of engine/CMakeLists.txt, so it is never built"
            for d in sorted(os.listdir(engine_dir))
            if d != "core" and os.path.isdir(os.path.join(engine_dir, d)) and d not in listed]


def check(root):
    problems = []
    links, libraries = engine_links(root)
    files = set()
    engine_folders = set()
    for rel, n, kind, mod, target, name in scan(root):
        files.add(rel)
        where = f"{rel}:{n}: "
        if kind == "engine":
            engine_folders.add(mod)
            if mod not in LAYER:
                problems.append(where + f"engine folder '{mod}' is missing from the layer table in {__file__}")
                continue
        label, allowed = backend_rule(name)
        if label:
            ok = (kind == "engine" and mod in allowed) or BACKEND_EXTRA.get(mod if kind == "tools" else "") in allowed
            if not ok:
                problems.append(where + f"{label} header <{name}> outside engine/{'|'.join(sorted(allowed))}")
            continue
        if target is None:
            continue
        tkind, tmod = owner(target)
        if kind == "engine":
            if tkind in ("game", "app"):
                problems.append(where + f"engine/{mod} includes the game header {name}")
            elif tkind == "engine" and tmod != mod:
                if tmod not in LAYER:
                    problems.append(where + f"engine folder '{tmod}' is missing from the layer table")
                elif LAYER[tmod] >= LAYER[mod]:
                    problems.append(where + f"engine/{mod} (layer {LAYER[mod]}) includes engine/{tmod} "
                                    f"(layer {LAYER[tmod]}): only lower layers may be included")
                elif rel.startswith("engine/") and tmod not in links.get(mod, ()):
                    libs = " or ".join(sorted(lib for lib, f in libraries.items() if f == tmod)) or "none"
                    problems.append(where + f"engine/{mod} includes engine/{tmod}, but no library of "
                                    f"engine/{mod}/CMakeLists.txt links {tmod}'s ({libs})")
        elif kind == "game":
            test_or_bench = rel.startswith(("tests/", "bench/"))
            # Game tests may run the whole program (app/ builds the running game).
            if tkind == "app" and not test_or_bench:
                problems.append(where + f"game code includes the program's header {name}")
            elif tkind == "engine" and tmod == "render_gl":
                problems.append(where + f"game code includes the GL back end ({name}); only app/ and tools/ do")
            elif tkind == "game" and tmod != mod and not test_or_bench:
                if mod not in GAME_RANK or tmod not in GAME_RANK:
                    missing = mod if mod not in GAME_RANK else tmod
                    problems.append(where + f"game folder '{missing}' is missing from GAME_ORDER in {__file__}")
                elif GAME_RANK[tmod] >= GAME_RANK[mod]:
                    problems.append(where + f"{mod}/ includes {tmod}/ ({name}), which is not below it in the "
                                    "folders' order: raise an event or take an interface instead")
    problems += unlisted_engine_folders(root)
    if len(files) < 10 or "core" not in engine_folders:
        problems.append(f"{root}: only {len(files)} source files found, engine/core missing: wrong folder?")
    return problems, len(files)


def graph(root):
    edges = {}
    for rel, n, kind, mod, target, name in scan(root):
        if kind is None or target is None:
            continue
        if rel.startswith(("tests/", "bench/")):
            continue  # the graph is of the modules themselves
        tkind, tmod = owner(target)
        if tkind is None:
            continue
        a, b = module_name(kind, mod), module_name(tkind, tmod)
        edges.setdefault(a, set())
        if a != b:
            edges[a].add(b)
            edges.setdefault(b, set())
    return edges


def loops(edges):
    """The strongly connected groups of more than one module (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


def print_graph(root, dot):
    edges = graph(root)
    groups = loops(edges)
    if dot:
        print("digraph includes {")
        for a in sorted(edges):
            for b in sorted(edges[a]):
                print(f'  "{a}" -> "{b}";')
        print("}")
    else:
        for a in sorted(edges):
            print(f"{a} -> {' '.join(sorted(edges[a])) or '(nothing)'}")
        for g in groups:
            print("loop: " + " <-> ".join(g))
        if not groups:
            print("no loops")
    # Engine layers and the game folders' order both forbid loops.
    return 1 if groups else 0


def self_test():
    """Each rule broken once in a small tree, and a clean tree: the checker must
    report exactly the breaks."""
    clean = {
        "engine/core/Log.h": "#pragma once\n#include <string>\n",
        "engine/draw/MeshData.h": '#include "engine/core/Log.h"\n',
        "engine/ui/Canvas.h": '#include "engine/draw/MeshData.h"\n',
        "engine/render_gl/Renderer.cpp": '#include "engine/ui/Canvas.h"\n#include <GL/glcorearb.h>\n#include <SDL.h>\n',
        "engine/physics/World.cpp": "#include <btBulletDynamicsCommon.h>\n",
        "engine/geometry/Hull.cpp": "#include <LinearMath/btConvexHullComputer.h>\n#include <GL/glu.h>\n",
        "tests/engine/audio/ClipTest.cpp": "#include <sndfile.h>\n",
        "tools/make_sounds/main.cpp": "#include <sndfile.h>\n",
        "ui/UIController.h": '#include "engine/ui/Canvas.h"\n#include "core/GameController.h"\n',
        "core/GameController.h": '#include "core/LevelScreen.h"\n',
        "core/LevelScreen.h": "#pragma once\n",
        "minigames/race/Race.cpp": '#include "ui/UIController.h"\n#include "core/GameController.h"\n',
        "tests/core/FlowTest.cpp": '#include "ui/UIController.h"\n',
        "app/Main.cpp": '#include "engine/render_gl/Renderer.h"\n#include "ui/UIController.h"\n',
        "tests/engine/render_gl/PixelTest.cpp": '#include "engine/render_gl/Renderer.h"\n#include "Support.h"\n',
        "tests/engine/render_gl/Support.h": "#pragma once\n",
        "engine/CMakeLists.txt": "add_library(sb_engine_core STATIC Log.cpp)\n"
                                 "set(SB_ENGINE_FOLDERS draw audio geometry ui physics nav render newpart\n"
                                 "    render_gl)\n",
        "engine/draw/CMakeLists.txt": "add_library(sb_draw)\ntarget_link_libraries(sb_draw PUBLIC sb_engine_core)\n",
        "engine/ui/CMakeLists.txt": "add_library(sb_ui)\ntarget_link_libraries(sb_ui PUBLIC sb_draw)\n",
        "engine/render_gl/CMakeLists.txt": "add_library(sb_render_gl)\n"
                                           "target_link_libraries(sb_render_gl PUBLIC sb_ui # sb_render\n)\n",
        "engine/render/CMakeLists.txt": "add_library(sb_render)\ntarget_link_libraries(sb_render PUBLIC sb_ui)\n",
        "tests/ui/PlayTest.cpp": '#include "app/Main.cpp"\n',
    }
    breaks = {
        "engine/ui/Bad.cpp": ('#include "ui/UIController.h"\n', "includes the game header"),
        "engine/draw/Up.cpp": ('#include "engine/ui/Canvas.h"\n', "only lower layers"),
        "engine/ui/Gl.cpp": ('#include "engine/render_gl/Renderer.h"\n', "only lower layers"),
        "engine/render/Sdl.cpp": ("#include <SDL.h>\n", "SDL header"),
        "core/Bullet.cpp": ("#include <BulletCollision/btThing.h>\n", "Bullet header"),
        "engine/nav/Box.cpp": ("#include <box2d/box2d.h>\n", "Box2D header"),
        "engine/physics/Gl.cpp": ("#include <GL/gl.h>\n", "OpenGL/EGL header"),
        "feedback/Al.cpp": ("#include <AL/al.h>\n", "OpenAL header"),
        "engine/audio/Recast.cpp": ("#include <DetourCrowd.h>\n", "Recast/Detour header"),
        "engine/render/Clip.cpp": ("#include <clipper.hpp>\n", "Clipper header"),
        "tests/engine/ui/Game.cpp": ('#include "core/GameController.h"\n', "includes the game header"),
        "camera/Gl.cpp": ('#include "engine/render_gl/Renderer.h"\n', "GL back end"),
        "ui/App.cpp": ('#include "app/Main.cpp"\n', "program's header"),
        "core/Up.cpp": ('#include "ui/UIController.h"\n', "not below it in the folders' order"),
        "camera/Side.cpp": ('#include "controls/Drag.h"\n', "not below it in the folders' order"),
        "engine/newpart/X.cpp": ('#include "engine/core/Log.h"\n', "missing from the layer table"),
        "engine/render/Cycle.h": ('#include "engine/render/Cycle.h"\n', None),
        "engine/render/Unlinked.cpp": ('#include "engine/draw/MeshData.h"\n', "no library of"),
        "engine/forgotten/Y.h": ("#pragma once\n", "never built"),
    }
    # Enough files that the "wrong folder" guard stays quiet.
    for i in range(10):
        clean[f"engine/core/Pad{i}.h"] = "#pragma once\n"
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        def write(files):
            for rel, text in files.items():
                path = os.path.join(tmp, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(text)

        write(clean)
        problems, _ = check(tmp)
        if problems:
            failures.append("clean tree reported: " + "; ".join(problems))
        if loops(graph(tmp)):
            failures.append(f"clean tree has loops: {loops(graph(tmp))}")
        write({rel: text for rel, (text, _) in breaks.items()})
        if not any({"core", "ui"} <= set(g) for g in loops(graph(tmp))):
            failures.append(f"loop core <-> ui not found: {loops(graph(tmp))}")
        problems, _ = check(tmp)
        for rel, (_, expect) in breaks.items():
            hits = [p for p in problems if p.startswith((rel + ":", os.path.dirname(rel) + ":"))]
            if expect is None and hits:
                failures.append(f"{rel}: unexpected {hits}")
            elif expect is not None and not any(expect in p for p in hits):
                failures.append(f"{rel}: expected '{expect}', got {hits}")
        folders = {os.path.dirname(rel) for rel in breaks}
        extra = [p for p in problems if p.split(":")[0] not in breaks and p.split(":")[0] not in folders]
        if extra:
            failures.append("reported outside the breaks: " + "; ".join(extra))
        shutil.rmtree(os.path.join(tmp, "engine"))
        problems, _ = check(tmp)
        if not any("wrong folder" in p for p in problems):
            failures.append("a tree without engine/core passed")
    for f in failures:
        print("self-test: " + f)
    print("self-test: " + ("FAILED" if failures else f"all {len(breaks)} breaks caught, clean tree passes"))
    return 1 if failures else 0


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    default_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not args:
        print(__doc__.strip())
        return 2
    cmd, root = args[0], (args[1] if len(args) > 1 else default_root)
    if cmd == "check":
        problems, count = check(root)
        for p in problems:
            print(p)
        print(f"include rules: {len(problems)} problem(s) in {count} files")
        return 1 if problems else 0
    if cmd == "graph":
        return print_graph(root, "--dot" in argv)
    if cmd == "self-test":
        return self_test()
    print(__doc__.strip())
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
