#!/usr/bin/env python3
"""Writes assets/maps/Castle_2F_DaijinsRoom.tmj: the minister's office on the second floor, behind
the gallery's right big door (see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_2F_DaijinsRoom.py

A panelled office, 12 x 11 tiles of floor. The way back to the gallery is the doorway in the south
wall (x -1..1); a carpet runs from it to the minister, who stands before his desk on the north side.
Shelves of papers along the west wall, a cabinet and a plant pot in the east corners.
"""
from roomgen import CASTLE_LEGEND as LEGEND, Room

LAYOUT = [
    # x -7 ........ 6
    "##############",  # y 4
    "#==W==W==W==W#",  # y 3
    "#============#",  # y 2
    "#.....cc.....#",  # y 1
    "#.....cc.....#",  # y 0
    "#.....cc.....#",  # y -1
    "#.....cc.....#",  # y -2
    "#.....cc.....#",  # y -3
    "#.....cc.....#",  # y -4
    "#.....cc.....#",  # y -5
    "#.....cc.....#",  # y -6
    "######..######",  # y -7  the doorway to the gallery
    "XXXXXX..XXXXXX",  # y -8
]
room = Room("Castle_2F_DaijinsRoom", LAYOUT, origin=(7, 5), legend=LEGEND, music="Castle")

# The minister before his desk; he hurries out along the carpet (x -0.5) and through the doorway.
room.character("_daijin", "Minister", 2.5, 0.6, "DOWN")
room.spot("大臣", "大臣と会話", 2, 0.6, 1, 1.4, emotion="Talk", person="_daijin")

room.way("_exit", -1, -8, 2, 0.6, to="CASTLE_1F_CENTER", at="CASTLE_2F_CENTER_RIGHT_DOOR", facing="DOWN",
         SeBeforeTransition="system_open_door", SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False)

room.prop("_desk", "Desk", 3.5, 1.3, w=2, h=0.7, Solid=True)
room.prop("_shelf_0", "Bookshelf", -6, 2.1, w=2, h=0.9, Solid=True)
room.prop("_shelf_1", "Bookshelf", -4, 2.1, w=2, h=0.9, Solid=True)
room.prop("_cupboard", "Cupboard", 4, -6.0, w=2, h=0.9, Solid=True)
room.prop("_table", "Table", -5.5, -3.0, w=2, h=0.7, Solid=True)
room.prop("_stool_0", "Stool", -4.8, -3.8, w=0.8, h=0.5, Solid=True)
for i, (x, y) in enumerate([(-5.5, 3), (5.5, 3)]):
    room.prop("_torch_%d" % i, "Torch", x, y, "Lit")
for i, (x, y) in enumerate([(-5.5, -5.9), (5.5, 1.1)]):
    room.prop("_pot_%d" % i, "Pot", x, y)
    room.collider("_potCollider_%d" % i, x - 0.4, y, 0.8, 0.6)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
