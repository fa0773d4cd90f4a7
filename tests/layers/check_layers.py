#!/usr/bin/env python3
"""Checks the include graph of src/: a folder includes only its own and lower
folders, the back ends' folders are included only by the file that builds
that back end, and no two modules (a .h with its .cpp) include each other,
directly or round a longer loop.

    check_layers.py SRC_DIR
"""
import os
import re
import sys

# Lowest first.  Folders of one rank may not include one another.
RANKS = {
    "pc": 0,
    "console": 1,
    "scripts": 2,
    "files": 2,
    # The program's rules for a view (its words, a pointer's turning),
    # below the machine interface because every back end follows them.
    "view": 2,
    "platform": 3,
    "gfx": 4,
    "terrain": 4,
    "render": 5,
    "sound": 5,
    "app": 6,
}
BACK_ENDS = ("platform/sdl", "platform/web")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE = re.compile(r"\.(h|cpp)$")


def folder_of(path):
    parts = path.split("/")
    if len(parts) > 2 and "/".join(parts[:2]) in BACK_ENDS:
        return "/".join(parts[:2])
    return parts[0]


def rank_of(folder):
    return RANKS[folder.split("/")[0]]


def main():
    src = sys.argv[1]
    edges = {}
    faults = []
    for dirpath, _, names in os.walk(src):
        for name in names:
            if not SOURCE.search(name):
                continue
            full = os.path.join(dirpath, name)
            path = os.path.relpath(full, src).replace(os.sep, "/")
            with open(full, encoding="utf-8") as f:
                text = f.read()
            module = SOURCE.sub("", path)
            here = folder_of(path)
            if here.split("/")[0] not in RANKS:
                faults.append(f"{path}: folder {here} has no place in the layers")
                continue
            for target in INCLUDE.findall(text):
                if not os.path.exists(os.path.join(src, target)):
                    continue  # generated or not ours
                there = folder_of(target)
                if there.split("/")[0] not in RANKS:
                    faults.append(f"{path} includes {target}: folder {there} has no place")
                    continue
                if there in BACK_ENDS and here != there and not name.endswith("_build.cpp"):
                    faults.append(f"{path} includes the back end's {target}")
                if here != there and here.split("/")[0] != there.split("/")[0]:
                    if rank_of(there) >= rank_of(here):
                        faults.append(f"{path} ({here}) includes {target} ({there}), "
                                      "a folder not below it")
                other = SOURCE.sub("", target)
                if other != module:
                    edges.setdefault(module, set()).add(other)

    # Loops between modules: Tarjan's strongly connected components.
    index, low, on_stack, stack, loops = {}, {}, set(), [], []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                loops.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    for group in loops:
        faults.append("modules include one another: " + ", ".join(group))

    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"layers: {len(edges)} modules, no include upwards, no loop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
