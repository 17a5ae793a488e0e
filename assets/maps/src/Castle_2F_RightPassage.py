#!/usr/bin/env python3
"""Writes assets/maps/Castle_2F_RightPassage.tmj: the second floor's right passage, east of the
hall's gallery (see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_2F_RightPassage.py

A wide stone passage, 22 x 7 tiles of floor. The gallery's right road comes in at its west end
(y -3..-1); a doorway in the south wall (x -4..-2) opens onto the courtyard's 2F terrace; the small
door to the treasure room is in the north wall at x -6..-5, and the guard stands before it.
"""
from roomgen import CASTLE_LEGEND as LEGEND, Room

LAYOUT = [
    # x -12 ...................... 11
    "########################",  # y 4
    "#===W======W=====W=====#",  # y 3   the small door at x -6..-5
    "#......................#",  # y 2
    "#......................#",  # y 1
    "#......................#",  # y 0
    "#......................#",  # y -1
    "ccccccccccccccccccccccc#",  # y -2  the gallery's right road at the west end
    "ccccccccccccccccccccccc#",  # y -3
    "#......................#",  # y -4
    "########..##############",  # y -5  the doorway to the courtyard
    "XXXXXXXX..XXXXXXXXXXXXXX",  # y -6
]
room = Room("Castle_2F_RightPassage", LAYOUT, origin=(12, 5), legend=LEGEND, music="Castle")

# The guard, drawn where he sleeps after the wine (-3.5, 1.75), clear of the arrival point before
# the door; until the wine the room puts him on guard before the door, at (-5.5, 1.75).
room.character("_soldier", "Soldier", -3.5, 1.75, "DOWN")
room.spot("兵士", "兵士と話す", -4, 1.75, 1, 1.2, emotion="Talk", person="_soldier")

room.door("_smallDoor", -6, 3, 1, 1, to="CASTLE_2F_TREASURE_ROOM", at="CASTLE_2F_RIGHT_ROOM_ENTRANCE", facing="UP",
          sprite="DoorWood", Handlers="扉を開ける", SeBeforeTransition="system_open_wood_door0",
          SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False)
room.way("_leftRoad", -12, -3, 1, 2, to="CASTLE_1F_CENTER", at="CASTLE_2F_CENTER_RIGHT_ROAD", facing="LEFT",
         SeBeforeTransition="", SeAfterTransition="", IsFadeOutBgm=False)
room.way("_entrance", -4, -6, 2, 0.6, to="COURTYARD", at="COURTYARD_2F_RIGHT_DOOR", facing="DOWN",
         SeBeforeTransition="system_open_wood_door0", SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False)

room.prop("_bench", "Table", 4, 1.4, w=2, h=0.7, Solid=True)
room.prop("_stool_0", "Stool", 4.6, 0.6, w=0.8, h=0.5, Solid=True)
room.prop("_barrel_0", "Barrel", 9.5, 1.1, w=1, h=0.8, Solid=True)
room.prop("_crate_0", "Crate", 10.5, 1.1, w=1, h=0.8, Solid=True)
room.prop("_weaponRack", "WeaponRack", -11, 2.1, w=2, h=0.9, Solid=True)
for i, (x, y) in enumerate([(-3.5, 3), (1.5, 3), (7.5, 3)]):
    room.prop("_torch_%d" % i, "Torch", x, y, "Lit")
for i, (x, y) in enumerate([(10.5, -3.9), (-10.5, -3.9)]):
    room.prop("_pot_%d" % i, "Pot", x, y)
    room.collider("_potCollider_%d" % i, x - 0.4, y, 0.8, 0.6)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
