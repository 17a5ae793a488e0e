#!/usr/bin/env python3
"""Fails when a committed map (assets/maps/*.tmj) differs from what its generator in
assets/maps/src writes. The generators run on a copy of the folder, so the tree is never touched.

    python3 tests/game/stage/maps_current.py [ASSETS_MAPS_FOLDER]
"""
import os
import shutil
import subprocess
import sys
import tempfile

maps = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../../assets/maps"))
faults = 0
with tempfile.TemporaryDirectory() as tmp:
    shutil.copytree(os.path.join(maps, "src"), os.path.join(tmp, "src"), ignore=shutil.ignore_patterns("__pycache__"))
    for script in sorted(os.listdir(os.path.join(tmp, "src"))):
        if not script.endswith(".py") or script == "roomgen.py":
            continue
        run = subprocess.run([sys.executable, script], cwd=os.path.join(tmp, "src"), capture_output=True, text=True)
        if run.returncode != 0:
            print("src/%s failed:\n%s" % (script, run.stderr.strip()))
            faults += 1
    written = sorted(f for f in os.listdir(tmp) if f.endswith(".tmj"))
    for name in written:
        with open(os.path.join(tmp, name), "rb") as f:
            fresh = f.read()
        committed_path = os.path.join(maps, name)
        if not os.path.exists(committed_path):
            print("%s: written by its generator but not committed" % name)
            faults += 1
            continue
        with open(committed_path, "rb") as f:
            if f.read() != fresh:
                print("%s: differs from what its generator writes (run the generator and commit both)" % name)
                faults += 1
print("maps: %d written, %d fault(s)" % (len(written), faults))
sys.exit(1 if faults else 0)
