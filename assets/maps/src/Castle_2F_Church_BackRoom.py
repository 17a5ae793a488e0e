#!/usr/bin/env python3
"""Writes assets/maps/Castle_2F_Church_BackRoom.tmj: the church's back room, behind its side door
(see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_2F_Church_BackRoom.py

A small store room, 9 x 6 tiles of floor, with the church's candles and spare pews stacked in it.
The side door's doorway is in the south wall (x -1..1); a stair climbs north-east through the wall
(x 4..6) to the courtyard's 3F terrace.
"""
from roomgen import CASTLE_LEGEND as LEGEND, Room

LAYOUT = [
    # x -4 ..... 6
    "########^^#",  # y 5
    "#=======^^#",  # y 4   the stair up, through the wall
    "#.......^^#",  # y 3
    "#.........#",  # y 2
    "#.........#",  # y 1
    "#.........#",  # y 0
    "#.........#",  # y -1
    "#.........#",  # y -2
    "#.........#",  # y -3
    "###..######",  # y -4  the doorway to the church
    "XXX..XXXXXX",  # y -5
]
room = Room("Castle_2F_Church_BackRoom", LAYOUT, origin=(4, 6), legend=LEGEND, music="Castle")

room.way("_upStair", 4, 3.6, 2, 2.4, to="COURTYARD", at="COURTYARD_3F_LEFT_DOWN_STAIR", facing="DOWN",
         SeBeforeTransition="system_stair", SeAfterTransition="", IsFadeOutBgm=False)
room.way("_exit", -1, -5, 2, 0.6, to="CASTLE_2F_CHURCH", at="CASTLE_2F_CHURCH_BACK_DOOR", facing="DOWN",
         SeBeforeTransition="system_open_wood_door0", SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False)

room.prop("_pew_0", "Pew", -3, 2.2, w=4, h=0.7, Solid=True)
room.prop("_crate_0", "Crate", -3.5, -2.9, w=1, h=0.8, Solid=True)
room.prop("_crate_1", "Crate", -3.5, -2.1, w=1, h=0.8, Solid=True)
room.prop("_barrel_0", "Barrel", 2.5, 2.2, w=1, h=0.8, Solid=True)
room.prop("_torch_0", "Torch", 0.5, 4, "Lit")
room.camera_bounds()

if __name__ == "__main__":
    room.write()
