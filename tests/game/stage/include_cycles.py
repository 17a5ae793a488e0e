#!/usr/bin/env python3
"""Fails when folders of game/ include each other in a circle: a folder includes another that,
directly or through others, includes it back. A folder is the first part of a path under game/.
For each knot of folders it prints its shortest circle with the include that makes each step
(the last step is the include that closes it), then one include for every edge inside the knot.

    python3 tests/game/stage/include_cycles.py [GAME_FOLDER]

Exit status: 0 with no circle, 1 with one or more, 2 when GAME_FOLDER is not a folder.
"""
import argparse
import os
import re
import sys
from collections import deque

parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
parser.add_argument("game", nargs="?", default=os.path.join(os.path.dirname(__file__), "../../../game"),
                    help="the game/ folder to look at (default: the one of this repository)")
game = os.path.abspath(parser.parse_args().game)
if not os.path.isdir(game):
    print("include_cycles: %s is not a folder" % game, file=sys.stderr)
    sys.exit(2)

include = re.compile(r'^\s*#\s*include\s+"game/([^/"]+)/[^"]+"', re.M)
folders = sorted(f for f in os.listdir(game) if os.path.isdir(os.path.join(game, f)))
edges = {f: {} for f in folders}  # folder -> {included folder: "file: the first include of it"}
for folder in folders:
    for dirpath, dirnames, files in os.walk(os.path.join(game, folder)):
        dirnames.sort()
        for name in sorted(files):
            if not name.endswith((".hpp", ".cpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for match in include.finditer(f.read()):
                    target = match.group(1)
                    if target != folder and target in edges:
                        where = os.path.relpath(path, os.path.dirname(game))
                        edges[folder].setdefault(target, "%s: %s" % (where, match.group(0).strip()))

# Knots: strongly connected components of more than one folder (Tarjan).
index, low, stack, on, knots = {}, {}, [], set(), []
def visit(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on.add(v)
    for w in edges[v]:
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        knot = []
        while True:
            w = stack.pop()
            on.discard(w)
            knot.append(w)
            if w == v:
                break
        if len(knot) > 1:
            knots.append(sorted(knot))
sys.setrecursionlimit(10000)
for v in folders:
    if v not in index:
        visit(v)

def shortest_circle(knot):
    """The shortest walk a -> ... -> a inside the knot, as a list of folders ending where it began."""
    best = None
    for start in knot:
        came = {start: None}
        queue = deque([start])
        while queue:
            v = queue.popleft()
            if start in edges[v] and v != start:
                walk = [v]
                while came[walk[-1]] is not None:
                    walk.append(came[walk[-1]])
                walk.reverse()
                if best is None or len(walk) < len(best) - 1:
                    best = walk + [start]
                break
            for w in sorted(edges[v]):
                if w in knot and w not in came:
                    came[w] = v
                    queue.append(w)
    return best

for knot in knots:
    print("folders in a circle: " + ", ".join(knot))
    circle = shortest_circle(knot)
    print("  shortest circle: " + " -> ".join(circle))
    for a, b in zip(circle, circle[1:]):
        print("    %s -> %s  (%s)" % (a, b, edges[a][b]))
    print("  every include between them:")
    for a in knot:
        for b, why in sorted(edges[a].items()):
            if b in knot:
                print("    %s -> %s  (%s)" % (a, b, why))
print("game/ folder includes: %d circle(s)" % len(knots))
sys.exit(1 if knots else 0)
