#!/usr/bin/env python3
"""Writes assets/maps/Castle_2F_Church.tmj: the castle church on the second floor, west of the
hall's gallery (see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_2F_Church.py

A long hall of pews, 26 x 17 tiles of floor. The gallery's left road comes in at the east end of
the south aisle (y -11..-9); a doorway in the south wall (x 6..9) opens onto the courtyard's 2F
terrace. The carpet runs up the nave (x -1..1) to the altar against the north wall, where the
priest stands; the small side door to the back room is east of the altar (x 3..4).
"""
from roomgen import CASTLE_LEGEND as LEGEND, Room

LAYOUT = [
    # x -12 ...................... 15
    "############################",  # y 7
    "#===W====W=====W=====W=====#",  # y 6   the side door at x 3..4
    "#..........cc..............#",  # y 5   the altar
    "#..........cc..............#",  # y 4
    "#..........cc..............#",  # y 3
    "#..........cc..............#",  # y 2
    "#..........cc..............#",  # y 1
    "#..........cc..............#",  # y 0
    "#..........cc..............#",  # y -1
    "#..........cc..............#",  # y -2
    "#..........cc..............#",  # y -3
    "#..........cc..............#",  # y -4
    "#..........cc..............#",  # y -5
    "#..........cc..............#",  # y -6
    "#..........cc..............#",  # y -7
    "#..........cc..............#",  # y -8
    "#..........cccccccccccccccc#",  # y -9
    "#..........ccccccccccccccccc",  # y -10 the gallery's left road at the east end
    "#...........................",  # y -11
    "##################...#######",  # y -12 the doorway to the courtyard
    "XXXXXXXXXXXXXXXXXX...XXXXXXX",  # y -13
]
room = Room("Castle_2F_Church", LAYOUT, origin=(12, 8), legend=LEGEND, music="Castle")

# People: name, sprite, feet, facing, talk handler.
PEOPLE = [
    ("_priest", "Priest", (0, 3.6), "DOWN", "神父と会話"),
    ("_sister", "Sister", (-3.5, 3.6), "DOWN", "シスターと会話"),
    ("_oldWoman", "OldWoman", (-6.5, -3.4), "DOWN", "おばあさんと会話"),
    ("_suspiciousMan", "ShadyMan", (-10.4, 1.6), "LEFT", "怪しい男と会話"),  # face to the west wall
]
for name, sprite, (x, y), d, handler in PEOPLE:
    room.character(name, sprite, x, y, d)
    room.spot(handler.replace("と会話", ""), handler, x - 0.5, y, 1, 1.2, emotion="Talk", person=name)

room.door("_smallDoor", 3, 6, 1, 1, to="CASTLE_2F_CHURCH_BACK_ROOM", at="CASTLE_2F_CHURCH_BACK_ROOM_ENTRANCE", facing="UP",
          sprite="DoorWood", Handlers="扉を調べる", SeBeforeTransition="system_open_wood_door0",
          SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False)
room.way("_rightRoad", 15, -11, 1, 2, to="CASTLE_1F_CENTER", at="CASTLE_2F_CENTER_LEFT_ROAD", facing="RIGHT",
         SeBeforeTransition="", SeAfterTransition="", IsFadeOutBgm=False)
room.way("_entrance", 6, -13, 3, 0.6, to="COURTYARD", at="COURTYARD_2F_LEFT_DOOR", facing="DOWN",
         SeBeforeTransition="system_open_wood_door0", SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False)

room.prop("_altar", "Altar", 0, 5.0, w=3, h=0.9, Solid=True)
# Pews either side of the nave, in rows.
for i, y in enumerate([1.0, -1.5, -4.0, -6.5]):
    room.prop("_pewLeft_%d" % i, "Pew", -6, y, w=4, h=0.7, Solid=True)
    room.prop("_pewRight_%d" % i, "Pew", 2, y, w=4, h=0.7, Solid=True)
    room.prop("_pewFar_%d" % i, "Pew", 8, y, w=4, h=0.7, Solid=True)
for i, (x, y) in enumerate([(-9.5, 6), (-4.5, 6), (6.5, 6), (12.5, 6)]):
    room.prop("_torch_%d" % i, "Torch", x, y, "Lit")
for i, (x, y) in enumerate([(-10.5, 5.1), (14.5, 5.1)]):
    room.prop("_pot_%d" % i, "Pot", x, y)
    room.collider("_potCollider_%d" % i, x - 0.4, y, 0.8, 0.6)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
