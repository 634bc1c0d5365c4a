#!/usr/bin/env python3
"""Checks that every behaviour of the game folders declares its registered
scene-data fields in its header in the order they are registered, so that the
header reads like the scene data.

    tests/tools/header_field_order.py [ROOT]

Prints one line per class whose header is out of order and exits 1; exits 0 when
all are in order.
"""
import argparse
import re
import sys
from pathlib import Path

GAME_FOLDERS = ["core", "ui", "feedback", "minigames", "controls", "camera", "behaviours"]
REGISTER = re.compile(r"SB_REGISTER\((\w+),\s*\w+\)\s*(\{[^\n]*\}|\{.*?\n\})", re.S)
FIELD = re.compile(r'\.field\("[^"]*",\s*&(\w+)::(\w+)[,)]')


def class_body(header_text, name):
    m = re.search(r"\b(?:class|struct)\s+" + name + r"\b[^;{]*\{", header_text)
    if not m:
        return None
    depth, i = 1, m.end()
    while i < len(header_text) and depth:
        depth += {"{": 1, "}": -1}.get(header_text[i], 0)
        i += 1
    return header_text[m.end():i]


def declaration_line(body, member):
    # A member declaration: the name followed by its initialiser or the end of the declaration.
    for n, line in enumerate(body.splitlines()):
        code = line.split("//")[0]
        if re.search(r"\b" + member + r"\s*(=|\{|;|\[)", code) and "(" not in code.split(member)[0]:
            return n
    return None


def check(root):
    problems = []
    for folder in GAME_FOLDERS:
        for cpp in sorted((root / folder).rglob("*.cpp")):
            text = cpp.read_text()
            for cls, reg in REGISTER.findall(text):
                fields = [m for owner, m in FIELD.findall(reg) if owner == cls]
                header = cpp.with_suffix(".h")
                if not fields or not header.exists():
                    continue
                body = class_body(header.read_text(), cls)
                if body is None:
                    continue
                lines = [(f, declaration_line(body, f)) for f in fields]
                missing = [f for f, n in lines if n is None]
                found = [(f, n) for f, n in lines if n is not None]
                rel = header.relative_to(root)
                if missing:
                    problems.append(f"{rel}: {cls}: registered fields not declared here: {', '.join(missing)}")
                for (a, na), (b, nb) in zip(found, found[1:]):
                    if nb < na:
                        problems.append(f"{rel}: {cls}: {b} is registered after {a} but declared before it")
                        break
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("root", nargs="?", default=str(Path(__file__).resolve().parents[2]), help="the source tree")
    args = ap.parse_args()
    problems = check(Path(args.root))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
