#!/usr/bin/env python3
"""Writes assets/maps/Ending_2.tmj: the spare closing scene, reached only by its name (see
assets/maps/WORLD.md): a dark stage for the staff roll, the closing picture and the host chicken,
who waits just beyond the right edge of the view and walks in to the middle.

    python3 assets/maps/src/Ending_2.py

The player the stage's start makes arrives far outside the map (ENDING_1_INIT) and is never shown.
"""
from roomgen import Room

LEGEND = {"X": {"Floor": 99}}  # the dark outside
LAYOUT = ["X" * 24] * 16
room = Room("Ending_2", LAYOUT, origin=(12, 8), legend=LEGEND)

room.character("_chicken", "Chicken", 7.5, -0.25, "LEFT", "WALK")
room.camera_point("_cameraPosition", 0, 0)

if __name__ == "__main__":
    room.write()
