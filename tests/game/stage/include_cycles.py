#!/usr/bin/env python3
"""Fails when folders of game/ include each other in a circle (a folder includes another that,
directly or through others, includes it back). Prints each circle with one include that makes
each of its steps. With --only, just those folders are looked at (the ones already untangled;
add a folder once it is out of every circle).

    python3 tests/game/stage/include_cycles.py [GAME_FOLDER] [--only a,b,c]
"""
import os
import re
import sys

args = sys.argv[1:]
only = None
if "--only" in args:
    i = args.index("--only")
    only = set(args[i + 1].split(","))
    del args[i:i + 2]
game = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), "../../../game"))
include = re.compile(r'^\s*#\s*include\s+"game/([^/"]+)/[^"]+"', re.M)
edges = {}  # folder -> {included folder: "file: include"}
for folder in sorted(os.listdir(game)):
    root = os.path.join(game, folder)
    if not os.path.isdir(root) or (only is not None and folder not in only):
        continue
    edges.setdefault(folder, {})
    for dirpath, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith((".hpp", ".cpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for target in include.findall(f.read()):
                    if target != folder and os.path.isdir(os.path.join(game, target)) and (only is None or target in only):
                        edges[folder].setdefault(target, os.path.relpath(path, os.path.dirname(game)))

# Strongly connected components (Tarjan).
index, low, stack, on, sccs = {}, {}, [], set(), []
def visit(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on.add(v)
    for w in edges.get(v, {}):
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        scc = []
        while True:
            w = stack.pop()
            on.discard(w)
            scc.append(w)
            if w == v:
                break
        if len(scc) > 1:
            sccs.append(sorted(scc))
sys.setrecursionlimit(10000)
for v in sorted(edges):
    if v not in index:
        visit(v)

for scc in sccs:
    print("folders in a circle: " + ", ".join(scc))
    for a in scc:
        for b, why in sorted(edges[a].items()):
            if b in scc:
                print("  %s -> %s  (%s)" % (a, b, why))
print("game/ folder includes: %d circle(s)" % len(sccs))
sys.exit(1 if sccs else 0)
