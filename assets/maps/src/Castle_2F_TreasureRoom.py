#!/usr/bin/env python3
"""Writes assets/maps/Castle_2F_TreasureRoom.tmj: the treasure room behind the right passage's
guarded door (see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_2F_TreasureRoom.py

A small strong room, 8 x 8 tiles of floor. The way back to the passage is the doorway in the south
wall (x 0..2); the carpet leads from it to the locked chest against the north wall.
"""
from roomgen import CASTLE_LEGEND as LEGEND, Room

LAYOUT = [
    # x -4 ..... 5
    "##########",  # y 3
    "#========#",  # y 2
    "#...cc...#",  # y 1
    "#...cc...#",  # y 0
    "#...cc...#",  # y -1
    "#...cc...#",  # y -2
    "#...cc...#",  # y -3
    "#...cc...#",  # y -4
    "#...cc...#",  # y -5
    "#...cc...#",  # y -6
    "####..####",  # y -7  the doorway to the passage
    "XXXX..XXXX",  # y -8
]
room = Room("Castle_2F_TreasureRoom", LAYOUT, origin=(4, 4), legend=LEGEND, music="Castle")

room.prop("_treasureBox", "Chest", 1, 1.3, "Closed", Solid=True)
room.spot("宝箱", "宝箱を調べる", 0.5, 0.1, 1, 1.2, emotion="Question")
room.way("_exit", 0, -8, 2, 0.6, to="CASTLE_2F_RIGHT_PASSAGE", at="CASTLE_2F_RIGHT_PASSAGE_DOOR", facing="DOWN",
         SeBeforeTransition="system_open_wood_door0", SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False)

for i, (x, y) in enumerate([(-2.5, 1.1), (4.5, 1.1), (-2.5, -5.9), (4.5, -5.9)]):
    room.prop("_pot_%d" % i, "Pot", x, y)
    room.collider("_potCollider_%d" % i, x - 0.4, y, 0.8, 0.6)
room.prop("_crate_0", "Crate", -2.5, -2.0, w=1, h=0.8, Solid=True)
room.prop("_barrel_0", "Barrel", 4.5, -2.0, w=1, h=0.8, Solid=True)
room.prop("_armourStand", "ArmourStand", -2.5, -0.1, Solid=True)
for i, (x, y) in enumerate([(-1.5, 2), (3.5, 2)]):
    room.prop("_torch_%d" % i, "Torch", x, y, "Lit")
room.camera_bounds()

if __name__ == "__main__":
    room.write()
