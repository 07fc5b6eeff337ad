#!/usr/bin/env python3
"""Fails when a name is defined both by a stand-in (Code/standin/) and by a real module of the
game library. The game is a static library: of two objects that define one name, the linker
takes whichever it meets first, so a stale stand-in could silently win over the real module.

    check_standins.py OBJECTS.txt     (one object file of pinvale_game a line)

Only strong definitions count (nm types T, D, B, R, G, S, C): weak and unique ones (inline
functions, templates, vtables) are meant to appear in many objects.
"""
import os
import subprocess
import sys

STRONG = set("TDBRGSC")


def source_of(obj):
    """build/.../pinvale_game.dir/./standin/rules/tourney.cpp.o -> Code/standin/rules/tourney.cpp"""
    marker = "pinvale_game.dir/"
    path = obj.split(marker, 1)[1] if marker in obj else obj
    if path.endswith(".o"):
        path = path[:-2]
    path = os.path.normpath(path)
    return path if path.startswith("__") else os.path.join("Code", path)  # __/: generated sources


def defined(obj):
    out = subprocess.run(["nm", "--defined-only", "-P", obj], check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[1] in STRONG:
            names.add(fields[0])
    return names


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return out.splitlines() if out else names


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        objects = [line.strip() for line in f if line.strip()]
    if not objects:
        sys.exit(f"{sys.argv[1]}: no objects listed")
    real, standin = {}, {}
    for obj in objects:
        table = standin if "/standin/" in obj.replace("\\", "/") else real
        for name in defined(obj):
            table.setdefault(name, []).append(source_of(obj))
    clashes = sorted(set(real) & set(standin))
    readable = demangle(clashes)
    for name, shown in zip(clashes, readable):
        print(f"{shown}: defined by the stand-in {', '.join(standin[name])} and by {', '.join(real[name])}")
    if clashes:
        print(f"{len(clashes)} name(s) defined twice: delete the stand-in's definition now that the module is real")
        return 1
    print(f"{len(objects)} objects, {len(standin)} stand-in names, none defined by a real module")
    return 0


if __name__ == "__main__":
    sys.exit(main())
