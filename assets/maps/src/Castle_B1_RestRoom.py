#!/usr/bin/env python3
"""Writes assets/maps/Castle_B1_RestRoom.tmj: the guards' rest room beside the jail (WORLD.md).

    python3 assets/maps/src/Castle_B1_RestRoom.py

A plain stone room, 12 x 8 tiles of floor, entered from the jail by the wooden door in its south
wall (x -0.5..0.5). The chest with Sigurd's confiscated gear stands against the north wall on the
west; the guards' table is on the east, where the resting guard sits after the courtyard battle.
Two bunks stand along the west wall, barrels and crates in the corners.
"""
from underground_maps import Underground

LAYOUT = [
    # x -7 ... 6
    "##############",  # y 4
    "#============#",  # y 3
    "#============#",  # y 2
    "#............#",  # y 1
    "#...,........#",  # y 0
    "#............#",  # y -1
    "#........,...#",  # y -2
    "#............#",  # y -3
    "#..,.........#",  # y -4
    "#............#",  # y -5
    "#............#",  # y -6
    "######..######",  # y -7  the doorway (blocked; the door is searched)
    "XXXXXX..XXXXXX",  # y -8  the way out, where the guard leaves
]
m = Underground("Castle_B1_RestRoom", LAYOUT, (7, 5), properties={"AmbientLight": 0.7, "AmbientColor": "#9aa2dc"})

CHARACTERS = [
    m.character("_castleSoldier", "Soldier", 4.5, 0.1, "LEFT"),  # the resting guard, at the table, dozing
]

EVENTS = [
    m.spot("宝箱", "宝箱を調べる", -5, 0.4, 1, 1.2, emotion="Question"),
    m.spot("兵士", "兵士と話す", 4, -0.9, 1, 1.6, emotion="Talk", person="_castleSoldier"),
    m.spot("_keySearchEvent", "カギを調べる", 4, -0.6, 1, 1.2, emotion="Question"),
    m.obj("_door", "DoorEvent", -0.5, -7, 1, 1, TargetScene="CASTLE_B1_JAIL", TargetPosition="CASTLE_B1_REST_ROOM_DOOR",
          InitialDirection="DOWN", Sprite="DoorWood", SeBeforeTransition="system_open_wood_door0",
          SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False),
]

OBJECTS = [
    m.prop("_treasureBox", "Chest", -4.5, 1.5, "Closed", Solid=True),
    m.prop("_key", "Key", 4.5, 0.3),
    m.torch("_torch_0", -3.5, 2.6),
    m.torch("_torch_1", 2.5, 2.6),
    m.prop("_table", "Table", 3.5, 1.3, w=2, h=0.7, Solid=True),
    m.prop("_stool_0", "Stool", 2.4, 0.4, w=0.8, h=0.5, Solid=True),
    m.prop("_bed_0", "Bed", -6, -2.4, w=1, h=1.6, Solid=True),
    m.prop("_bed_1", "Bed", -6, -5.9, w=1, h=1.6, Solid=True),
    m.prop("_barrel_0", "Barrel", 5, -5.9, w=1, h=0.8, Solid=True),
    m.prop("_crate_0", "Crate", 5, -4.9, w=1, h=0.8, Solid=True),
    m.prop("_crate_1", "Crate", -3, 1.1, w=1, h=0.8, Solid=True),
    m.collider("", -1, -8, 2, 1.45),  # the doorway: the door is opened by searching it, never walked through
]

m.camera_bounds()
m.write()
