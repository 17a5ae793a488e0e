#!/usr/bin/env python3
"""Writes assets/maps/Castle_1F_InsideThePillar.tmj: the narrow way up inside a courtyard pillar
(WORLD.md).

    python3 assets/maps/src/Castle_1F_InsideThePillar.py

A passage three tiles wide (x 5..8) climbing north from the stairs down to the big underground
room (y -15..-13) to a wall of stacked stones (y -5..-3) that closes it off from the courtyard.
Once the wall is broken the opening behind it (y -3..-2) leads out onto the courtyard.
"""
from underground_maps import Underground

LAYOUT = [
    # x -1 ... 12
    "XXXXXXXXXXXXXX",  # y 0
    "XXXXXXXXXXXXXX",  # y -1
    "XXXXXX...XXXXX",  # y -2  the opening onto the courtyard
    "XXXXX#ooo#XXXX",  # y -3
    "XXXXX#ooo#XXXX",  # y -4
    "XXXXX#ooo#XXXX",  # y -5
    "XXXXX#ooo#XXXX",  # y -6
    "XXXXX#ooo#XXXX",  # y -7
    "XXXXX#ooo#XXXX",  # y -8
    "XXXXX#ooo#XXXX",  # y -9
    "XXXXX#ooo#XXXX",  # y -10
    "XXXXX#ooo#XXXX",  # y -11
    "XXXXX#ooo#XXXX",  # y -12
    "XXXXX#vvv#XXXX",  # y -13
    "XXXXX#vvv#XXXX",  # y -14
    "XXXXX#####XXXX",  # y -15
]
m = Underground("Castle_1F_InsideThePillar", LAYOUT, (1, 1), properties={"AmbientLight": 0.5, "AmbientColor": "#a0a8d8"})

EVENTS = [
    m.spot("_wallSearchEvent", "壁を調べる", 5, -5.6, 3, 1, emotion="Question"),
    m.way("_downStair", 5, -15, 3, 0.8, "CASTLE_B1_ROOM_1", "CASTLE_B1_ROOM_1_LEFT_STAIR", "DOWN",
          SeBeforeTransition="system_stair"),
    m.way("_courtyardEntrance", 5, -2.6, 3, 0.6, "COURTYARD", "COURTYARD_1F_PILLAR_ENTRANCE", "DOWN"),
]

OBJECTS = [
    m.prop("_wallBlock", "PillarWall", 5, -5, "Whole", w=3, h=1.6, Solid=True),
    m.prop("_nailEffect", "Nail", 6.5, -5.4, "Play", Effect="Once"),
    m.prop("_wallRubble", "PillarRubble", 6.5, -5.2),  # shown once the wall is broken
    # daylight through the chinks of the stones from the courtyard
    m.obj("_daylight", "Marker", 6.5, -3.5, Light=3.5, LightColor="#fff0c8", LightIntensity=0.8),
]

m.camera_bounds()
m.write()
